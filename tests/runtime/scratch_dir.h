// A fresh folder in the system's temporary folder for one test, removed with
// everything in it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "runtime/platform/files.h"

class ScratchDir {
 public:
  ScratchDir() {
    path_ = qz::platform::FilesMakeTempDirectory("qz_runtime_");
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // The folder, without a trailing separator.
  const std::string& path() const { return path_; }
  // The folder with a trailing separator.
  std::string slash() const { return path_ + qz::platform::kFilesSeparator; }

 private:
  std::string path_;
};
