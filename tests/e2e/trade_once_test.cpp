// A trade told before the line dropped, on an instance that logs in again
// without sequenced push: the re-login's replay holds the flow file's copy of
// the trade, the catch-up fetches the same trade again, and the program must
// hear it no more often than its resume type says (resume and quick: never
// again; restart: once more, with the rest of the replayed day), while the
// flow file keeps one record of it - for every further re-login as well.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "comm/slist.h"
#include "tests/e2e/e2e_program.h"
#include "tests/e2e/flow_file_reader.h"
#include "tools/simfront/trading_front.h"

namespace {

constexpr int kFnTradePush = 16005;

// How often each trade id was told, from this index of the calls on.
std::map<std::string, int> TradesTold(const std::vector<e2e::Call>& calls, std::size_t from = 0) {
  std::map<std::string, int> told;
  for (std::size_t i = from; i < calls.size(); ++i) {
    if (calls[i].name == "OnRtnTrade") ++told[calls[i].trade.TradeID];
  }
  return told;
}

// Waits until the trade with that id was told (at least) `count` times.
bool WaitTrade(e2e::Program& program, const std::string& tradeId, int count = 1) {
  for (std::size_t seen = program.spi().Calls().size();; ++seen) {
    if (TradesTold(program.spi().Calls())[tradeId] >= count) return true;
    if (!program.spi().WaitCalls(seen + 1)) return false;
  }
}

struct ResumeCase {
  const char* name;
  int resumeType;
  int toldAgain;  // how often a re-login tells a trade of an earlier login again
};

class TradeOnce : public ::testing::TestWithParam<ResumeCase> {};

TEST_P(TradeOnce, AReplayedTradeIsToldAsItsResumeTypeSaysAndSavedOnce) {
  simfront::LoginChainOptions options;
  options.ShortPath = true;
  options.InstrumentCount = 2;
  simfront::TradingFront trading(options, /*limitFillVolume=*/1000);  // every order fills at once
  ASSERT_TRUE(trading.front.Start());
  const std::string dir = e2e::MakeFlowDir();
  ASSERT_FALSE(dir.empty());
  {
    e2e::Program program(dir, /*keep=*/true);
    ASSERT_TRUE(program.ok());
    program.api()->SubscribePrivateTopic(GetParam().resumeType);
    ASSERT_TRUE(program.Connect({trading.front.Port()}));
    ASSERT_EQ(program.Login(1).code, 0);

    constexpr int kLogins = 3;
    std::size_t from = 0;  // the calls of this login: its replay may come before its answer
    for (int login = 1; login <= kLogins; ++login) {
      SCOPED_TRACE("login " + std::to_string(login));
      // This login's own trade; its push comes after anything the login's
      // catch-up replays, so once it is told the replay is over.
      // Each login's order has a reference of its own: the simulated front
      // gives every login the same session, and a reference the library
      // assigned before the catch-up told it of the earlier orders would
      // repeat one of theirs (a real front gives a re-login a new session).
      CVarneObluInputOrderField order =
          e2e::LimitOrder(trading.Instrument(), trading.Exchange(), std::to_string(100 * login));
      order.Volume = login;
      ASSERT_EQ(program.api()->ReqOrderInsert(&order, 10 + login), 0);
      char tradeId[16];
      std::snprintf(tradeId, sizeof tradeId, "T%07d", login);
      ASSERT_TRUE(WaitTrade(program, tradeId));

      std::map<std::string, int> expected;
      for (int earlier = 1; earlier < login; ++earlier) {
        char id[16];
        std::snprintf(id, sizeof id, "T%07d", earlier);
        if (GetParam().toldAgain > 0) expected[id] = GetParam().toldAgain;
      }
      expected[tradeId] = 1;
      EXPECT_EQ(TradesTold(program.spi().Calls(), from), expected);
      if (login == kLogins) break;

      // The line drops; the library finds the front again and the program
      // logs in on the same instance.
      std::shared_ptr<simfront::Session> trade = e2e::LoggedInSession(trading.front);
      ASSERT_NE(trade, nullptr);
      trade->Drop();
      ASSERT_TRUE(program.spi().WaitDisconnected(static_cast<std::size_t>(login)));
      ASSERT_TRUE(program.spi().WaitConnected(login + 1));
      from = program.spi().Calls().size();
      ASSERT_EQ(program.Login(1 + login).code, 0);
    }
  }  // released: the flow file is closed

  std::map<std::string, int> saved;
  for (const e2e::FlowRecord& r : e2e::ReadPrivateFlow(dir, e2e::kUser)) {
    if (r.record.FunctionNo != kFnTradePush) continue;
    CSList fields;
    fields.Parse(r.record.Text);
    ++saved[fields.GetAt(35)];
  }
  EXPECT_EQ(saved, (std::map<std::string, int>{{"T0000001", 1}, {"T0000002", 1}, {"T0000003", 1}}));
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(ResumeTypes, TradeOnce,
                         ::testing::Values(ResumeCase{"Restart", 0, 1}, ResumeCase{"Resume", 1, 0},
                                           ResumeCase{"Quick", 2, 0}),
                         [](const ::testing::TestParamInfo<ResumeCase>& i) { return i.param.name; });

}  // namespace
