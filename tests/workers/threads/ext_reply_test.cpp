// The trade answers of the extension interfaces, driven straight into the
// trade-reply thread: one answer line whose every field holds a value of its
// own (field N holds N, code fields a letter of their own) and the whole
// call it makes, compared with one golden text; then the refusals, the trace
// lines and the answers that make no callback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/workers/ext_spies.h"
#include "tests/workers/push/push_fixture.h"
#include "workers/threads/trade_rsp_thread.h"

namespace workers_test {
namespace {

// A trade answer "A|||Y|4|5|..." of `count` fields, field N holding N,
// then the overrides.
std::string AnswerLine(int count, std::initializer_list<std::pair<int, const char*>> overrides = {}) {
  Line line(count);
  for (int i = 4; i < count; ++i) line.Set(i, std::to_string(i));
  line.Set(0, "A").Set(3, "Y");
  // Applied last, so an override can also replace the "Y" of field 3; the refused three-leg insert
  // turns it into "N" this way.
  for (const auto& o : overrides) line.Set(o.first, o.second);
  return line.Text();
}

// Builds the message that the reply thread would take from its queue and passes it to Handle
// directly. The callbacks land in the logs of the three callback objects and the trace lines in
// host_.
class ExtReplyTest : public ExtCallbacksTest {
 protected:
  // An answered request: function fn, the caller's record, the error block.
  template <typename Record>
  void Handle(int fn, const std::string& line, const Record& request, int errorId = 0, const char* error = "ok",
              char isLast = 1) {
    SQZFMsgField record = MakeRecord(1, fn, line.c_str());
    // The id=7 of the golden calls and the "$7" of the trace lines both come from here.
    record.RequestID = 7;
    record.IsLast = isLast;
    // Copies raw bytes, so the request must be a plain record no larger than the message's Record
    // space.
    std::memcpy(record.Record, &request, sizeof(request));
    record.RspInfo.ErrorID = errorId;
    SafeStrCopy(record.RspInfo.ErrorMsg, error, 255);
    // Runs on the test's own thread, so the logs can be read as soon as it returns.
    thread_.Handle(record);
  }
  void Handle(int fn, const std::string& line, int errorId = 0, const char* error = "ok", char isLast = 1) {
    // Stands for an answer without a request of its own: one zero byte is copied into the record
    // space. The call below has six arguments and so can match just the template above.
    const char none[1] = {};
    Handle(fn, line, none, errorId, error, isLast);
  }

  // Joins the three logs object by object, not by time. The last element is the newest call only
  // as long as no log further down the list already holds one, so tables that use back() must keep
  // their rows in this order of objects.
  std::vector<std::string> Calls() const {
    std::vector<std::string> all;
    for (const CallLog* log : {&cos_.log, &option_.log, &voc_.log}) {
      for (const std::string& call : log->Calls()) all.push_back(call);
    }
    return all;
  }

  // Works on the fixture's host_, which belongs to the base class and so is built before this
  // member and destroyed after it.
  CTraderRspTradeThread thread_{&host_};
};

struct GoldenRow {
  const char* name;
  int function;
  std::string line;
  std::string call;  // the one call it makes
};

// "F1" is an exchange number that becomes SHFE. The second row leaves the plain "6" in that field,
// which names no exchange, and prints an empty ExchangeID. The purchase limit row sends no
// request, so its amount is 0.
TEST_F(ExtReplyTest, AnswersBecomeTheirRecords) {
  const std::vector<GoldenRow> rows = {
      // Status from f22 '3' with the detail f10 '2'; a blank f9 would give 'b'.
      {"conditional order", kFnCondOrderInsert,
       AnswerLine(46, {{6, "F1"}, {9, "n"}, {10, "2"}, {11, "1"}, {12, "1"}, {22, "3"}, {26, "x"}, {41, "y"}}),
       "OnRspInitInsertConditionalOrder id=7 last=true err=0:ok\n"
       "  BrokerID=9999 InvestorID=u001 ConditionalOrderNo=4 Text1=5 ExchangeID=SHFE InstrumentID=8 Code1=3 "
       "OpenCloseFlag=3 HedgeFlag=3 Direction=1 Amount1=13.000000 Number1=14 Text2=15 Text3=17 Text4=18 "
       "Text5=19 ConditionalOrderStatus=5 Text6=23 Code2=x Number2=40 Code3=y Text7=42 Text8=43 Text9=44 "
       "TriggerKind= TriggerPrice=0.000000"},
      {"conditional order with a blank status", kFnCondOrderStateAlter,
       AnswerLine(46, {{9, " "}, {10, "0"}, {11, "0"}, {12, "0"}, {22, "0"}}),
       "OnRspStateAlterConditionalOrder id=7 last=true err=0:ok\n"
       "  BrokerID=9999 InvestorID=u001 ConditionalOrderNo=4 Text1=5 ExchangeID= InstrumentID=8 Code1=b "
       "OpenCloseFlag=0 HedgeFlag=1 Direction=0 Amount1=13.000000 Number1=14 Text2=15 Text3=17 Text4=18 "
       "Text5=19 ConditionalOrderStatus=0 Text6=23 Code2=2 Number2=40 Code3=4 Text7=42 Text8=43 Text9=44 "
       "TriggerKind= TriggerPrice=0.000000"},
      {"profit-and-loss order", kFnProfitLossInsert,
       AnswerLine(38, {{13, "a"}, {19, "b"}, {22, "F1"}, {26, "1"}, {27, "2"}, {28, "3"}, {31, "c"}, {33, "d"},
                       {37, "e"}}),
       "OnRspInsertProfitAndLossOrder id=7 last=true err=0:ok\n"
       "  BrokerID=9999 InvestorID=6 ProfitAndLossOrderNo=4 Text1=5 InstrumentID=7 OrderRef=8 Amount1=9.000000 "
       "Amount2=10.000000 Code1=a Amount3=14.000000 Amount4=15.000000 Text2=16 Text3=17 Text4=18 Code2=b "
       "Number1=20 ExchangeID=SHFE Text5=24 Text6=25 OpenCloseFlag=3 HedgeFlag=4 Direction=1 "
       "Amount5=30.000000 Number2=29 Code3=c Text7=23 Code4=d Amount6=35.000000 Amount7=36.000000 Code5=e"},
      {"conditional order removal", kFnCondOrderRemove, AnswerLine(8),
       "OnRspRemoveConditionalOrder id=7 last=true err=0:ok\n"
       "  BrokerID=9999 InvestorID=u001 ConditionalOrderNo=4 ActionCode="},
      {"automatic exercise", kFnAutoExecOrderAction, AnswerLine(8),
       "OnRspAutoExecOrderAction id=7 last=true err=0:ok\n  BrokerID=9999 InvestorID=u001 AutoExecFlag=5"},
      {"purchase limit", kFnPurchaseLimitUpdate, AnswerLine(8, {{5, "F1"}}),
       "OnRspPurchaseLimitAmtUpdate id=7 last=true err=0:ok\n"
       "  BrokerID=9999 InvestorID=u001 ExchangeID=SHFE PurchaseLimitAmount=0.000000"},
  };
  for (const GoldenRow& row : rows) {
    SCOPED_TRACE(row.name);
    // The logs keep the calls of earlier rows, so a row is judged by the growth in their number.
    const std::size_t before = Calls().size();
    Handle(row.function, row.line);
    const std::vector<std::string> calls = Calls();
    // Catches both a missing and a doubled call. It is fatal, so back() is not used on an empty
    // list or on the call of an earlier row.
    ASSERT_EQ(calls.size(), before + 1);
    EXPECT_EQ(calls.back(), row.call);
  }
}

// Shows which values come from where. CB and CI of the request are replaced by the session's 9999
// and u001, while the limits, the kind codes and the instrument come back as they were sent.
TEST_F(ExtReplyTest, LimitUpdatesHandTheRequestBack) {
  CQZPositionLimitVolUpdateField position{};
  SafeStrCopy(position.BrokerID, "CB", 10);
  SafeStrCopy(position.InvestorID, "CI", 15);
  SafeStrCopy(position.ExchangeID, "SSE", 8);
  SafeStrCopy(position.InstrumentID, "510050C", 80);
  position.LimitKind = 'k';
  position.LimitDirection = 'd';
  position.PositionLimitVolume = 300;
  Handle(kFnPositionLimitUpdate, AnswerLine(8), position);
  CQZPurchaseLimitAmtUpdateField purchase{};
  // The accepted line has no amount to read, so 50000.5 can come from the request alone. The
  // exchange of this answer is read from field 5 of the line and prints as SHFE.
  purchase.PurchaseLimitAmount = 50000.5;
  Handle(kFnPurchaseLimitUpdate, AnswerLine(8, {{5, "F1"}}), purchase);
  EXPECT_EQ(Calls(), (std::vector<std::string>{
                         "OnRspPositionLimitVolUpdate id=7 last=true err=0:ok\n"
                         "  BrokerID=9999 InvestorID=u001 ExchangeID=SSE InstrumentID=510050C LimitKind=k "
                         "LimitDirection=d PositionLimitVolume=300",
                         "OnRspPurchaseLimitAmtUpdate id=7 last=true err=0:ok\n"
                         "  BrokerID=9999 InvestorID=u001 ExchangeID=SHFE PurchaseLimitAmount=50000.500000"}));
}

// Covers one function per callback slot, so a refusal sent to a neighbour's slot shows by its
// name.
TEST_F(ExtReplyTest, RefusalsReachTheirSlotsWithoutARecord) {
  const struct {
    int function;
    const char* name;
  } rows[] = {
      {kFnCondOrderInsert, "OnRspInitInsertConditionalOrder"},
      {kFnCondOrderModify, "OnRspModifyConditionalOrder"},
      {kFnCondOrderStateAlter, "OnRspStateAlterConditionalOrder"},
      {kFnCondOrderRemove, "OnRspRemoveConditionalOrder"},
      {kFnCondOrderSelect, "OnRspSelectConditionalOrder"},
      {kFnProfitLossInsert, "OnRspInsertProfitAndLossOrder"},
      {kFnProfitLossModify, "OnRspModifyProfitAndLossOrder"},
      {kFnProfitLossRemove, "OnRspRemoveProfitAndLossOrder"},
      {kFnAutoExecOrderAction, "OnRspAutoExecOrderAction"},
      {kFnPositionLimitUpdate, "OnRspPositionLimitVolUpdate"},
      {kFnPurchaseLimitUpdate, "OnRspPurchaseLimitAmtUpdate"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::size_t before = Calls().size();
    // The message says it is not the last one (0), yet the call expected below has last=true: a
    // refusal ends its request whatever the flag holds.
    Handle(row.function, "A|||N|120|refused|", 120, "refused", 0);
    const std::vector<std::string> calls = Calls();
    ASSERT_EQ(calls.size(), before + 1);
    EXPECT_EQ(calls.back(), std::string(row.name) + " id=7 last=true err=120:refused\n  null");
  }
}

// Unlike the refusals above, these two inserts bring a record: the caller's own request, with
// values from it and not from the answer line.
TEST_F(ExtReplyTest, RefusedInsertsHandTheRequestBackAsItWasSent) {
  CQZInputThreeLegOrderField leg{};
  SafeStrCopy(leg.InvestorID, "TI", 15);
  SafeStrCopy(leg.OrderRef1, "101", 12);
  SafeStrCopy(leg.StrategyID, "TLS", 24);
  // The answer's order number (f48) has no field in the record: it is not
  // written anywhere.
  Handle(kFnThreeLegOrderInsert, AnswerLine(50, {{3, "N"}, {48, "ORDER-NUMBER-OF-TWENTY"}}), leg, 31, "bad leg");
  CQZInputOptionCombActionField comb{};
  SafeStrCopy(comb.CombInstrumentID, "CNSJC", 8);
  comb.Volume = 2;
  Handle(kFnOptionCombActionInsert, "A|||N|15|ref|", comb, 15, "ref");
  const std::vector<std::string> calls = option_.log.Calls();
  ASSERT_EQ(calls.size(), 2u);
  // Compares just the header line, up to the first line end; selected fields of the long record
  // are looked up one by one after it.
  EXPECT_EQ(calls[0].substr(0, calls[0].find('\n')), "OnRspThreeLegOrderInsert id=7 last=true err=31:bad leg");
  // The blank after the value closes it, so a longer value that starts with TI would not pass.
  EXPECT_NE(calls[0].find("InvestorID=TI "), std::string::npos);
  EXPECT_NE(calls[0].find("OrderRef1=101 "), std::string::npos);
  EXPECT_NE(calls[0].find("StrategyID=TLS"), std::string::npos);
  EXPECT_EQ(calls[0].find("ORDER-NUMBER"), std::string::npos);
  EXPECT_EQ(calls[1].substr(0, calls[1].find('\n')), "OnRspOptionCombActionInsert id=7 last=true err=15:ref");
  EXPECT_NE(calls[1].find("CombInstrumentID=CNSJC "), std::string::npos);

  // A request refused for its null record travels without one.
  Handle(kFnThreeLegOrderInsert, "", 6, "null record");
  // No request went with this message, and the call has to carry a null pointer instead of a
  // record full of zeros.
  EXPECT_EQ(option_.log.Calls().back(), "OnRspThreeLegOrderInsert id=7 last=true err=6:null record\n  null");
}

// An accepted insert is reported by pushes, not by a response. The two functions differ: the
// three-leg order puts nothing on the push queue, the combination puts one message there.
TEST_F(ExtReplyTest, AcceptedInsertsMakeNoResponse) {
  Handle(kFnThreeLegOrderInsert, AnswerLine(50));
  EXPECT_TRUE(Calls().empty());
  EXPECT_TRUE(Drain(kQueuePush).empty());
  // An accepted combination is told by a local 16017 push, and only
  // without sequenced push.
  Handle(kFnOptionCombActionInsert, AnswerLine(60));
  EXPECT_TRUE(Calls().empty());
  const std::vector<SQZFMsgField> local = Drain(kQueuePush);
  // Fatal, because the next lines read the first element.
  ASSERT_EQ(local.size(), 1u);
  EXPECT_EQ(local[0].FunctionNo, kPushOptionCombAction);
  EXPECT_EQ(local[0].RequestID, kPushLocal);
  // From here on the same accepted answer must leave the queue empty. The Drain above has already
  // taken the first message, so an old one cannot be mistaken for a new one.
  SetSequenced(true);
  Handle(kFnOptionCombActionInsert, AnswerLine(60));
  EXPECT_TRUE(Drain(kQueuePush).empty());
}

// The modification and the conditional order between the traced calls must leave no line. A trace
// line is the callback's name with "_Log", then "$", the request id, "|" and the error number.
TEST_F(ExtReplyTest, OnlyTheProfitAndLossInsertAndRemovalAreTraced) {
  Handle(kFnProfitLossInsert, AnswerLine(38));
  Handle(kFnProfitLossModify, AnswerLine(38));
  Handle(kFnCondOrderInsert, AnswerLine(46));
  Handle(kFnProfitLossRemove, "A|||N|9|gone|", 9, "gone");
  // An accepted removal keeps the message's own is-last flag.
  Handle(kFnProfitLossRemove, AnswerLine(8), 0, "ok", 0);
  EXPECT_EQ(host_.trace.Lines(),
            (std::vector<std::string>{"OnRspInsertProfitAndLossOrder_Log$7|0", "OnRspRemoveProfitAndLossOrder_Log$7|9",
                                      "OnRspRemoveProfitAndLossOrder_Log$7|0"}));
  // The accepted removal shows last=false, taken from the message. Its record has the order number
  // of field 4 and the session's ids; the remaining fields stay empty.
  EXPECT_EQ(cos_.log.Calls().back(),
            "OnRspRemoveProfitAndLossOrder id=7 last=false err=0:ok\n"
            "  BrokerID=9999 InvestorID=u001 ProfitAndLossOrderNo=4 OrderRef= ExchangeID= InstrumentID=");
}

// Two functions end in the same callback. The first call has error 0 in its message, so the 120
// must be read from the line; the second has an empty line, so the 6 must come from the message.
TEST_F(ExtReplyTest, BulkCancelRefusalsHandTheRequestBack) {
  CQZBulkCancelOrderField bulk{};
  SafeStrCopy(bulk.BrokerID, "BB", 10);
  SafeStrCopy(bulk.UserID, "BU", 15);
  bulk.CancelKind = '1';
  // The count and the ids show in both calls, which proves that the request is handed back
  // whichever way the refusal came.
  bulk.nCount = 2;
  // Refused by the back office in its answer's f3 and f4 ...
  Handle(kFnCombBulkCancel, "A|0|0|120|no such order|", bulk, 0, "ok", 1);
  // ... or before it (a local refusal, the last answer of its request).
  Handle(kFnBulkCancel, "", bulk, 6, "empty", 1);
  EXPECT_EQ(voc_.log.Calls(),
            (std::vector<std::string>{
                "OnRspBulkCancelOrder id=7 last=true err=120:no such order\n"
                "  BrokerID=BB InvestorID= UserID=BU CancelKind=1 nCount=2",
                "OnRspBulkCancelOrder id=7 last=true err=6:empty\n  BrokerID=BB InvestorID= UserID=BU CancelKind=1 nCount=2"}));
  // The trace has the same error number as the call: 120 from the answer line, not the 0 of the
  // message.
  EXPECT_EQ(host_.trace.Lines(),
            (std::vector<std::string>{"OnRspBulkCancelOrder_Log$7|120", "OnRspBulkCancelOrder_Log$7|6"}));
}

TEST_F(ExtReplyTest, NothingIsCalledWithoutTheCallbackObject) {
  // The session's callback objects are taken away while the thread is in use, so the null test has
  // to happen at each answer and not once at the start.
  session_->SetCosSpi(nullptr);
  session_->SetOptionSpi(nullptr);
  Handle(kFnProfitLossInsert, AnswerLine(38));
  Handle(kFnAutoExecOrderAction, AnswerLine(8));
  EXPECT_TRUE(Calls().empty());
  // The trace line is written all the same.
  EXPECT_EQ(host_.trace.Lines(), (std::vector<std::string>{"OnRspInsertProfitAndLossOrder_Log$7|0"}));
}

}  // namespace
}  // namespace workers_test
