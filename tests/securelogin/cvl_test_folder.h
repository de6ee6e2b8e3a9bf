// A base folder of the secure-login component for one test: the policy file
// and the test plug-ins installed in their vendor folders, with a probe that
// reads an installed plug-in's call counts.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/platform/dynlib.h"
#include "runtime/platform/file_suffixes.h"
#include "runtime/platform/files.h"
#include "tests/runtime/scratch_dir.h"

namespace cvltest {

class BaseFolder {
 public:
  const std::string& path() const { return dir_.path(); }
  std::string slash() const { return dir_.slash(); }

  void WritePolicy(const std::string& text) const {
    std::ofstream out(dir_.slash() + "Carvellan.ini", std::ios::binary);
    out << text;
  }
  // Installs the test plug-in built as `form` (TESTCA, NOENV, BADINIT) as
  // the plug-in of `vendor`; returns its path, formed as the component
  // forms it.
  std::string InstallPlugin(const std::string& form, const std::string& vendor) const {
    const std::string folder = dir_.slash() + vendor;
    std::filesystem::create_directories(folder);
    const std::string target = PluginFile(folder, vendor);
    std::filesystem::copy_file(PluginFile(std::string(QZ_CVL_PLUGIN_DIR) + "/" + form, form), target,
                               std::filesystem::copy_options::overwrite_existing);
    return target;
  }
  // "<folder>/CVL_<vendor>" with the platform's separator and library suffix.
  static std::string PluginFile(const std::string& folder, const std::string& vendor) {
    return folder + qz::platform::kFilesSeparator + "CVL_" + vendor + qz::platform::kLibrarySuffix;
  }

 private:
  ScratchDir dir_;
};

// Holds an installed plug-in open beside the component (the same loaded
// instance, so its counts are the component's calls; they outlive an unload).
class PluginProbe {
 public:
  explicit PluginProbe(const std::string& path) {
    EXPECT_TRUE(lib_.Open(path)) << lib_.Error();
    count_ = lib_.Function<int (*)(const char*)>("CvlTestCount");
    downloaded_ = lib_.Function<int (*)()>("CvlTestDownloadedLength");
  }
  int Count(const char* function) const { return count_ != nullptr ? count_(function) : -1; }
  int DownloadedLength() const { return downloaded_ != nullptr ? downloaded_() : -1; }

 private:
  qz::platform::DynLib lib_;
  int (*count_)(const char*) = nullptr;
  int (*downloaded_)() = nullptr;
};

}  // namespace cvltest
