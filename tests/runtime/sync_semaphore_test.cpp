#include "runtime/sync_semaphore.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(SyncSemaphore, MaximumOutsideRangeIsClamped) {
  struct Case {
    int requested;
    int expected;
  };
  for (const Case c : {Case{0, 32767}, Case{-3, 32767}, Case{40000, 32767}, Case{1, 1}, Case{5, 5}, Case{32767, 32767}}) {
    CSyncSemaphore s(nullptr, 0, c.requested);
    EXPECT_EQ(s.GetMaximum(), c.expected) << "requested " << c.requested;
  }
}

TEST(SyncSemaphore, PostAtMaximumReturnsOneAndKeepsCount) {
  CSyncSemaphore s(nullptr, 2, 3);
  EXPECT_EQ(s.Post(), CSyncSemaphore::kPosted);
  EXPECT_EQ(s.Post(), CSyncSemaphore::kAtMaximum);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s.Wait(0), CSyncSemaphore::kTaken);
  EXPECT_EQ(s.Wait(0), CSyncSemaphore::kTimedOut);
}

TEST(SyncSemaphore, NegativeTimeoutIsAnErrorAndTakesNothing) {
  CSyncSemaphore s("named", 1, 1);
  EXPECT_STREQ(s.GetName(), "named");
  EXPECT_EQ(s.Wait(-1), CSyncSemaphore::kWaitError);
  EXPECT_EQ(s.Wait(0), CSyncSemaphore::kTaken);
}

TEST(SyncSemaphore, InitialCountAboveMaximumStillWorks) {
  CSyncSemaphore s(nullptr, 70000, 65535);  // both clamped to 32767
  EXPECT_EQ(s.Wait(0), CSyncSemaphore::kTaken);
  EXPECT_EQ(s.Post(), CSyncSemaphore::kPosted);
  EXPECT_EQ(s.Post(), CSyncSemaphore::kAtMaximum);
}

TEST(SyncSemaphore, PostFromAnotherThreadWakesWaiter) {
  CSyncSemaphore s(nullptr, 0, 1);
  std::thread poster([&] { EXPECT_EQ(s.Post(), CSyncSemaphore::kPosted); });
  EXPECT_EQ(s.Wait(60000), CSyncSemaphore::kTaken);
  poster.join();
}

}  // namespace
