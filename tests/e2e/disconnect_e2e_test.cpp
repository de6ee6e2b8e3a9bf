// A logged-in program whose front drops the trade connection: it hears
// OnFrontDisconnected once, the library finds the front again on its own
// (OnFrontConnected a second time) and the program can log in again.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/e2e/e2e_program.h"
#include "tools/simfront/login_chain_scenario.h"
#include "tools/simfront/sim_front.h"

namespace {

TEST(DisconnectEndToEnd, DroppedTradeConnectionIsReportedOnceThenReconnectedAndLoggedInAgain) {
  simfront::LoginChainOptions options;
  options.ShortPath = true;
  simfront::Front front{simfront::LoginChainScenario(options).Build()};
  ASSERT_TRUE(front.Start());
  e2e::Program program;
  ASSERT_TRUE(program.ok());
  ASSERT_TRUE(program.Connect({front.Port()}));
  const e2e::LoginAnswer first = program.Login(7);
  ASSERT_TRUE(first.delivered);
  ASSERT_EQ(first.code, 0) << first.text;

  std::shared_ptr<simfront::Session> trade = e2e::LoggedInSession(front);
  ASSERT_NE(trade, nullptr);
  trade->Drop();

  ASSERT_TRUE(program.spi().WaitDisconnected());
  ASSERT_TRUE(program.spi().WaitConnected(2));
  // Not yet logged in on the new connection: trading days are not known.
  EXPECT_STREQ(program.api()->GetTradingDay(), "客户端还没有登录");

  const e2e::LoginAnswer again = program.Login(8);
  ASSERT_TRUE(again.delivered);
  EXPECT_EQ(again.code, 0) << again.text;
  EXPECT_EQ(again.requestId, 8);
  EXPECT_EQ(std::string(program.api()->GetTradingDay()), options.TradingDay);
  EXPECT_EQ(program.spi().DisconnectReasons(), std::vector<int>({0x2002}));
}

}  // namespace
