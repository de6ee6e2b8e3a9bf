// The package queue: its three capacity kinds, the line-wise pop, the cut of
// an oversized entry and the abort events of a wait.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comm/cmd_queue.h"
#include "comm/qzi_log.h"
#include "runtime/platform/clock.h"
#include "runtime/platform/sync.h"
#include "runtime/platform/thread.h"

namespace {

// The log callback is a plain function pointer with no context argument, so the captured lines
// have to live where a free function can reach them. Being static, the list outlasts each test and
// is shared by all of them, which is why SetUp empties it.
std::vector<std::string>& Lines() {
  static std::vector<std::string> lines;
  return lines;
}
// Copies the text into a string of its own, so a check made later does not depend on the logger's
// buffer.
void Capture(const char* text) { Lines().emplace_back(text); }

class CmdQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Lines().clear();
    QziLogSetup(&Capture, 3);
  }
  // Unhooks Capture after each test, so nothing logged between tests lands in the shared list.
  void TearDown() override { QziLogSetup(nullptr, 0); }

  // Pops without waiting and folds result and text into one string, so a single comparison covers
  // both. A failed pop comes back as its code in angle brackets: -2 gives "<-2>". The buffer is
  // larger than the 8192 bytes an entry can keep, so it never causes a cut itself.
  static std::string PopText(CCmdQueue& q, bool line = false) {
    char buffer[8200];
    std::uint32_t tag = 0;
    int length = 0;
    const int rc = line ? q.PopLine(&tag, buffer, sizeof buffer, &length, nullptr, nullptr, 0)
                        : q.Pop(&tag, buffer, sizeof buffer, &length, nullptr, nullptr, 0);
    if (rc != 0) return "<" + std::to_string(rc) + ">";
    // Built from the reported length and not from a terminator, so zero bytes inside an entry
    // would show up in the comparison.
    return std::string(buffer, static_cast<std::size_t>(length));
  }
};

TEST_F(CmdQueueTest, NegativeCapacityKeepsTheNewestWithoutWaiting) {
  CCmdQueue q("keep3", -3);
  // With a wait of 0, all four pushes must succeed even though the queue holds three: the fourth
  // drops "1" to make room. That one removal accounts for the single log line checked at the end.
  for (const char* text : {"1", "2", "3", "4"}) ASSERT_EQ(0, q.Push(0, text, 1, nullptr, nullptr, 0));
  EXPECT_EQ(3, q.GetCount());
  EXPECT_EQ("2", PopText(q));
  EXPECT_EQ("3", PopText(q));
  EXPECT_EQ("4", PopText(q));
  EXPECT_EQ(std::vector<std::string>{"[QZI]Queue[keep3] deleted a element."}, Lines());
}

TEST_F(CmdQueueTest, PositiveCapacityMakesTheProducerWait) {
  CCmdQueue q("two", 2);
  ASSERT_EQ(0, q.Push(7, "a", 1, nullptr, nullptr, 0));
  ASSERT_EQ(0, q.Push(8, "b", 1, nullptr, nullptr, 0));
  // Two entries fill the queue, so this push waits its 20 ms and gives up without storing "c".
  // After "a" is popped there is room again, and "b" with the second "c" make the count of 2.
  EXPECT_EQ(CCmdQueue::kTimeout, q.Push(9, "c", 1, nullptr, nullptr, 20));
  EXPECT_EQ("a", PopText(q));
  EXPECT_EQ(0, q.Push(9, "c", 1, nullptr, nullptr, 0));
  EXPECT_EQ(2, q.GetCount());
  // The comma operator guarantees that Clear runs before the pop, which then finds an empty queue
  // and answers -2.
  EXPECT_EQ("<-2>", (q.Clear(), PopText(q)));
}

TEST_F(CmdQueueTest, PopLineGivesOneTextAtATime) {
  CCmdQueue q("lines", 0);
  // The length of 3 is given explicitly because the text contains a zero byte. The first line-wise
  // pop returns "x" and leaves "y" in the queue, so the count stays at 1 until the second pop
  // takes the rest.
  ASSERT_EQ(0, q.Push(5, "x\0y", 3, nullptr, nullptr, 0));
  EXPECT_EQ("x", PopText(q, true));
  EXPECT_EQ(1, q.GetCount());
  EXPECT_EQ("y", PopText(q, true));
  EXPECT_EQ(0, q.GetCount());
}

TEST_F(CmdQueueTest, AnOversizedEntryIsCutAndLogged) {
  CCmdQueue q("big", 0);
  const std::string big(9000, 'z');
  ASSERT_EQ(0, q.Push(0, big.data(), 9000, nullptr, nullptr, 0));
  EXPECT_EQ(std::string(8192, 'z'), PopText(q));
  EXPECT_EQ(std::vector<std::string>{"[QZI]Queue[big] push a package size = 9000 > 8192, truncated length to 8192. "},
            Lines());
}

TEST_F(CmdQueueTest, AbortEventsEndAWait) {
  CCmdQueue q("abort", 1);
  // The first event starts unset and the second set. After its one Set call, the first event ends
  // three separate waits below, so it has to stay signalled once set.
  qz::platform::Event first(true, false);
  qz::platform::Event second(true, true);
  char buffer[16];
  int length = 0;
  std::uint32_t tag = 0;
  // A wait of -1 has no time limit and the queue is empty, so only an event can end it. If aborts
  // were missed here, the test would hang rather than fail.
  EXPECT_EQ(CCmdQueue::kAbort2, q.Pop(&tag, buffer, sizeof buffer, &length, &first, &second, -1));
  first.Set();
  // Both events are set now, and the first takes precedence in the result.
  EXPECT_EQ(CCmdQueue::kAbort1, q.Pop(&tag, buffer, sizeof buffer, &length, &first, &second, -1));
  ASSERT_EQ(0, q.Push(0, "a", 1, nullptr, nullptr, 0));
  // The queue holds one entry and is full, so the push would have to wait and the abort ends it.
  // "b" is not stored.
  EXPECT_EQ(CCmdQueue::kAbort1, q.Push(0, "b", 1, &first, nullptr, -1));
  // An entry that came before the abort is still taken: the answer that
  // arrived just before its line went down answers its request.
  EXPECT_EQ(0, q.Pop(&tag, buffer, sizeof buffer, &length, &first, &second, -1));
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(length)), "a");
  // Shows that the aborted push left nothing behind: had "b" been queued, this pop would return 0,
  // because entries go before aborts.
  EXPECT_EQ(CCmdQueue::kAbort1, q.Pop(&tag, buffer, sizeof buffer, &length, &first, &second, -1));
}

// Runs one unbounded Pop on its own thread. Queue and event are only borrowed and must outlive the
// thread, so the test joins before they go out of scope. The result starts at 1, which differs
// from the expected abort code, so a body that never ran is noticed.
struct Waiter {
  CCmdQueue* queue = nullptr;
  qz::platform::Event* abort = nullptr;
  int result = 1;
  qz::platform::Thread thread;
  static void Body(void* self) {
    auto* w = static_cast<Waiter*>(self);
    char buffer[16];
    int length = 0;
    std::uint32_t tag = 0;
    w->result = w->queue->Pop(&tag, buffer, sizeof buffer, &length, w->abort, nullptr, -1, /*abortsAnnounced=*/true);
  }
};

TEST_F(CmdQueueTest, AnAnnouncedAbortWakesAWaiterAtOnce) {
  CCmdQueue q("announced", 4);
  qz::platform::Event abort(true, false);
  Waiter waiter;
  waiter.queue = &q;
  waiter.abort = &abort;
  ASSERT_TRUE(waiter.thread.Start(&Waiter::Body, &waiter, "waiter"));
  // The event is set before the waiters are woken, so a waiter that wakes up already finds it
  // signalled. The test does not wait for the thread to reach its Pop, so both the sleeping and
  // the not yet sleeping case must end in kAbort1.
  abort.Set();
  q.WakeWaiters();
  waiter.thread.Join();
  EXPECT_EQ(CCmdQueue::kAbort1, waiter.result);
}

// An announced entry wakes a sleeping taker to spin for it; no entry comes
// of it, and the wait still ends at its time-out, or with the entry that
// follows.
TEST_F(CmdQueueTest, AnAnnouncementWakesATakerWithoutGivingItAnything) {
  CCmdQueue q("announced", 4);
  struct Taker {
    CCmdQueue* queue = nullptr;
    std::int64_t timeoutMs = 0;
    int result = 1;
    std::string text;
    qz::platform::Thread thread;
    static void Body(void* self) {
      auto* t = static_cast<Taker*>(self);
      char buffer[16];
      int length = 0;
      std::uint32_t tag = 0;
      t->result = t->queue->Pop(&tag, buffer, sizeof buffer, &length, nullptr, nullptr, t->timeoutMs);
      if (t->result == 0) t->text.assign(buffer, static_cast<std::size_t>(length));
    }
  };
  Taker timed;
  timed.queue = &q;
  timed.timeoutMs = 150;
  // Taken before the thread starts, so the measured span covers the whole wait of the taker. The
  // later check asks for 140 ms instead of 150 to leave room for clock granularity.
  const std::uint64_t start = qz::platform::MonotonicMs();
  ASSERT_TRUE(timed.thread.Start(&Taker::Body, &timed, "taker"));
  // Gives the taker time to fall asleep in Pop. The announcement then arrives about 20 ms into the
  // 150 ms wait and must neither end nor shorten it.
  qz::platform::SleepMs(20);
  q.Expect();
  timed.thread.Join();
  EXPECT_EQ(CCmdQueue::kTimeout, timed.result);
  EXPECT_GE(qz::platform::MonotonicMs() - start, 140u);

  Taker unbounded;
  unbounded.queue = &q;
  unbounded.timeoutMs = -1;
  ASSERT_TRUE(unbounded.thread.Start(&Taker::Body, &unbounded, "taker"));
  qz::platform::SleepMs(20);
  q.Expect();
  qz::platform::SleepMs(5);
  // The unbounded taker has already been woken once for nothing. This real entry must still reach
  // it, or the Join below would never return.
  ASSERT_EQ(0, q.Push(7, "late", 4, nullptr, nullptr, 0));
  unbounded.thread.Join();
  EXPECT_EQ(0, unbounded.result);
  EXPECT_EQ("late", unbounded.text);
}

}  // namespace
