#include "runtime/platform/clock.h"

#include "runtime/platform/windows/win_api.h"

namespace qz::platform {

namespace {

std::int64_t CounterFrequency() {
  static const std::int64_t frequency = [] {
    LARGE_INTEGER f;
    return QueryPerformanceFrequency(&f) && f.QuadPart > 0 ? f.QuadPart : 1;
  }();
  return frequency;
}

}  // namespace

std::uint64_t MonotonicNs() {
  // The performance counter: monotonic, and fine enough for short intervals.
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  const std::uint64_t count = static_cast<std::uint64_t>(now.QuadPart);
  const std::uint64_t frequency = static_cast<std::uint64_t>(CounterFrequency());
  // Split so that the product cannot overflow for any uptime.
  return count / frequency * 1000000000ull + count % frequency * 1000000000ull / frequency;
}

namespace {

// A FILETIME span counts 100-nanosecond units.
std::uint64_t Ns(const FILETIME& t) {
  return ((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) * 100ull;
}

}  // namespace

// Kernel and user time together; the system counts them in clock ticks, so
// short spans read coarsely.
std::uint64_t ThreadCpuNs() {
  FILETIME created, exited, kernel, user;
  if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
  return Ns(kernel) + Ns(user);
}

std::uint64_t ProcessCpuNs() {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
  return Ns(kernel) + Ns(user);
}

std::uint64_t MonotonicMs() { return MonotonicNs() / 1000000ull; }

std::uint32_t TickCount() { return static_cast<std::uint32_t>(GetTickCount()); }

timespec MonotonicDeadline(std::int64_t timeoutMs) {
  if (timeoutMs < 0) timeoutMs = 0;
  const std::uint64_t at = MonotonicNs() + static_cast<std::uint64_t>(timeoutMs) * 1000000ull;
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(at / 1000000000ull);
  ts.tv_nsec = static_cast<long>(at % 1000000000ull);
  return ts;
}

bool LocalTime(std::time_t t, std::tm* out) { return out != nullptr && localtime_s(out, &t) == 0; }

}  // namespace qz::platform
