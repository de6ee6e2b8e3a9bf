// The door of the workers' calls into the program: refused once closed,
// the release waits for callbacks on other threads (bounded), never for one
// on its own thread.
#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

#include "session/callbacks/callback_gate.h"
#include "session/callbacks/release_drain.h"

namespace {

constexpr int kLongWaitMs = 10000;  // safety net
constexpr int kShortWaitMs = 50;    // a bound the test expects to be hit

TEST(CallbackGate, ReleaseInsideACallbackWaitsForNothingAndRefusesWhatFollows) {
  CCallbackGate gate;
  {
    CCallbackPass outer(&gate);
    ASSERT_TRUE(outer);
    CCallbackPass nested(&gate);  // a handler's own pass inside the dispatch's
    ASSERT_TRUE(nested);
    gate.Close();  // the callback releases its instance
    EXPECT_TRUE(gate.IsClosed());
    EXPECT_TRUE(gate.WaitIdle(kLongWaitMs)) << "the releasing thread's own callback is not waited for";
    CCallbackPass later(&gate);
    EXPECT_FALSE(later) << "no further callback on the releasing thread";
  }
  EXPECT_FALSE(CCallbackPass(&gate));
  EXPECT_FALSE(CCallbackPass(nullptr)) << "no gate, no call";
}

TEST(CallbackGate, CloseWaitsUntilEveryOtherThreadHasLeft) {
  CCallbackGate gate;
  constexpr int kThreads = 3;
  std::vector<std::promise<void>> finish(kThreads);
  std::vector<std::promise<bool>> entered(kThreads);
  std::vector<char> returned(kThreads, 0);  // written before Leave, read after WaitIdle
  std::vector<std::thread> workers;
  for (int i = 0; i < kThreads; ++i) {
    workers.emplace_back([&, i] {
      CCallbackPass pass(&gate);
      entered[i].set_value(static_cast<bool>(pass));
      finish[i].get_future().wait();
      returned[i] = 1;
    });
  }
  for (auto& e : entered) ASSERT_TRUE(e.get_future().get());
  gate.Close();
  EXPECT_FALSE(CCallbackPass(&gate));
  EXPECT_FALSE(gate.WaitIdle(kShortWaitMs)) << "the bound ends the wait";
  for (int i = 0; i < kThreads; ++i) {
    finish[i].set_value();
    if (i + 1 < kThreads) {
      EXPECT_FALSE(gate.WaitIdle(0)) << "one thread is still inside";
    }
  }
  // Nothing here orders the last thread's exit but the gate itself.
  ASSERT_TRUE(gate.WaitIdle(kLongWaitMs));
  for (int i = 0; i < kThreads; ++i) EXPECT_TRUE(returned[i]);
  for (auto& w : workers) w.join();
}

TEST(CallbackGate, TheReleaseClosesTheGateWithTheDispatch) {
  CReleaseDrain drain;
  ASSERT_TRUE(CCallbackPass(&drain.Callbacks()));
  drain.StartRelease();
  EXPECT_FALSE(CCallbackPass(&drain.Callbacks()));
}

}  // namespace
