/*
 * Reads the wall clock and the system tick as one snapshot, and turns wall seconds into local date
 * and time parts.
 */
#include "runtime/time_utils.h"

#include <chrono>
#include <ctime>

#include "runtime/platform/clock.h"

TimeSnapshot TimeNow() {
  TimeSnapshot now;
  now.wall_seconds = static_cast<int64_t>(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
  now.tick_ms = qz::platform::TickCount();
  return now;
}

LocalTimeParts LocalTimeOf(int64_t wall_seconds) {
  const std::time_t t = static_cast<std::time_t>(wall_seconds);
  std::tm tm{};
  qz::platform::LocalTime(t, &tm);
  LocalTimeParts parts;
  parts.year = tm.tm_year + 1900;
  parts.month = tm.tm_mon + 1;
  parts.day = tm.tm_mday;
  parts.hour = tm.tm_hour;
  parts.minute = tm.tm_min;
  parts.second = tm.tm_sec;
  return parts;
}

int LocalDateNumber(int64_t wall_seconds) {
  const LocalTimeParts p = LocalTimeOf(wall_seconds);
  // Each part gets its own decimal places: 2024, 3 and 5 give 20240000 + 300 + 5 = 20240305, so
  // later dates compare greater.
  return p.year * 10000 + p.month * 100 + p.day;
}
