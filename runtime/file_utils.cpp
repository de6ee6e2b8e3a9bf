/*
 * Deletes files by name ending and age in one directory, without descending into subdirectories;
 * the variant in days only converts its age to seconds.
 */
#include "runtime/file_utils.h"

#include <cstring>
#include <string>
#include <vector>

#include "runtime/platform/files.h"
#include "runtime/time_utils.h"

int PurgeOldFiles(const char* directory, const char* extension, int64_t age_seconds, int64_t now) {
  if (directory == nullptr || extension == nullptr || age_seconds < 1 || extension[0] == '\0' ||
      std::strncmp(extension, ".*", 2) == 0) {
    return 0;
  }
  if (now < 0) now = TimeNow().wall_seconds;
  const int64_t limit = now - age_seconds;

  std::string dir = directory[0] != '\0' ? directory : ".";
  std::vector<qz::platform::FilesEntry> entries;
  if (!qz::platform::FilesListDirectory(dir, &entries)) return 0;
  if (!qz::platform::FilesEndsInSeparator(dir)) dir += qz::platform::kFilesSeparator;

  const size_t ext_len = std::strlen(extension);
  int count = 0;
  for (const qz::platform::FilesEntry& e : entries) {
    if (!e.regular || e.name.size() < ext_len) continue;
    if (e.name.compare(e.name.size() - ext_len, ext_len, extension) != 0) continue;
    // With now at 1000000 and an age of 86400 the limit is 913600: a file written at 913600 stays,
    // one written at 913599 goes.
    if (e.modified_seconds >= limit) continue;
    qz::platform::FilesRemove(dir + e.name);
    ++count;
  }
  return count;
}

void PurgeOldFilesDays(const char* directory, const char* extension, int age_days, int64_t now) {
  // Widened before multiplying, so a large number of days cannot overflow int.
  PurgeOldFiles(directory, extension, static_cast<int64_t>(age_days) * 86400, now);
}
