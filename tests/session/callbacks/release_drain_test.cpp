// What a release waits for: the running push dispatch (never the one it is
// made from) and the flow thread's marker; both waits end at their bound.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "session/callbacks/release_drain.h"

namespace {

constexpr int kLongWaitMs = 10000;  // safety net
constexpr int kShortWaitMs = 50;    // a bound the test expects to be hit

TEST(ReleaseDrain, ReleaseInsideTheDispatchWaitsForNothingAndStopsLaterDispatches) {
  CReleaseDrain drain;
  ASSERT_TRUE(drain.BeginDispatch());
  EXPECT_FALSE(drain.ReleasedInsideDispatch());
  EXPECT_TRUE(drain.StartRelease());  // from this dispatch's own thread
  EXPECT_TRUE(drain.ReleasedInsideDispatch());
  EXPECT_TRUE(drain.WaitDispatchIdle(kLongWaitMs));
  drain.EndDispatch();
  EXPECT_FALSE(drain.BeginDispatch()) << "nothing more is delivered once the release began";
}

TEST(ReleaseDrain, ReleaseFromAnotherThreadWaitsUntilTheDispatchEnds) {
  CReleaseDrain drain;
  std::promise<bool> begun;
  std::promise<void> finish;
  std::thread push([&] {
    begun.set_value(drain.BeginDispatch());
    finish.get_future().wait();
    drain.EndDispatch();
  });
  ASSERT_TRUE(begun.get_future().get());
  EXPECT_FALSE(drain.StartRelease());
  EXPECT_FALSE(drain.ReleasedInsideDispatch());
  EXPECT_FALSE(drain.WaitDispatchIdle(kShortWaitMs)) << "the bound ends the wait";
  finish.set_value();
  EXPECT_TRUE(drain.WaitDispatchIdle(kLongWaitMs));
  push.join();
}

TEST(ReleaseDrain, MarkerWaitEndsWhenTheFlowThreadReachesItOrAtTheBound) {
  CReleaseDrain drain;
  const int first = drain.NextMarker();
  const int second = drain.NextMarker();
  EXPECT_FALSE(drain.WaitMarker(first, kShortWaitMs));
  std::thread flow([&] { drain.MarkerReached(second); });
  EXPECT_TRUE(drain.WaitMarker(second, kLongWaitMs));
  EXPECT_TRUE(drain.WaitMarker(first, 0)) << "a later marker covers the earlier ones";
  flow.join();
}

}  // namespace
