/*
 * Small workers record which hooks CThreadBase calls, so that the tests can check a thread's life
 * from Start to its end. A test starts a worker, lets it end through Stop, a failed start-up or an
 * exception, and reads the call counters only after Stop or Join has returned, when the worker no
 * longer changes them. ExitInstance is expected once for a started thread, even when InitInstance
 * fails or Run throws.
 */
#include "runtime/thread_base.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

#include "runtime/platform/thread.h"

namespace {

// A worker that counts its calls and loops until asked to stop.
class CountingThread : public CThreadBase {
 public:
  explicit CountingThread(const char* name, bool initResult = true) : CThreadBase(name), initResult_(initResult) {}
  // Stop has to run here, while the counters still exist: after this body the members are
  // destroyed, and a worker still looping in Run would write to them.
  ~CountingThread() override { Stop(); }

  bool InitInstance() override {
    ++inits;
    return initResult_;
  }
  void Run() override {
    ++runs;
    // Stored before running is set, because the first test waits for running and then compares the
    // id; in the other order it could still read 0.
    idSeenInside = qz::platform::CurrentThreadId();
    running = true;
    while (!StopRequested()) SleepMs(1);
  }
  void ExitInstance() override { ++exits; }

  std::atomic<int> inits{0}, runs{0}, exits{0};
  std::atomic<bool> running{false};
  std::atomic<std::uint32_t> idSeenInside{0};

 private:
  const bool initResult_;
};

TEST(ThreadBase, StartTwiceMakesOneThreadAndStopFromAnotherThreadEndsIt) {
  CountingThread t("worker");
  EXPECT_TRUE(t.Start());
  EXPECT_FALSE(t.Start());
  EXPECT_NE(t.GetThreadId(), 0u);
  while (!t.running) SleepMs(1);
  EXPECT_EQ(t.idSeenInside.load(), t.GetThreadId());

  std::thread stopper([&] { t.Stop(); });
  stopper.join();
  EXPECT_TRUE(t.IsFinished());
  EXPECT_EQ(t.inits, 1);
  EXPECT_EQ(t.runs, 1);
  EXPECT_EQ(t.exits, 1);
}

TEST(ThreadBase, ConcurrentStopsBothReturn) {
  CountingThread t("twice-stopped");
  ASSERT_TRUE(t.Start());
  // The two calls may overlap or follow each other. Either way the worker's end must happen once,
  // not once for each Stop.
  std::thread a([&] { t.Stop(); }), b([&] { t.Stop(); });
  a.join();
  b.join();
  EXPECT_TRUE(t.IsFinished());
  EXPECT_EQ(t.exits, 1);
}

TEST(ThreadBase, FailedInitSkipsRunButStillExits) {
  CountingThread t("no-init", /*initResult=*/false);
  // Start reports that a thread was made, not that InitInstance succeeded, so it is true here too.
  ASSERT_TRUE(t.Start());
  t.Join();
  EXPECT_TRUE(t.IsFinished());
  t.Stop();  // already finished: returns at once
  EXPECT_EQ(t.runs, 0);
  EXPECT_EQ(t.exits, 1);
}

TEST(ThreadBase, AnExceptionFromRunEndsTheThreadNotTheProcess) {
  struct Throwing : CountingThread {
    Throwing() : CountingThread("thrower") {}
    void Run() override { throw std::runtime_error("worker fault"); }
  } t;
  EXPECT_TRUE(t.Start());
  t.Join();
  EXPECT_TRUE(t.IsFinished());
  EXPECT_EQ(t.exits, 1) << "the thread still ends in order";
}

TEST(ThreadBase, StopOnNeverStartedThreadOnlySetsFlag) {
  CountingThread t("idle");
  t.Stop();
  EXPECT_TRUE(t.StopRequested());
  EXPECT_FALSE(t.IsStarted());
  EXPECT_FALSE(t.IsFinished());
  EXPECT_EQ(t.inits, 0);
}

TEST(ThreadBase, NameIsCutToThirtyOneCharacters) {
  const std::string forty(40, 'n');
  CountingThread longName(forty.c_str());
  // Of the 40 characters the first 31 stay and 9 are dropped; a null name reads back as an empty
  // string.
  EXPECT_EQ(std::string(longName.GetName()), forty.substr(0, 31));
  CountingThread noName(nullptr);
  EXPECT_STREQ(noName.GetName(), "");
}

// Stop called by the worker on itself must not wait for its own end.
class SelfStoppingThread : public CThreadBase {
 public:
  SelfStoppingThread() : CThreadBase("self-stop") {}
  ~SelfStoppingThread() override { Stop(); }
  void Run() override { Stop(); }
};

TEST(ThreadBase, StopFromInsideRunDoesNotHang) {
  SelfStoppingThread t;
  ASSERT_TRUE(t.Start());
  t.Join();
  EXPECT_TRUE(t.IsFinished());
  EXPECT_TRUE(t.StopRequested());
}

}  // namespace
