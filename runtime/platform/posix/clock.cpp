/*
 * Reads the kernel's clocks through Now and turns the timespec into plain counts or into an
 * absolute deadline. The monotonic and CPU-time readings are meant for differences, not for dates;
 * LocalTime alone deals with calendar time, and it only breaks down the value it is given.
 */
#include "runtime/platform/clock.h"

namespace qz::platform {
namespace {

timespec Now(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return ts;
}

}  // namespace

std::uint64_t MonotonicNs() {
  const timespec ts = Now(CLOCK_MONOTONIC);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(ts.tv_nsec);
}

namespace {
std::uint64_t Ns(const timespec& ts) {
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(ts.tv_nsec);
}
}  // namespace

std::uint64_t ThreadCpuNs() { return Ns(Now(CLOCK_THREAD_CPUTIME_ID)); }

std::uint64_t ProcessCpuNs() { return Ns(Now(CLOCK_PROCESS_CPUTIME_ID)); }

std::uint64_t MonotonicMs() { return MonotonicNs() / 1000000ull; }

std::uint32_t TickCount() {
  // CLOCK_BOOTTIME keeps counting while the machine is suspended, like a
  // count of milliseconds since start-up is expected to.
  const timespec ts = Now(CLOCK_BOOTTIME);
  const std::uint64_t ms =
      static_cast<std::uint64_t>(ts.tv_sec) * 1000ull + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000ull;
  // Keeps the low 32 bits, so the count starts again at 0 after 4294967296 ms, about 49.7 days.
  return static_cast<std::uint32_t>(ms);
}

timespec MonotonicDeadline(std::int64_t timeoutMs) {
  if (timeoutMs < 0) timeoutMs = 0;
  timespec ts = Now(CLOCK_MONOTONIC);
  ts.tv_sec += static_cast<time_t>(timeoutMs / 1000);
  ts.tv_nsec += static_cast<long>((timeoutMs % 1000) * 1000000);
  // Both parts are below one second, so one carry is enough: 0.7 s plus 1500 ms gives 1 s and
  // 1200000000 ns, stored as 2 s and 200000000 ns.
  if (ts.tv_nsec >= 1000000000L) {
    ts.tv_sec += 1;
    ts.tv_nsec -= 1000000000L;
  }
  return ts;
}

bool LocalTime(std::time_t t, std::tm* out) { return out != nullptr && localtime_r(&t, out) != nullptr; }

}  // namespace qz::platform
