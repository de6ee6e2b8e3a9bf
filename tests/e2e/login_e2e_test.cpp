// A program's login, end to end: the public factory, a registered front
// (the simulated one, on loopback) and callback, Init, OnFrontConnected on
// the connect thread, ReqUserLogin and the login chain on the trade
// channel, and the answer as OnRspUserLogin.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/program_fixture.h"
#include "tools/simfront/login_chain_scenario.h"
#include "tools/simfront/sim_front.h"

namespace {

using e2e::FrontAddress;
using e2e::LoginRecord;
using e2e::MakeFlowDir;
using e2e::Program;
using e2e::ProgramSpi;

// A loopback port that nothing listens on: a front's, after it stopped.
std::uint16_t DeadPort() {
  // Start comes before Port so that there is a bound port to read, and Stop before the return so
  // that nobody answers on it. The system may give the number to another socket later, so callers
  // use it at once.
  simfront::Front front{simfront::Scenario()};
  // EXPECT rather than ASSERT: a failing ASSERT returns without a value, which does not compile in
  // a function that returns a port.
  EXPECT_TRUE(front.Start());
  const std::uint16_t port = front.Port();
  front.Stop();
  return port;
}

// Whether the front received a request of that function number.
bool Received(const simfront::Front& front, int function) {
  for (const std::string& line : front.RequestLog()) {
    simfront::Request request;
    request.Line = line;
    // Fields are split at the bars and counted from 0, and the number is compared as text: in
    // "R||0|6011|" field 0 is "R", field 1 is empty, field 2 is "0" and field 3 is "6011".
    if (request.Field(3) == std::to_string(function)) return true;
  }
  return false;
}

bool Logged6011(const simfront::Front& front) { return Received(front, 6011); }

// The sequenced subscription answered as the library checks it: "Y", the
// login text in field 5 and both flows' positions in fields 6 and 7.
simfront::Scenario WithSubscription(simfront::Scenario scenario, const simfront::LoginChainOptions& options) {
  // Copied and captured by value, because the handler runs inside the front later, when the
  // caller's options need not exist any more.
  const std::string loginText = options.LoginText;
  scenario.On(5457, [loginText](const simfront::Request& r) {
    // Fields 1 and 2 of the request are echoed. With "A" as field 0, "Y" lands in field 3, the
    // login text in field 5 and the two positions, both 1, in fields 6 and 7; an extra or missing
    // bar would shift them all.
    return simfront::Answer::Raw("A|" + r.Field(1) + "|" + r.Field(2) + "|Y|0|" + loginText + "|1|1|");
  });
  return scenario;
}

TEST(LoginEndToEnd, InitReachesOnFrontConnectedOnTheConnectThread) {
  // The front is declared before the program, here and in the later tests that have both, so the
  // program is destroyed first, while its front still exists.
  simfront::Front front{simfront::LoginChainScenario().Build()};
  ASSERT_TRUE(front.Start());
  Program program;
  ASSERT_TRUE(program.Connect({front.Port()}));
  EXPECT_TRUE(program.spi().ConnectedOnWorker());
}

TEST(LoginEndToEnd, LoginBeforeOnFrontConnectedIsRefusedLocally) {
  Program program;
  CVarneObluReqUserLoginField login = LoginRecord();
  EXPECT_EQ(program.api()->ReqUserLogin(&login, 1), -1);  // before Init
  // With a live front OnFrontConnected could come before the second login and the -1 would depend
  // on timing; a dead port keeps the instance connecting.
  program.api()->RegisterFront(FrontAddress(DeadPort()).c_str());
  ASSERT_EQ(program.api()->Init(), 1);
  EXPECT_EQ(program.api()->ReqUserLogin(&login, 2), -1);  // no front answers: still connecting
}

TEST(LoginEndToEnd, FirstFrontDeadTheSecondTakesTheLogin) {
  // A refused login is enough here: the test only asks whether 6011 reached the second front, so
  // the rest of the chain need not run.
  simfront::Front front{simfront::LoginChainScenario().FailStep(6011, 1003, "密码错误").Build()};
  ASSERT_TRUE(front.Start());
  Program program;
  // The dead port is given first, so a login seen by the front shows that the library went on to
  // the next address.
  ASSERT_TRUE(program.Connect({DeadPort(), front.Port()}));
  program.Login();
  EXPECT_TRUE(Logged6011(front));
}

TEST(LoginEndToEnd, RefusedLoginReachesTheProgramWithTheBackOfficeCodeAndMayBeRetried) {
  simfront::Front front{simfront::LoginChainScenario().FailStep(6011, 1003, "密码错误").Build()};
  ASSERT_TRUE(front.Start());
  Program program;
  ASSERT_TRUE(program.Connect({front.Port()}));
  const ProgramSpi::Answer answer = program.Login(11);
  // A refusal brings the error information without a login record, so the program must not count
  // on the record being there.
  EXPECT_FALSE(answer.hadRecord);
  EXPECT_EQ(answer.code, 1003);
  EXPECT_EQ(answer.text, "密码错误");
  EXPECT_EQ(answer.requestId, 11);
  EXPECT_TRUE(answer.isLast);
  // The session is back in state 3: the program may log in again.
  EXPECT_EQ(program.Login(12).code, 1003);
}

TEST(LoginEndToEnd, EachFailingSynchronisationStepGivesCodeOneWithItsName) {
  const struct {
    const char* name;
    bool shortPath;
    simfront::InstrumentChanges changes;
    int failing;
    const char* text;
  } cases[] = {
      {"9901", false, simfront::InstrumentChanges::kChanges, 9901, "不在已同步状态：前置机查询失败"},
      {"6038 on the long path", false, simfront::InstrumentChanges::kChanges, 6038,
       "不在已同步状态：交易所查询失败"},
      {"6038 on the short path", true, simfront::InstrumentChanges::kChanges, 6038,
       "不在已同步状态：交易所查询失败"},
      {"6030", false, simfront::InstrumentChanges::kChanges, 6030, "不在已同步状态：时间查询失败"},
      {"full instrument load", false, simfront::InstrumentChanges::kChanges, 6118,
       "不在已同步状态：合约查询失败"},
      {"6105 with a valid cache", false, simfront::InstrumentChanges::kRefused, 6105,
       "不在已同步状态：组合合约查询失败"},
      {"6168 with a valid cache", false, simfront::InstrumentChanges::kRefused, 6168,
       "不在已同步状态：品种查询失败"},
      {"6040", false, simfront::InstrumentChanges::kChanges, 6040, "不在已同步状态：交易编码查询失败"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    simfront::LoginChainOptions options;
    options.ShortPath = c.shortPath;
    options.Changes = c.changes;
    // The failing step is set on the chain before Build, since the front runs on the scenario that
    // Build returns.
    simfront::LoginChainScenario chain(options);
    chain.FailStep(c.failing, 2001, "step refused");
    simfront::Front front{chain.Build()};
    ASSERT_TRUE(front.Start());
    Program program;
    ASSERT_TRUE(program.Connect({front.Port()}));
    const ProgramSpi::Answer answer = program.Login();
    // The front refuses the step with 2001, yet the program gets 1 and the library's own text for
    // that step. Only a refused 6011 passes the front's code through, as 1003 does in the test
    // above.
    EXPECT_EQ(answer.code, 1);
    EXPECT_EQ(answer.text, c.text);
    // The returned text says that the client has not logged in yet; it stands in place of a date,
    // so a caller must not parse the result unchecked.
    EXPECT_STREQ(program.api()->GetTradingDay(), "客户端还没有登录");  // not synchronised
  }
}

TEST(LoginEndToEnd, SuccessfulLoginReachesStateFourOnEachPath) {
  const struct {
    const char* name;
    bool shortPath;
    bool sequenced;
    std::vector<int> sent;
    std::vector<int> notSent;
  } cases[] = {
      {"short path", true, false, {6250, 6038}, {9901, 6118, 5457}},
      {"short path with sequenced push", true, true, {6250, 5457}, {6038, 9901, 6118}},
      {"long path with a fresh cache", false, false, {6250, 9901, 6038, 6030, 6037, 6218, 6118, 6040, 6042},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    simfront::LoginChainOptions options;
    options.ShortPath = c.shortPath;
    options.SequencedPush = c.sequenced;
    // The 5457 answer is installed in every case; the first case's notSent list checks that a
    // login without sequenced push does not ask for it.
    simfront::Front front{WithSubscription(simfront::LoginChainScenario(options).Build(), options)};
    ASSERT_TRUE(front.Start());
    Program program;
    ASSERT_TRUE(program.Connect({front.Port()}));
    const ProgramSpi::Answer answer = program.Login(21);
    EXPECT_EQ(answer.code, 0) << answer.text;
    // ASSERT, because the record's fields are read below and mean nothing when the answer came
    // without one.
    ASSERT_TRUE(answer.hadRecord);
    EXPECT_EQ(answer.requestId, 21);
    EXPECT_STREQ(answer.record.BrokerID, "8888");
    EXPECT_STREQ(answer.record.UserID, "10001");
    EXPECT_EQ(answer.record.SessionID, options.SessionID);
    EXPECT_EQ(std::string(program.api()->GetTradingDay()), options.TradingDay);
    // The request log tells which path ran, which the answer alone cannot: on the short path 5457
    // takes the place of 6038 when push is sequenced, and 9901 and 6118 belong to the long path.
    for (int function : c.sent) EXPECT_TRUE(Received(front, function)) << function;
    for (int function : c.notSent) EXPECT_FALSE(Received(front, function)) << function;
    // Logged in: another login is refused locally.
    CVarneObluReqUserLoginField again = LoginRecord();
    EXPECT_EQ(program.api()->ReqUserLogin(&again, 22), -1);
  }
}

TEST(LoginEndToEnd, SecondLoginWithAValidCacheLoadsOnlyCombinationsAndProducts) {
  // Both programs are given this one folder, which is how the second finds the instruments that
  // the first saved.
  const std::string dir = MakeFlowDir();
  simfront::LoginChainOptions options;
  {
    // The block ends the first program and its front before the second starts, so the two never
    // have the folder open together, and the second front's log holds the second login alone.
    simfront::Front front{simfront::LoginChainScenario(options).Build()};
    ASSERT_TRUE(front.Start());
    Program first(dir, /*keep=*/true);
    ASSERT_TRUE(first.Connect({front.Port()}));
    ASSERT_EQ(first.Login().code, 0);
    EXPECT_TRUE(Received(front, 6118));
  }
  // Changed only after the first login: the second front reports no instrument changes, so the
  // cache still holds and the full load is spared.
  options.Changes = simfront::InstrumentChanges::kRefused;
  simfront::Front front{simfront::LoginChainScenario(options).Build()};
  ASSERT_TRUE(front.Start());
  Program second(dir);
  ASSERT_TRUE(second.Connect({front.Port()}));
  const ProgramSpi::Answer answer = second.Login();
  EXPECT_EQ(answer.code, 0) << answer.text;
  // The library still asks for changes with 6218 before it relies on the cache; combinations
  // (6105) and products (6168) are queried again even then.
  EXPECT_TRUE(Received(front, 6218));
  EXPECT_TRUE(Received(front, 6105));
  EXPECT_TRUE(Received(front, 6168));
  EXPECT_FALSE(Received(front, 6118));  // the instruments came from the cache
}

}  // namespace
