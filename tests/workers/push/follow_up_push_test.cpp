// The push dispatch's side of the order follow-up of a trade: a trade whose
// order is unknown goes to the follow-up once and is saved when it comes
// back; a trade the follow-up marked is told even when its order is still
// unknown; a follow-up that cannot be queued tells the trade at once.
#include <gtest/gtest.h>

#include "tests/workers/push/push_fixture.h"

namespace workers_test {
namespace {

class FollowUpPushTest : public PushTest {
 protected:
  void DispatchMarked(const Line& line, int requestId = kPushServer) {
    SQZFMsgField record = Push(line, requestId);
    record.HasRecord = kPushFollowedUp;
    DispatchPush(host_, *session_, record);
  }
};

TEST_F(FollowUpPushTest, AMarkedTradeWhoseOrderIsStillUnknownIsToldOnceWithoutIt) {
  for (bool sequenced : {false, true}) {
    SCOPED_TRACE(sequenced);
    SetSequenced(sequenced);
    const std::string id = sequenced ? "T802" : "T801";
    DispatchMarked(TradePush("55", id, 3));
    EXPECT_TRUE(Drain(kQueueQueryReq).empty()) << "never a second follow-up";
    ASSERT_EQ(spi_.trades.size(), 1u);
    EXPECT_STREQ(spi_.trades[0].OrderRef, "");
    EXPECT_STREQ(spi_.trades[0].TradeID, id.c_str());
    EXPECT_STREQ(spi_.trades[0].OrderLocalID, "L55");
    const std::vector<SQZFMsgField> saved = Drain(kQueueFlow);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].HasRecord, kPushFollowedUp) << "a replay does not follow it up";
    spi_.trades.clear();
  }
}

TEST_F(FollowUpPushTest, WithSequencedPushEachRecordOfAFollowUpIsSavedOnce) {
  SetSequenced(true);
  Dispatch(TradePush("66", "T803", 3));
  EXPECT_TRUE(Drain(kQueueFlow).empty()) << "saved when it comes back";
  ASSERT_EQ(Drain(kQueueQueryReq).size(), 1u);
  // What the follow-up queues: the order line (made here, marked), then the
  // trade (from the back office, marked).
  Line order = OrderPush("66", 0);
  order.Set(1, "").Set(2, "");
  DispatchMarked(order, kPushLocal);
  DispatchMarked(TradePush("66", "T803", 3));
  ASSERT_EQ(spi_.trades.size(), 1u);
  EXPECT_STREQ(spi_.trades[0].OrderRef, "66");
  const std::vector<SQZFMsgField> saved = Drain(kQueueFlow);
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0].FunctionNo, kPushOrder);
  EXPECT_EQ(saved[1].FunctionNo, kPushTrade);
  // A local order line of the session's own (not the follow-up's) is not
  // saved with sequenced push: the back office pushes that order itself.
  Dispatch(OrderPush("67", 0), kPushLocal);
  EXPECT_TRUE(Drain(kQueueFlow).empty());
}

TEST_F(FollowUpPushTest, AFollowUpThatCannotBeQueuedTellsTheTradeAtOnce) {
  SQZFMsgField filler = MakeRecord(1, 6045, "R||0|6045|");
  while (host_.GetQueue(kQueueQueryReq)->Push(filler, 0)) {
  }
  Dispatch(TradePush("77", "T804", 3));  // waits its 3 s for room
  ASSERT_EQ(spi_.trades.size(), 1u);
  EXPECT_STREQ(spi_.trades[0].OrderRef, "");
  const std::vector<SQZFMsgField> saved = Drain(kQueueFlow);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].HasRecord, kPushFollowedUp);
}

}  // namespace
}  // namespace workers_test
