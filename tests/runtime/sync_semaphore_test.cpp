#include "runtime/sync_semaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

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

namespace {

// Waiters that keep timing out while posts arrive must neither lose a unit
// nor take one twice: every post is taken exactly once, and the count ends
// where it started.
TEST(SyncSemaphore, TimedOutWaitsRacingPostsLoseAndDoubleNothing) {
  constexpr int kPosts = 20000;
  CSyncSemaphore s(nullptr, 0, CSyncSemaphore::kMaxCount);
  std::atomic<int> taken{0};
  std::atomic<bool> done{false};
  std::vector<std::thread> waiters;
  for (int w = 0; w < 3; ++w) {
    waiters.emplace_back([&] {
      while (!done.load() || taken.load() < kPosts) {
        if (s.Wait(1) == CSyncSemaphore::kTaken) taken.fetch_add(1);
      }
    });
  }
  for (int i = 0; i < kPosts; ++i) {
    while (s.Post() != CSyncSemaphore::kPosted) std::this_thread::yield();
    if (i % 64 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  done.store(true);
  for (std::thread& t : waiters) t.join();
  EXPECT_EQ(taken.load(), kPosts);
  EXPECT_EQ(s.Wait(0), CSyncSemaphore::kTimedOut);
}

// A semaphore whose waits spin first still honours a short time-out.
TEST(SyncSemaphore, SpinningWaiterStillTimesOut) {
  CSyncSemaphore s(nullptr, 0, 4);
  // Quick hand-overs switch the waiter's spinning on.
  for (int i = 0; i < 8; ++i) {
    ASSERT_EQ(s.Post(), CSyncSemaphore::kPosted);
    ASSERT_EQ(s.Wait(100), CSyncSemaphore::kTaken);
  }
  EXPECT_EQ(s.Wait(1), CSyncSemaphore::kTimedOut);
  EXPECT_EQ(s.Post(), CSyncSemaphore::kPosted);
  EXPECT_EQ(s.Wait(0), CSyncSemaphore::kTaken);
}

}  // namespace
