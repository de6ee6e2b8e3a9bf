// The pushes meant for the extension callback objects: the conditional-order
// push (16003: notices, conditional-order and profit-and-loss statuses) on
// the conditional-order callback, the option combination action (16017) on
// the option callback, the trading notice on the further-requests callback.
// Each parser is pinned by one line of distinct values and the whole record
// it makes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/dicts/dict_mgr.h"
#include "tests/workers/ext_spies.h"
#include "tests/workers/push/push_fixture.h"

namespace workers_test {
namespace {

// A conditional-order push of kind `kind` (f8), field N holding N.
Line CosPush(const char* kind, const std::string& statusText) {
  Line l(16);
  // Fields 4 to 15 start out holding their own index, and the sets below then replace 8, 11, 12
  // and 13. Field 5 keeps "5" and comes out as Number1=5. The loop has to run first, or it would
  // overwrite those sets.
  for (int i = 4; i < 16; ++i) l.Set(i, std::to_string(i));
  // Fields 11 and 12 get different letters because both can end up in Code1: a status takes "q"
  // and a notice takes "k", so the letter in the record shows which field was read.
  l.Set(0, "B").Set(1, "2").Set(2, "0,9/0,0").Set(3, "16003").Set(8, kind).Set(11, "q").Set(12, "k");
  // For kind "3" the start of this text picks the record: "ZSZY" gives OnRtnPLStatus, other text
  // gives OnRtnCOSStatus, and there "WTHB" and "SCTJD" decide how the parts of field 14 are read.
  l.Set(13, statusText);
  return l;
}

using ExtPushTest = ExtCallbacksTest;

TEST_F(ExtPushTest, ConditionalOrderPushesBecomeTheirRecords) {
  // Common start of the expected records: the broker comes from the login made in PushTest::SetUp,
  // the other three values from fields 6, 7 and 5.
  const std::string head = "BrokerID=9999 InvestorID=6 Text1=7 Number1=5 ";
  const struct {
    const char* name;
    Line push;
    // Whole text expected from the spy. In the triggered-order row part 1 of field 14 is "F1" and
    // becomes Text4=SHFE through the exchange table, part 13 becomes Number3=13 and part 14
    // becomes Amount1=14.500000.
    std::string call;
  } rows[] = {
      {"notice", CosPush("2", "a notice"),
       "OnRtnCOSNotice\n  " + head + "Number2=9 Text2=a notice Code1=k"},
      {"profit-and-loss status", CosPush("3", "ZSZY#zs:11 zy:-22#stopped#1.5#3#2.5#3.5e1"),
       "OnRtnPLStatus\n  " + head +
           "Number2=10 Number3=11 Number4=-22 Code1=q Text2=ZSZY#zs:11 zy:-22#stopped#1.5#3#2.5#3.5e1"},
      {"profit-and-loss status not understood: told with its text, numbers 0",
       CosPush("3", "ZSZY#zs:1x zy:2#stopped#1.5#3#2.5#3.5"),
       "OnRtnPLStatus\n  " + head + "Number2=10 Number3=0 Number4=0 Code1=q Text2=ZSZY#zs:1x zy:2#stopped#1.5#3#2.5#3.5"},
      {"conditional-order status of a triggered order",
       CosPush("3", "WTHB done")
           .Set(14, "p0,F1,p2,p3,p4,n,p6,1,p8,2,p10,1,p12,13,14.5,15,16.5,17,p18,p19,p20,p21,p22,p23,p24,p25,p26,"
                    "p27,p28"),
       "OnRtnCOSStatus\n  " + head +
           "Number2=9 Code1=q Text2=WTHB done Text3=p0 Text4=SHFE Text5=p3 OrderStatus=3 OpenCloseFlag=3 "
           "HedgeFlag=3 Direction=1 Amount1=14.500000 Number3=13 Text6=20260105 Text7=p24 Text8=p25 Text9=p19 "
           "Text10=p27 Text11=p18 Number4=15 Number5=17 Text12=p21 Text13=p22 Amount2=16.500000 Text14=p28"},
      {"conditional-order status of a submitted order",
       CosPush("3", "SCTJD sent").Set(14, "p0,p1,p2,p3,p4,p5,p6,p7,c,F1,p10,0,1,2,14.5,15,p16,p17"),
       "OnRtnCOSStatus\n  " + head +
           "Number2=9 Code1=q Text2=SCTJD sent Text3=p7 Text4=SHFE Text5=p10 OrderStatus=0 OpenCloseFlag=1 "
           "HedgeFlag=2 Direction=0 Amount1=14.500000 Number3=15 Text6=20260105 Text7=p17 Text8= Text9= Text10= "
           "Text11= Number4=0 Number5=0 Text12= Text13= Amount2=0.000000 Text14="},
      {"conditional-order status of no order", CosPush("3", "other").Set(14, "p0,F1,p2"),
       "OnRtnCOSStatus\n  " + head +
           "Number2=9 Code1=q Text2=other Text3= Text4= Text5= OrderStatus= OpenCloseFlag= HedgeFlag= Direction= "
           "Amount1=0.000000 Number3=0 Text6= Text7= Text8= Text9= Text10= Text11= Number4=0 Number5=0 Text12= "
           "Text13= Amount2=0.000000 Text14="},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The spy's log runs on over the whole table, so a row is judged by how much the log grows
    // from here.
    const std::size_t before = cos_.log.Calls().size();
    Dispatch(row.push);
    const std::vector<std::string> calls = cos_.log.Calls();
    // An ASSERT, because back() below needs a call to be there; it also catches a push told twice.
    ASSERT_EQ(calls.size(), before + 1);
    EXPECT_EQ(calls.back(), row.call);
  }
  // Saved like every record, and another kind tells nothing.
  Drain(kQueueFlow);
  Dispatch(CosPush("1", "x"));
  // The six rows made six calls, so an unchanged total means kind "1" added none.
  EXPECT_EQ(cos_.log.Calls().size(), std::size(rows));
  EXPECT_EQ(Drain(kQueueFlow).size(), 1u);
}

TEST_F(ExtPushTest, ProfitAndLossStatusTextIsReadWithinItsField) {
  // The message part is longer than the whole record: the text is cut in
  // its field, the numbers still read.
  const std::string text = "ZSZY#zs:1 zy:2#" + std::string(600, 'm') + "#1#2#3#4";
  // The text has 623 characters: 15 before the filler, 600 of "m" and 8 after it.
  Dispatch(CosPush("3", text));
  const std::vector<std::string> calls = cos_.log.Calls();
  ASSERT_EQ(calls.size(), 1u);
  // What survives is the 15 characters of "ZSZY#zs:1 zy:2#" and 435 of the "m", 450 in all.
  EXPECT_NE(calls[0].find("Number3=1 Number4=2 Code1=q Text2=" + text.substr(0, 450)), std::string::npos);
  // One character more is not found, which fixes the cut at exactly 450.
  EXPECT_EQ(calls[0].find(text.substr(0, 451)), std::string::npos);
}

TEST_F(ExtPushTest, ConditionalOrderPushWithoutItsCallbackObjectTellsNobody) {
  // The spy object still exists but the session no longer points to it, so a call that arrived
  // anyway would show in its log.
  session_->SetCosSpi(nullptr);
  Drain(kQueueFlow);
  Dispatch(CosPush("2", "a notice"));
  EXPECT_TRUE(cos_.log.Calls().empty());
  EXPECT_EQ(Drain(kQueueFlow).size(), 1u) << "the record is saved all the same";
}

TEST_F(ExtPushTest, OptionCombinationActionReachesTheOptionCallback) {
  // Fields 0 to 60; the last index is needed because StrategyID is read from field 60.
  Line push(61);
  for (int i = 4; i < 61; ++i) push.Set(i, std::to_string(i));
  // Field 10 "F1" becomes SHFE, field 17 "1" becomes HedgeFlag=3, and field 33 splits at "#" into
  // front 3, session 7 and reference 25.
  push.Set(0, "B").Set(3, "16017").Set(10, "F1").Set(15, "c").Set(17, "1").Set(33, "3#7#25").Set(38, "a");
  push.Set(42, "0").Set(43, "1").Set(44, "0").Set(45, "1");
  Dispatch(push);
  const std::vector<std::string> calls = option_.log.Calls();
  ASSERT_EQ(calls.size(), 1u);
  // The expected status text and code are taken from the same dictionary the handler's result
  // should agree with, so this test pins which field is converted; the golden rows pin the
  // converted values themselves.
  const std::string status = CQZFApiDictMgr::CharToText('a', EStatusTextMap::kOrderStatusText);
  const char action = CQZFApiDictMgr::ConvertChar('a', ECodeMap::kStatusClassToApi);
  EXPECT_EQ(calls[0],
            "OnRtnCombAction\n  BrokerID=9999 InvestorID=7 InstrumentID=14 CombInstrumentID=13 Leg1InstrumentID=21 "
            "Leg2InstrumentID=22 Leg3InstrumentID=23 Leg4InstrumentID=24 CombActionRef=25 UserID=6 "
            "Leg1Direction=0 Leg2Direction=1 Leg3Direction=0 Leg4Direction=1 Volume=20 CombDirection=c "
            "HedgeFlag=3 ActionLocalID=9 ExchangeID=SHFE MemberID=11 ClientID= ExchangeInstrumentID= TraderID= "
            "InstallID=0 ActionStatus=" + std::string(1, action) +
                " NotifySequence=37 TradingDay=8 SettlementID=0 SequenceNo=37 FrontID=3 SessionID=7 "
                "UserProductInfo=31 StatusMsg=" + status + " StrategyID=60");
  // The host's trace must hold this one line, so the action is logged once and under the option
  // callback.
  EXPECT_EQ(host_.trace.Lines(), (std::vector<std::string>{"OnRtnCombAction_Log(option)"}));
}

TEST_F(ExtPushTest, TradingNoticeReachesTheFurtherRequestsCallbackInPieces) {
  Line push(20);
  for (int i = 4; i < 20; ++i) push.Set(i, std::to_string(i));
  // 620 characters make a piece of 500, a piece of 120 and then a closing call with empty text.
  const std::string text = std::string(500, 'a') + std::string(120, 'b');
  // Field 7 names the logged-in user "u001". Of "k9" in field 13 the record takes the first
  // character, Code1=k.
  push.Set(0, "B").Set(1, "1").Set(2, "0,3/0,0").Set(3, "16006").Set(7, "u001").Set(8, "0").Set(13, "k9");
  // The time loses what stands before its first colon: "T:09:15:00" is told as 09:15:00.
  push.Set(14, "20260105").Set(15, "title").Set(16, text).Set(17, "T:09:15:00");
  Dispatch(push);
  const std::string head = "OnRtnQZTradingNotice\n  BrokerID=9999 InvestorID=u001 Code1=k Text1=title Text2=";
  const std::string tail = " Text3=20260105 Text4=09:15:00 Number1=5 Code2=";
  EXPECT_EQ(voc_.log.Calls(), (std::vector<std::string>{head + std::string(500, 'a') + tail,
                                                        head + std::string(120, 'b') + tail, head + tail}));
}

}  // namespace
}  // namespace workers_test
