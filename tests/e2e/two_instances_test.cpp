// Two instances of the library trading at once, each driven by a program
// thread of its own against a front of its own that gives it its own session:
// every callback reaches the callback object of the instance it belongs to,
// with that instance's user and order reference (FrontID, SessionID,
// OrderRef), while both share the library's worker threads.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/e2e_program.h"
#include "tools/simfront/order_book.h"
#include "tools/simfront/trading_front.h"
#include "workers/threads/rtn_thread.h"

namespace {

using e2e::Call;
using e2e::Program;

constexpr int kOrders = 24;
constexpr char kAccepted = '3';
constexpr char kPartly = '1';

// Every fourth order names an instrument the front does not trade and is
// refused by it; the others are accepted and fill one of their two lots.
bool Refused(int n) { return n % 4 == 3; }

// The callbacks order n brings: accepted, partly traded and the trade, or
// the front's refusal.
std::size_t CallsOf(int n) { return Refused(n) ? 1 : 3; }

struct Trader {
  const char* user;
  int sessionId;
};
const Trader kTraders[2] = {{"10001", 17}, {"10002", 18}};

// What one program thread saw of its own instance.
struct Outcome {
  bool connected = false;
  e2e::LoginAnswer login;
  int refusedLocally = 0;
};

// Two traders, each with a front of its own; the programs are made, logged in
// and trade on two threads at once.
class TwoInstances : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const Trader& t : kTraders) {
      simfront::LoginChainOptions options;
      options.SequencedPush = true;
      options.InstrumentCount = 5;
      options.SessionID = t.sessionId;
      fronts_.push_back(std::make_unique<simfront::TradingFront>(options, /*limitFillVolume=*/1));
      ASSERT_TRUE(fronts_.back()->front.Start());
    }
  }

  Program& program(int i) { return *programs_[static_cast<std::size_t>(i)]; }
  simfront::TradingFront& trading(int i) { return *fronts_[static_cast<std::size_t>(i)]; }

  // Runs body(i) for both traders at once, one thread each.
  static void AtOnce(const std::function<void(int)>& body) {
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) threads.emplace_back(body, i);
    for (std::thread& t : threads) t.join();
  }

  // Sends orders first..last-1 of trader i (order n has reference n + 1 and
  // request id 100 + n); returns how many the library refused locally.
  int SendOrders(int i, int first, int last) {
    int refused = 0;
    for (int n = first; n < last; ++n) {
      const std::string instrument = Refused(n) ? "zz9999" : trading(i).Instrument();
      CVarneObluInputOrderField order = e2e::LimitOrder(instrument, simfront::TradingFront::Exchange(),
                                                        std::to_string(n + 1), kTraders[i].user);
      if (program(i).api()->ReqOrderInsert(&order, 100 + n) != 0) ++refused;
    }
    return refused;
  }

  // Makes, connects and logs both programs in, then sends each trader's
  // first `orders` orders, all on two threads at once.
  void LogInAndTradeAtOnce(int orders) {
    AtOnce([&](int i) {
      // Made here too, so that the two instances are also created at once.
      programs_[static_cast<std::size_t>(i)] = std::make_unique<Program>();
      Outcome& out = outcomes_[i];
      out.connected = program(i).Connect({trading(i).front.Port()});
      if (!out.connected) return;
      out.login = program(i).Login(7, kTraders[i].user);
      if (!out.login.delivered || out.login.code != 0) return;
      out.refusedLocally = SendOrders(i, 0, orders);
    });
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(std::string("user ") + kTraders[i].user);
      const Outcome& out = outcomes_[i];
      ASSERT_TRUE(program(i).ok());
      ASSERT_TRUE(out.connected);
      ASSERT_TRUE(out.login.delivered);
      ASSERT_EQ(out.login.code, 0) << out.login.text;
      EXPECT_EQ(out.login.record.SessionID, kTraders[i].sessionId);
      EXPECT_EQ(out.refusedLocally, 0);
    }
  }

  // Checks that trader i heard exactly its orders 0..orders-1, each with its
  // own user and reference triple.
  void ExpectOwnOrders(int i, int orders) {
    const Trader& t = kTraders[i];
    SCOPED_TRACE(std::string("user ") + t.user);
    const int frontId = outcomes_[i].login.record.FrontID;
    std::size_t expected = 0;
    for (int n = 0; n < orders; ++n) expected += CallsOf(n);
    ASSERT_TRUE(program(i).spi().WaitCalls(expected));
    const std::vector<Call> calls = program(i).spi().Calls();
    ASSERT_EQ(calls.size(), expected);

    std::map<std::string, std::set<char>> states;  // by OrderRef
    std::set<std::string> traded;
    std::set<std::string> refused;
    for (const Call& c : calls) {
      SCOPED_TRACE(c.name);
      ASSERT_TRUE(c.hadRecord);
      if (c.name == "OnRtnOrder") {
        EXPECT_STREQ(c.order.InvestorID, t.user);
        EXPECT_EQ(c.order.FrontID, frontId);
        EXPECT_EQ(c.order.SessionID, t.sessionId);
        EXPECT_TRUE(states[c.order.OrderRef].insert(c.order.OrderStatus).second)
            << c.order.OrderRef << " " << c.order.OrderStatus;
        EXPECT_EQ(c.thread, "CTraderRtnThread");
      } else if (c.name == "OnRtnTrade") {
        EXPECT_STREQ(c.trade.InvestorID, t.user);
        EXPECT_TRUE(traded.insert(c.trade.OrderRef).second) << c.trade.OrderRef;
      } else if (c.name == "OnRspOrderInsert") {
        EXPECT_EQ(c.code, simfront::kBookUnknownInstrument) << c.text;
        EXPECT_STREQ(c.input.InvestorID, t.user);
        EXPECT_EQ(c.requestId, 100 + std::stoi(c.input.OrderRef) - 1);
        EXPECT_TRUE(refused.insert(c.input.OrderRef).second) << c.input.OrderRef;
      } else {
        ADD_FAILURE() << "unexpected " << c.name << " " << c.code << " " << c.text;
      }
    }
    for (int n = 0; n < orders; ++n) {
      const std::string ref = std::to_string(n + 1);
      SCOPED_TRACE("order " + ref);
      if (Refused(n)) {
        EXPECT_EQ(refused.count(ref), 1u);
        EXPECT_EQ(states.count(ref), 0u);
      } else {
        EXPECT_EQ(states[ref], (std::set<char>{kAccepted, kPartly}));
        EXPECT_EQ(traded.count(ref), 1u);
      }
    }
  }

  std::vector<std::unique_ptr<simfront::TradingFront>> fronts_;
  std::vector<std::unique_ptr<Program>> programs_{2};
  Outcome outcomes_[2];
};

TEST_F(TwoInstances, TradingAtOnceEachInstanceHearsOnlyItsOwnOrders) {
  LogInAndTradeAtOnce(kOrders);
  for (int i = 0; i < 2; ++i) ExpectOwnOrders(i, kOrders);
}

// One instance loses its front while the other keeps trading: only the first
// hears OnFrontDisconnected, and the second's orders go on reaching it alone.
TEST_F(TwoInstances, LostConnectionOfOneInstanceLeavesTheOtherTrading) {
  LogInAndTradeAtOnce(kOrders / 2);
  // Everything sent so far has arrived before the connection goes.
  ExpectOwnOrders(0, kOrders / 2);

  std::shared_ptr<simfront::Session> lost = e2e::LoggedInSession(trading(0).front);
  ASSERT_NE(lost, nullptr);
  // The drop and the other trader's orders at once.
  int refusedLocally = -1;
  AtOnce([&](int i) {
    if (i == 0) {
      lost->Drop();
    } else {
      refusedLocally = SendOrders(1, kOrders / 2, kOrders);
    }
  });
  EXPECT_EQ(refusedLocally, 0);

  ASSERT_TRUE(program(0).spi().WaitDisconnected());
  ASSERT_TRUE(program(0).spi().WaitConnected(2));
  ExpectOwnOrders(1, kOrders);
  ExpectOwnOrders(0, kOrders / 2);  // and nothing more
  EXPECT_EQ(program(0).spi().DisconnectReasons(), std::vector<int>({0x2002}));
  EXPECT_TRUE(program(1).spi().DisconnectReasons().empty());
}

}  // namespace
