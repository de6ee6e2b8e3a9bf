/*
 * Runs the extension manager against real libraries copied into a scratch folder, together with a
 * list file that each test writes for itself. The list names the libraries and the parameter for
 * each; the tests check which entries load, which are refused and what is logged. Most results are
 * read from the log, which the fixture routes into the shared recorder before a test and unhooks
 * after it. The last test goes through the library interface instead, where the folder has to be
 * set before the system is initialised.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "comm/ext_dll_manager.h"
#include "comm/qzi_api.h"
#include "comm/qzi_log.h"
#include "runtime/platform/file_suffixes.h"
#include "tests/comm/connection_fixture.h"
#include "tests/runtime/scratch_dir.h"

namespace {

using conntest::Recorder;

// Binary mode writes the "\r\n" line ends as given on every platform. A failed open ends only this
// function: the test is marked as failed, but the caller carries on.
void WriteFile(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, file);
  std::fputs(text.c_str(), file);
  std::fclose(file);
}

class ExtDllTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The recorder is shared by all tests, so lines left from an earlier one could satisfy a check
    // here.
    Recorder::Get().Reset();
    QziLogSetup(&Recorder::OnLog, 3);
    namespace fs = std::filesystem;
    fs::copy_file(QZ_TEST_EXTENSION_PATH, dir_.slash() + "qz_ext" + qz::platform::kLibrarySuffix);
    fs::copy_file(QZ_PARTIAL_EXTENSION_PATH, dir_.slash() + "qz_partial" + qz::platform::kLibrarySuffix);
  }
  void TearDown() override {
    // Runs after every test, also after those that never initialised the system, and comes before
    // the log is unhooked so that its messages are still recorded.
    QZI_CleanUp_B2C();
    QziSetExtensionFolder(nullptr);
    QziLogSetup(nullptr, 0);
  }
  void WriteList(const std::string& entries) {
    WriteFile(dir_.slash() + CExtDllManager::kListFileName, "[EXTDLL]\r\n" + entries);
  }
  static bool Logged(const std::string& text) { return Recorder::Get().LogContains(text); }

  ScratchDir dir_;
};

TEST_F(ExtDllTest, OnlyPlainNamesResolveInsideTheFolder) {
  struct Case {
    const char* name;
    const char* base;  // the file loaded, without its ending; null: refused
  } const cases[] = {
      {"myext", "myext"},
      {"My_Ext2.DLL", "My_Ext2"},
      {"ext.so", "ext"},
      {"../evil", nullptr},
      {"sub/lib", nullptr},
      {"/usr/lib/libc", nullptr},
      {"..", nullptr},
      {"a.b", nullptr},
      {"lib-x", nullptr},
      {"two words", nullptr},
      {".so", nullptr},
      {"", nullptr},
  };
  // An accepted ending is taken off and the platform's own is put on, so "ext.so" and
  // "My_Ext2.DLL" resolve on any platform. A dot elsewhere, as in "a.b", is refused.
  for (const Case& c : cases) {
    std::string path;
    const bool accepted = CExtDllManager::LibraryPath("/opt/app/", c.name, &path);
    EXPECT_EQ(c.base != nullptr, accepted) << c.name;
    if (c.base != nullptr) {
      EXPECT_EQ(std::string("/opt/app/") + c.base + qz::platform::kLibrarySuffix, path) << c.name;
    }
  }
}

TEST_F(ExtDllTest, LoadsTheListedLibrariesAndRefusesTheRest) {
  // Of the seven entries only the first may load. DLL7 names the same library by another spelling,
  // but the parameter "fail" makes its Init return 7, so it is not counted.
  WriteList(
      "DLLCOUNT=7\r\n"
      "DLL1=  qz_ext , \t hello world \r\n"
      "DLL2=../qz_ext,x\r\n"
      "DLL3=" + dir_.slash() + "qz_ext,x\r\n"
      "DLL4=qz_missing,x\r\n"
      "DLL5=qz_partial,x\r\n"
      "DLL6=qz_ext without a comma\r\n"
      "DLL7=qz_ext.so,fail\r\n");
  CExtDllManager manager(nullptr, &Recorder::OnLog);
  EXPECT_EQ(1, manager.Load(dir_.path()));
  EXPECT_EQ("qz test extension", manager.Info(0));

  const std::string list = dir_.slash() + "RARoradU.ini";
  // The blanks and the tab around the parameter are gone, while the one inside "hello world"
  // stays. The second bracket shows that the extension was also given the path of the list.
  EXPECT_TRUE(Logged("test extension init [hello world] [" + list + "]"));
  EXPECT_TRUE(Logged("[QZI]Extended DLL [qz_ext][qz test extension] Loaded Successed."));
  EXPECT_TRUE(Logged("[QZI]Extended DLL name ../qz_ext refused"));
  EXPECT_TRUE(Logged("[QZI]Extended DLL name " + dir_.slash() + "qz_ext refused"));
  EXPECT_TRUE(Logged("[QZI]File qz_missing 不存在, 装载失败,  扩展功能将被禁止."));
  EXPECT_TRUE(Logged("[QZI]接口库 qz_partial 格式不对."));
  EXPECT_TRUE(Logged("[QZI]Call Init() in qz_ext.so return 7."));
  EXPECT_TRUE(Logged("[QZI]Total 1 ExtDll Loaded"));

  manager.Stop();
  EXPECT_TRUE(Logged("[QZI][0]Stop return 2"));
  manager.CleanUp();
  EXPECT_TRUE(Logged("test extension clean-up"));
  EXPECT_EQ(0, manager.Count());
}

TEST_F(ExtDllTest, ReadsAtMostTenEntriesAndNothingWithoutAList) {
  std::string entries = "DLLCOUNT=12\r\n";
  for (int i = 1; i <= 12; ++i) entries += "DLL" + std::to_string(i) + "=qz_none" + std::to_string(i) + ",\r\n";
  WriteList(entries);
  // No log function is passed here, yet the manager's messages reach the recorder through the one
  // set in SetUp.
  CExtDllManager manager(nullptr, nullptr);
  EXPECT_EQ(0, manager.Load(dir_.path()));
  EXPECT_TRUE(Logged("File qz_none10 "));
  // The tenth name was tried and the eleventh never was, so the limit of ten holds although
  // DLLCOUNT says 12.
  EXPECT_FALSE(Logged("File qz_none11 "));

  ScratchDir empty;
  // The first load ended with no library either, so its lines are cleared before the total of 0 is
  // looked for again.
  Recorder::Get().Reset();
  EXPECT_EQ(0, manager.Load(empty.path()));
  EXPECT_TRUE(Logged("[QZI]Total 0 ExtDll Loaded"));
}

// Through the library interface: loaded at start-up, its pushes reach the
// push queue as pushes of the connection it names, cleaned up at clean-up.
TEST_F(ExtDllTest, ExtensionPushesReachTheLibrarysPushQueue) {
  WriteList("DLLCOUNT=1\r\nDLL1=qz_ext,p\r\n");
  // Has to come before the initialisation, which already loads the listed libraries, as the init
  // line in the log shows.
  QziSetExtensionFolder(dir_.path().c_str());
  SInitOptionsField options = conntest::Options();
  ASSERT_EQ(0, QZI_InitSystem_B2C(&options));
  EXPECT_TRUE(Logged("[QZI]test extension init [p]"));

  ASSERT_EQ(0, QZI_Start_ExtDllManager_B2C());
  int connection = -1;
  int length = 0;
  char buffer[8193] = {};
  ASSERT_EQ(0, QZI_ReceivePushData_B2C(&connection, buffer, &length, nullptr, 5000));
  EXPECT_EQ(3, connection);
  EXPECT_STREQ("B|1|1|16002|from extension|", buffer);
  // The reported length leaves out the closing NUL.
  EXPECT_EQ(static_cast<int>(std::strlen(buffer)), length);

  EXPECT_EQ(0, QZI_CleanUp_B2C());
  EXPECT_TRUE(Logged("[QZI]test extension clean-up"));
}

}  // namespace
