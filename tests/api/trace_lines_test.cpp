// The trace lines of other shapes: null records, failed answers, the set-up
// calls, the connection callbacks, the bulk cancel, the common answer line
// and the error logger.
#include <cstring>
#include <string>

#include "api/trader_log.h"
#include "api/worker_trace.h"
#include "runtime/qlg_file.h"
#include "runtime/text_utils.h"
#include "tests/api/trace_log_fixture.h"

namespace {

// Calls the trace functions directly, and once through the workers' sink, with hand-built records,
// then compares the whole list of log lines. Because the list is compared as one, a missing, extra
// or reordered line fails the test just as a wrong text does. Lines() closes the log before
// reading it, so each test makes all its trace calls first and reads once at the end. Expected
// texts go through Stored, which gives them the form the log keeps.
CVarneObluRspInfoField Info(int code, const char* text) {
  CVarneObluRspInfoField info{};
  info.ErrorID = code;
  Set(info.ErrorMsg, text);
  return info;
}

using TraceLinesTest = TraceLogTest;

TEST_F(TraceLinesTest, NullRecordsAndFailedAnswers) {
  // A null record gives a fixed sentence that names the function; the request number 3 does not
  // appear in it.
  CTraderLog::ReqQryQuote_Log(nullptr, 3);
  CTraderLog::OnRtnOrder_Log(nullptr);

  const CVarneObluRspInfoField refused = Info(31, "资金不足");
  const CVarneObluRspInfoField ok = Info(0, "正确");
  CVarneObluInputOrderField order{};
  Set(order.BrokerID, "9999");
  // A non-zero code switches to the short error form: request number, last flag, code and message.
  // The order's own fields, such as broker 9999, are left out.
  CTraderLog::OnRspOrderInsert_Log(&order, &refused, 7, true);
  // Code 0 with no record is a failed answer too.
  CTraderLog::OnRspQryOrder_Log(nullptr, &ok, 8, false);
  CVarneObluInputQuoteActionField action{};
  CTraderLog::OnRspQuoteAction_Log(&action, &refused, 9, true);
  // A missing error block reads as success.
  CTraderLog::OnRspUserLogout_Log(nullptr, nullptr, 10, true);

  // The last expected line combines two rules: the missing error block supplies code 0 and an
  // empty text, while the null record still makes the answer a failed one, hence the Error prefix.
  EXPECT_EQ(
      Lines(),
      Stored({"The input parameters of function ReqQryQuote is NULL!",
              "The input parameters of function OnRtnOrder is NULL!",
              "ErrorOnRspOrderInsert$7|true|31|资金不足|", "ErrorOnRspQryOrder$8|false|0|正确|",
              "ErrorOnRspQuoteAction$9|true|31|资金不足|", "ErrorOnRspUserLogout$10|true|0||"}));
}

TEST_F(TraceLinesTest, SetUpCallsAndConnectionCallbacks) {
  CTraderLog::CreateObluTraderApi_Log("/var/flow/");
  // A null text argument prints as the word NULL inside the normal line, unlike a null record,
  // which replaces the whole line with a sentence.
  CTraderLog::CreateObluTraderApi_Log(nullptr);
  CTraderLog::Init_Log();
  CTraderLog::Release_Log();
  CTraderLog::GetTradingDay_Log("20240105");
  CTraderLog::RegisterFront_Log("tcp://127.0.0.1:41205");
  CTraderLog::RegisterFront_Log(nullptr);
  CTraderLog::RegisterNameServer_Log("tcp://127.0.0.1:41206");
  // Only UserID and LoginMode reach the line; the broker is set here to show that it stays out.
  CVarneObluFensUserInfoField fens{};
  Set(fens.BrokerID, "9999");
  Set(fens.UserID, "trader01");
  fens.LoginMode = '1';
  CTraderLog::RegisterFensUserInfo_Log(&fens);
  CTraderLog::RegisterFensUserInfo_Log(nullptr);
  // An empty subclass is enough, because the trace lines tell only whether the pointer is null and
  // print nothing of the object.
  struct Spi : QuazmereAPI::CVarneObluTraderSpi {
  } spi;
  CTraderLog::RegisterSpi_Log(&spi);
  CTraderLog::RegisterSpi_Log(nullptr);
  CTraderLog::SubscribePrivateTopic_Log(2);
  CTraderLog::SubscribePublicTopic_Log(0);
  CTraderLog::LoadExtApi_Log(&spi);
  CTraderLog::LoadExtApi_Log(nullptr);
  CTraderLog::OnFrontConnected_Log();
  // The reason is printed in hexadecimal with its 0x prefix: 0x2002 must not come out as 8194.
  CTraderLog::OnFrontDisconnected_Log(0x2002);
  CTraderLog::OnFrontDisconnected_Log(0x1001);

  EXPECT_EQ(
      Lines(),
      Stored({"CTraderLog::CreateObluTraderApi_Log:$/var/flow/|false|",
              "CTraderLog::CreateObluTraderApi_Log:$NULL|false|", "Init", "Release",
              "CTraderLog::GetTradingDay_Log:$20240105|",
              "CTraderLog::RegisterFront_Log:$tcp://127.0.0.1:41205|",
              "CTraderLog::RegisterFront_Log:$NULL|",
              "CTraderLog::RegisterNameServer_Log:$tcp://127.0.0.1:41206|",
              "CTraderLog::RegisterFensUserInfo_Log:$trader01|1|",
              "CTraderLog::RegisterFensUserInfo_Log:$NULL|", "CTraderLog::RegisterSpi_Log",
              "CTraderLog::RegisterSpi_Log is NULL!", "CTraderLog::SubscribePrivateTopic_Log:$2|",
              "CTraderLog::SubscribePublicTopic_Log:$0|", "LoadExtApi", "LoadExtApi is NULL!",
              "OnFrontConnected", "CTraderLog::OnFrontDisconnected_Log:$0x2002|",
              "CTraderLog::OnFrontDisconnected_Log:$0x1001|"}));
}

// The workers reach the call trace only through the sink the manager hands
// them: it must write the trace's own lines.
TEST_F(TraceLinesTest, TheWorkersSinkWritesTheCallTrace) {
  // The calls go through the interface, yet the result is read from the same process log, which
  // shows that the sink forwards to the trace. Five calls leave four lines, since the bulk cancel
  // answer writes none.
  ITraceSink& sink = ApiTraceSink();
  sink.OnFrontConnected_Log();
  CVarneObluRspInfoField info{};
  info.ErrorID = 31;
  Set(info.ErrorMsg, "refused");
  sink.OnRspOrderInsert_Log(nullptr, &info, 7, true);
  // The extension answers' lines: the profit-and-loss insert's own, the
  // removal's common line under its callback's name, the bulk cancel's none.
  CVarneObluRspInfoField ok{};
  Set(ok.ErrorMsg, "ok");
  CQZProfitAndLossOrderActionField removed{};
  Set(removed.BrokerID, "9999");
  Set(removed.InvestorID, "u1");
  removed.ProfitAndLossOrderNo = 66;
  // The answer succeeded, so the line shows broker, investor and order number 66, and the text
  // "ok" does not appear.
  sink.OnRspRemoveProfitAndLossOrder_Log(&removed, &ok, 8, false);
  sink.OnRspInsertProfitAndLossOrder_Log(nullptr, &info, 9, true);
  sink.OnRspBulkCancelOrder_Log(nullptr, &info, 10, true);
  EXPECT_EQ(Lines(), Stored({"OnFrontConnected", "ErrorOnRspOrderInsert$7|true|31|refused|",
                             "OnRspRemoveProfitAndLossOrder$8|false|9999|u1|66|",
                             "ErrorOnRspInsertProfitAndLossOrder$9|true|31|refused|"}));
}

// These queries start their line with the bare function name, without the "CTraderLog::" and
// "_Log:" parts that other requests have. Anything that searches the log for the longer form does
// not find them.
TEST_F(TraceLinesTest, OpenPositionQueriesHaveNoPrefix) {
  CQZQryInvestorOpenPositionField open{};
  Set(open.BrokerID, "9999");
  Set(open.InvestorID, "inv01");
  Set(open.InstrumentID, "rb2405");
  CTraderLog::ReqQueryInvestorOpenPosition_Log(&open, 4);
  CQZQryInvestorOpenCombinePositionField combine{};
  Set(combine.BrokerID, "9999");
  // Investor and instrument are unset but keep their places, so the line ends in two empty values
  // after 9999.
  CTraderLog::ReqQueryInvestorOpenCombinePosition_Log(&combine, 5);
  CTraderLog::ReqQueryInvestorOpenPosition_Log(nullptr, 6);

  EXPECT_EQ(Lines(),
            Stored({"ReqQueryInvestorOpenPosition$4|9999|inv01|rb2405|",
                    "ReqQueryInvestorOpenCombinePosition$5|9999|||",
                    "The input parameters of function ReqQueryInvestorOpenPosition is NULL!"}));
}

// Covers the limits of nCount: 0 writes the head line alone, 20 is the largest count traced in
// full, and 21 is replaced by one warning line. Each key line repeats the request number, which
// ties it to its head line.
TEST_F(TraceLinesTest, BulkCancelWritesOneLinePerKey) {
  CQZBulkCancelOrderField bulk{};
  Set(bulk.BrokerID, "9999");
  Set(bulk.InvestorID, "inv01");
  Set(bulk.UserID, "trader01");
  bulk.CancelKind = '1';
  bulk.nCount = 2;
  Set(bulk.OrderKeys[0].OrderRef, "12");
  bulk.OrderKeys[0].FrontID = 3;
  bulk.OrderKeys[0].SessionID = 77;
  Set(bulk.OrderKeys[0].ExchangeID, "SHFE");
  Set(bulk.OrderKeys[0].Text1, "a");
  Set(bulk.OrderKeys[1].OrderRef, "13");
  // Lies beyond nCount 2, so it must stay out of the first trace; it does appear in the later call
  // with 20 keys.
  Set(bulk.OrderKeys[2].OrderRef, "not traced");
  CTraderLog::ReqBulkCancelOrder_Log(&bulk, 7);
  bulk.nCount = 0;
  CTraderLog::ReqBulkCancelOrder_Log(&bulk, 8);
  // One above the limit: the warning carries the request number and the count, and neither the
  // head line nor a key line is written.
  bulk.nCount = 21;
  CTraderLog::ReqBulkCancelOrder_Log(&bulk, 9);
  bulk.nCount = 20;
  CTraderLog::ReqBulkCancelOrder_Log(&bulk, 10);
  CTraderLog::ReqBulkCancelOrder_Log(nullptr, 11);

  std::vector<std::string> expected =
      Stored({"CTraderLog::ReqBulkCancelOrder_Log:$7|9999|inv01|trader01|1|2|",
              "ReqBulkCancelOrder_Key$7|12|3|77|SHFE|a|", "ReqBulkCancelOrder_Key$7|13|0|0|||",
              "CTraderLog::ReqBulkCancelOrder_Log:$8|9999|inv01|trader01|1|0|",
              "pBulkCancelOrder->nCount is large:$9|21|",
              "CTraderLog::ReqBulkCancelOrder_Log:$10|9999|inv01|trader01|1|20|",
              "ReqBulkCancelOrder_Key$10|12|3|77|SHFE|a|", "ReqBulkCancelOrder_Key$10|13|0|0|||",
              "ReqBulkCancelOrder_Key$10|not traced|0|0|||"});
  // Keys 0 to 2 are listed above; keys 3 to 19 were never filled, so these 17 lines hold empty
  // texts and zeros and bring the call to 20 key lines.
  for (int i = 3; i < 20; ++i) expected.push_back(Stored("ReqBulkCancelOrder_Key$10||0|0|||"));
  expected.push_back(Stored("The input parameters of function ReqBulkCancelOrder is NULL!"));
  EXPECT_EQ(Lines(), expected);
}

// The caller passes the callback name that heads the line. A success prints only broker, investor
// and order number; a code other than 0, negative ones included, or a null record gives the error
// form under the same name.
TEST_F(TraceLinesTest, CommonAnswerLine) {
  CQZProfitAndLossOrderActionField removed{};
  Set(removed.BrokerID, "9999");
  Set(removed.InvestorID, "inv01");
  removed.ProfitAndLossOrderNo = 5012;
  Set(removed.OrderRef, "not shown");
  const CVarneObluRspInfoField ok = Info(0, "");
  const CVarneObluRspInfoField refused = Info(-3, "no such order");
  CTraderLog::OnRspCommon_Log("OnRspRemoveProfitAndLossOrder", &removed, &ok, 6, true);
  CTraderLog::OnRspCommon_Log("OnRspRemoveProfitAndLossOrder", &removed, &refused, 7, false);
  CTraderLog::OnRspCommon_Log("OnRspRemoveProfitAndLossOrder", nullptr, &ok, 8, true);

  EXPECT_EQ(Lines(), Stored({"OnRspRemoveProfitAndLossOrder$6|true|9999|inv01|5012|",
                             "ErrorOnRspRemoveProfitAndLossOrder$7|false|-3|no such order|",
                             "ErrorOnRspRemoveProfitAndLossOrder$8|true|0||"}));
}

// These answers leave no line at all, not even the error form for a non-zero code, so the log
// cannot be used to follow them.
TEST_F(TraceLinesTest, SilentMembersWriteNothing) {
  const CVarneObluRspInfoField refused = Info(1, "x");
  CQZBulkCancelOrderField bulk{};
  CVarneObluExchangeMarginRateField rate{};
  CVarneObluOptionInstrCommRateField commission{};
  CQZOptionCombStrategyField strategy{};
  CTraderLog::OnRspBulkCancelOrder_Log(&bulk, &refused, 1, true);
  CTraderLog::OnRspQryExchangeMarginRate_Log(&rate, &refused, 2, true);
  CTraderLog::OnRspQryOptionInstrCommRate_Log(&commission, nullptr, 3, true);
  CTraderLog::OnRspQryOptionCombStrategy_Log(&strategy, nullptr, 4, true);
  EXPECT_TRUE(Lines().empty());
}

TEST_F(TraceLinesTest, ErrorLoggerFormatsAndCuts) {
  CTraderLog::LogError("API未连接网关");
  CTraderLog::LogError("OnStatusChange_B2C%s%d%s%d%s%d%s", "$", 1, "|", 2, "|", 3, "|");
  // The percent sign sits in an argument, so it must survive: were the finished text used as a
  // format again, "% d" would be read as a conversion.
  CTraderLog::LogError("61145,Error:%s", "50% done");
  // A null format is ignored: five calls give four lines.
  CTraderLog::LogError(nullptr);
  const std::string longer(12000, 'z');
  CTraderLog::LogError("%s", longer.c_str());

  // The text is formatted into 10240 bytes and cut at 10239 characters; the
  // log file takes no record longer than its payload limit, so the stored
  // text is cut once more instead of being lost.
  EXPECT_EQ(Lines(), Stored({"API未连接网关", "OnStatusChange_B2C$1|2|3|", "61145,Error:50% done",
                             std::string(kQlgMaxPayload - 1, 'z')}));
}

// Trace lines go out at level 0 and error texts at level 1: a log whose
// threshold is 1 keeps only the error texts.
TEST_F(TraceLinesTest, LevelsOfTraceAndErrorLines) {
  // Closes the log that SetUp opened at level 0 and opens one with threshold 1; Lines() then reads
  // the path of the newly opened log.
  OpenLog(1);
  CTraderLog::Init_Log();
  // The sentence for a null record is a trace line as well, not an error text, so this threshold
  // drops it too.
  CTraderLog::ReqQryQuote_Log(nullptr, 1);
  CTraderLog::LogError("创建交易实例失败");
  EXPECT_EQ(Lines(), Stored({"创建交易实例失败"}));
}

}  // namespace
