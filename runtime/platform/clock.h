#pragma once
// Clocks of the platform layer. Every timed wait in the library measures its
// deadline on the monotonic clock, so a change of the wall clock never
// stretches or shortens a time-out.
#include <cstdint>
#include <ctime>

namespace qz::platform {

// Milliseconds on the monotonic clock since an arbitrary fixed point.
std::uint64_t MonotonicMs();

// Nanoseconds on the monotonic clock; the high-resolution counter used for
// measuring short intervals.
std::uint64_t MonotonicNs();

// CPU time consumed so far, in nanoseconds: by the calling thread, and by the
// whole process (all its threads). For measuring what work costs, not when.
std::uint64_t ThreadCpuNs();
std::uint64_t ProcessCpuNs();

// Milliseconds since the system started, truncated to 32 bits: wraps after
// about 49.7 days, so compare tick counts only by unsigned difference.
std::uint32_t TickCount();

// The absolute monotonic time that lies timeoutMs milliseconds ahead, in the
// form the timed condition waits take.
timespec MonotonicDeadline(std::int64_t timeoutMs);

// The local calendar time of t (thread-safe); false when it cannot be had.
bool LocalTime(std::time_t t, std::tm* out);

}  // namespace qz::platform
