// What the reply and push workers write: trace lines after callbacks (also
// without a registered callback object), and to the process log a record
// that could not be queued, a callback that threw.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/api/trace_log_fixture.h"
#include "tests/workers/push/push_fixture.h"
#include "session/queues/queue_post.h"
#include "workers/threads/trade_rsp_thread.h"

namespace workers_test {
namespace {

class ReplyLogTest : public TraceLogTest {
 protected:
  void SetUp() override {
    // gtest calls only this override, so the base fixture's own set-up has to be invoked by hand,
    // and first.
    TraceLogTest::SetUp();
    // Instance 1 sits on channel 4. The "[4]" expected in the disconnect line below is this
    // channel number, so the two must change together.
    session_ = host_.AddSession(1, 4);
  }
  static bool Has(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& line : lines) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }
  SQZFMsgField FailedInsert(int requestId) {
    SQZFMsgField record = MakeRecord(1, 6021);
    record.RequestID = requestId;
    record.RspInfo.ErrorID = 31;
    return record;
  }

  FakeHost host_;
  std::shared_ptr<FakeSession> session_;
};

TEST_F(ReplyLogTest, ResponseIsTracedEvenWithoutCallbackObject) {
  CTraderRspTradeThread thread(&host_);
  SQZFMsgField record = FailedInsert(31);
  // Handle is called directly on the test's own thread, which was never started, so the trace can
  // be read at once without a wait. No callback object is set, because a FakeSession begins with a
  // null one.
  thread.Handle(record);
  EXPECT_TRUE(Has(host_.trace.Lines(), "OnRspOrderInsert_Log$31|31"));
}

TEST_F(ReplyLogTest, AcceptedInsertOfASequencedSessionWritesNoTrace) {
  session_->Block().SequencedPush = 1;
  CTraderRspTradeThread thread(&host_);
  SQZFMsgField record = MakeRecord(1, 6021);
  thread.Handle(record);
  // Searching for the bare member name rules out a trace line with whatever request id or error
  // code.
  EXPECT_FALSE(Has(host_.trace.Lines(), "OnRspOrderInsert"));
}

TEST_F(ReplyLogTest, RecordThatCannotBeQueuedIsLoggedWithItsFunctionNumber) {
  CMsgQueue* queue = host_.GetQueue(kQueueFlow);
  SQZFMsgField filler = MakeRecord(1, 1);
  // With a wait of 0 and nobody popping, Push returns false at the first record that finds no
  // room. The loop therefore ends with the queue exactly full, whatever its capacity.
  while (queue->Push(filler, 0)) {
  }
  SQZFMsgField record = MakeRecord(1, 16002);
  EXPECT_FALSE(PostRecord(queue, kQueueFlow, record, 10, "push save"));
  EXPECT_TRUE(Has(Lines(), "push save: queue 6 full, record of function 16002 (instance 1) dropped"));
}

TEST_F(ReplyLogTest, DisconnectIsLoggedWithChannelAndUser) {
  SQZFLoginInfoField login;
  std::memset(&login, 0, sizeof(login));
  SafeStrCopy(login.UserID, "u001", 15);
  session_->GetDataMgr()->SetLoginInfo(login);
  SQZFMsgField lost = MakeRecord(1, kPushChannelLost);
  lost.RequestID = kPushDisconnect;
  DispatchPush(host_, *session_, lost);
  const std::vector<std::string> lines = Lines();
  EXPECT_TRUE(Has(lines, "[4]OnFrontDisconnected:u001"));
  EXPECT_TRUE(Has(host_.trace.Lines(), "OnFrontDisconnected_Log"));
}

class ThrowingSpi : public QuazmereAPI::CVarneObluTraderSpi {
 public:
  void OnRtnOrder(const CVarneObluOrderField*) override { throw std::runtime_error("program failure"); }
};

TEST_F(ReplyLogTest, ThrowingNotificationIsLoggedAndTheRecordStillTraced) {
  ThrowingSpi spi;
  session_->SetSpi(&spi);
  SQZFMsgField push = MakeRecord(1, 16002, OrderPush("12", 4).Text().c_str());
  push.RequestID = kPushServer;
  DispatchPush(host_, *session_, push);
  const std::vector<std::string> lines = Lines();
  // The text after the colon is the exception's what(). Reaching this check also shows that the
  // exception did not leave DispatchPush.
  EXPECT_TRUE(Has(lines, "callback OnRtnOrder threw: program failure"));
  EXPECT_TRUE(Has(host_.trace.Lines(), "OnRtnOrder_Log"));
  // The session keeps a plain pointer and outlives this body as a fixture member, so the local
  // callback object is detached before it goes.
  session_->SetSpi(nullptr);
}

}  // namespace
}  // namespace workers_test
