// The connect, receive and flow threads against a scripted host.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tests/workers/worker_fakes.h"
#include "workers/threads/connect_thread.h"
#include "workers/threads/flow_thread.h"
#include "workers/threads/recv_thread.h"

using namespace workers_test;

namespace {

// Counts the callbacks made on the worker so that the test's thread can wait for them. The mutex
// guards calls and onWorker, which are written on one thread and read on the other.
class ConnectSpi : public QuazmereAPI::CVarneObluTraderSpi {
 public:
  void OnFrontConnected() override {
    {
      std::lock_guard<std::mutex> hold(mutex);
      ++calls;
      // CurrentWorkerThread gives null outside a worker, so this records whether the callback came
      // from the connect thread itself.
      onWorker = CurrentWorkerThread() != nullptr;
      changed.notify_all();
    }
    // Thrown after the call has been counted and announced, so WaitCalls also sees a callback that
    // ends in an exception.
    if (throws) throw std::runtime_error("program fault");
  }
  // The predicate is tested before the first wait, so a callback that came earlier is not missed.
  // The result is false if fewer than n calls arrive within kWaitMs.
  bool WaitCalls(int n) {
    std::unique_lock<std::mutex> hold(mutex);
    return changed.wait_for(hold, std::chrono::milliseconds(kWaitMs), [&] { return calls >= n; });
  }
  std::mutex mutex;
  std::condition_variable changed;
  int calls = 0;
  bool onWorker = false;
  // Read outside the lock, so a test sets it before it starts the worker.
  bool throws = false;
};

}  // namespace

TEST(ConnectThread, FoundFrontSetsStateThreeAndCallsOnFrontConnectedOnTheWorker) {
  FakeHost host;
  auto session = host.AddSession(1, 0);
  session->GetDataMgr()->SetConnectState(kSessionInitialised);
  ConnectSpi spi;
  session->SetSpi(&spi);
  Running<CTraderReqConnThread> thread(&host);
  ASSERT_TRUE(host.queues.Push(kQueueConnect, MakeRecord(1, 0), kWaitMs));
  ASSERT_TRUE(spi.WaitCalls(1));
  // Can be read without the lock: only one record was queued, and WaitCalls took the mutex after
  // its callback had written the flag.
  EXPECT_TRUE(spi.onWorker);
  EXPECT_EQ(session->GetDataMgr()->GetConnectState(), kSessionFrontFound);
  SQZFFrontAddressField current;
  session->GetDataMgr()->GetCurrentFront(&current);
  EXPECT_STREQ(current.Host, "front");
}

TEST(ConnectThread, OnFrontConnectedIsTracedAfterItsCallbackReturned) {
  FakeHost host;
  auto session = host.AddSession(1, 0);
  struct TracingSpi : ConnectSpi {
    explicit TracingSpi(FakeTrace& t) : trace(t) {}
    void OnFrontConnected() override {
      // The number of trace lines is taken before the base callback announces the call. Zero lines
      // here and one after the thread has ended place the trace entry behind the callback.
      tracedBefore = trace.Lines().size();
      ConnectSpi::OnFrontConnected();
    }
    FakeTrace& trace;
    // Starts at a value the test does not accept, so a callback that never ran cannot pass for one
    // that saw an empty trace.
    std::size_t tracedBefore = 99;
  } spi(host.trace);
  session->SetSpi(&spi);
  {
    // WaitCalls can return before the worker has written its trace line. The lines are therefore
    // compared only after this scope has stopped the thread.
    Running<CTraderReqConnThread> thread(&host);
    ASSERT_TRUE(host.queues.Push(kQueueConnect, MakeRecord(1, 0), kWaitMs));
    ASSERT_TRUE(spi.WaitCalls(1));
  }  // the thread has finished the record
  EXPECT_EQ(spi.tracedBefore, 0u);
  EXPECT_EQ(host.trace.Lines(), std::vector<std::string>{"OnFrontConnected_Log"});
}

TEST(ConnectThread, ThrowingCallbackIsCaughtAndTheThreadGoesOn) {
  FakeHost host;
  auto session = host.AddSession(1, 0);
  ConnectSpi spi;
  spi.throws = true;
  session->SetSpi(&spi);
  Running<CTraderReqConnThread> thread(&host);
  ASSERT_TRUE(host.queues.Push(kQueueConnect, MakeRecord(1, 0), kWaitMs));
  ASSERT_TRUE(host.queues.Push(kQueueConnect, MakeRecord(1, 0), kWaitMs));
  // The second call can come only if the exception of the first was caught, since the same thread
  // serves both records.
  EXPECT_TRUE(spi.WaitCalls(2));
  EXPECT_FALSE(thread.Get().IsFinished());
}

TEST(ConnectThread, NothingAnsweringQueuesTheNextAttemptForTheSameInstance) {
  FakeHost host;
  // The retry has to carry number 7. A record with another number would match no session and be
  // dropped, and the second SelectFront would never come.
  host.AddSession(7, 3);
  host.steps.SetFrontSelect(FrontSelect::kRetry);
  Running<CTraderReqConnThread> thread(&host);
  ASSERT_TRUE(host.queues.Push(kQueueConnect, MakeRecord(7, 0), kWaitMs));
  // The retry lands on queue 0, where this very thread takes it again.
  EXPECT_TRUE(host.steps.WaitFor("SelectFront", 2));
}

TEST(ConnectThread, RecordOfAReleasedInstanceIsDropped) {
  FakeHost host;
  host.AddSession(1, 0);
  ConnectSpi spi;
  Running<CTraderReqConnThread> thread(&host);
  // The record without a session goes in first. When SelectFront has run for instance 1, the
  // record for 99 is already dealt with, and a single call shows that it was dropped.
  ASSERT_TRUE(host.queues.Push(kQueueConnect, MakeRecord(99, 0), kWaitMs));
  ASSERT_TRUE(host.queues.Push(kQueueConnect, MakeRecord(1, 0), kWaitMs));
  ASSERT_TRUE(host.steps.WaitFor("SelectFront"));
  EXPECT_EQ(host.steps.Calls().size(), 1u);  // only instance 1 ran the routine
}

TEST(RecvThread, EachZeroSeparatedLineBecomesOneServerPushInOrder) {
  CMsgQueues queues;
  // The length must be given, or the string would end at the first zero byte. The three lines take
  // 17, 17 and 12 bytes with their zeros and the empty line takes 1, so the next line starts at
  // 47, inside the 58. It stays unread because of the empty line, not because the data ran out.
  const std::string data("B|1|2,5|16005|x|\0B|1|2,6|16003|y|\0B|1||abc|z|\0\0B|1||16004|after|", 58);
  EXPECT_EQ(CTraderRecvThread::QueuePushLines(queues.Get(kQueuePush), 4, data.data(),
                                              static_cast<int>(data.size())),
            3);
  // The function number comes from the fourth field. Where that is not a number, as with abc, it
  // becomes 0 and the line is still queued.
  const struct {
    int function;
    const char* text;
  } expected[] = {{16005, "B|1|2,5|16005|x|"}, {16003, "B|1|2,6|16003|y|"}, {0, "B|1||abc|z|"}};
  for (const auto& e : expected) {
    SQZFMsgField record;
    ASSERT_TRUE(queues.Get(kQueuePush)->Pop(record, 0));
    EXPECT_EQ(record.FunctionNo, e.function);
    EXPECT_STREQ(record.Text, e.text);
    EXPECT_EQ(record.RequestID, kPushServer);
    EXPECT_EQ(record.IsLast, 1);
    EXPECT_EQ(record.InstanceNo, 4);
  }
  SQZFMsgField rest;
  EXPECT_FALSE(queues.Get(kQueuePush)->Pop(rest, 0));  // the empty line ended the walk
}

TEST(RecvThread, LongLineIsCutToTheTextAndDataWithoutTerminatorEndsAtItsLength) {
  CMsgQueues queues;
  std::string data(3000, 'x');
  // The prefix is exactly 12 characters, so the data stays 3000 bytes long and holds no zero byte.
  // Only the length passed in ends the line.
  data.replace(0, 12, "B|1||16002||");
  EXPECT_EQ(CTraderRecvThread::QueuePushLines(queues.Get(kQueuePush), 1, data.data(),
                                              static_cast<int>(data.size())),
            1);
  SQZFMsgField record;
  ASSERT_TRUE(queues.Get(kQueuePush)->Pop(record, 0));
  EXPECT_EQ(std::strlen(record.Text), static_cast<std::size_t>(kMsgTextMax));
  EXPECT_EQ(record.FunctionNo, 16002);
}

// A push record reaches the flow file whole: nothing of an earlier, longer
// line (of the same receive or an earlier one) may remain behind the text.
TEST(RecvThread, ShorterLineLeavesNothingOfTheLineBefore) {
  CMsgQueues queues;
  std::string longLine(2500, 'L');
  longLine.replace(0, 12, "B|1||16002||");
  // The 18 bytes include the literal's own terminator. The data thus ends in two zeros: one closes
  // the short line, the other is an empty line that ends the walk, which gives a count of 2.
  const std::string first = longLine + std::string("\0B|1||16003|mid|\0", 18);
  ASSERT_EQ(CTraderRecvThread::QueuePushLines(queues.Get(kQueuePush), 1, first.data(), static_cast<int>(first.size())), 2);
  const std::string second("B|1||16004|s", 12);
  ASSERT_EQ(CTraderRecvThread::QueuePushLines(queues.Get(kQueuePush), 1, second.data(), static_cast<int>(second.size())), 1);
  // The null entry stands for the long line, which is popped to keep the order but not compared.
  for (const char* text : {static_cast<const char*>(nullptr), "B|1||16003|mid|", "B|1||16004|s"}) {
    SQZFMsgField record;
    ASSERT_TRUE(queues.Get(kQueuePush)->Pop(record, 0));
    if (text == nullptr) continue;  // the long line itself
    EXPECT_STREQ(record.Text, text);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    // Starts at the text's terminator and runs to the end of the record, so whatever is laid out
    // behind the text must be zero too.
    for (std::size_t i = offsetof(SQZFMsgField, Text) + std::strlen(text); i < sizeof record; ++i) {
      ASSERT_EQ(bytes[i], 0) << text << " byte " << i;
    }
  }
}

TEST(RecvThread, PushesOfAnOwnedTradeChannelAreQueuedOthersDropped) {
  FakeHost host;
  host.AddSession(2, 5);
  Running<CTraderRecvThread> thread(&host);
  // Channel kQueryChannelBase - 5 belongs to the same session but carries its queries. Its push is
  // fed first, so if it were queued it would be popped before the expected one.
  host.channel.FeedPush(kQueryChannelBase - 5, std::string("B|1||16005|query channel|\0", 27));
  host.channel.FeedPush(5, std::string("B|1||16006|trade channel|\0", 26));
  SQZFMsgField record;
  ASSERT_TRUE(PopWithin(host.GetQueue(kQueuePush), &record));
  // The record carries the session's instance number 2, looked up from channel 5, and not the
  // channel number.
  EXPECT_EQ(record.InstanceNo, 2);
  EXPECT_EQ(record.FunctionNo, 16006);
  EXPECT_FALSE(host.GetQueue(kQueuePush)->Pop(record, 200));
}

TEST(FlowThread, RecordsGoToTheirTopicFilesByFunctionNumber) {
  FakeHost host;
  host.AddSession(1, 0);
  Running<CQZFFlowThread> thread(&host);
  ASSERT_TRUE(host.queues.Push(kQueueFlow, MakeRecord(1, kFnLogin, "login"), kWaitMs));
  ASSERT_TRUE(host.queues.Push(kQueueFlow, MakeRecord(1, kFnInstrumentChanges, "row"), kWaitMs));
  ASSERT_TRUE(host.queues.Push(kQueueFlow, MakeRecord(1, 16005, "trade"), kWaitMs));
  ASSERT_TRUE(host.steps.WaitForSaves(4));
  EXPECT_EQ(host.steps.Saved(),
            (std::vector<std::string>{"P:6011:login", "I:6011:login", "I:6218:row", "P:16005:trade"}));
}

TEST(FlowThread, RecordOfAReleasedInstanceIsDropped) {
  FakeHost host;
  host.AddSession(1, 0);
  Running<CQZFFlowThread> thread(&host);
  // The record of the unknown instance is queued ahead of the good one, so it has been handled by
  // the time the good one is saved, and a save of it would show in the list.
  ASSERT_TRUE(host.queues.Push(kQueueFlow, MakeRecord(9, 16004, "gone"), kWaitMs));
  ASSERT_TRUE(host.queues.Push(kQueueFlow, MakeRecord(1, 16004, "kept"), kWaitMs));
  ASSERT_TRUE(host.steps.WaitForSaves(1));
  EXPECT_EQ(host.steps.Saved(), (std::vector<std::string>{"P:16004:kept"}));
}

namespace {

// A queue thread whose handler throws for function 1 and counts the others.
class ThrowingQueueThread : public CTraderQueueThread {
 public:
  explicit ThrowingQueueThread(CWorkerHost* host) : CTraderQueueThread("Throwing", host, kQueueQueryReq) {}
  bool WaitHandled(int n) {
    std::unique_lock<std::mutex> hold(mutex_);
    return changed_.wait_for(hold, std::chrono::milliseconds(kWaitMs), [&] { return handled_ >= n; });
  }

 protected:
  void Handle(SQZFMsgField& record) override {
    // Thrown before the count is touched, so handled_ counts only records whose handling
    // completed.
    if (record.FunctionNo == 1) throw std::runtime_error("handler fault");
    std::lock_guard<std::mutex> hold(mutex_);
    ++handled_;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int handled_ = 0;
};

}  // namespace

// The worker base's last resort: a record whose handling throws is dropped
// and the queue is served on.
TEST(QueueThread, ARecordThatThrowsIsDroppedAndTheQueueServedOn) {
  FakeHost host;
  Running<ThrowingQueueThread> thread(&host);
  ASSERT_TRUE(host.queues.Push(kQueueQueryReq, MakeRecord(1, 1), kWaitMs));
  ASSERT_TRUE(host.queues.Push(kQueueQueryReq, MakeRecord(1, 2), kWaitMs));
  // Function 1 is never counted, so a count of 1 proves that the record behind it was handled
  // after the exception.
  EXPECT_TRUE(thread.Get().WaitHandled(1));
  EXPECT_FALSE(thread.Get().IsFinished());
}
