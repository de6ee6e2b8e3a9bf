// What the file fuzz targets share: a failed check that the fuzzer reports,
// and a folder of their own for the files they write.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>

#include <stdlib.h>  // mkdtemp

inline void Require(bool condition) {
  if (!condition) std::abort();
}

// A folder of the run's own (in memory where the system has a place for
// that), removed when the run ends.
inline const std::string& FuzzFolder(const char* name) {
  struct Scratch {
    explicit Scratch(const char* name) {
      for (const char* base : {"/dev/shm", "/tmp"}) {
        std::string pattern = std::string(base) + "/" + name + "_XXXXXX";
        if (mkdtemp(&pattern[0]) != nullptr) {
          path = pattern;
          return;
        }
      }
      std::abort();
    }
    ~Scratch() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
    std::string path;
  };
  static const Scratch folder(name);
  return folder.path;
}
