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

// Posts `posts` units, pausing every `pauseEvery` of them, while `waiters`
// threads keep waiting 1 ms at a time; the number of units they took.
int TakeRacingPosts(CSyncSemaphore& s, int posts, int waiters, int pauseEvery) {
  std::atomic<int> taken{0};
  std::atomic<bool> done{false};
  std::vector<std::thread> threads;
  for (int w = 0; w < waiters; ++w) {
    threads.emplace_back([&] {
      while (!done.load() || taken.load() < posts) {
        if (s.Wait(1) == CSyncSemaphore::kTaken) taken.fetch_add(1);
      }
    });
  }
  for (int i = 0; i < posts; ++i) {
    while (s.Post() != CSyncSemaphore::kPosted) std::this_thread::yield();
    if (i % pauseEvery == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  done.store(true);
  for (std::thread& t : threads) t.join();
  return taken.load();
}

// Waiters that keep timing out while posts arrive must neither lose a unit
// nor take one twice: every post is taken exactly once, and the count ends
// where it started.
TEST(SyncSemaphore, TimedOutWaitsRacingPostsLoseAndDoubleNothing) {
  constexpr int kPosts = 20000;
  CSyncSemaphore s(nullptr, 0, CSyncSemaphore::kMaxCount);
  EXPECT_EQ(TakeRacingPosts(s, kPosts, 3, 64), kPosts);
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

// An announcement wakes a sleeper to spin but hands out nothing: a wait
// that gets none keeps its whole time-out, and with posts and
// announcements racing every post is taken exactly once.
TEST(SyncSemaphore, AnnouncementsNeverHandOutAUnit) {
  CSyncSemaphore s(nullptr, 0, CSyncSemaphore::kMaxCount);
  std::atomic<bool> announcing{true};
  std::thread announcer([&] {
    while (announcing.load()) {
      s.Expect();
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(s.Wait(150), CSyncSemaphore::kTimedOut);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(140));

  constexpr int kPosts = 5000;
  const int taken = TakeRacingPosts(s, kPosts, 2, 16);
  announcing.store(false);
  announcer.join();
  EXPECT_EQ(taken, kPosts);
  EXPECT_EQ(s.Wait(0), CSyncSemaphore::kTimedOut);
}

}  // namespace
