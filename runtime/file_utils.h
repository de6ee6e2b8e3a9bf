// Deletion of old files (the process log keeps a few days of files).
#pragma once

#include <cstdint>

// Deletes the files of directory whose name ends in extension and whose last
// write is more than age_seconds before now (now < 0: the current time).
// Nothing is deleted when the age is below 1 second, the extension is empty
// or begins with ".*". Returns the number of files whose deletion was tried;
// 0 when the directory cannot be listed.
int PurgeOldFiles(const char* directory, const char* extension, int64_t age_seconds, int64_t now = -1);

// The same with the age in days.
void PurgeOldFilesDays(const char* directory, const char* extension, int age_days, int64_t now = -1);
