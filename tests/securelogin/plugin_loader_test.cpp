// Loading vendor plug-ins: the path a policy names, the functions bound, the
// session opened once, and every way a plug-in is refused.
#include <gtest/gtest.h>

#include <string>

#include "runtime/platform/file_suffixes.h"
#include "runtime/platform/files.h"
#include "securelogin/cvl_paths.h"
#include "securelogin/supplier_policy_handle.h"
#include "tests/securelogin/cvl_test_folder.h"
#include "tests/securelogin/plugins/test_plugin_texts.h"

namespace {

using cvltest::BaseFolder;
using cvltest::PluginProbe;

// Ordinal 1: supplier 2 (vendor V, the complete plug-in); 2: supplier 3
// (vendor W, another copy of it); 3: NOENV; 4: BADINIT; 5: a vendor whose
// plug-in is not installed; 6: supplier 0; 7: a supplier that is not there.
const char kPolicy[] =
    "[SafePolicy]\n2=certificate\n"
    "[SafeSupplier]\n2=N,V,5\n3=Other,W,1\n4=NoEnv,NOENV,1\n5=BadInit,BADINIT,1\n6=Absent,ABSENT,1\n0=Zero,ZERO,1\n"
    "[SupplierPolicy]\n1=2,2\n2=3,2\n3=4,2\n4=5,2\n5=6,2\n6=0,2\n7=9,2\n";

class PluginLoader : public ::testing::Test {
 protected:
  void SetUp() override {
    base_.WritePolicy(kPolicy);
    v_ = base_.InstallPlugin("TESTCA", "V");
    w_ = base_.InstallPlugin("TESTCA", "W");
    noEnv_ = base_.InstallPlugin("NOENV", "NOENV");
    badInit_ = base_.InstallPlugin("BADINIT", "BADINIT");
    handle_.LoadPolicyFile(base_.path());
  }
  bool Select(int ordinal, const char* keyPassword = CVL_TEST_KEY_PASSWORD) {
    error_[0] = '\0';
    return handle_.SelectSupplier(ordinal, keyPassword, error_, sizeof error_);
  }

  BaseFolder base_;
  std::string v_, w_, noEnv_, badInit_;
  CSupplierPolicyHandle handle_;
  char error_[512] = {};
};

TEST_F(PluginLoader, TheOrdinalsVendorFolderGivesTheLibraryLoadedOnce) {
  PluginProbe probe(v_);
  ASSERT_TRUE(Select(1)) << error_;
  EXPECT_EQ(2, handle_.CurrentSupplier());
  const SCvlPluginFunctions& f = handle_.Plugin();
  EXPECT_TRUE(f.CheckServiceCertValid && f.GetcustCertDetail && f.GetSupplierInfo && f.InitializeSession &&
              f.ClearSession && f.SignData && f.VerifySignData && f.Envelope && f.DownLoadCertificate &&
              f.UpTransCertificate);
  ASSERT_TRUE(Select(1));  // already loaded: neither reloaded nor opened again
  EXPECT_EQ(1, probe.Count("GetSupplierInfo"));
  EXPECT_EQ(1, probe.Count("InitializeSession"));
  EXPECT_EQ(0, probe.Count("ClearSession"));
  handle_.UnloadSupplier();
  EXPECT_EQ(1, probe.Count("ClearSession"));
  EXPECT_EQ(-1, handle_.CurrentSupplier());
  EXPECT_EQ(nullptr, handle_.Plugin().SignData);
}

TEST_F(PluginLoader, AnotherSupplierClearsAndUnloadsTheFirst) {
  PluginProbe first(v_);
  PluginProbe second(w_);
  ASSERT_TRUE(Select(1));
  ASSERT_TRUE(Select(2)) << error_;
  EXPECT_EQ(3, handle_.CurrentSupplier());
  EXPECT_EQ(1, first.Count("ClearSession"));
  EXPECT_EQ(1, second.Count("InitializeSession"));
}

TEST_F(PluginLoader, RefusedPluginsNameTheirReasonAndLeaveNothingLoaded) {
  PluginProbe noEnv(noEnv_);
  PluginProbe badInit(badInit_);
  struct Case {
    int ordinal;
    const char* keyPassword;
    std::string error;
  };
  const Case cases[] = {
      {3, CVL_TEST_KEY_PASSWORD, "加载接口<Envelope>失败"},
      {4, CVL_TEST_KEY_PASSWORD, CVL_TEST_INIT_ERROR},
      {1, "wrong pin", CVL_TEST_INIT_ERROR},
      {5, CVL_TEST_KEY_PASSWORD,
       "[" + BaseFolder::PluginFile(base_.slash() + "ABSENT", "ABSENT") + "]不能获取厂商模块,可能没有安装"},
      {6, CVL_TEST_KEY_PASSWORD, "不能获取厂商的ID"},
      {7, CVL_TEST_KEY_PASSWORD, "不能获取厂商的应用ID"},
      {8, CVL_TEST_KEY_PASSWORD, "不能获取厂商的ID"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Select(c.ordinal, c.keyPassword)) << c.ordinal;
    EXPECT_EQ(c.error, std::string(error_)) << c.ordinal;
    EXPECT_EQ(-1, handle_.CurrentSupplier()) << c.ordinal;
    EXPECT_EQ(nullptr, handle_.Plugin().GetSupplierInfo) << c.ordinal;
  }
  // Refused while loading: the library goes again without ClearSession.
  EXPECT_EQ(0, noEnv.Count("InitializeSession"));
  EXPECT_EQ(0, noEnv.Count("ClearSession"));
  EXPECT_EQ(1, badInit.Count("InitializeSession"));
  EXPECT_EQ(0, badInit.Count("ClearSession"));
}

TEST_F(PluginLoader, ErrorsAreBoundedToTheCallersBuffer) {
  char small[12];
  EXPECT_FALSE(handle_.SelectSupplier(4, CVL_TEST_KEY_PASSWORD, small, sizeof small));
  EXPECT_EQ(std::string(CVL_TEST_INIT_ERROR).substr(0, 11), std::string(small));
  EXPECT_FALSE(handle_.SelectSupplier(6, CVL_TEST_KEY_PASSWORD, small, sizeof small));
  EXPECT_EQ(11u, std::string(small).size());
}

TEST(PluginPath, OnlyAPlainVendorCodeUnderAnAbsoluteBaseNamesALibrary) {
  constexpr char sep = qz::platform::kFilesSeparator;
  // The default base, beside the program: absolute on every platform.
  const std::string base = qz::platform::FilesProgramFolder() + "CVLdll";
  std::string folder;
  std::string file;
  for (const std::string& given : {base, base + sep}) {
    ASSERT_TRUE(CvlPluginPath(given, "Ven_1", &folder, &file)) << given;
    EXPECT_EQ(base + sep + "Ven_1", folder);
    EXPECT_EQ(base + sep + "Ven_1" + sep + "CVL_Ven_1" + qz::platform::kLibrarySuffix, file);
  }
  for (const char* code : {"a/b", "a\\b", "..", "x.y", "", "a b", "C:", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"}) {
    EXPECT_FALSE(CvlPluginPath(base, code, &folder, &file)) << code;
  }
  // Never through a search path or the current folder.
  EXPECT_FALSE(CvlPluginPath(std::string("app") + sep + "CVLdll", "VEN", &folder, &file));
  EXPECT_FALSE(CvlPluginPath("", "VEN", &folder, &file));
}

TEST(PluginPath, ASetBaseFolderLosesItsTrailingSeparatorsButARootKeepsItsOwn) {
  constexpr char sep = qz::platform::kFilesSeparator;
  const std::string base = qz::platform::FilesProgramFolder() + "CVLdll";
  // The program folder's root ("/", "C:\\"): its shortest absolute head.
  std::string root;
  for (std::size_t n = 1; n <= base.size() && root.empty(); ++n) {
    const std::string head = base.substr(0, n);
    if (qz::platform::FilesEndsInSeparator(head) && qz::platform::FilesIsAbsolutePath(head)) root = head;
  }
  ASSERT_FALSE(root.empty()) << base;
  struct Case {
    std::string set;
    std::string kept;
  };
  for (const Case& c : {Case{base + sep + sep, base}, Case{root, root}, Case{root + sep, root}, Case{"", base}}) {
    CvlSetBaseFolder(c.set.c_str());
    EXPECT_EQ(c.kept, CvlBaseFolder()) << c.set;
  }
  std::string file;
  ASSERT_TRUE(CvlPluginPath(root, "V", nullptr, &file));
  EXPECT_EQ(root + "V" + sep + "CVL_V" + qz::platform::kLibrarySuffix, file);
}

}  // namespace
