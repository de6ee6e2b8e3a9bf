// Golden lines of the catch-up answer handlers. Each row is one catch-up
// query and the records its answer offers, each record a line whose field i
// holds "f<i>" (a field the handler reads as a number or a code holds one of
// those). The handler runs as the trade-request thread runs it, against a
// scripted back office; every line it queued for the push thread, every
// trade or combination action it held back, and every combination leg it
// kept must equal the row's golden text (lines as their field count and
// non-empty positions, records with every field; see
// tests/workers/golden_text.h). A field copied from a neighbouring place
// fails its row.
//
// The session: broker B1, user U1, trading day 20260105; exchange number
// "f4" is exchange "X4".
//
// Adding a row: one line {number, records, golden} in kRows (the number is
// the catch-up function number; "\n" between records). Write the golden
// text empty, run the test with QZ_GOLDEN_PRINT=1, and check the text it
// prints position by position against the handler's template before taking
// it as golden.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/workers/fake_back_office.h"
#include "tests/workers/golden_text.h"
#include "tests/workers/worker_fakes.h"
#include "session/topics/topic_files.h"
#include "workers/catchup/catchup_handlers.h"

namespace workers_test {
namespace {

struct CatchUpRow {
  int number;
  std::string records;
  const char* golden;
  bool sequenced = false;  // the session has sequenced push
};
// Names a row in the test list by its number (its input is in the failure text).
void PrintTo(const CatchUpRow& row, std::ostream* os) { *os << row.number; }

using golden::Record;
using golden::With;

const golden::FieldSet kLegNumbers = {{8, "8"},     {18, "18"},    {20, "3"}, {21, "1"},
                                      {29, "29.5"}, {30, "30.5"}, {31, "31.5"}, {38, "38"}};

const std::vector<CatchUpRow> kRows = {
    {kFnCatchUpExchangeStatus, Record(7), R"(
queue 5: 16006 id=2001 last=0
  [20] 0=B 3=16006 4=RoDuzOvu 8=2 17=f6 18=f3 19=f5
)"},
    // An order queued on the exchange, one cancelled, a combination order refused.
    {kFnCatchUpOrders, Record(47, {{8, "a"}, {35, ""}}), R"(
queue 5: 16002 id=2001 last=0
  [50] 0=B 1=Z 3=16002 4=RoDuzOvu 7=f3 8=f4 9=f5 11=f34 13=n 14=等待发出 15=f11 17=f9 19=f10 21=f13
  22=f12 23=0 24=0 25=f13 26=f17 27=f20 28=f7 29=f18 30=f19 31=f21 32=f22 34=f24 35=f25 36=f26 37=1
  38=0 40=0 41=f31 42=f32 43=f38 44=f39 45=f41 46=f42 47=f44 48=f45 49=f46
queue 5: 16002 id=2001 last=0
  [50] 0=B 1=Z 3=16002 4=RoDuzOvu 7=f3 8=f4 9=f5 11=f34 13=a 14=已经报入 15=f11 17=f9 19=f10 21=f13
  22=f12 23=f16 24=f15 25=f13 26=f17 27=f20 28=f7 29=f18 30=f19 31=f21 32=f22 33=f23 34=f24 35=f25
  36=f26 37=1 38=f28 40=0 41=f31 42=f32 43=f38 44=f39 45=f41 46=f42 47=f44 48=f45 49=f46
)"},
    {kFnCatchUpOrders, Record(47, {{8, "d"}, {35, ""}}), R"(
queue 5: 16002 id=2001 last=0
  [50] 0=B 1=Z 3=16002 4=RoDuzOvu 7=f3 8=f4 9=f5 11=f34 13=n 14=等待发出 15=f11 17=f9 19=f10 21=f13
  22=f12 23=0 24=0 25=f13 26=f17 27=f20 28=f7 29=f18 30=f19 31=f21 32=f22 34=f24 35=f25 36=f26 37=1
  38=0 40=0 41=f31 42=f32 43=f38 44=f39 45=f41 46=f42 47=f44 48=f45 49=f46
queue 5: 16004 id=2001 last=0
  [50] 0=B 1=Z 3=16004 4=RoDuzOvu 7=f3 8=f4 9=f5 11=f34 13=d 14=已经撤销 15=f11 17=f9 19=f10 21=f13
  22=f12 23=f16 24=f15 25=f13 26=f17 27=f20 28=f7 29=f18 30=f19 31=f21 32=f22 33=f23 34=f24 35=f25
  36=f26 37=1 38=f28 40=0 41=f31 42=f32 43=f38 44=f39 45=f41 46=f42 47=f44 48=f45 49=f46
)"},
    {kFnCatchUpOrders, Record(47, {{8, "e"}}), R"(
queue 5: 16008 id=2001 last=0
  [47] 0=B 1=Z 3=16008 4=RoDuzOvu 7=f3 8=f4 9=n 10=0 11=f17 12=f20 13=f5 14=f25 15=f31 16=f32 17=f29
  18=f43 19=f26 20=f18 21=f19 23=f22 24=f13 25=0 26=0 27=f13 28=f12 29=f33 30=f38 31=f39 32=f40
  33=f11 34=f9 35=f10 36=f34 37=f35 38=f36 39=f37 40=0 41=f44 42=f45 43=f46 46=1
queue 5: 16009 id=2001 last=0
  [47] 0=B 1=Z 3=16009 4=RoDuzOvu 7=f3 8=f4 9=e 10=f28 11=f17 12=f20 13=f5 14=f25 15=f31 16=f32
  17=f29 18=f43 19=f26 20=f18 21=f19 22=f23 23=f22 24=f14 25=f16 26=f15 27=f13 28=f12 29=f33 30=f38
  31=f39 32=f40 33=f11 34=f9 35=f10 36=f34 37=f35 38=f36 39=f37 40=0 41=f44 42=f45 43=f46 46=1
)"},
    // An exercise order as entered, and one whose kind makes it an action.
    {kFnCatchUpExecOrders, Record(38, {{7, "a"}}), R"(
queue 5: 16012 id=2001 last=0
  [41] 0=B 1=Z 3=16012 4=RoDuzOvu 7=f3 8=f4 9=f5 10=f6 11=a 12=f8 13=f9 14=f11 15=f12 16=f13 17=f14
  18=f15 19=f16 20=f17 21=f19 22=f20 24=f21 25=f22 26=f23 27=f24 28=f25 29=f30 30=f31 31=f32 36=f33
  37=f34 38=f35 39=f36 40=f37
)"},
    {kFnCatchUpExecOrders, Record(38, {{7, "3"}}), R"(
queue 5: 16012 id=2001 last=0
  [41] 0=B 1=Z 3=16013 4=RoDuzOvu 7=f3 8=f4 9=f5 10=f6 11=3 12=f8 13=f9 14=f11 15=f12 16=f13 17=f14
  18=f15 19=f16 20=f17 21=f19 22=f20 24=f21 25=f22 26=f23 27=f24 28=f25 29=f30 30=f31 31=f32 36=f33
  37=f34 38=f35 39=f36 40=f37
)"},
    {kFnCatchUpTrades, Record(26), R"(
held trade f3/f19: 16005 id=2001 last=0
  [36] 0=B 1=Z 3=16005 4=RoDuzOvu 7=U1 8=f3 9=f4 10=f5 13=f6 14=f7 15=f8 16=f9 17=f10 18=f11 19=f12
  20=f13 21=f14 23=f15 25=f16 26=f17 27=f18 28=f19 29=f20 30=f21 31=f22 32=f23 33=f24 34=0 35=f25
)"},
    // Combination actions with a trade sequence and without one.
    {kFnCatchUpCombActions, Record(53), R"(
queue 5: 16016 id=2001 last=0
  [56] 0=B 1=Z 3=16016 6=f6 7=f9 8=f3 9=f4 10=f5 11=f7 12=f8 13=f10 14=f11 15=f12 16=f13 17=f14
  18=f15 19=f16 20=f17 21=f18 22=f19 23=f20 24=f21 25=f22 26=f23 27=f24 28=f25 29=f26 30=f27 31=f28
  32=f29 33=f30 34=f31 35=f32 36=f33 37=f34 38=f35 39=f36 40=f37 41=f38 42=f39 43=f40 44=f41 45=f42
  46=f43 47=f44 48=f45 49=f46 50=f47 51=f48 52=f49 53=f50 54=f52 55=f51
held trade f7/f51: 16016 id=2001 last=0
  [56] 0=B 1=Z 3=16016 6=f6 7=f9 8=f3 9=f4 10=f5 11=f7 12=f8 13=f10 14=f11 15=f12 16=f13 17=f14
  18=f15 19=f16 20=f17 21=f18 22=f19 23=f20 24=f21 25=f22 26=f23 27=f24 28=f25 29=f26 30=f27 31=f28
  32=f29 33=f30 34=f31 35=f32 36=f33 37=f34 38=f35 39=f36 40=f37 41=f38 42=f39 43=f40 44=f41 45=f42
  46=f43 47=f44 48=f45 49=f46 50=f47 51=f48 52=f49 53=f50 54=f52 55=f51
)"},
    {kFnCatchUpCombActions, Record(53, {{51, ""}}), R"(
queue 5: 16016 id=2001 last=0
  [56] 0=B 1=Z 3=16016 6=f6 7=f9 8=f3 9=f4 10=f5 11=f7 12=f8 13=f10 14=f11 15=f12 16=f13 17=f14
  18=f15 19=f16 20=f17 21=f18 22=f19 23=f20 24=f21 25=f22 26=f23 27=f24 28=f25 29=f26 30=f27 31=f28
  32=f29 33=f30 34=f31 35=f32 36=f33 37=f34 38=f35 39=f36 40=f37 41=f38 42=f39 43=f40 44=f41 45=f42
  46=f43 47=f44 48=f45 49=f46 50=f47 51=f48 52=f49 53=f50 54=f52
held action f7/f5/f4: 16016 id=2001 last=0
  [56] 0=B 1=Z 3=16016 6=f6 7=f9 8=f3 9=f4 10=f5 11=f7 12=f8 13=f10 14=f11 15=f12 16=f13 17=f14
  18=f15 19=f16 20=f17 21=f18 22=f19 23=f20 24=f21 25=f22 26=f23 27=f24 28=f25 29=f26 30=f27 31=f28
  32=f29 33=f30 34=f31 35=f32 36=f33 37=f34 38=f35 39=f36 40=f37 41=f38 42=f39 43=f40 44=f41 45=f42
  46=f43 47=f44 48=f45 49=f46 50=f47 51=f48 52=f49 53=f50 54=f52
)"},
    // Combination legs: with its instrument in field 40, and made of fields 15 and 16.
    {kFnCatchUpCombPositions, Record(41, kLegNumbers), R"(
leg f10/f35
  TradingDay=20260105 Text1=f12 Text2=X4 Number1=0 BrokerID=B1 InvestorID=f6 Text3=f10 Text4=f14
  Text5=f40 HedgeFlag=4 Direction=1 Number2=18 Amount1=30.500000 Amount2=31.500000 Amount3=29.500000
  Amount4=0.000000 LegID=8 Number3=38 CombInstrumentID=f35 f40 Number4=0
)"},
    {kFnCatchUpCombPositions, Record(41, With(kLegNumbers, {{40, ""}})), R"(
leg f10/f35
  TradingDay=20260105 Text1=f12 Text2=X4 Number1=0 BrokerID=B1 InvestorID=f6 Text3=f10 Text4=f14
  Text5=f15f16 HedgeFlag=4 Direction=1 Number2=18 Amount1=30.500000 Amount2=31.500000
  Amount3=29.500000 Amount4=0.000000 LegID=8 Number3=38 CombInstrumentID=f35 f15f16 Number4=0
)"},
    // With sequenced push a leg keeps field 39 as its combination code; the
    // first leg's is then made of the legs.
    {kFnCatchUpCombPositions, Record(41, kLegNumbers) + "\n" + Record(41, With(kLegNumbers, {{8, "9"}})), R"(
leg f10/f35
  TradingDay=20260105 Text1=f12 Text2=X4 Number1=0 BrokerID=B1 InvestorID=f6 Text3=f10 Text4=f14
  Text5=f40 HedgeFlag=4 Direction=1 Number2=18 Amount1=30.500000 Amount2=31.500000 Amount3=29.500000
  Amount4=0.000000 LegID=8 Number3=38 CombInstrumentID=f35 f40&f40 Number4=0
leg f10/f35
  TradingDay=20260105 Text1=f12 Text2=X4 Number1=0 BrokerID=B1 InvestorID=f6 Text3=f10 Text4=f14
  Text5=f40 HedgeFlag=4 Direction=1 Number2=18 Amount1=30.500000 Amount2=31.500000 Amount3=29.500000
  Amount4=0.000000 LegID=9 Number3=38 CombInstrumentID=f39 Number4=0
)",
     true},
};

// The query each catch-up function sends (its back-office function).
int QueryOf(int number) { return number / 10; }

class CatchUpGolden : public ::testing::TestWithParam<CatchUpRow> {
 protected:
  void SetUp() override {
    session_ = host_.AddSession(1, 3);
    SetTestLogin(dm());
    std::strcpy(dm().GetTradingDay()->TradingDay, "20260105");
    ASSERT_TRUE(AddTestExchange(dm(), "f4", "X4"));
    host_.channel.AnswerWith(office_.Sender());
  }
  CTraderDataMgr& dm() { return *session_->GetDataMgr(); }

  FakeHost host_;
  std::shared_ptr<FakeSession> session_;
  FakeBackOffice office_;
};

TEST_P(CatchUpGolden, RebuildsEveryFieldInItsPlace) {
  const CatchUpRow& row = GetParam();
  session_->Block().SequencedPush = row.sequenced ? 1 : 0;
  office_.Records(QueryOf(row.number), golden::Lines(row.records));
  const std::string query = "R||0|" + std::to_string(QueryOf(row.number)) + "|B1|other#QZF|U1|pw|";
  SQZFMsgField record = MakeRecord(1, row.number, query.c_str());
  RunCatchUpQuery(host_, *session_, record, 3);

  std::string text;
  SQZFMsgField pushed;
  while (host_.GetQueue(kQueuePush)->Pop(pushed, 0)) golden::AppendMessage(&text, "queue 5", pushed);
  dm().GetTradeFlowTable()->ForEachInKeyOrder([&](const SQZFTradeFlowField& f) {
    golden::AppendMessage(&text, std::string("held trade ") + f.TradingDay + "/" + f.Sequence, f.Message);
  });
  dm().GetUnTradeFlowTable()->ForEachInKeyOrder([&](const SQZFUnTradeFlowField& f) {
    golden::AppendMessage(&text, std::string("held action ") + f.Text1 + "/" + f.Text2 + "/" + f.Text3,
                          f.Message);
  });
  CombLegMap legs;
  dm().CopyCombLegMap(&legs);
  for (const auto& entry : legs) {
    for (const CVarneObluInvestorPositionCombineDetailField& leg : entry.second) {
      text += std::string("leg ") + entry.first.CombID + "/" + entry.first.CombCode + "\n";
      golden::AppendRecord(&text, leg);
    }
  }
  golden::ExpectGolden(text, row.golden, row.records);
}

INSTANTIATE_TEST_SUITE_P(Rows, CatchUpGolden, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<CatchUpRow>& info) {
                           return std::to_string(info.param.number) + "_row" + std::to_string(info.index);
                         });

}  // namespace
}  // namespace workers_test
