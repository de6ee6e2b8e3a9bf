// Two instances of the library trading at once, each driven by a program
// thread of its own against a front of its own that gives it its own session:
// every callback reaches the callback object of the instance it belongs to,
// with that instance's user and order reference (FrontID, SessionID,
// OrderRef), while both share the library's worker threads.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/e2e_program.h"
#include "tools/simfront/order_book.h"
#include "tools/simfront/trading_front.h"

namespace {

using e2e::Call;
using e2e::Program;

constexpr int kOrders = 24;
constexpr char kAccepted = '3';
constexpr char kPartly = '1';

// Every fourth order names an instrument the front does not trade and is
// refused by it; the others are accepted and fill one of their two lots.
bool Refused(int n) { return n % 4 == 3; }

struct Trader {
  const char* user;
  int sessionId;
};

// What one program thread saw of its own instance.
struct Outcome {
  bool connected = false;
  e2e::LoginAnswer login;
  int refusedLocally = 0;
};

TEST(TwoInstances, TradingAtOnceEachInstanceHearsOnlyItsOwnOrders) {
  const Trader traders[2] = {{"10001", 17}, {"10002", 18}};
  std::vector<std::unique_ptr<simfront::TradingFront>> fronts;
  std::vector<std::unique_ptr<Program>> programs(2);
  for (const Trader& t : traders) {
    simfront::LoginChainOptions options;
    options.SequencedPush = true;
    options.InstrumentCount = 5;
    options.SessionID = t.sessionId;
    fronts.push_back(std::make_unique<simfront::TradingFront>(options, /*limitFillVolume=*/1));
    ASSERT_TRUE(fronts.back()->front.Start());
  }

  Outcome outcomes[2];
  std::vector<std::thread> threads;
  for (int i = 0; i < 2; ++i) {
    threads.emplace_back([&, i] {
      // Made here too, so that the two instances are also created at once.
      programs[static_cast<std::size_t>(i)] = std::make_unique<Program>();
      Program& program = *programs[static_cast<std::size_t>(i)];
      simfront::TradingFront& trading = *fronts[static_cast<std::size_t>(i)];
      Outcome& out = outcomes[i];
      out.connected = program.Connect({trading.front.Port()});
      if (!out.connected) return;
      out.login = program.Login(7, traders[i].user);
      if (!out.login.delivered || out.login.code != 0) return;
      for (int n = 0; n < kOrders; ++n) {
        const std::string instrument = Refused(n) ? "zz9999" : trading.Instrument();
        CVarneObluInputOrderField order = e2e::LimitOrder(instrument, simfront::TradingFront::Exchange(),
                                                          std::to_string(n + 1), traders[i].user);
        if (program.api()->ReqOrderInsert(&order, 100 + n) != 0) ++out.refusedLocally;
      }
    });
  }
  for (std::thread& t : threads) t.join();

  for (int i = 0; i < 2; ++i) {
    const Trader& t = traders[i];
    const Outcome& out = outcomes[i];
    SCOPED_TRACE(std::string("user ") + t.user);
    ASSERT_TRUE(programs[static_cast<std::size_t>(i)]->ok());
    ASSERT_TRUE(out.connected);
    ASSERT_TRUE(out.login.delivered);
    ASSERT_EQ(out.login.code, 0) << out.login.text;
    EXPECT_EQ(out.login.record.SessionID, t.sessionId);
    EXPECT_EQ(out.refusedLocally, 0);
    const int frontId = out.login.record.FrontID;

    // Per accepted order: accepted, partly traded, the trade; per refused
    // order: the front's refusal.
    std::size_t expected = 0;
    for (int n = 0; n < kOrders; ++n) expected += Refused(n) ? 1 : 3;
    e2e::ProgramSpi& spi = programs[static_cast<std::size_t>(i)]->spi();
    ASSERT_TRUE(spi.WaitCalls(expected));
    const std::vector<Call> calls = spi.Calls();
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
    for (int n = 0; n < kOrders; ++n) {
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
}

}  // namespace
