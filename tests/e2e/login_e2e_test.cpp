// A program's login, end to end: the public factory, a registered front
// (the simulated one, on loopback) and callback, Init, OnFrontConnected on
// the connect thread, ReqUserLogin and the login chain on the trade
// channel, and the answer as OnRspUserLogin.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "QZTradeApi.h"
#include "tools/simfront/login_chain_scenario.h"
#include "tools/simfront/sim_front.h"
#include "workers/worker_thread.h"

namespace {

constexpr int kWaitMs = 15000;  // safety net of every wait below

class ProgramSpi : public QuazmereAPI::CVarneObluTraderSpi {
 public:
  void OnFrontConnected() override {
    std::lock_guard<std::mutex> hold(mutex_);
    ++connected_;
    connectedOnWorker_ = CurrentWorkerThread() != nullptr;
    changed_.notify_all();
  }
  void OnRspUserLogin(const CVarneObluRspUserLoginField* login, CVarneObluRspInfoField* info, int requestId,
                      bool isLast) override {
    std::lock_guard<std::mutex> hold(mutex_);
    ++answers_;
    hadRecord_ = login != nullptr;
    if (login != nullptr) record_ = *login;
    code_ = info != nullptr ? info->ErrorID : -999;
    text_ = info != nullptr ? info->ErrorMsg : "";
    requestId_ = requestId;
    isLast_ = isLast;
    changed_.notify_all();
  }

  bool WaitConnected(int count = 1) {
    std::unique_lock<std::mutex> hold(mutex_);
    return changed_.wait_for(hold, std::chrono::milliseconds(kWaitMs), [&] { return connected_ >= count; });
  }
  bool WaitAnswers(int count = 1) {
    std::unique_lock<std::mutex> hold(mutex_);
    return changed_.wait_for(hold, std::chrono::milliseconds(kWaitMs), [&] { return answers_ >= count; });
  }

  struct Answer {
    bool hadRecord;
    CVarneObluRspUserLoginField record;
    int code;
    std::string text;
    int requestId;
    bool isLast;
  };
  Answer LastAnswer() {
    std::lock_guard<std::mutex> hold(mutex_);
    return Answer{hadRecord_, record_, code_, text_, requestId_, isLast_};
  }
  bool ConnectedOnWorker() {
    std::lock_guard<std::mutex> hold(mutex_);
    return connectedOnWorker_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int connected_ = 0;
  bool connectedOnWorker_ = false;
  int answers_ = 0;
  bool hadRecord_ = false;
  CVarneObluRspUserLoginField record_{};
  int code_ = 0;
  std::string text_;
  int requestId_ = 0;
  bool isLast_ = false;
};

std::string FrontAddress(std::uint16_t port) { return "tcp://127.0.0.1:" + std::to_string(port); }

// A loopback port that nothing listens on: a front's, after it stopped.
std::uint16_t DeadPort() {
  simfront::Front front{simfront::Scenario()};
  EXPECT_TRUE(front.Start());
  const std::uint16_t port = front.Port();
  front.Stop();
  return port;
}

CVarneObluReqUserLoginField LoginRecord() {
  CVarneObluReqUserLoginField login;
  std::memset(&login, 0, sizeof(login));
  std::strcpy(login.BrokerID, "8888");
  std::strcpy(login.UserID, "10001");
  std::strcpy(login.Password, "secret");
  return login;
}

// One instance of the library in a flow folder of its own.
std::string MakeFlowDir() {
  char pattern[] = "/tmp/qze2eXXXXXX";
  EXPECT_NE(mkdtemp(pattern), nullptr);
  return pattern;
}

class Program {
 public:
  // dir: the flow folder, removed with the program unless kept.
  explicit Program(std::string dir = MakeFlowDir(), bool keep = false) : dir_(std::move(dir)), keep_(keep) {
    api_ = QuazmereAPI::CVarneObluTraderApi::CreateObluTraderApi((dir_ + "/").c_str());
    EXPECT_NE(api_, nullptr);
    if (api_ != nullptr) api_->RegisterSpi(&spi_);
  }
  ~Program() {
    if (api_ != nullptr) api_->Release();
    if (!keep_) std::filesystem::remove_all(dir_);
  }
  QuazmereAPI::CVarneObluTraderApi* api() { return api_; }
  ProgramSpi& spi() { return spi_; }

  // Registers the fronts, calls Init and waits for OnFrontConnected.
  bool Connect(std::initializer_list<std::uint16_t> ports) {
    for (std::uint16_t port : ports) api_->RegisterFront(FrontAddress(port).c_str());
    return api_->Init() == 1 && spi_.WaitConnected();
  }
  // Logs in and waits for the answer.
  ProgramSpi::Answer Login(int requestId = 7) {
    CVarneObluReqUserLoginField login = LoginRecord();
    EXPECT_EQ(api_->ReqUserLogin(&login, requestId), 0);
    EXPECT_TRUE(spi_.WaitAnswers(++answers_));
    return spi_.LastAnswer();
  }

 private:
  std::string dir_;
  bool keep_;
  ProgramSpi spi_;
  QuazmereAPI::CVarneObluTraderApi* api_ = nullptr;
  int answers_ = 0;
};

// Whether the front received a request of that function number.
bool Received(const simfront::Front& front, int function) {
  for (const std::string& line : front.RequestLog()) {
    simfront::Request request;
    request.Line = line;
    if (request.Field(3) == std::to_string(function)) return true;
  }
  return false;
}

bool Logged6011(const simfront::Front& front) { return Received(front, 6011); }

// The sequenced subscription answered as the library checks it: "Y", the
// login text in field 5 and both flows' positions in fields 6 and 7.
simfront::Scenario WithSubscription(simfront::Scenario scenario, const simfront::LoginChainOptions& options) {
  const std::string loginText = options.LoginText;
  scenario.On(5457, [loginText](const simfront::Request& r) {
    return simfront::Answer::Raw("A|" + r.Field(1) + "|" + r.Field(2) + "|Y|0|" + loginText + "|1|1|");
  });
  return scenario;
}

TEST(LoginEndToEnd, InitReachesOnFrontConnectedOnTheConnectThread) {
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
  program.api()->RegisterFront(FrontAddress(DeadPort()).c_str());
  ASSERT_EQ(program.api()->Init(), 1);
  EXPECT_EQ(program.api()->ReqUserLogin(&login, 2), -1);  // no front answers: still connecting
}

TEST(LoginEndToEnd, FirstFrontDeadTheSecondTakesTheLogin) {
  simfront::Front front{simfront::LoginChainScenario().FailStep(6011, 1003, "密码错误").Build()};
  ASSERT_TRUE(front.Start());
  Program program;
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
    simfront::LoginChainScenario chain(options);
    chain.FailStep(c.failing, 2001, "step refused");
    simfront::Front front{chain.Build()};
    ASSERT_TRUE(front.Start());
    Program program;
    ASSERT_TRUE(program.Connect({front.Port()}));
    const ProgramSpi::Answer answer = program.Login();
    EXPECT_EQ(answer.code, 1);
    EXPECT_EQ(answer.text, c.text);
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
    simfront::Front front{WithSubscription(simfront::LoginChainScenario(options).Build(), options)};
    ASSERT_TRUE(front.Start());
    Program program;
    ASSERT_TRUE(program.Connect({front.Port()}));
    const ProgramSpi::Answer answer = program.Login(21);
    EXPECT_EQ(answer.code, 0) << answer.text;
    ASSERT_TRUE(answer.hadRecord);
    EXPECT_EQ(answer.requestId, 21);
    EXPECT_STREQ(answer.record.BrokerID, "8888");
    EXPECT_STREQ(answer.record.UserID, "10001");
    EXPECT_EQ(answer.record.SessionID, options.SessionID);
    EXPECT_EQ(std::string(program.api()->GetTradingDay()), options.TradingDay);
    for (int function : c.sent) EXPECT_TRUE(Received(front, function)) << function;
    for (int function : c.notSent) EXPECT_FALSE(Received(front, function)) << function;
    // Logged in: another login is refused locally.
    CVarneObluReqUserLoginField again = LoginRecord();
    EXPECT_EQ(program.api()->ReqUserLogin(&again, 22), -1);
  }
}

TEST(LoginEndToEnd, SecondLoginWithAValidCacheLoadsOnlyCombinationsAndProducts) {
  const std::string dir = MakeFlowDir();
  simfront::LoginChainOptions options;
  {
    simfront::Front front{simfront::LoginChainScenario(options).Build()};
    ASSERT_TRUE(front.Start());
    Program first(dir, /*keep=*/true);
    ASSERT_TRUE(first.Connect({front.Port()}));
    ASSERT_EQ(first.Login().code, 0);
    EXPECT_TRUE(Received(front, 6118));
  }
  options.Changes = simfront::InstrumentChanges::kRefused;
  simfront::Front front{simfront::LoginChainScenario(options).Build()};
  ASSERT_TRUE(front.Start());
  Program second(dir);
  ASSERT_TRUE(second.Connect({front.Port()}));
  const ProgramSpi::Answer answer = second.Login();
  EXPECT_EQ(answer.code, 0) << answer.text;
  EXPECT_TRUE(Received(front, 6218));
  EXPECT_TRUE(Received(front, 6105));
  EXPECT_TRUE(Received(front, 6168));
  EXPECT_FALSE(Received(front, 6118));  // the instruments came from the cache
}

}  // namespace
