// A trade whose order the program never saw, end to end: the front's book
// holds an order entered elsewhere and pushes its fill; the library asks for
// the order on the query connection, tells it, then the trade, once. An
// order the back office does not know, a refused query login, and the
// private flow of a sequenced session each still tell the trade once.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/e2e_program.h"
#include "tests/e2e/flow_file_reader.h"
#include "tools/simfront/login_chain_scenario.h"
#include "tools/simfront/order_book.h"
#include "tools/simfront/query_answers.h"

namespace {

// Drives a simulated front and a logged-in program against each other, then compares what the
// program's callbacks recorded with the requests the front received. The fixture's login step
// builds the front, starts it, connects the program and keeps the front's session for that login.
// A test then enters an order straight into the front's book and fills it, so that the fill is the
// first the program hears of it. The order's local id ties the pushed trade, the order query and
// the saved flow records together.
struct FollowUpFront {
  FollowUpFront(const simfront::LoginChainOptions& options, bool refuseQueryLogin)
      : chain(options), answers(chain), book(Rules(chain)), front(Build(refuseQueryLogin)) {
    book.Attach(front);
  }
  static simfront::OrderBookRules Rules(const simfront::LoginChainScenario& chain) {
    simfront::OrderBookRules rules;
    for (const std::string& code : chain.FutureCodes()) rules.Instruments.insert(code);
    return rules;
  }
  // Runs in the initializer list and uses chain, answers and book, so front has to stay the last
  // member declared. The login refusal is set before chain.Build(), which makes the scenario the
  // front gets.
  simfront::Scenario Build(bool refuseQueryLogin) {
    if (refuseQueryLogin) chain.FailQueryLogin(1003, "query login refused");
    simfront::Scenario scenario = chain.Build();
    answers.Install(scenario);
    book.Install(scenario);
    scenario.On(6061, [](const simfront::Request& r) {
      return simfront::Answer::Raw("A|" + r.Field(1) + "|" + r.Field(2) + "|Y|0|");
    });
    return scenario;
  }
  simfront::LoginChainScenario chain;
  simfront::QueryAnswers answers;
  simfront::OrderBook book;
  simfront::Front front;
};

class FollowUpEndToEnd : public ::testing::Test {
 protected:
  // The program goes first because it keeps its flow files in this folder. The folder name is
  // still empty if the login step stopped early, and the error_code overload keeps a failed
  // removal from throwing.
  void TearDown() override {
    program_.reset();
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  void LogIn(const simfront::LoginChainOptions& options = simfront::LoginChainOptions(),
             bool refuseQueryLogin = false) {
    front_ = std::make_unique<FollowUpFront>(options, refuseQueryLogin);
    ASSERT_TRUE(front_->front.Start());
    dir_ = e2e::MakeFlowDir();
    program_ = std::make_unique<e2e::Program>(dir_, true);
    ASSERT_TRUE(program_->Connect({front_->front.Port()}));
    ASSERT_EQ(program_->Login().code, 0);
    trading_ = e2e::LoggedInSession(front_->front);
    ASSERT_NE(trading_, nullptr);
    if (!options.SequencedPush) {
      // The login's catch-up (its last query 6329) is over: a trade it
      // fetched would be a second copy of the one a test pushes.
      ASSERT_TRUE(front_->front.WaitUntil([&] { return e2e::Received(front_->front, 6329); }));
      // The wait above ends once the front has the request; the pause leaves time for its answer
      // to reach the program.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  // An order entered elsewhere, filled: its trade pushed to the program.
  std::string FillUnseen(bool known) {
    // Volume 2 is entered and then filled whole. `known` decides whether the back office can
    // answer a query for the order.
    const std::string local =
        front_->book.EnterUnseen(e2e::kUser, front_->chain.FutureCodes().front(), trading_->Number(), 2, known);
    EXPECT_TRUE(front_->book.Fill(local, 2));
    return local;
  }
  // The calls once `trades` trades came, and a while after.
  std::vector<e2e::Call> CallsAfterTrades(std::size_t trades) {
    // Running out of time is not reported here; the caller's count check fails instead.
    for (int i = 0; i < e2e::kWaitMs / 20 && Count("OnRtnTrade") < trades; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Leaves room for a wrong second trade or a late order to arrive, without which the exact
    // counts would prove little.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return program_->spi().Calls();
  }
  // Counts from the program's start, so calls made before a re-login are included.
  std::size_t Count(const std::string& name) {
    std::size_t n = 0;
    for (const e2e::Call& c : program_->spi().Calls()) n += c.name == name ? 1 : 0;
    return n;
  }
  // The order queries naming that order, with the session each came on.
  std::vector<int> OrderQueries(const std::string& local) {
    std::vector<int> sessions;
    for (const simfront::Request& r : front_->front.Requests()) {
      if (r.Function == 6145 && r.Field(8) == local) sessions.push_back(r.Session);
    }
    return sessions;
  }

  std::string dir_;
  std::unique_ptr<FollowUpFront> front_;
  std::unique_ptr<e2e::Program> program_;
  std::shared_ptr<simfront::Session> trading_;
};

TEST_F(FollowUpEndToEnd, ATradeOfAnUnseenOrderComesAfterItsOrderOnce) {
  LogIn();
  const std::string local = FillUnseen(true);
  const std::vector<e2e::Call> calls = CallsAfterTrades(1);
  std::size_t trades = 0;
  bool orderFirst = false;
  for (const e2e::Call& c : calls) {
    // Only an order told before the first trade counts: order then trade sets the flag, trade then
    // order leaves it false.
    if (c.name == "OnRtnOrder" && trades == 0) {
      orderFirst = true;
      EXPECT_STREQ(c.order.OrderLocalID, local.c_str());
      EXPECT_STREQ(c.order.OrderRef, local.c_str()) << "the other terminal's reference";
      EXPECT_EQ(c.order.FrontID, 9);
      EXPECT_EQ(c.order.SessionID, 99);
    }
    if (c.name != "OnRtnTrade") continue;
    ++trades;
    EXPECT_STREQ(c.trade.OrderRef, local.c_str());
    EXPECT_STREQ(c.trade.OrderLocalID, local.c_str());
    EXPECT_EQ(c.trade.Volume, 2);
    EXPECT_EQ(c.thread, "CTraderRtnThread");
  }
  EXPECT_TRUE(orderFirst);
  EXPECT_EQ(trades, 1u);
  const std::vector<int> queries = OrderQueries(local);
  ASSERT_EQ(queries.size(), 1u);
  EXPECT_NE(queries[0], trading_->Number()) << "on the query connection";
}

TEST_F(FollowUpEndToEnd, ATradeWhoseOrderTheBackOfficeDoesNotKnowIsToldOnceWithoutIt) {
  LogIn();
  const std::string local = FillUnseen(false);
  const std::vector<e2e::Call> calls = CallsAfterTrades(1);
  ASSERT_EQ(Count("OnRtnTrade"), 1u);
  EXPECT_EQ(Count("OnRtnOrder"), 0u);
  for (const e2e::Call& c : calls) {
    if (c.name == "OnRtnTrade") {
      // The pushed trade still carries the local id, but the reference stays empty when no order
      // was found.
      EXPECT_STREQ(c.trade.OrderRef, "");
      EXPECT_STREQ(c.trade.OrderLocalID, local.c_str());
    }
  }
  EXPECT_LE(OrderQueries(local).size(), 1u) << "never a second follow-up";
}

TEST_F(FollowUpEndToEnd, ARefusedQueryLoginStillTellsTheTrade) {
  // The order is known to the book, so a missing query can only come from the refused login.
  LogIn(simfront::LoginChainOptions(), true);
  const std::string local = FillUnseen(true);
  CallsAfterTrades(1);
  EXPECT_EQ(Count("OnRtnTrade"), 1u);
  EXPECT_TRUE(OrderQueries(local).empty()) << "the query connection never logged in";
}

TEST_F(FollowUpEndToEnd, WithSequencedPushTheFlowHoldsTheTradeOnceAndAReloginReplaysItOnce) {
  simfront::LoginChainOptions options;
  options.SequencedPush = true;
  LogIn(options);
  const std::string local = FillUnseen(true);
  CallsAfterTrades(1);
  ASSERT_EQ(Count("OnRtnTrade"), 1u);
  std::string tradeId;
  for (const e2e::Call& c : program_->spi().Calls()) {
    if (c.name == "OnRtnTrade") tradeId = c.trade.TradeID;
  }

  CVarneObluUserLogoutField logout{};
  e2e::Copy(logout.BrokerID, e2e::kBroker);
  e2e::Copy(logout.UserID, e2e::kUser);
  ASSERT_EQ(program_->api()->ReqUserLogout(&logout, 90), 0);
  // Accepted once the logout is done.
  e2e::LoginAnswer again;
  // Retries up to 100 times, 50 ms apart, while the logout is still under way. Only an undelivered
  // request is retried; a delivered answer with an error code ends the loop and fails below.
  for (int i = 0; i < 100 && !again.delivered; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    again = program_->Login(91);
  }
  ASSERT_TRUE(again.delivered);
  ASSERT_EQ(again.code, 0) << again.text;
  // Two, because the first session's trade is still among the recorded calls.
  CallsAfterTrades(2);
  EXPECT_EQ(Count("OnRtnTrade"), 2u) << "told again by the replay, once";
  // The front's request list spans both logins, so a size of 1 means the replay sent no query of
  // its own.
  EXPECT_EQ(OrderQueries(local).size(), 1u) << "the replay found the order in the flow";
  // Releasing closes the flow file, so records still waiting to be written are on disk before it
  // is read.
  program_->Release();

  int saved = 0;
  int orderLines = 0;
  for (const e2e::FlowRecord& f : e2e::ReadPrivateFlow(dir_, e2e::kUser)) {
    // A Request is borrowed here just to split the saved text into fields.
    simfront::Request line;
    line.Line = f.record.Text;
    if (f.record.FunctionNo == 16005 && line.Field(35) == tradeId) ++saved;
    if (f.record.FunctionNo == 16002 && line.Field(8) == local) ++orderLines;
  }
  // The program was told the trade twice but it is saved once: the replay delivers from the flow
  // without appending to it.
  EXPECT_EQ(saved, 1);
  EXPECT_EQ(orderLines, 1) << "the follow-up's order line is kept for the replay";
}

}  // namespace
