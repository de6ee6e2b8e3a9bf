// What this half counts as an absolute path: a drive path or a network path,
// not one that hangs on the current drive or on a drive's current folder.
#include <gtest/gtest.h>

#include "runtime/platform/files.h"

namespace {

TEST(FilesOs, DrivePathsAndNetworkPathsAreAbsolute) {
  struct Case {
    const char* path;
    bool absolute;
  };
  for (const Case& c : {Case{"C:\\", true}, Case{"C:\\app\\CVLdll", true}, Case{"d:/app", true},
                        Case{"\\\\server\\share\\app", true}, Case{"//server/share", true},
                        Case{"\\\\?\\C:\\app", true}, Case{"", false}, Case{"C:", false}, Case{"C:app", false},
                        Case{"\\app", false}, Case{"/opt/app", false}, Case{"\\\\\\x", false},
                        Case{"app\\CVLdll", false}, Case{"1:\\app", false}}) {
    EXPECT_EQ(c.absolute, qz::platform::FilesIsAbsolutePath(c.path)) << c.path;
  }
}

}  // namespace
