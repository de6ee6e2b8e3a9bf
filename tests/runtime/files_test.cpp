/*
 * Tests the file layer on the real file system: what the process reports about itself, positioned
 * reads and writes in nested folders, and the named lock. The disk tests use a ScratchDir of their
 * own, so they share no files. The first test expects the test binary's name in the path, so
 * renaming that binary breaks it.
 */
#include "runtime/platform/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "runtime/named_mutex.h"
#include "runtime/platform/file_suffixes.h"
#include "tests/runtime/scratch_dir.h"

namespace {

using namespace qz::platform;

TEST(Files, ProgramIdentity) {
  const std::string program = FilesProgramPath();
  EXPECT_NE(program.find("test_runtime"), std::string::npos) << program;
  EXPECT_EQ(FilesProgramFolder() + "test_runtime" + kProgramSuffix, program);
  EXPECT_EQ(FilesModulePath(), program) << "statically linked into the test";
  EXPECT_EQ(FilesProcessId(), static_cast<int>(getpid()));
  EXPECT_TRUE(FilesIsAbsolutePath(program)) << program;
  ScratchDir dir;
  EXPECT_TRUE(FilesIsAbsolutePath(dir.path())) << dir.path();
  EXPECT_FALSE(FilesIsAbsolutePath(std::string("app") + kFilesSeparator + "x"));
}

TEST(Files, DirectoriesListingAndPrivateFiles) {
  ScratchDir dir;
  const std::string nested = dir.slash() + "a/b/c/";
  ASSERT_TRUE(FilesMakeDirectories(nested));
  EXPECT_TRUE(FilesMakeDirectories(nested)) << "existing is fine";

  FilesHandle f;
  ASSERT_TRUE(f.Open(nested + "x.dat", FilesHandle::Mode::kCreate));
  // Writing 5 bytes at offset 3 of an empty file gives a size of 8. The read at 3 asks for 16
  // bytes and gets the 5 left before the end.
  ASSERT_TRUE(f.WriteAt("hello", 5, 3));
  EXPECT_EQ(f.Size(), 8);
  char buf[16] = {};
  EXPECT_EQ(f.ReadAt(buf, sizeof(buf), 3), 5);
  EXPECT_EQ(std::string(buf, 5), "hello");
  EXPECT_TRUE(FilesIsPrivate(nested + "x.dat"));

  std::vector<FilesEntry> entries;
  ASSERT_TRUE(FilesListDirectory(nested, &entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "x.dat");
  EXPECT_EQ(entries[0].size, 8u);
  EXPECT_TRUE(entries[0].regular);
  EXPECT_FALSE(FilesListDirectory(dir.slash() + "missing", &entries));

  FilesHandle missing;
  EXPECT_FALSE(missing.Open(nested + "none", FilesHandle::Mode::kReadWrite));
  EXPECT_NE(missing.LastError(), 0);
}

TEST(Files, NamedLockIsExclusiveUntilReleased) {
  ScratchDir dir;
  CMUTEX_ex first(dir.slash() + "n.lock");
  // Two objects on one path compete even inside one process. TryLock gives 1 when taken, 0 when
  // held by the other and -1 when the folder is missing.
  CMUTEX_ex second(dir.slash() + "n.lock");
  EXPECT_EQ(first.TryLock(), 1);
  EXPECT_EQ(second.TryLock(), 0);
  first.Unlock();
  EXPECT_EQ(second.TryLock(), 1);
  CMUTEX_ex nowhere(dir.slash() + "missing/n.lock");
  EXPECT_EQ(nowhere.TryLock(), -1);
}

}  // namespace
