// Orders through the public interface after a real login, against the
// simulated front's order book, with and without sequenced push: which
// callbacks arrive, in which order, on which thread, and with which order
// reference (FrontID, SessionID, OrderRef).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/e2e_program.h"
#include "tools/simfront/order_book.h"
#include "tools/simfront/trading_front.h"
#include "workers/threads/rtn_thread.h"
#include "workers/threads/trade_rsp_thread.h"

namespace {

using e2e::Call;
using e2e::Identified;
using e2e::Program;

// What the program does, one step at a time; each step waits for the
// callbacks it brings before the next one starts.
enum class Step {
  kInsert,         // a limit order for the row's instrument and reference
  kInsertAgain,    // the same order again, with the same reference
  kFill,           // the front fills one more lot of the last order
  kCancel,         // cancels the last order by its reference triple
  kCancelUnknown,  // cancels a reference the session never used
};

struct Expected {
  std::size_t step;  // the step that brings it
  const char* name;
  char status;       // OnRtnOrder's OrderStatus (0: not an order)
  int code;          // the error block's code (responses only)
  const char* ref;   // the OrderRef the record carries
};

struct Row {
  const char* name;
  bool knownInstrument;
  const char* ref;  // "" lets the library number the order
  int limitFill;    // lots a limit order fills on entry
  std::vector<Step> steps;
  std::vector<Expected> calls;
};

constexpr char kAccepted = '3';   // queued, nothing traded
constexpr char kPartly = '1';     // partly traded, still queued
constexpr char kFilled = '0';     // fully traded
constexpr char kCancelled = '5';  // cancelled

const char kBadReferenceText[] = "Quazmere平台:报单引用字段错误";

CVarneObluInputOrderActionField Cancel(const std::string& ref, int frontId, int sessionId,
                                       const std::string& exchange, const std::string& instrument) {
  CVarneObluInputOrderActionField a = Identified<CVarneObluInputOrderActionField>();
  e2e::Copy(a.OrderRef, ref);
  e2e::Copy(a.ExchangeID, exchange);
  e2e::Copy(a.InstrumentID, instrument);
  a.FrontID = frontId;
  a.SessionID = sessionId;
  a.ActionFlag = '0';  // delete
  return a;
}

bool IsNotice(const Call& c) { return c.name.rfind("OnRtn", 0) == 0; }

const char* ModeName(bool sequenced) { return sequenced ? "sequenced push" : "plain push"; }

// "OnRtnOrder(3) OnRtnTrade ..." for a failure message.
std::string Sequence(const std::vector<Call>& calls) {
  std::string out;
  for (const Call& c : calls) {
    out += c.name;
    if (c.name == "OnRtnOrder") out += std::string("(") + c.order.OrderStatus + ")";
    out += " ";
  }
  return out;
}

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"accepted and resting", true, "", 0, {Step::kInsert},
       {{0, "OnRtnOrder", kAccepted, 0, "1"}}},
      {"accepted and filled in two trades", true, "", 1, {Step::kInsert, Step::kFill},
       {{0, "OnRtnOrder", kAccepted, 0, "1"},
        {0, "OnRtnOrder", kPartly, 0, "1"},
        {0, "OnRtnTrade", 0, 0, "1"},
        {1, "OnRtnOrder", kFilled, 0, "1"},
        {1, "OnRtnTrade", 0, 0, "1"}}},
      {"rejected by the front", false, "4", 0, {Step::kInsert},
       {{0, "OnRspOrderInsert", 0, simfront::kBookUnknownInstrument, "4"}}},
      {"refused locally for its reference", true, "5", 0, {Step::kInsert, Step::kInsertAgain},
       {{0, "OnRtnOrder", kAccepted, 0, "5"},
        {1, "OnRspOrderInsert", 0, 15, "5"}}},
      {"cancelled", true, "", 0, {Step::kInsert, Step::kCancel},
       {{0, "OnRtnOrder", kAccepted, 0, "1"},
        {1, "OnRtnOrder", kCancelled, 0, "1"}}},
      {"cancel of an unknown order", true, "", 0, {Step::kCancelUnknown},
       {{0, "OnRspOrderAction", 0, simfront::kBookUnknownOrder, "999"}}},
  };
  return rows;
}

// Runs every row of the table in one push mode.
void RunTable(bool sequenced) {
  for (const Row& row : Rows()) {
    {
      SCOPED_TRACE(std::string(row.name) + ", " + ModeName(sequenced));
      // A failed assertion ends the row, not the table.
      [&] {
        simfront::LoginChainOptions options;
        options.SequencedPush = sequenced;
        options.InstrumentCount = 5;
        simfront::TradingFront trading(options, row.limitFill);
        ASSERT_TRUE(trading.front.Start());

        Program program;
        ASSERT_TRUE(program.Connect({trading.front.Port()}));
        const e2e::LoginAnswer login = program.Login();
        ASSERT_TRUE(login.delivered);
        ASSERT_EQ(login.code, 0) << login.text;
        const int frontId = login.record.FrontID;
        const int sessionId = login.record.SessionID;
        EXPECT_EQ(sessionId, options.SessionID);

        const std::string exchange = simfront::TradingFront::Exchange();
        const std::string instrument = row.knownInstrument ? trading.Instrument() : "zz9999";
        CVarneObluInputOrderField order = e2e::LimitOrder(instrument, exchange, row.ref);
        CVarneObluInputOrderActionField action{};
        int requestId = 30;
        const std::vector<Expected>& expected = row.calls;
        for (std::size_t i = 0; i < row.steps.size(); ++i) {
          const Step step = row.steps[i];
          std::size_t calls = 0;
          for (const Expected& e : expected) calls += e.step <= i ? 1 : 0;
          ++requestId;
          switch (step) {
            case Step::kInsert:
            case Step::kInsertAgain:
              EXPECT_EQ(program.api()->ReqOrderInsert(&order, requestId), 0);
              break;
            case Step::kFill:
              EXPECT_TRUE(trading.book.Fill(trading.book.LastOrder(), 1));
              break;
            case Step::kCancel: {
              const std::vector<Call> seen = program.spi().Calls();
              ASSERT_FALSE(seen.empty());
              const CVarneObluOrderField& o = seen.back().order;
              action = Cancel(o.OrderRef, o.FrontID, o.SessionID, o.ExchangeID, o.InstrumentID);
              EXPECT_EQ(program.api()->ReqOrderAction(&action, requestId), 0);
              break;
            }
            case Step::kCancelUnknown:
              action = Cancel("999", frontId, sessionId, exchange, instrument);
              EXPECT_EQ(program.api()->ReqOrderAction(&action, requestId), 0);
              break;
          }
          ASSERT_TRUE(program.spi().WaitCalls(calls))
              << "step " << static_cast<int>(step) << ": " << Sequence(program.spi().Calls());
        }

        const std::vector<Call> calls = program.spi().Calls();
        ASSERT_EQ(calls.size(), expected.size()) << Sequence(calls);
        const Call* firstNotice = nullptr;
        for (std::size_t i = 0; i < calls.size(); ++i) {
          const Call& c = calls[i];
          const Expected& e = expected[i];
          SCOPED_TRACE("call " + std::to_string(i) + " " + c.name);
          EXPECT_EQ(c.name, e.name);
          EXPECT_TRUE(c.hadRecord);
          EXPECT_NE(c.threadId, std::this_thread::get_id());
          if (IsNotice(c)) {
            // Every notification on the one push thread.
            if (firstNotice == nullptr) firstNotice = &c;
            EXPECT_EQ(c.threadId, firstNotice->threadId);
            EXPECT_EQ(c.thread, "CTraderRtnThread");
          } else {
            EXPECT_EQ(c.thread, "CTraderRspTradeThread");
            EXPECT_EQ(c.code, e.code) << c.text;
            EXPECT_TRUE(c.isLast);
          }
          if (c.name == "OnRtnOrder") {
            EXPECT_EQ(c.order.OrderStatus, e.status);
            EXPECT_STREQ(c.order.OrderRef, e.ref);
            EXPECT_EQ(c.order.FrontID, frontId);
            EXPECT_EQ(c.order.SessionID, sessionId);
            EXPECT_EQ(c.order.InstrumentID, instrument);
            EXPECT_EQ(c.order.Volume, 2);
          } else if (c.name == "OnRtnTrade") {
            EXPECT_STREQ(c.trade.OrderRef, e.ref);
            EXPECT_EQ(c.trade.InstrumentID, instrument);
            EXPECT_EQ(c.trade.Volume, 1);
          } else if (c.name == "OnRspOrderInsert") {
            // The program's own record back, untouched.
            EXPECT_EQ(std::memcmp(&c.input, &order, sizeof order), 0);
            EXPECT_STREQ(c.input.OrderRef, e.ref);
            EXPECT_EQ(c.requestId, requestId);
            if (e.code == 15) {
              EXPECT_EQ(c.text, kBadReferenceText);
            }
          } else if (c.name == "OnRspOrderAction") {
            EXPECT_EQ(std::memcmp(&c.action, &action, sizeof action), 0);
            EXPECT_STREQ(c.action.OrderRef, e.ref);
            EXPECT_EQ(c.action.FrontID, frontId);
            EXPECT_EQ(c.action.SessionID, sessionId);
            EXPECT_EQ(c.requestId, requestId);
          }
        }
      }();
    }
  }
}

TEST(OrderScenarios, WithSequencedPushEachRoadReachesTheProgramInOrderOnItsThreads) { RunTable(true); }

// Without sequenced push an accepted insert is also told by a local notice
// made from its answer; the program still hears of the acceptance once.
TEST(OrderScenarios, WithPlainPushEachRoadReachesTheProgramInOrderOnItsThreads) { RunTable(false); }

}  // namespace

namespace {

// The front sends again every push of an order's life (the same notify
// sequences, the same trade): the program hears nothing new, and the next
// real change of the order still arrives, in both push modes.
TEST(OrderScenarios, ResentOrderAndTradePushesRaiseNothing) {
  for (const bool sequenced : {true, false}) {
    SCOPED_TRACE(ModeName(sequenced));
    [&] {
      simfront::LoginChainOptions options;
      options.SequencedPush = sequenced;
      options.InstrumentCount = 5;
      simfront::TradingFront trading(options, /*limitFillVolume=*/0);
      ASSERT_TRUE(trading.front.Start());
      Program program;
      ASSERT_TRUE(program.Connect({trading.front.Port()}));
      const e2e::LoginAnswer login = program.Login();
      ASSERT_TRUE(login.delivered);
      ASSERT_EQ(login.code, 0) << login.text;

      CVarneObluInputOrderField order = e2e::LimitOrder(trading.Instrument(), simfront::TradingFront::Exchange(), "");
      ASSERT_EQ(program.api()->ReqOrderInsert(&order, 31), 0);
      ASSERT_TRUE(program.spi().WaitCalls(1));
      ASSERT_TRUE(trading.book.Fill(trading.book.LastOrder(), 1));
      ASSERT_TRUE(program.spi().WaitCalls(3)) << Sequence(program.spi().Calls());

      auto session = trading.front.SessionAt(0);
      ASSERT_NE(session, nullptr);
      for (const std::string& line : trading.book.Pushes()) session->Push(line);
      // The pushes reach the library in the order they were sent, so once
      // the last fill's callbacks are in, the re-sent ones were handled.
      ASSERT_TRUE(trading.book.Fill(trading.book.LastOrder(), 1));
      ASSERT_TRUE(program.spi().WaitCalls(5)) << Sequence(program.spi().Calls());

      const std::vector<Call> calls = program.spi().Calls();
      ASSERT_EQ(calls.size(), 5u) << Sequence(calls);
      EXPECT_EQ(calls[3].name, "OnRtnOrder");
      EXPECT_EQ(calls[3].order.OrderStatus, kFilled);
      EXPECT_EQ(calls[4].name, "OnRtnTrade");
      EXPECT_STRNE(calls[4].trade.TradeID, calls[2].trade.TradeID);
    }();
  }
}

}  // namespace
