/*
 * Tests deletion of files by extension and age against real files in a scratch folder. MakeFile
 * back-dates a file's write time so that no test has to wait. The tests then compare the returned
 * number of deletions, or the names that Names still finds, with what should be left.
 */
#include "runtime/file_utils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "tests/runtime/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

void MakeFile(const std::string& path, int age_days) {
  std::ofstream(path) << "x";
  // The temporary stream above is already closed here, so no late write can bring the file's time
  // back to now.
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(24 * age_days));
}

std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

TEST(PurgeOldFiles, DeletesOnlyOldFilesOfTheExtension) {
  ScratchDir dir;
  MakeFile(dir.slash() + "old.qlg", 5);
  MakeFile(dir.slash() + "new.qlg", 1);
  MakeFile(dir.slash() + "old.txt", 5);
  MakeFile(dir.slash() + "old.qlg.bak", 5);

  EXPECT_EQ(PurgeOldFiles(dir.slash().c_str(), ".qlg", 3 * 86400), 1);
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"new.qlg", "old.txt", "old.qlg.bak"}));

  // A folder given without its separator works the same.
  MakeFile(dir.slash() + "older.qlg", 9);
  PurgeOldFilesDays(dir.path().c_str(), ".qlg", 3);
  EXPECT_EQ(Names(dir.path()).count("older.qlg"), 0u);
}

TEST(PurgeOldFiles, RefusesWildcardEmptyExtensionAndShortAge) {
  ScratchDir dir;
  MakeFile(dir.slash() + "old.qlg", 5);
  EXPECT_EQ(PurgeOldFiles(dir.slash().c_str(), ".*", 86400), 0);
  EXPECT_EQ(PurgeOldFiles(dir.slash().c_str(), "", 86400), 0);
  // An age of 0 would match old.qlg, so a result of 0 means that the call was refused.
  EXPECT_EQ(PurgeOldFiles(dir.slash().c_str(), ".qlg", 0), 0);
  EXPECT_EQ(PurgeOldFiles((dir.slash() + "missing/").c_str(), ".qlg", 86400), 0);
  EXPECT_EQ(Names(dir.path()).count("old.qlg"), 1u);
}

}  // namespace
