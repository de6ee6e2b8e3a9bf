// The query-reply thread over the fakes: errors and empty answers, the
// single answers, numbers it drops, the expansions and filters that must
// still end their answer, the lock positions' two steps, the order table
// with sequenced push, the answers the library gives itself, the price
// rules of market data, and the callback gate.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/answer_log.h"
#include "tests/workers/queries/answer_fixture.h"

namespace {

using qz_test::Answer;

class Spi : public QuazmereAPI::CVarneObluTraderSpi {
 public:
#define KEEP_ANSWER(name, Record)                                                                     \
  void name(const Record* record, CVarneObluRspInfoField* info, int requestId, bool isLast) override { \
    log.Keep(#name, record, sizeof(Record), info, requestId, isLast);                                 \
    if (throwing) throw std::runtime_error("program fault");                                          \
  }
  QZ_TEST_QUERY_CALLBACKS(KEEP_ANSWER)
#undef KEEP_ANSWER
  qz_test::CAnswerLog log;
  bool throwing = false;
};

class QueryReplyTest : public QueryAnswerFixture<Spi> {
 protected:
  void SetUp() override {
    QueryAnswerFixture::SetUp();
    SQZFExchangeInfoField exchange{};
    std::strcpy(exchange.ExchangeID, "SSE");
    std::strcpy(exchange.ExchangeNo, "S1");
    ASSERT_TRUE(dm()->GetExchangeTable()->AddOrUpdate(exchange));
  }

  // Hands one answer record to the thread and returns what the program got.
  std::vector<Answer> Reply(int function, const char* line, char isLast = 1, char hasRecord = 1, int error = 0,
                            const void* request = nullptr, std::size_t size = 0) {
    spi_.log.Clear();
    Feed(function, line, isLast, hasRecord, error, request, size);
    return spi_.log.Of();
  }
  template <typename Request>
  std::vector<Answer> Reply(int function, const char* line, const Request& request, char isLast = 1) {
    return Reply(function, line, isLast, 1, 0, &request, sizeof(request));
  }
};

TEST_F(QueryReplyTest, ErrorsAndEmptyAnswersAreOneNullRecordThatEndsTheAnswer) {
  struct Row {
    int function;
    const char* line;
    char hasRecord;
    int error;
  };
  const Row rows[] = {{kFnQryOrder, "", 0, 15},        {kFnQryPosition, "A|||Y|0||", 0, 0},
                      {kFnQryMarginRate, "A|||Y|0||", 0, 0}, {kFnQryExecOrder, "A|||Y|0||", 0, 0},
                      {kFnMaxOrderVolume, "", 0, 1201},  {kFnQryLockPosition, "", 0, 3}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.function);
    const std::vector<Answer> got = Reply(row.function, row.line, 0, row.hasRecord, row.error);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got[0].hadRecord());
    EXPECT_TRUE(got[0].isLast);
    EXPECT_EQ(got[0].code, row.error);
    EXPECT_EQ(got[0].requestId, kRequestId);
  }
  // The trace follows each callback, with what the callback got.
  const std::vector<std::string> trace = host_.trace.Lines();
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.front(), "OnRspQryOrder_Log$77|15|true|null");
}

TEST_F(QueryReplyTest, SingleAnswersParseWhateverLineComes) {
  // No empty-answer step: "Y" with 0 is a maximum volume of 0.
  const std::vector<Answer> got = Reply(kFnMaxOrderVolume, "A|||Y|0||", 1, 0);
  ASSERT_EQ(got.size(), 1u);
  ASSERT_TRUE(got[0].hadRecord());
  EXPECT_EQ(got[0].As<CVarneObluQueryMaxOrderVolumeField>().MaxVolume, 0);
}

TEST_F(QueryReplyTest, NumbersWithoutAHandlerOfThisBuildReachNoCallback) {
  for (int function : {9999, 6253, 6078, 61293}) {
    SCOPED_TRACE(function);
    EXPECT_TRUE(Reply(function, "A|||Y|1|x|").empty());
  }
  EXPECT_TRUE(host_.trace.Lines().empty());
}

TEST_F(QueryReplyTest, ExpansionsAndFiltersStillEndTheirAnswer) {
  // A hedge flag the margin rates have no values for: nothing on a line
  // that is not the last, one null record with is-last on the last.
  CVarneObluQryInstrumentMarginRateField odd{};
  odd.HedgeFlag = '9';
  EXPECT_TRUE(Reply(kFnQryMarginRate, "A|||a|b|", odd, 0).empty());
  std::vector<Answer> got = Reply(kFnQryMarginRate, "A|||a|b|", odd, 1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_FALSE(got[0].hadRecord());
  EXPECT_TRUE(got[0].isLast);

  // Exchange margin rates for hedge flag '3': lines of back-office code '1'.
  CVarneObluQryExchangeMarginRateField hedging{};
  hedging.HedgeFlag = '3';
  const std::string matching = "A||||||||1|||||||0.15|0.16|0.17|0.18|";
  const std::string other = "A||||||||0|||||||0.25|0.26|0.27|0.28|";
  got = Reply(kFnQryExchangeMarginRate, matching.c_str(), hedging, 0);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].As<CVarneObluExchangeMarginRateField>().HedgeFlag, '3');
  EXPECT_FALSE(got[0].isLast);  // the line's own flag
  got = Reply(kFnQryExchangeMarginRate, other.c_str(), hedging, 1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_FALSE(got[0].hadRecord());
  EXPECT_TRUE(got[0].isLast);

  // Option trade costs for a hedge flag without a cost.
  CVarneObluQryOptionInstrTradeCostField covered{};
  covered.HedgeFlag = '4';
  got = Reply(kFnQryOptionTradeCost, "A|||a|", covered, 1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_FALSE(got[0].hadRecord());
}

TEST_F(QueryReplyTest, LockPositionsComeInTwoSteps) {
  CVarneObluQryLockPositionField asked{};
  std::strcpy(asked.InstrumentID, "510050");
  // The first step stores the row and asks for its volumes: no callback.
  const std::string first = "A|||Y|INV|S1|c6|||3|||||510050|";
  EXPECT_TRUE(Reply(kFnQryLockPosition, first.c_str(), asked).empty());
  SQZFMsgField next;
  ASSERT_TRUE(host_.GetQueue(kQueueQueryReq)->Pop(next, 0));
  EXPECT_EQ(next.FunctionNo, kFnQryLockPositionVolume);
  EXPECT_EQ(next.RequestID, kRequestId);
  EXPECT_EQ(next.IsLast, 1);
  EXPECT_STREQ(next.Text, "R||77|6265|B1|other#QZF|U1|pw|S1||c6|510050|");
  EXPECT_EQ(std::memcmp(next.Record, &asked, sizeof(asked)), 0);

  // The second step adds the frozen volume to its own.
  std::vector<Answer> got = Reply(kFnQryLockPositionVolume, "A||||||||S1|510050|5|");
  ASSERT_EQ(got.size(), 1u);
  const auto row = got[0].As<CVarneObluLockPositionField>();
  EXPECT_EQ(row.Volume, 8);
  EXPECT_EQ(row.FrozenVolume, 3);
  EXPECT_STREQ(row.ExchangeID, "SSE");
  EXPECT_STREQ(row.InvestorID, "INV");
  // A line of a row that was never stored.
  got = Reply(kFnQryLockPositionVolume, "A||||||||S1|510051|5|");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_FALSE(got[0].hadRecord());
}

TEST_F(QueryReplyTest, AnsweredOrdersJoinTheTableOnlyWithSequencedPushAndNeverOverAPush) {
  // Order line: f3 investor, f4 local id, f5 exchange number, f8 status,
  // f46 the reference.
  auto line = [](const char* ref, char status) {
    std::string l = "A|||INV|L1|S1|||" + std::string(1, status) + "|";
    for (int k = 9; k < 46; ++k) l += "|";
    return l + ref + "|";
  };
  EXPECT_EQ(Reply(kFnQryOrder, line("1#2#10", 'a').c_str()).size(), 1u);
  EXPECT_EQ(dm()->GetOrderTable()->Count(), 0u) << "plain push: the pushes keep the table";

  session_->Block().SequencedPush = 1;
  EXPECT_EQ(Reply(kFnQryOrder, line("1#2#10", 'a').c_str()).size(), 1u);
  CVarneObluOrderField key{};
  std::strcpy(key.OrderRef, "10");
  key.FrontID = 1;
  key.SessionID = 2;
  CVarneObluOrderField pushed;
  ASSERT_TRUE(dm()->GetOrderTable()->Find(key, &pushed));

  // A pushed state already stored stays, with its notify sequence.
  pushed.OrderStatus = '0';
  pushed.NotifySequence = 9;
  ASSERT_TRUE(dm()->GetOrderTable()->AddOrUpdate(pushed));
  EXPECT_EQ(Reply(kFnQryOrder, line("1#2#10", 'n').c_str()).size(), 1u);
  CVarneObluOrderField stored;
  ASSERT_TRUE(dm()->GetOrderTable()->Find(key, &stored));
  EXPECT_EQ(stored.OrderStatus, '0');
  EXPECT_EQ(stored.NotifySequence, 9);
}

TEST_F(QueryReplyTest, TheLibraryAnswersAlgorithmsConfirmationsAndInstrumentsItself) {
  for (const auto& c : {std::make_pair("DCE", '2'), std::make_pair("CZCE", '3'), std::make_pair("SHFE", '1')}) {
    CVarneObluQryBrokerTradingAlgosField asked{};
    std::strcpy(asked.ExchangeID, c.first);
    const std::vector<Answer> got = Reply(kFnQryBrokerAlgos, "", asked);
    ASSERT_EQ(got.size(), 1u);
    const auto algos = got[0].As<CVarneObluBrokerTradingAlgosField>();
    EXPECT_EQ(algos.Code1, c.second);
    EXPECT_EQ(algos.Code3, c.second);
    EXPECT_TRUE(got[0].isLast);
  }

  CVarneObluQrySettlementInfoConfirmField confirm{};
  std::strcpy(confirm.BrokerID, "B1");
  session_->Block().SettlementConfirmed = 0;
  std::vector<Answer> got = Reply(kFnQrySettlementConfirm, "", confirm);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_FALSE(got[0].hadRecord());
  EXPECT_EQ(got[0].code, 42);
  EXPECT_EQ(got[0].text, "Quazmere平台:结算结果未确认");
  session_->Block().SettlementConfirmed = 1;
  got = Reply(kFnQrySettlementConfirm, "", confirm);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_STREQ(got[0].As<CVarneObluSettlementInfoConfirmField>().ConfirmDate, "20270104");

  for (const char* code : {"cu2701", "cu2702", "m2701"}) {
    SQZFInstrInfoField row{};
    std::strcpy(row.InstrumentID, code);
    std::strcpy(row.ExchangeID, code[0] == 'c' ? "SHFE" : "DCE");
    std::strcpy(row.ProductID, code[0] == 'c' ? "cu" : "m");
    ASSERT_TRUE(dm()->GetInstrumentTable()->AddOrUpdate(row));
  }
  CVarneObluQryInstrumentField byProduct{};
  std::strcpy(byProduct.ProductID, "cu");
  got = Reply(kFnQryInstrument, "", byProduct);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_FALSE(got[0].isLast);
  EXPECT_TRUE(got[1].isLast);
  CVarneObluQryInstrumentField unknown{};
  std::strcpy(unknown.InstrumentID, "zz9999");
  got = Reply(kFnQryInstrument, "", unknown);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_FALSE(got[0].hadRecord());
  EXPECT_TRUE(got[0].isLast);
}

TEST_F(QueryReplyTest, MarketDataPricesAndTheAveragePrice) {
  // 6150: f7.. prices, f12 volume, f13 turnover, f22 the price that is the
  // average (stamp f47 below 1000) or double 11 (from 1000 up).
  auto line = [](const char* volume, const char* stamp, const char* f7) {
    std::string l = "A||";
    for (int k = 3; k <= 49; ++k) {
      l += "|";
      if (k == 7) l += f7;
      else if (k == 12) l += volume;
      else if (k == 13) l += "1000";
      else if (k == 22) l += "22.5";
      else if (k == 47) l += stamp;
      else l += "1";
    }
    return l + "|";
  };
  auto data = [&](const char* volume, const char* stamp, const char* f7) {
    const std::vector<Answer> got = Reply(kFnQryMarketData, line(volume, stamp, f7).c_str());
    EXPECT_EQ(got.size(), 1u);
    return got.empty() ? CVarneObluDepthMarketDataField{} : got[0].As<CVarneObluDepthMarketDataField>();
  };
  CVarneObluDepthMarketDataField m = data("10", "999", "");
  EXPECT_EQ(m.Amount3, DBL_MAX) << "a blank price is the largest double";
  EXPECT_EQ(m.Amount11, DBL_MAX);
  EXPECT_DOUBLE_EQ(m.Amount26, 22.5);
  m = data("10", "1999", "7.5");
  EXPECT_DOUBLE_EQ(m.Amount11, 22.5);
  EXPECT_DOUBLE_EQ(m.Amount26, 100.0);  // 1000 / 10 / 1 (unknown instrument)
  EXPECT_EQ(m.Number2, 999);
  m = data("0", "1999", "7.5");
  EXPECT_EQ(m.Amount26, DBL_MAX) << "no volume: no average";
}

TEST_F(QueryReplyTest, NoCallbackOnceTheReleaseHasBegunAndAFaultOfTheProgramIsSurvived) {
  spi_.throwing = true;
  EXPECT_EQ(Reply(kFnQryNotice, "A|||notice|").size(), 1u);
  spi_.throwing = false;
  EXPECT_EQ(Reply(kFnQryNotice, "A|||notice|").size(), 1u) << "the thread goes on";

  session_->CallbackGate()->Close();
  EXPECT_TRUE(Reply(kFnQryNotice, "A|||notice|").empty());
}

}  // namespace
