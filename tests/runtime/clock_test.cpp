#include "runtime/platform/clock.h"

#include <gtest/gtest.h>

namespace {

std::int64_t ToNs(const timespec& ts) { return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec; }

// A deadline with tv_nsec out of range makes every timed wait fail with an
// error instead of a time-out; it must be normalised for every offset.
TEST(Clock, DeadlineIsNormalisedAndLiesAhead) {
  for (const std::int64_t ms : {0, 1, 999, 1000, 1001, 1999, 123456, -5}) {
    const std::int64_t before = static_cast<std::int64_t>(qz::platform::MonotonicNs());
    const timespec deadline = qz::platform::MonotonicDeadline(ms);
    EXPECT_GE(deadline.tv_nsec, 0) << ms;
    EXPECT_LT(deadline.tv_nsec, 1000000000L) << ms;
    const std::int64_t ahead = ToNs(deadline) - before;
    const std::int64_t wanted = (ms < 0 ? 0 : ms) * 1000000;
    EXPECT_GE(ahead, wanted) << ms;
    EXPECT_LT(ahead, wanted + 1000000000) << ms;  // generous: only catches gross errors
  }
}

}  // namespace
