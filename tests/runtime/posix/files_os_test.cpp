// What this half counts as an absolute path.
#include <gtest/gtest.h>

#include "runtime/platform/files.h"

namespace {

TEST(FilesOs, OnlyARootedPathIsAbsolute) {
  struct Case {
    const char* path;
    bool absolute;
  };
  // Here only a leading slash makes a path absolute. Drive letters and backslash forms, absolute
  // on Windows, count as relative, as does the empty path.
  for (const Case& c : {Case{"/", true}, Case{"/opt/app", true}, Case{"//host/x", true}, Case{"", false},
                        Case{"opt/app", false}, Case{"./app", false}, Case{"C:\\app", false},
                        Case{"C:/app", false}, Case{"\\\\server\\share", false}, Case{"\\app", false}}) {
    EXPECT_EQ(c.absolute, qz::platform::FilesIsAbsolutePath(c.path)) << c.path;
  }
}

}  // namespace
