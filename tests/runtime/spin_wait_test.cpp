#include "runtime/spin_wait.h"

#include <gtest/gtest.h>

namespace {

constexpr std::uint64_t kUs = 1000;

// The process-wide budget, restored after each test.
class SpinWaitTest : public ::testing::Test {
 protected:
  void SetUp() override { qz::SetSpinBudgetUs(50); }
  void TearDown() override { qz::SetSpinBudgetUs(qz::kDefaultSpinBudgetUs); }

  static void QuickWaits(qz::CSpinWaiter& w, int n) {
    for (int i = 0; i < n; ++i) w.Waited(2 * kUs, false);
  }
};

TEST_F(SpinWaitTest, ANewWaiterDoesNotSpinUntilItsWaitsAreShort) {
  qz::CSpinWaiter w;
  EXPECT_EQ(w.AllowedNs(100), 0u);
  QuickWaits(w, 3);
  EXPECT_EQ(w.AllowedNs(100), 50 * kUs);
}

TEST_F(SpinWaitTest, ATimeOutStopsSpinningUntilTrafficShowsAgain) {
  qz::CSpinWaiter w;
  QuickWaits(w, 4);
  ASSERT_GT(w.AllowedNs(100), 0u);
  w.Waited(100'000 * kUs, true);
  EXPECT_EQ(w.AllowedNs(100), 0u);
  QuickWaits(w, 1);
  EXPECT_EQ(w.AllowedNs(100), 0u);
  QuickWaits(w, 2);
  EXPECT_GT(w.AllowedNs(100), 0u);
}

TEST_F(SpinWaitTest, WaitsLongerThanTheBudgetKeepItOff) {
  qz::CSpinWaiter w;
  QuickWaits(w, 4);
  for (int i = 0; i < 6; ++i) w.Waited(80 * kUs, false);
  EXPECT_EQ(w.AllowedNs(100), 0u);
}

TEST_F(SpinWaitTest, PollsAndABudgetOfZeroNeverSpin) {
  qz::CSpinWaiter w;
  QuickWaits(w, 4);
  EXPECT_EQ(w.AllowedNs(0), 0u);
  qz::SetSpinBudgetUs(0);
  EXPECT_EQ(w.AllowedNs(100), 0u);
  int looks = 0;
  EXPECT_FALSE(w.Spin([&] { return ++looks > 1000; }, 100, qz::platform::MonotonicNs()));
  EXPECT_EQ(looks, 0);
}

TEST_F(SpinWaitTest, SpinIsCutToTheWaitsTimeOut) {
  qz::SetSpinBudgetUs(5000);
  qz::CSpinWaiter w;
  QuickWaits(w, 4);
  EXPECT_EQ(w.AllowedNs(2), 2000 * kUs);
  EXPECT_EQ(w.AllowedNs(100), 5000 * kUs);
  EXPECT_EQ(w.AllowedNs(-1), 5000 * kUs);
}

TEST_F(SpinWaitTest, SpinEndsAsSoonAsTheItemIsThere) {
  qz::CSpinWaiter w;
  QuickWaits(w, 4);
  if (w.AllowedNs(100) == 0) GTEST_SKIP() << "no spinner allowed on this machine";
  int looks = 0;
  // Spinning may be refused when the cores are short; it must never report
  // an item that is not there.
  const bool caught = w.Spin([&] { return ++looks >= 3; }, 100, qz::platform::MonotonicNs());
  if (caught) {
    EXPECT_EQ(looks, 3);
  }
  EXPECT_FALSE(w.Spin([] { return false; }, 100, qz::platform::MonotonicNs()));
}

// An announced item lets a waiter whose waits were long spin for it; an
// announcement that is not kept within the budget stops that, until
// announced items come quickly again.
TEST_F(SpinWaitTest, AnnouncementsAreBelievedWhileTheyAreKept) {
  // A budget that a slow (instrumented) build's own steps stay well within.
  qz::SetSpinBudgetUs(100'000);
  qz::CSpinWaiter w;
  w.Waited(100'000 * kUs, true);  // idle: no spinning by its waits
  ASSERT_EQ(w.AllowedNs(100), 0u);
  EXPECT_TRUE(w.Expect());
  int looks = 0;
  const bool caught = w.Spin([&] { return ++looks >= 3; }, 100, qz::platform::MonotonicNs());
  if (caught) {
    EXPECT_EQ(looks, 3);  // the cores may be short: then no spin at all
  }
  EXPECT_TRUE(w.Expect());
  w.Waited(100'000 * kUs, true);  // the announced item never came
  EXPECT_FALSE(w.Expect());
  looks = 0;
  EXPECT_FALSE(w.Spin([&] { return ++looks > 1000; }, 100, qz::platform::MonotonicNs()));
  EXPECT_EQ(looks, 0);
  for (int i = 0; i < 3; ++i) {
    w.Expect();
    w.Waited(2 * kUs, false);
  }
  EXPECT_TRUE(w.Expect());
}

}  // namespace
