// The trader queries end to end: through the public interface, the
// query-request thread on the query channel's own connection, the simulated
// front's answers and the query-reply thread, to the program's callbacks.
#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/e2e_program.h"
#include "tools/simfront/trading_front.h"

namespace {

using e2e::Answer;
using e2e::Program;

// A query record of the login's broker and investor, the rest zero.
template <typename Record>
Record Asking() {
  // The zeroing leaves each filter a test does not set as an empty string or a zero, so a query
  // asks for everything of this broker and investor until the test narrows it. It suits these
  // records because they are plain structs.
  Record r;
  std::memset(&r, 0, sizeof r);
  e2e::Copy(r.BrokerID, e2e::kBroker);
  e2e::Copy(r.InvestorID, e2e::kUser);
  return r;
}

// The sessions the front's request log shows for a function.
std::vector<int> SessionsOf(simfront::Front& front, int function) {
  // One entry per request, in the log's order and with repeats kept: size() is the number of
  // requests, front() the session of the first and back() that of the latest. An unlogged function
  // gives an empty vector, on which front() and back() must not be called.
  std::vector<int> sessions;
  for (const simfront::Request& r : front.Requests()) {
    if (r.Function == function) sessions.push_back(r.Session);
  }
  return sessions;
}

// Counts requests, not distinct sessions: two requests on one connection count as two.
int Count(simfront::Front& front, int function) { return static_cast<int>(SessionsOf(front, function).size()); }


// Holds the front and the program of one test. A test starts with LogIn, or with Connect alone
// when something has to happen before the login. Api() and Spi() dereference program_, so it must
// be set before either is used. AnswersOf finds answers by request id alone, which is why the
// queries within a test take different ids.
class QueryEndToEnd : public ::testing::Test {
 protected:
  // A program connected to a trading front (long path unless short).
  void Connect(simfront::LoginChainOptions options = simfront::LoginChainOptions(), int limitFill = 0,
               const std::function<void(simfront::QueryAnswers&)>& adjust = {}) {
    // The adjust function goes to the front's constructor, so scripted answers are changed before
    // the front starts and before a program can ask for them.
    trading_ = std::make_unique<simfront::TradingFront>(options, limitFill, adjust);
    ASSERT_TRUE(trading_->front.Start());
    program_ = std::make_unique<Program>();
    ASSERT_TRUE(program_->ok());
    ASSERT_TRUE(program_->Connect({trading_->front.Port()}));
  }
  // ... and logged in.
  void LogIn(simfront::LoginChainOptions options = simfront::LoginChainOptions(), int limitFill = 0,
             const std::function<void(simfront::QueryAnswers&)>& adjust = {}) {
    // A test that needs other answers or login options hands them in here, since both the front
    // and the program are made anew by this call.
    Connect(options, limitFill, adjust);
    const e2e::LoginAnswer login = program_->Login();
    ASSERT_TRUE(login.delivered);
    ASSERT_EQ(login.code, 0) << login.text;
  }
  QuazmereAPI::CVarneObluTraderApi& Api() { return *program_->api(); }
  e2e::ProgramSpi& Spi() { return program_->spi(); }

  // The answers of request `id` once its last one came.
  std::vector<Answer> AnswersOf(int id) {
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value. After a timeout the answers that did arrive are still returned, and the caller's
    // check of their number shows how far the reply got.
    EXPECT_TRUE(Spi().WaitLastAnswer(id)) << "no last answer for request " << id;
    return Spi().Answers(id);
  }

  // Declared before program_ and so destroyed after it: the program shuts down while its front is
  // still there.
  std::unique_ptr<simfront::TradingFront> trading_;
  std::unique_ptr<Program> program_;
};

TEST_F(QueryEndToEnd, PositionsComeOnTheQueryChannelToTheQueryReplyThread) {
  LogIn();
  auto query = Asking<CVarneObluQryInvestorPositionField>();
  ASSERT_EQ(Api().ReqQryInvestorPosition(&query, 31), 0);
  const std::vector<Answer> answers = AnswersOf(31);
  // Fatal, because the loop below uses the index both for the expected instrument and for the
  // expected numbers.
  ASSERT_EQ(answers.size(), 3u);
  for (std::size_t i = 0; i < answers.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(answers[i].name, "OnRspQryInvestorPosition");
    EXPECT_EQ(answers[i].thread, "CTraderRspQryThread");
    EXPECT_EQ(answers[i].code, 0);
    // Only the third record may carry the last flag; a program takes that flag as the end of the
    // reply.
    EXPECT_EQ(answers[i].isLast, i == 2);
    const auto p = answers[i].As<CVarneObluInvestorPositionField>();
    EXPECT_STREQ(p.InstrumentID, trading_->chain.FutureCodes()[i].c_str());
    // The expected sum grows with the row, 5, 6 and 7 for the three positions, so records that
    // were swapped or repeated would fail here.
    EXPECT_EQ(p.Number2, 3 + static_cast<int>(i) + 2);  // f7 + f9
    EXPECT_EQ(p.Number11, 2);                           // f20 + f21
  }
  // On the query channel's own connection, which logged in once.
  const std::vector<int> sessions = SessionsOf(trading_->front, 6014);
  // Guards sessions[0] below, and shows that one call made one 6014 request. The session of the
  // first 6250 request then serves as the connection the query must not have used.
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_NE(sessions[0], SessionsOf(trading_->front, 6250).front());
}

// The pushes supply the expected values: what the callbacks told about two orders is kept first,
// and the query answers are then compared with it field by field. A difference means that the two
// roads fill the same record differently.
TEST_F(QueryEndToEnd, OrdersAndTradesOfTheBookComeBackAsTheirPushesToldThem) {
  LogIn(simfront::LoginChainOptions(), 1);  // a limit order fills one lot at once
  const std::string instrument = trading_->Instrument();
  for (int i = 0; i < 2; ++i) {
    // The empty reference lets the library number each order, so the two get different references
    // and do not collide in the map below.
    CVarneObluInputOrderField order = e2e::LimitOrder(instrument, simfront::TradingFront::Exchange(), "");
    ASSERT_EQ(Api().ReqOrderInsert(&order, 40 + i), 0);
  }
  // Each order: accepted, then its fill with the order's new state.
  ASSERT_TRUE(Spi().WaitCalls(6));
  // Assignment by key overwrites, so the accepted state of each order gives way to its partly
  // filled one. Four order notices leave two entries, and those final states are what a later
  // query should report.
  std::map<std::string, CVarneObluOrderField> pushedOrders;  // by OrderRef, the last state
  // Kept in the order of arrival, which the comparison by position further down relies on.
  std::vector<CVarneObluTradeField> pushedTrades;
  for (const e2e::Call& c : Spi().Calls()) {
    if (c.name == "OnRtnOrder") pushedOrders[c.order.OrderRef] = c.order;
    if (c.name == "OnRtnTrade") pushedTrades.push_back(c.trade);
  }
  ASSERT_EQ(pushedOrders.size(), 2u);
  ASSERT_EQ(pushedTrades.size(), 2u);

  auto orders = Asking<CVarneObluQryOrderField>();
  ASSERT_EQ(Api().ReqQryOrder(&orders, 50), 0);
  const std::vector<Answer> answered = AnswersOf(50);
  ASSERT_EQ(answered.size(), 2u);
  // Orders are looked up by reference, so the front may list them in another order than they were
  // inserted.
  for (const Answer& a : answered) {
    const auto o = a.As<CVarneObluOrderField>();
    SCOPED_TRACE(o.OrderRef);
    // Must come before the lookup with [], which would quietly add an empty record for an unknown
    // reference and turn one clear failure into many.
    ASSERT_EQ(pushedOrders.count(o.OrderRef), 1u);
    const CVarneObluOrderField& p = pushedOrders[o.OrderRef];
    EXPECT_EQ(o.FrontID, p.FrontID);
    EXPECT_EQ(o.SessionID, p.SessionID);
    EXPECT_STREQ(o.BrokerID, p.BrokerID);
    EXPECT_STREQ(o.InvestorID, p.InvestorID);
    EXPECT_STREQ(o.InstrumentID, p.InstrumentID);
    EXPECT_STREQ(o.ExchangeID, p.ExchangeID);
    EXPECT_STREQ(o.OrderLocalID, p.OrderLocalID);
    EXPECT_STREQ(o.ExchangeOrderID, p.ExchangeOrderID);
    EXPECT_STREQ(o.ClientID, p.ClientID);
    EXPECT_EQ(o.Direction, p.Direction);
    EXPECT_EQ(o.OpenCloseFlags[0], p.OpenCloseFlags[0]);
    EXPECT_EQ(o.HedgeFlags[0], p.HedgeFlags[0]);
    EXPECT_EQ(o.PriceType, p.PriceType);
    EXPECT_EQ(o.ValidityType, p.ValidityType);
    EXPECT_DOUBLE_EQ(o.LimitPrice, p.LimitPrice);
    EXPECT_EQ(o.Volume, p.Volume);
    // A fill of one lot out of two leaves one traded and one remaining, so these fields are
    // compared on an order that is neither untouched nor complete.
    EXPECT_EQ(o.VolumeTraded, p.VolumeTraded);
    EXPECT_EQ(o.VolumeRemaining, p.VolumeRemaining);
    EXPECT_EQ(o.OrderStatus, p.OrderStatus);
    EXPECT_STREQ(o.InsertTime, p.InsertTime);
    EXPECT_STREQ(o.TradingDay, p.TradingDay);
  }

  auto trades = Asking<CVarneObluQryTradeField>();
  ASSERT_EQ(Api().ReqQryTrade(&trades, 51), 0);
  const std::vector<Answer> tradeAnswers = AnswersOf(51);
  ASSERT_EQ(tradeAnswers.size(), 2u);
  // Trades are paired by position, unlike the orders above: the answer has to list them in the
  // order in which they were pushed.
  for (std::size_t i = 0; i < 2; ++i) {
    const auto t = tradeAnswers[i].As<CVarneObluTradeField>();
    const CVarneObluTradeField& p = pushedTrades[i];
    SCOPED_TRACE(t.TradeID);
    EXPECT_STREQ(t.TradeID, p.TradeID);
    EXPECT_STREQ(t.OrderRef, p.OrderRef);
    EXPECT_STREQ(t.InstrumentID, p.InstrumentID);
    EXPECT_STREQ(t.ExchangeID, p.ExchangeID);
    EXPECT_STREQ(t.ExchangeOrderID, p.ExchangeOrderID);
    EXPECT_STREQ(t.OrderLocalID, p.OrderLocalID);
    EXPECT_STREQ(t.ClientID, p.ClientID);
    EXPECT_EQ(t.Direction, p.Direction);
    EXPECT_EQ(t.OpenCloseFlag, p.OpenCloseFlag);
    EXPECT_EQ(t.HedgeFlag, p.HedgeFlag);
    EXPECT_DOUBLE_EQ(t.Price, p.Price);
    EXPECT_EQ(t.Volume, p.Volume);
    EXPECT_STREQ(t.TradeTime, p.TradeTime);
    EXPECT_STREQ(t.TradingDay, p.TradingDay);
  }
}

// Runs the remaining queries one after another on a single login. Each waits for its last answer
// before the next is made, so the replies do not mix.
TEST_F(QueryEndToEnd, AccountRatesMarketDataStatementsAndVolumes) {
  LogIn();
  const std::vector<std::string> futures = trading_->chain.FutureCodes();

  auto account = Asking<CVarneObluQryTradingAccountField>();
  ASSERT_EQ(Api().ReqQryTradingAccount(&account, 60), 0);
  std::vector<Answer> got = AnswersOf(60);
  ASSERT_EQ(got.size(), 1u);
  const auto a = got[0].As<CVarneObluTradingAccountField>();
  EXPECT_DOUBLE_EQ(a.Amount20, 12.5) << "the 6052 value the front scripted";
  EXPECT_DOUBLE_EQ(a.Amount1, 1040.25);
  EXPECT_STREQ(a.AccountID, e2e::kUser);
  // One call to the program's interface costs one request to the front.
  EXPECT_EQ(Count(trading_->front, 6052), 1);

  // Margin rates without a hedge flag: three records from one line.
  auto margin = Asking<CVarneObluQryInstrumentMarginRateField>();
  e2e::Copy(margin.InstrumentID, futures[0]);
  ASSERT_EQ(Api().ReqQryInstrumentMarginRate(&margin, 61), 0);
  got = AnswersOf(61);
  ASSERT_EQ(got.size(), 3u);
  // The expected order of the three records, which is not the numeric order of the flags.
  const char hedges[] = {'1', '3', '2'};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(got[i].As<CVarneObluInstrumentMarginRateField>().HedgeFlag, hedges[i]);
    EXPECT_EQ(got[i].isLast, i == 2);
  }

  auto commission = Asking<CVarneObluQryInstrumentCommissionRateField>();
  e2e::Copy(commission.InstrumentID, futures[0]);
  ASSERT_EQ(Api().ReqQryInstrumentCommissionRate(&commission, 62), 0);
  got = AnswersOf(62);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_STREQ(got[0].As<CVarneObluInstrumentCommissionRateField>().InstrumentID, futures[0].c_str());

  // Market data: every instrument, then one.
  CVarneObluQryDepthMarketDataField market{};
  // The zeroed record has an empty InstrumentID, which asks for every instrument; the call with id
  // 64 sets the field on the same record and gets one answer.
  ASSERT_EQ(Api().ReqQryDepthMarketData(&market, 63), 0);
  got = AnswersOf(63);
  ASSERT_EQ(got.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const auto m = got[i].As<CVarneObluDepthMarketDataField>();
    EXPECT_STREQ(m.InstrumentID, futures[static_cast<std::size_t>(i)].c_str());
    EXPECT_EQ(m.Number1, 100);
    // An exact comparison is right here, because DBL_MAX is a marker for a missing value and not
    // the result of a calculation. A zero would look like a real one.
    EXPECT_EQ(m.Amount18, DBL_MAX) << "a level left blank";
  }
  e2e::Copy(market.InstrumentID, futures[0]);
  ASSERT_EQ(Api().ReqQryDepthMarketData(&market, 64), 0);
  got = AnswersOf(64);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].As<CVarneObluDepthMarketDataField>().Number1, 100);

  // A statement of three lines.
  auto statement = Asking<CVarneObluQrySettlementInfoField>();
  e2e::Copy(statement.TradingDay, "20270103");
  ASSERT_EQ(Api().ReqQrySettlementInfo(&statement, 65), 0);
  got = AnswersOf(65);
  ASSERT_EQ(got.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // Each record's content keeps its own line end, so a program can join the pieces as they come.
    const std::string content = got[i].As<CVarneObluSettlementInfoField>().Content;
    EXPECT_EQ(content.substr(content.size() - 2), "\r\n");
    EXPECT_EQ(got[i].isLast, i == 2);
  }

  // The maximum volume is a query now: it goes by the query channel.
  CVarneObluQueryMaxOrderVolumeField volume{};
  e2e::Copy(volume.BrokerID, e2e::kBroker);
  e2e::Copy(volume.InvestorID, e2e::kUser);
  e2e::Copy(volume.InstrumentID, futures[0]);
  e2e::Copy(volume.ExchangeID, simfront::TradingFront::Exchange());
  volume.Direction = '0';
  volume.OpenCloseFlag = '0';
  volume.HedgeFlag = '1';
  ASSERT_EQ(Api().ReqQueryMaxOrderVolume(&volume, 66), 0);
  got = AnswersOf(66);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].name, "OnRspQueryMaxOrderVolume");
  EXPECT_EQ(got[0].As<CVarneObluQueryMaxOrderVolumeField>().MaxVolume, 42);
  // An opening volume is asked with function 6044, and its request must not be on the connection
  // that carried the first 6250 request.
  EXPECT_NE(SessionsOf(trading_->front, 6044).front(), SessionsOf(trading_->front, 6250).front());

  // Closing (flag '1'): 6068, whose answer is a record; the speculation
  // volume is its field 6.
  volume.OpenCloseFlag = '1';
  // Only the open/close flag differs from the call before, and that alone selects the other
  // function.
  ASSERT_EQ(Api().ReqQueryMaxOrderVolume(&volume, 67), 0);
  got = AnswersOf(67);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(got[0].isLast);
  EXPECT_EQ(got[0].As<CVarneObluQueryMaxOrderVolumeField>().MaxVolume, 42);
  // Both answers carry 42, so the value cannot tell which function was asked. The request log can:
  // just one of the two calls went out as 6068.
  EXPECT_EQ(SessionsOf(trading_->front, 6068).size(), 1u);
}

TEST_F(QueryEndToEnd, InstrumentsAreAnsweredFromTheSessionEvenAThousandOfThem) {
  simfront::LoginChainOptions options;
  options.InstrumentCount = 1000;
  LogIn(options);
  CVarneObluQryInstrumentField all{};
  ASSERT_EQ(Api().ReqQryInstrument(&all, 70), 0);
  const std::vector<Answer> got = AnswersOf(70);
  // The futures, options, products and combinations of the login.
  const std::size_t expected = 1000 + static_cast<std::size_t>(options.OptionCount + options.ProductCount +
                                                             options.CombinationCount);
  EXPECT_EQ(got.size(), expected);
  std::size_t last = 0;
  // The flag is counted over all the records, since a reply cut into parts could set it more than
  // once; the check on back() then places the single one at the end.
  for (const Answer& a : got) last += a.isLast ? 1 : 0;
  EXPECT_EQ(last, 1u);
  EXPECT_TRUE(got.back().isLast);
  // Still one after the query, so the records came from what the login had loaded and not from a
  // new request.
  EXPECT_EQ(Count(trading_->front, 6018), 1) << "only the login's option list";
}

// With the short path the instruments are fetched when first needed. The test looks at the request
// log before the first query, after it and after a second one, expecting none, one and still one
// 6118 request.
TEST_F(QueryEndToEnd, AShortLoginLoadsTheInstrumentsOnTheQueryChannelAtTheFirstQueryThatNeedsThem) {
  simfront::LoginChainOptions options;
  options.ShortPath = true;
  LogIn(options);
  EXPECT_EQ(Count(trading_->front, 6118), 0) << "no instruments at the short login";
  CVarneObluQryInstrumentField one{};
  // The second future and not the first, so an answer that ignored the filter and gave the first
  // record would be noticed.
  e2e::Copy(one.InstrumentID, trading_->chain.FutureCodes()[1]);
  ASSERT_EQ(Api().ReqQryInstrument(&one, 71), 0);
  std::vector<Answer> got = AnswersOf(71);
  ASSERT_EQ(got.size(), 1u);
  ASSERT_TRUE(got[0].hadRecord());
  EXPECT_STREQ(got[0].As<CVarneObluInstrumentField>().InstrumentID, trading_->chain.FutureCodes()[1].c_str());
  const std::vector<int> loads = SessionsOf(trading_->front, 6118);
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_NE(loads[0], SessionsOf(trading_->front, 6250).front()) << "on the query channel";
  // back() takes the latest 6218 request, so an earlier one on another session would not matter.
  EXPECT_EQ(SessionsOf(trading_->front, 6218).back(), loads[0]);
  // Loaded once.
  ASSERT_EQ(Api().ReqQryInstrument(&one, 72), 0);
  ASSERT_EQ(AnswersOf(72).size(), 1u);
  EXPECT_EQ(Count(trading_->front, 6118), 1);
}

TEST_F(QueryEndToEnd, QueriesMadeBeforeTheLoginGoOutAfterItInTheirOrder) {
  Connect();
  auto position = Asking<CVarneObluQryInvestorPositionField>();
  auto investor = Asking<CVarneObluQryInvestorField>();
  // A return of 0 before the login means only that the query was accepted; its answers are awaited
  // after the login below.
  ASSERT_EQ(Api().ReqQryInvestorPosition(&position, 80), 0);
  ASSERT_EQ(Api().ReqQryInvestor(&investor, 81), 0);
  ASSERT_EQ(program_->Login().code, 0);
  ASSERT_EQ(AnswersOf(80).size(), 3u);
  const std::vector<Answer> got = AnswersOf(81);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_STREQ(got[0].As<CVarneObluInvestorField>().InvestorID, e2e::kUser);
  // Sent with the login's header, after the login.
  for (const simfront::Request& r : trading_->front.Requests()) {
    if (r.Function == 6045) {
      EXPECT_EQ(r.Field(4), e2e::kBroker);
    }
  }
}

TEST_F(QueryEndToEnd, ARefusedQueryChannelLoginAnswersTheQueryAndTheNextOneLogsIn) {
  trading_ = nullptr;
  simfront::LoginChainOptions options;
  // This front is never started. It only supplies the chain, the answers and the book for the
  // scenario below, and being declared before the refusing front it outlives it.
  auto front = std::make_unique<simfront::TradingFront>(options);
  front->chain.FailQueryLogin(1003, "query login refused", 1);
  // The chain is copied into the scenario when the front is made: make it
  // again with the refusal.
  simfront::Scenario scenario = front->chain.Build();
  // The answers and the book are installed before the scenario is moved into the front that will
  // run.
  front->answers.Install(scenario);
  front->book.Install(scenario);
  simfront::Front refusing(std::move(scenario));
  ASSERT_TRUE(refusing.Start());
  program_ = std::make_unique<Program>();
  ASSERT_TRUE(program_->Connect({refusing.Port()}));
  // The trader login succeeds although a refusal is waiting: the query channel logs in separately,
  // when the first query needs it.
  ASSERT_EQ(program_->Login().code, 0);

  auto investor = Asking<CVarneObluQryInvestorField>();
  ASSERT_EQ(Api().ReqQryInvestor(&investor, 90), 0);
  std::vector<Answer> got = AnswersOf(90);
  ASSERT_EQ(got.size(), 1u);
  // A refused login gives the waiting query one answer without a record, carrying the front's code
  // and text, so the program is not left without a reply.
  EXPECT_FALSE(got[0].hadRecord());
  EXPECT_EQ(got[0].code, 1003);
  EXPECT_EQ(got[0].text, "query login refused");
  // The same record is sent again. The refusal was scripted for one login, so this query logs the
  // channel in and gets its record.
  ASSERT_EQ(Api().ReqQryInvestor(&investor, 91), 0);
  got = AnswersOf(91);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(got[0].hadRecord());
  EXPECT_EQ(got[0].code, 0);
}

TEST_F(QueryEndToEnd, NothingIsCalledOnceReleaseHasReturnedEvenInTheMiddleOfALongAnswer) {
  std::vector<std::string> many;
  for (int i = 0; i < 10000; ++i) many.push_back(simfront::SimRow({{5, "cu" + std::to_string(i)}, {7, "1"}}));
  LogIn(simfront::LoginChainOptions(), 0, [&](simfront::QueryAnswers& a) { a.SetRows(6014, many); });
  // Atomic, because the callback touches these on the reply thread while the test reads and sets
  // them on its own.
  std::atomic<bool> released{false};
  std::atomic<int> late{0};
  std::atomic<int> seen{0};
  // Hooked in before the query is made, so that the first answers are counted too.
  Spi().QueryAnswers().OnEach([&](const Answer&) {
    ++seen;
    if (released.load()) ++late;
  });
  auto position = Asking<CVarneObluQryInvestorPositionField>();
  ASSERT_EQ(Api().ReqQryInvestorPosition(&position, 95), 0);
  // Waits until the reply is well under way, so that Release has to interrupt a delivery and not
  // an idle thread.
  ASSERT_TRUE(Spi().QueryAnswers().WaitCount(100));
  program_->Release();
  // Set only after Release has returned: callbacks that run while it is still working are allowed
  // and are not counted as late.
  released = true;
  const int atRelease = seen.load();
  // Gives a thread that was still delivering time to show itself; without the pause the two checks
  // below could pass too early.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(late.load(), 0);
  EXPECT_EQ(seen.load(), atRelease);
  // Checks the test itself: had all 10000 records been delivered before the release, the quiet
  // afterwards would prove nothing.
  EXPECT_LT(atRelease, 10000) << "the release came in the middle of the answer";
}

}  // namespace
