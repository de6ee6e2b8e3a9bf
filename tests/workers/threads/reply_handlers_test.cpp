// The trade-reply handlers driven directly with answered requests: response
// callbacks for failures, local push lines for accepted inserts and actions,
// and the side effects of logout and settlement confirmation.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/workers/push/push_fixture.h"
#include "workers/push/local_push_line.h"
#include "workers/threads/trade_rsp_thread.h"

namespace workers_test {
namespace {

// Drives the reply handlers synchronously on the test's own thread. A test builds an answered
// request with Answer, hands it to Handle, then reads the outcome from the recorded callbacks in
// spi_ or from the push queue through Drain. A non-zero error code stands for a refusal and zero
// for an acceptance; in the latter case the answer line supplies the fields of the push or
// callback. The fixture's session state (sequenced push, connect state, login, order table) is
// shared by the steps of one test, so their order matters. Only the throwing-callback test starts
// a real thread and feeds it through its queue.
class ReplyTest : public PushTest {
 protected:
  // An answered request of function fn carrying the caller's record.
  template <typename Record>
  SQZFMsgField Answer(int fn, const Record& request, int errorId, const std::string& line = "") {
    SQZFMsgField record = MakeRecord(1, fn, line.c_str());
    record.RequestID = 31;
    // Left at 0 so that a true isLast seen by a callback can't have been copied from the record.
    record.IsLast = 0;
    record.HasRecord = 1;
    // Copies sizeof(request) bytes, so the request must be a whole object no larger than Record; a
    // char array passed by reference keeps its full size here.
    std::memcpy(record.Record, &request, sizeof(request));
    record.RspInfo.ErrorID = errorId;
    SafeStrCopy(record.RspInfo.ErrorMsg, errorId == 0 ? "正确" : "资金不足", 255);
    return record;
  }
  void Handle(SQZFMsgField record) { thread_.Handle(record); }

  // An insert answer whose field N holds "aN".
  static std::string AnswerLine(int fields) {
    Line l(fields);
    // Giving each field its own text makes a misplaced field show up: "a32" in a push can only
    // have come from answer field 32.
    for (int i = 0; i < fields; ++i) l.Set(i, "a" + std::to_string(i));
    return l.Text();
  }

  // Built on the base fixture's host_, which is constructed before this member and destroyed after
  // it. It is never started; Handle calls into it directly.
  CTraderRspTradeThread thread_{&host_};
};

CVarneObluInputOrderField CallerOrder() {
  CVarneObluInputOrderField order;
  // Zeroing first leaves every field that isn't set below as an empty string or 0.
  std::memset(&order, 0, sizeof(order));
  SafeStrCopy(order.InstrumentID, "cu2501", 80);
  SafeStrCopy(order.OrderRef, "12", 12);
  order.Volume = 5;
  return order;
}

TEST_F(ReplyTest, FailedInsertAnswersWithTheCallersRecordAndTheError) {
  Handle(Answer(6021, CallerOrder(), 31));
  ASSERT_EQ(spi_.calls.size(), 1u);
  EXPECT_EQ(spi_.calls[0].name, "OnRspOrderInsert");
  EXPECT_EQ(spi_.calls[0].requestId, 31);
  // The record went in with IsLast 0, so the handler itself marks this single answer as the last.
  EXPECT_TRUE(spi_.calls[0].isLast);
  EXPECT_EQ(spi_.calls[0].info.ErrorID, 31);
  EXPECT_STREQ(spi_.calls[0].info.ErrorMsg, "资金不足");
  ASSERT_EQ(spi_.inputOrders.size(), 1u);
  EXPECT_STREQ(spi_.inputOrders[0].InstrumentID, "cu2501");
  EXPECT_STREQ(spi_.inputOrders[0].OrderRef, "12");
  EXPECT_EQ(spi_.inputOrders[0].Volume, 5);
  // A refused insert is told through the callback alone; a push as well would report an order that
  // was never accepted.
  EXPECT_TRUE(Drain(kQueuePush).empty());
}

TEST_F(ReplyTest, AcceptedInsertBecomesOneLocalOrderPush) {
  Handle(Answer(6021, CallerOrder(), 0, AnswerLine(42)));
  EXPECT_TRUE(spi_.calls.empty());
  const std::vector<SQZFMsgField> pushes = Drain(kQueuePush);
  ASSERT_EQ(pushes.size(), 1u);
  const SQZFMsgField& push = pushes[0];
  EXPECT_EQ(push.FunctionNo, 16002);
  EXPECT_EQ(push.RequestID, kPushLocal);
  EXPECT_EQ(push.IsLast, 1);
  // The 13 characters cover fields 0 to 6 and the separator before field 7: "B", two empty fields,
  // the number, then three empty fields.
  EXPECT_EQ(std::string(push.Text, 13), "B|||16002||||");
  EXPECT_EQ(FieldOf(push.Text, 7), "u001");
  EXPECT_EQ(FieldOf(push.Text, 8), "a4");
  // Fields 36 and 41 sit on either side of a change of offset: answer field 32 moves up by 4 and
  // field 33 by 8, with the positions 37 to 40 between them not taken from the answer.
  EXPECT_EQ(FieldOf(push.Text, 36), "a32");
  EXPECT_EQ(FieldOf(push.Text, 37), "0");
  EXPECT_EQ(FieldOf(push.Text, 38), " ");  // empty fields read as one blank
  EXPECT_EQ(FieldOf(push.Text, 39), " ");
  EXPECT_EQ(FieldOf(push.Text, 40), "0");
  EXPECT_EQ(FieldOf(push.Text, 41), "a33");
  EXPECT_EQ(FieldOf(push.Text, 49), "a41");
}

TEST_F(ReplyTest, AcceptedRequestsMakeTheirPushOnlyWithoutSequencedPush) {
  CVarneObluInputOrderActionField action;
  std::memset(&action, 0, sizeof(action));
  action.FrontID = 3;
  action.SessionID = 7;
  SafeStrCopy(action.OrderRef, "12", 12);
  CVarneObluInputExecOrderActionField execAction;
  std::memset(&execAction, 0, sizeof(execAction));
  execAction.FrontID = 3;
  execAction.SessionID = 7;
  SafeStrCopy(execAction.ExecOrderRef, "55", 12);
  struct Case {
    SQZFMsgField answer;
    int push;
    int refField;  // where the action's key lands, 0 for none
    const char* ref;
  } cases[] = {
      {Answer(6021, CallerOrder(), 0, AnswerLine(42)), 16002, 0, ""},
      {Answer(6101, CallerOrder(), 0, AnswerLine(48)), 16008, 0, ""},
      {Answer(6022, action, 0, AnswerLine(19)), 16004, 49, "3#7#12"},
      {Answer(6102, action, 0, AnswerLine(37)), 16009, 43, "3#7#12"},
      {Answer(62511, action, 0, AnswerLine(35)), 16012, 0, ""},
      {Answer(62513, action, 0, AnswerLine(35)), 16012, 0, ""},
      {Answer(6252, execAction, 0, AnswerLine(26)), 16013, 31, "3#7#55"},
      {Answer(6330, action, 0, AnswerLine(53)), 16016, 0, ""},
      {Answer(6269, action, 0, AnswerLine(59)), 16017, 0, ""},
  };
  // Each answer is handled twice, first with sequenced push on, where nothing may be queued, then
  // with it off, where exactly one push is due. Draining in between keeps the second count free of
  // anything from the first.
  for (const Case& c : cases) {
    SetSequenced(true);
    Handle(c.answer);
    EXPECT_TRUE(Drain(kQueuePush).empty()) << c.answer.FunctionNo;
    SetSequenced(false);
    Handle(c.answer);
    const std::vector<SQZFMsgField> pushes = Drain(kQueuePush);
    ASSERT_EQ(pushes.size(), 1u) << c.answer.FunctionNo;
    EXPECT_EQ(pushes[0].FunctionNo, c.push);
    EXPECT_EQ(FieldOf(pushes[0].Text, 3), std::to_string(c.push));
    // Rows with refField 0 check only the push's count and number. For the others the key is
    // FrontID, SessionID and the reference joined by '#', as in 3, 7 and "12" giving "3#7#12".
    if (c.refField != 0) {
      EXPECT_EQ(FieldOf(pushes[0].Text, c.refField), c.ref) << c.push;
    }
  }
  EXPECT_TRUE(spi_.calls.empty());
}

// A caller's reference field filled to its width has no terminator: the
// action's key in the local push ends with the field, whatever follows it.
TEST_F(ReplyTest, ActionKeyEndsWithTheCallersReferenceField) {
  // Every byte a 'Z' (the padding after the reference included), the
  // reference all 'X'.
  CVarneObluInputOrderActionField action;
  // Non-zero filler is what makes reading too far visible: the key would run on into 'Z' bytes,
  // whereas after a zero fill it would stop at the next byte and look right.
  std::memset(&action, 'Z', sizeof(action));
  action.FrontID = 3;
  action.SessionID = 7;
  std::memset(action.OrderRef, 'X', sizeof(action.OrderRef));
  CVarneObluInputExecOrderActionField execAction;
  std::memset(&execAction, 'Z', sizeof(execAction));
  execAction.FrontID = 3;
  execAction.SessionID = 7;
  std::memset(execAction.ExecOrderRef, 'X', sizeof(execAction.ExecOrderRef));
  // Both reference fields are expected to yield 13 characters, their full width with no room for a
  // terminator.
  const std::string key = "3#7#" + std::string(13, 'X');
  const struct {
    SQZFMsgField answer;
    int refField;
  } cases[] = {
      {Answer(6022, action, 0, AnswerLine(19)), 49},
      {Answer(6102, action, 0, AnswerLine(37)), 43},
      {Answer(6252, execAction, 0, AnswerLine(26)), 31},
  };
  SetSequenced(false);
  for (const auto& c : cases) {
    Handle(c.answer);
    const std::vector<SQZFMsgField> pushes = Drain(kQueuePush);
    ASSERT_EQ(pushes.size(), 1u) << c.answer.FunctionNo;
    EXPECT_EQ(FieldOf(pushes[0].Text, c.refField), key) << c.answer.FunctionNo;
  }
}

// Checks the line builder without a thread or session. The order-action line has no constant
// offset: a9 goes to 21, but a10 goes to 25, behind a11 at 23 and a12 at 24. Position 12 stays
// empty and so reads as one blank.
TEST(LocalPushLine, FieldPositionsOfTheOrderActionLine) {
  Line answer(19);
  for (int i = 0; i < 19; ++i) answer.Set(i, "a" + std::to_string(i));
  CSList fields;
  fields.Parse(answer.Text().c_str());
  const std::string line = BuildLocalPushLine(16004, fields, "u001", "3#7#12");
  const std::pair<int, const char*> expected[] = {
      {7, "u001"}, {8, "a5"},  {9, "a14"},  {12, " "},  {13, "a7"},  {14, "a8"},     {21, "a9"},
      {23, "a11"}, {24, "a12"}, {25, "a10"}, {33, "a13"}, {41, "a15"}, {42, "0"},     {46, "a16"},
      {49, "3#7#12"}, {50, "a17"}, {51, "a18"},
  };
  for (const auto& e : expected) EXPECT_EQ(FieldOf(line.c_str(), e.first), e.second) << e.first;
  CSList out;
  out.Parse(line.c_str());
  // The count is 52 because positions run from 0 to 51, a18 being the last.
  EXPECT_EQ(out.GetCount(), 52);
}

TEST_F(ReplyTest, AcceptedInsertReachesTheProgramAsOnRtnOrderThroughThePushDispatch) {
  Line answer(42);
  // Answer field N lands at push field N + 4 (up to 32), 33..41 at 41..49.
  answer.Set(4, "L12").Set(5, "F1").Set(7, "cu2501").Set(41, "3#7#12");
  Handle(Answer(6021, CallerOrder(), 0, answer.Text()));
  std::vector<SQZFMsgField> pushes = Drain(kQueuePush);
  ASSERT_EQ(pushes.size(), 1u);
  // Feeds the locally built line to the push dispatcher, which shows that the two agree on
  // positions. "F1" travels from answer field 5 to push field 9 and comes out as "SHFE", and the
  // key "3#7#12" is cut back to the reference "12".
  DispatchPush(host_, *session_, pushes[0]);
  ASSERT_EQ(spi_.orders.size(), 1u);
  EXPECT_STREQ(spi_.orders[0].OrderRef, "12");
  EXPECT_STREQ(spi_.orders[0].InstrumentID, "cu2501");
  EXPECT_STREQ(spi_.orders[0].ExchangeID, "SHFE");
  EXPECT_STREQ(spi_.orders[0].OrderLocalID, "L12");
  EXPECT_EQ(spi_.orders[0].NotifySequence, 0);  // field 38 is one of the literal fields
}

TEST_F(ReplyTest, LogoutClosesBothChannelsAndEndsTheSessionBeforeTheCallbackEvenOnError) {
  for (int errorId : {0, 9}) {
    // Set again in each round, so the logged-out state seen in the second round can't be left over
    // from the first.
    dm().SetConnectState(kSessionSynchronised);
    int stateSeen = -1;
    std::size_t closedSeen = 0;
    // Samples the state at the moment of the callback; checking after Handle returns could not
    // tell whether the session ended before or after the program was told.
    spi_.onLogout = [&] {
      stateSeen = dm().GetConnectState();
      closedSeen = host_.channel.Closed().size();
    };
    // The list of closed channels keeps growing across rounds, so each round is measured against
    // its own starting size.
    const std::size_t closedBefore = host_.channel.Closed().size();
    CVarneObluUserLogoutField logout;
    std::memset(&logout, 0, sizeof(logout));
    Handle(Answer(6061, logout, errorId));
    EXPECT_EQ(stateSeen, kSessionLoggedOut) << errorId;
    EXPECT_EQ(closedSeen, closedBefore + 2) << errorId;
    const std::vector<int> closed = host_.channel.Closed();
    EXPECT_EQ(closed[closed.size() - 2], 4);
    EXPECT_EQ(closed.back(), kQueryChannelBase - 4);
  }
}

TEST_F(ReplyTest, OnlyAnAcceptedSettlementConfirmationMarksTheSettlementConfirmed) {
  CVarneObluSettlementInfoConfirmField confirm;
  std::memset(&confirm, 0, sizeof(confirm));
  // The refusal has to come first: once an acceptance has set the flag, a refusal that wrongly set
  // it would go unnoticed. The callback is made in both cases.
  Handle(Answer(6071, confirm, 17));
  EXPECT_EQ(session_->Block().SettlementConfirmed, 0);
  Handle(Answer(6071, confirm, 0));
  EXPECT_EQ(session_->Block().SettlementConfirmed, 1);
  EXPECT_EQ(spi_.Names(), (std::vector<std::string>{"OnRspSettlementInfoConfirm", "OnRspSettlementInfoConfirm"}));
  EXPECT_EQ(spi_.calls[0].info.ErrorID, 17);
}

TEST_F(ReplyTest, AcceptedPasswordChangeIsCarriedByLaterRequests) {
  CVarneObluUserPasswordUpdateField change;
  std::memset(&change, 0, sizeof(change));
  SafeStrCopy(change.OldPassword, "secret", 40);
  SafeStrCopy(change.NewPassword, "n3w", 40);
  // Refused first, so the header must still carry the old password; the accepted change afterwards
  // puts the new one in.
  Handle(Answer(kFnUserPasswordUpdate, change, 5));
  char header[129];
  dm().GetRequestHeader(header, sizeof(header));
  EXPECT_NE(std::string(header).find("secret"), std::string::npos);
  Handle(Answer(kFnUserPasswordUpdate, change, 0));
  dm().GetRequestHeader(header, sizeof(header));
  EXPECT_NE(std::string(header).find("n3w"), std::string::npos);
}

TEST_F(ReplyTest, BankTransferAnswerIsRebuiltFromTheAnswerLineOrEchoedOnError) {
  CVarneObluBankTransferField request;
  std::memset(&request, 0, sizeof(request));
  SafeStrCopy(request.BankAccount, "caller-account", 40);
  Handle(Answer(kFnBankToFuture, request, 12));
  Line answer(16);
  // Field 5 holds more than a date: what follows its first eight characters, "000123", becomes
  // Text3 as it stands and 123 in Number1 and Number3. The "1" in field 15 selects the currency
  // RMB.
  answer.Set(4, "acc1").Set(5, "20260105000123").Set(7, "B01").Set(8, "6222000011112222").Set(9, "20260105");
  answer.Set(10, "message").Set(11, "1500.25").Set(15, "1");
  Handle(Answer(kFnBankToFuture, request, 0, answer.Text()));
  ASSERT_EQ(spi_.transfers.size(), 2u);
  EXPECT_STREQ(spi_.transfers[0].BankAccount, "caller-account");
  EXPECT_EQ(spi_.calls[0].info.ErrorID, 12);
  const CVarneObluBankTransferField& t = spi_.transfers[1];
  EXPECT_STREQ(t.TradeCode, "202001");
  EXPECT_STREQ(t.BankID, "B01");
  // Neither the request nor the answer line holds this value; it comes from the session's login.
  EXPECT_STREQ(t.BrokerID, "9999");
  EXPECT_STREQ(t.TradingDay, "20260105");
  EXPECT_STREQ(t.Text3, "000123");
  EXPECT_EQ(t.Number1, 123);
  EXPECT_EQ(t.Number3, 123);
  EXPECT_STREQ(t.BankAccount, "6222000011112222");
  EXPECT_STREQ(t.AccountID, "acc1");
  EXPECT_STREQ(t.CurrencyID, "RMB");
  EXPECT_DOUBLE_EQ(t.Amount1, 1500.25);
  EXPECT_STREQ(t.Text8, "message");
  EXPECT_EQ(t.Code6, '1');
  EXPECT_EQ(t.Code10, '0');
  EXPECT_EQ(t.RequestID, 31);
}

TEST_F(ReplyTest, AcceptedBulkCancelBecomesAWaitingCancelPushOfTheNamedOrder) {
  // Puts the order into the session's table first, since a bulk cancel's answer only names an
  // order and the push is filled from the stored one.
  SQZFMsgField order = Push(OrderPush("12", 4, "p", 2));
  DispatchPush(host_, *session_, order);
  // Forgets the callbacks made by the order push, so that the final check sees only what the bulk
  // cancels cause.
  spi_.calls.clear();
  Drain(kQueueFlow);
  char request[kMsgRecordSize] = {};
  Line answer(8);
  // Result "0" means accepted; market "M1", business unit "BU1" and local number "L12" together
  // pick out the order.
  answer.Set(3, "0").Set(5, "M1").Set(6, "BU1").Set(7, "L12");
  SetSequenced(true);  // plays no part for bulk cancels
  Handle(Answer(6131, request, 0, answer.Text()));
  Handle(Answer(6132, request, 0, answer.Text()));
  const std::vector<SQZFMsgField> pushes = Drain(kQueuePush);
  ASSERT_EQ(pushes.size(), 2u);
  EXPECT_EQ(pushes[0].FunctionNo, 16004);
  EXPECT_EQ(pushes[0].RequestID, kPushLocal);
  // Instrument and volumes come from the stored order, not the answer: field 21 is the volume 5,
  // field 23 the traded 2 and field 25 the remainder 5 - 2 = 3.
  EXPECT_EQ(std::string(pushes[0].Text),
            "R|||16004||||u001|L12|F1||cu2501||f|等待撤除|||||||5||2||3||||||||||M1||||||BU1|0||||||||||");
  EXPECT_EQ(pushes[1].FunctionNo, 16009);
  EXPECT_EQ(std::string(pushes[1].Text, 9), "R|||16009");
  EXPECT_TRUE(spi_.calls.empty());
}

TEST_F(ReplyTest, RefusedBulkCancelMakesNoPush) {
  char request[kMsgRecordSize] = {};
  // Refusal has two forms: here the error block says 0 but field 3 of the line is a non-zero
  // result, while the next answer carries its error in the block.
  Handle(Answer(6131, request, 0, Line(8).Set(3, "120").Set(4, "no such order").Text()));
  Handle(Answer(6132, request, 44));
  EXPECT_TRUE(Drain(kQueuePush).empty());
}

TEST_F(ReplyTest, UnknownFunctionsAndInstancesAreDropped) {
  // Both records carry an error, which a handled insert would report by callback, so silence shows
  // that the record was dropped.
  SQZFMsgField query = Answer(6145, CallerOrder(), 7);
  Handle(query);
  SQZFMsgField stranger = Answer(6021, CallerOrder(), 7);
  stranger.InstanceNo = 99;
  Handle(stranger);
  EXPECT_TRUE(spi_.calls.empty());
  EXPECT_TRUE(Drain(kQueuePush).empty());
}

// A program whose callback throws: the exception is caught on the reply
// thread and the thread serves the next record.
class ThrowingSpi : public RecordingSpi {
 public:
  void OnRspOrderInsert(const CVarneObluInputOrderField* p, CVarneObluRspInfoField* info, int id,
                        bool last) override {
    // Records the call before throwing, so that WaitForCalls also counts the one that fails.
    RecordingSpi::OnRspOrderInsert(p, info, id, last);
    if (id == 1) throw std::runtime_error("program failure");
  }
};

TEST_F(ReplyTest, ThrowingCallbackIsCaughtAndTheThreadGoesOn) {
  ThrowingSpi spi;
  session_->SetSpi(&spi);
  // Declared after spi, so the thread is gone before the callback object it uses is destroyed.
  Running<CTraderRspTradeThread> running(&host_);
  SQZFMsgField first = Answer(6021, CallerOrder(), 9);
  first.RequestID = 1;
  SQZFMsgField second = Answer(6021, CallerOrder(), 9);
  second.RequestID = 2;
  ASSERT_TRUE(host_.GetQueue(kQueueTradeRsp)->Push(first, kWaitMs));
  ASSERT_TRUE(host_.GetQueue(kQueueTradeRsp)->Push(second, kWaitMs));
  // The second call can arrive only if the thread survived the first; an exception leaving a
  // thread's function would end the whole process.
  ASSERT_TRUE(spi.WaitForCalls(2));
  // Stopped before the recorded calls are read and the callback object is swapped back.
  running.Get().Stop();
  EXPECT_EQ(spi.calls[1].requestId, 2);
  EXPECT_EQ(spi.calls[1].thread, &running.Get());
  // The session outlives the local spi, so it must not be left pointing at it.
  session_->SetSpi(&spi_);
}

}  // namespace
}  // namespace workers_test
