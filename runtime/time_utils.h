// Time helpers: the local date and time of day as the log and the file names
// print them, and a time source that tests can replace.
#pragma once

#include <cstdint>
#include <functional>

struct TimeSnapshot {
  int64_t wall_seconds = 0;  // seconds since the epoch
  uint64_t tick_ms = 0;      // milliseconds since the system started
};

// Where the log and the purge take their time from; tests inject their own.
using TimeSource = std::function<TimeSnapshot()>;

// The current wall time and monotonic tick.
TimeSnapshot TimeNow();

struct LocalTimeParts {
  int year = 0, month = 0, day = 0;     // month 1-12, day 1-31
  int hour = 0, minute = 0, second = 0;
};

// wall_seconds in the local time zone.
LocalTimeParts LocalTimeOf(int64_t wall_seconds);

// The local date of wall_seconds as the number YYYYMMDD.
int LocalDateNumber(int64_t wall_seconds);
