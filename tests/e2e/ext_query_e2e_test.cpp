// The extension interfaces' queries end to end: through the public
// interface, the query-request thread on the query channel, the simulated
// front's answers and the query-reply thread, to the callback objects of the
// conditional-order, option and further-requests interfaces.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "QZCosApi.h"
#include "QZOptionApi.h"
#include "QZVocApi.h"
#include "tests/e2e/e2e_program.h"
#include "tests/workers/ext_spies.h"
#include "tools/simfront/ext_query_answers.h"
#include "tools/simfront/login_chain_scenario.h"
#include "tools/simfront/query_answers.h"
#include "tools/simfront/sim_front.h"

namespace {

using e2e::Copy;
using namespace QuazmereAPI;

// Compared with the thread names the spy log records, so it has to match the library's name for
// its query-reply thread exactly.
constexpr char kQueryReplyThread[] = "CTraderRspQryThread";

// One response as a spy wrote it down: "Name id=N last=B err=C:T\n  fields".
struct Told {
  std::string name;
  int id = 0;
  bool last = false;
  // What follows the head line: "Name=Value" items separated by spaces, or the single word "null"
  // when the callback got no record.
  std::string fields;
  bool null() const { return fields == "null"; }
  // Both sides are padded with a space so that an item matches as a whole: "Number4=7" is found in
  // "Number4=7 Number5=9" but not in "Number4=70".
  bool Has(const std::string& item) const { return (" " + fields + " ").find(" " + item + " ") != std::string::npos; }
};

// Takes a spy's text apart by its fixed marks. "OnRspX id=41 last=true err=0:ok\n  A=1" gives name
// "OnRspX", id 41, last true and fields "A=1". The call must carry " id=" followed by a number,
// since std::stoi throws on anything else.
Told Parse(const std::string& call) {
  Told t;
  t.name = call.substr(0, call.find(' '));
  t.id = std::stoi(call.substr(call.find(" id=") + 4));
  t.last = call.find(" last=true ") != std::string::npos;
  // The mark is three characters long, a line break and two spaces, hence the + 3. A call without
  // it leaves the fields empty, which is not the same as "null".
  const std::size_t body = call.find("\n  ");
  t.fields = body != std::string::npos ? call.substr(body + 3) : "";
  return t;
}

// The calls of request `id` in `log`, once one of them is last.
std::vector<Told> Answers(workers_test::CallLog& log, int id) {
  std::vector<Told> told;
  for (int tries = 0; tries < 150; ++tries) {
    // Each round reads the whole log again, so the rows of the round before are dropped or they
    // would be counted twice.
    told.clear();
    bool ended = false;
    for (const std::string& call : log.Calls()) {
      const Told t = Parse(call);
      if (t.id != id) continue;
      told.push_back(t);
      // Kept once set, and the scan goes on: a call of the same request recorded after the last
      // one still lands in the result, where the callers' size checks notice it.
      ended = ended || t.last;
    }
    if (ended) return told;
    log.WaitCalls(log.Calls().size() + 1, 100);
  }
  // A non-fatal failure, because gtest's ASSERT macros cannot be used in a function that returns a
  // value. The rows found so far are returned, so callers assert the size before they index.
  ADD_FAILURE() << "no last answer for request " << id;
  return told;
}

// The combination legs the login's catch-up finds: two combinations of two
// legs each, the later identifier first.
std::vector<std::string> CombinationLegs() {
  std::vector<std::string> rows;
  const std::string exchange = simfront::LoginChainScenario::Exchanges()[1].No;
  // The order is reversed on purpose: rows go out as CB-2, CB-2, CB-1, CB-1, so a test that sees
  // CB-1 first knows the library sorted them.
  for (const char* id : {"CB-2", "CB-1"}) {
    for (int leg = 1; leg <= 2; ++leg) {
      // Field 10 ties two legs into one combination and field 8 numbers them. Fields 35, 15 and 16
      // supply the parts of the name expected later: "SP", "m" with "2701", and "m" with "2705"
      // make "SP m2701&m2705".
      rows.push_back(simfront::SimRow({{4, exchange}, {6, e2e::kUser}, {8, std::to_string(leg)}, {10, id},
                                       {12, "20270104"}, {15, "m"}, {16, leg == 1 ? "2701" : "2705"}, {18, "1"},
                                       {20, "0"}, {21, "0"}, {35, "SP"}}));
    }
  }
  return rows;
}

class ExtQueryEndToEnd : public ::testing::Test {
 protected:
  // Prepares everything up to a connected program with the three interfaces loaded, but does not
  // log in, so a test can look at the state before the login. The answers are installed before the
  // front is built from the scenario, and the front is started before its port is used. A failed
  // assertion here keeps the test body from running.
  void SetUp() override {
    // In place before any login, because the login's catch-up is what asks for function 6036.
    chain_.TopicRows(6036, CombinationLegs());
    simfront::Scenario scenario = chain_.Build();
    simfront::QueryAnswers(chain_).Install(scenario);
    ext_ = std::make_unique<simfront::ExtQueryAnswers>(chain_);
    ext_->Install(scenario);
    front_ = std::make_unique<simfront::Front>(scenario);
    ASSERT_TRUE(front_->Start());
    ASSERT_TRUE(program_.ok());
    ASSERT_TRUE(program_.Connect({front_->Port()}));
    cos_ = program_.api()->LoadCosApi(&cosSpy_);
    option_ = program_.api()->LoadOptionApi(&optionSpy_);
    voc_ = program_.api()->LoadVocApi(&vocSpy_);
    ASSERT_NE(cos_, nullptr);
    ASSERT_NE(option_, nullptr);
    ASSERT_NE(voc_, nullptr);
  }
  void LogIn() {
    const e2e::LoginAnswer login = program_.Login();
    // Checked first: without a delivered answer the code below would say nothing about the login.
    ASSERT_TRUE(login.delivered);
    ASSERT_EQ(login.code, 0) << login.text;
  }

  // Members are destroyed in reverse order, so the program goes before the front it is connected
  // to, and the front before the answers and the chain its scenario was made from.
  simfront::LoginChainScenario chain_;
  std::unique_ptr<simfront::ExtQueryAnswers> ext_;
  std::unique_ptr<simfront::Front> front_;
  e2e::Program program_;
  workers_test::CosSpy cosSpy_;
  workers_test::OptionSpy optionSpy_;
  workers_test::VocSpy vocSpy_;
  CQZCosApi* cos_ = nullptr;
  CQZOptionApi* option_ = nullptr;
  CQZVocApi* voc_ = nullptr;
};

TEST_F(ExtQueryEndToEnd, BeforeTheLoginEveryQueryIsRefused) {
  auto cond = e2e::OfInvestor<CQZConditionalOrderActionField>();
  auto pl = e2e::OfInvestor<CQZProfitAndLossOrderActionField>();
  // These two records stay all zero, without broker or investor, and are still expected to get the
  // same -7 as the filled ones.
  CQZQryOptionFn6256Field fn6256{};
  CQZQryOptionFn6258Field fn6258{};
  auto history = e2e::OfInvestor<CQZQryHistoryOrderField>();
  auto limit = e2e::OfInvestor<CQZQryOptionLimitField>();
  auto rate = e2e::OfInvestor<CQZQryInstrCommRateField>();
  auto combinations = e2e::OfInvestor<CQZQryInvestorOpenCombinePositionField>();
  auto account = e2e::OfInvestor<CQZQryTradingAccountField>();
  EXPECT_EQ(cos_->ReqQueryConditionalOrder(&cond, 1), -7);
  EXPECT_EQ(cos_->ReqQueryProfitAndLossOrder(&pl, 2), -7);
  EXPECT_EQ(option_->ReqQryOptionFn6256(&fn6256, 3), -7);
  EXPECT_EQ(option_->ReqQryOptionFn6258(&fn6258, 4), -7);
  EXPECT_EQ(option_->ReqQryHistoryOrder(&history, 5), -7);
  EXPECT_EQ(option_->ReqQryPositionLimitVolS(&limit, 6), -7);
  EXPECT_EQ(voc_->ReqQryQZInstrCommRate(&rate, 7), -7);
  EXPECT_EQ(voc_->ReqQueryInvestorOpenCombinePosition(&combinations, 8), -7);
  EXPECT_EQ(voc_->ReqQryQZTradingAccount(&account, 9), -7);
  // Logging in afterwards gives a wrongly queued query the chance to go out, and fills the front's
  // request list that is searched next.
  LogIn();
  // Nothing of them was sent, nothing answered.
  for (const simfront::Request& r : front_->Requests()) {
    EXPECT_NE(r.Function, 6078);
    EXPECT_NE(r.Function, 6263);
  }
  EXPECT_TRUE(cosSpy_.log.Calls().empty());
  EXPECT_TRUE(optionSpy_.log.Calls().empty());
}

TEST_F(ExtQueryEndToEnd, ConditionalOrdersComeOnePerRowTheLastOneLast) {
  LogIn();
  auto every = e2e::OfInvestor<CQZConditionalOrderActionField>();
  every.ConditionalOrderNo = simfront::ExtQueryAnswers::kEveryConditionalOrder;
  ASSERT_EQ(cos_->ReqQueryConditionalOrder(&every, 41), 0);
  const std::vector<Told> rows = Answers(cosSpy_.log, 41);
  ASSERT_EQ(rows.size(), 3u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].name, "OnRspQueryConditionalOrder");
    EXPECT_EQ(rows[i].last, i == 2);
    // The numbers run with the row: the third one, i = 2, must be order 803 with trigger price
    // 2992.000000.
    EXPECT_TRUE(rows[i].Has("ConditionalOrderNo=" + std::to_string(801 + i))) << rows[i].fields;
    EXPECT_TRUE(rows[i].Has("ExchangeID=" + std::string(simfront::LoginChainScenario::Exchanges()[0].Id)));
    EXPECT_TRUE(rows[i].Has("TriggerKind=0")) << rows[i].fields;
    EXPECT_TRUE(rows[i].Has("TriggerPrice=" + std::to_string(2990 + i) + ".000000")) << rows[i].fields;
  }
  // The log notes a thread for its calls, and the spy must not have been called from another one,
  // such as the caller's.
  for (const std::string& thread : cosSpy_.log.Threads()) EXPECT_EQ(thread, kQueryReplyThread);

  auto none = e2e::OfInvestor<CQZConditionalOrderActionField>();
  // A number none of the three rows has. An empty result still makes one call, with a null record
  // and last set, so the caller learns that the request has ended.
  none.ConditionalOrderNo = 4711;
  ASSERT_EQ(cos_->ReqQueryConditionalOrder(&none, 42), 0);
  const std::vector<Told> empty = Answers(cosSpy_.log, 42);
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_TRUE(empty[0].null());
  EXPECT_TRUE(empty[0].last);
}

TEST_F(ExtQueryEndToEnd, HistoricalOrdersSplitTheirReferenceOrFallBack) {
  LogIn();
  auto history = e2e::OfInvestor<CQZQryHistoryOrderField>();
  Copy(history.StartDate, "20270101");
  Copy(history.EndDate, "20270104");
  ASSERT_EQ(option_->ReqQryHistoryOrder(&history, 51), 0);
  const std::vector<Told> orders = Answers(optionSpy_.log, 51);
  ASSERT_EQ(orders.size(), 2u);
  // The first order's reference comes apart into three values: 123, 7 and 9.
  EXPECT_TRUE(orders[0].Has("Text9=123") && orders[0].Has("Number4=7") && orders[0].Has("Number5=9"))
      << orders[0].fields;
  // "R-6" cannot be split that way, so it stays whole in Text9, and the two numbers take the
  // fallback values 1435305 and 0.
  EXPECT_TRUE(orders[1].Has("Text9=R-6") && orders[1].Has("Number4=1435305") && orders[1].Has("Number5=0"))
      << orders[1].fields;
  for (const Told& o : orders) EXPECT_TRUE(o.Has("Text7=SSE")) << o.fields;
  EXPECT_FALSE(orders[0].last);
  EXPECT_TRUE(orders[1].last);
}

TEST_F(ExtQueryEndToEnd, PurchaseLimitsAndTheReservedWithdrawalsEcho) {
  LogIn();
  auto limit = e2e::OfInvestor<CQZQryOptionLimitField>();
  Copy(limit.ExchangeID, simfront::LoginChainScenario::Exchanges()[0].Id);
  ASSERT_EQ(option_->ReqQryPurchaseLimitAmtT(&limit, 61), 0);
  const std::vector<Told> limits = Answers(optionSpy_.log, 61);
  ASSERT_EQ(limits.size(), 1u);
  EXPECT_EQ(limits[0].name, "OnRspQryPurchaseLimitAmtT");
  EXPECT_TRUE(limits[0].Has("Amount1=50000.500000")) << limits[0].fields;
  EXPECT_TRUE(limits[0].Has("Text1=" + std::string(simfront::LoginChainScenario::Exchanges()[0].Id)));

  auto reserved = e2e::OfInvestor<CQZInputWithdrawReservedApplyField>();
  Copy(reserved.Password, "fund-pw");
  reserved.Amount = 250.75;
  Copy(reserved.Text1, "6222-77");
  Copy(reserved.CurrencyID, "RMB");
  ASSERT_EQ(voc_->ReqWithdrawReservedApply(&reserved, 62), 0);
  const std::vector<Told> echo = Answers(vocSpy_.log, 62);
  ASSERT_EQ(echo.size(), 1u);
  EXPECT_EQ(echo[0].name, "OnRspWithdrawReservedApply");
  // These three values must come back just as the request gave them, the amount printed with six
  // decimals.
  EXPECT_TRUE(echo[0].Has("Amount=250.750000") && echo[0].Has("Text1=6222-77") && echo[0].Has("CurrencyID=RMB"))
      << echo[0].fields;
  // The request carries no such number. It is the simulated front's constant, which shows that the
  // answer came from there and is not a local copy of the request.
  EXPECT_TRUE(echo[0].Has("ApplyNo=" + std::to_string(simfront::ExtQueryAnswers::kReservedApplyNo)))
      << echo[0].fields;
}

TEST_F(ExtQueryEndToEnd, ARateWithoutAHedgeFlagExpandsToThree) {
  LogIn();
  // The hedge flag is left at zero; that is what makes the library answer one rate with three
  // rows.
  auto rate = e2e::OfInvestor<CQZQryInstrCommRateField>();
  Copy(rate.InstrumentID, chain_.FutureCodes().front().c_str());
  Copy(rate.ExchangeID, simfront::LoginChainScenario::Exchanges()[0].Id);
  ASSERT_EQ(voc_->ReqQryQZInstrCommRate(&rate, 71), 0);
  const std::vector<Told> rates = Answers(vocSpy_.log, 71);
  ASSERT_EQ(rates.size(), 3u);
  // The expected order is 1, 3, 2 and not ascending, so the rows are compared by position.
  const char flags[] = {'1', '3', '2'};
  for (std::size_t i = 0; i < rates.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rates[i].last, i == 2);
    EXPECT_TRUE(rates[i].Has(std::string("Code1=") + flags[i])) << rates[i].fields;
  }
  EXPECT_TRUE(rates[0].Has("Amount1=0.010000")) << rates[0].fields;  // f10 of the row
}

TEST_F(ExtQueryEndToEnd, SessionCombinationsComeInKeyOrderAfterTheCatchUp) {
  LogIn();
  // The catch-up queries follow the login answer, one after the other: once
  // the trades' (6013) is asked, the combinations' answer is stored.
  bool caughtUp = false;
  // Polls the front's request list for at most 300 rounds of 20 ms, about six seconds. Asking for
  // the combinations earlier could find their answer not yet stored.
  for (int tries = 0; tries < 300 && !caughtUp; ++tries) {
    for (const simfront::Request& r : front_->Requests()) caughtUp = caughtUp || r.Function == 6013;
    if (!caughtUp) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(caughtUp);
  auto combinations = e2e::OfInvestor<CQZQryInvestorOpenCombinePositionField>();
  ASSERT_EQ(voc_->ReqQueryInvestorOpenCombinePosition(&combinations, 81), 0);
  const std::vector<Told> legs = Answers(vocSpy_.log, 81);
  ASSERT_EQ(legs.size(), 4u);
  const char* expected[] = {"CB-1", "CB-1", "CB-2", "CB-2"};
  for (std::size_t i = 0; i < legs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(legs[i].Has(std::string("Text3=") + expected[i])) << legs[i].fields;
    // The leg number restarts with each combination: i = 0, 1, 2, 3 gives legs 1, 2, 1, 2.
    EXPECT_TRUE(legs[i].Has("LegID=" + std::to_string(i % 2 + 1))) << legs[i].fields;
    // Both legs carry the full combination name, so it has to be built from the two rows together.
    EXPECT_NE(legs[i].fields.find("CombInstrumentID=SP m2701&m2705"), std::string::npos) << legs[i].fields;
    EXPECT_EQ(legs[i].last, i == 3);
  }
  // Answered by the library itself: the back office was asked once, by the
  // login's catch-up.
  int asked = 0;
  // Counted after the answer has arrived: had the query gone to the front, its request would be in
  // the list by now and the count would be 2.
  for (const simfront::Request& r : front_->Requests()) asked += r.Function == 6036 ? 1 : 0;
  EXPECT_EQ(asked, 1);
}

}  // namespace
