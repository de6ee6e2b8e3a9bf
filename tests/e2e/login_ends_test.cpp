// The ends of a session, end to end against the simulated front: what a
// release keeps in the private flow file, the instrument cache across the
// logins of a day, and the query channel's own login after the session is
// synchronised.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "QZTradeApi.h"
#include "api/trader_api_impl.h"
#include "api/trader_api_mgr.h"
#include "bench/bench_orders.h"
#include "tests/e2e/e2e_program.h"
#include "tests/e2e/flow_file_reader.h"
#include "tools/simfront/login_chain_scenario.h"
#include "tools/simfront/order_book.h"
#include "tools/simfront/sim_front.h"

namespace {

using namespace QuazmereAPI;
using e2e::kWaitMs;

constexpr int kFnTradePush = 16005;

// A program that releases its instance at its first OnRtnTrade, from inside
// the callback or from its own thread right after the callback told it.
class ReleasingSpi : public CVarneObluTraderSpi {
 public:
  explicit ReleasingSpi(bool insideCallback) : inside_(insideCallback) {}
  void SetApi(CVarneObluTraderApi* api) { api_ = api; }

  void OnFrontConnected() override { Note([&] { connected_ = true; }); }
  void OnRspUserLogin(const CVarneObluRspUserLoginField*, CVarneObluRspInfoField* info, int, bool) override {
    const int code = info != nullptr ? info->ErrorID : -999;
    Note([&] {
      loggedIn_ = true;
      loginCode_ = code;
    });
  }
  void OnRtnTrade(const CVarneObluTradeField* trade) override {
    if (trade == nullptr || traded_.exchange(true)) return;
    if (inside_) {
      api_->Release();
      Note([&] { released_ = true; });
    } else {
      Note([] {});
    }
  }

  bool Wait(const std::function<bool()>& done) {
    std::unique_lock<std::mutex> hold(mutex_);
    return changed_.wait_for(hold, std::chrono::milliseconds(kWaitMs), done);
  }

  std::mutex mutex_;  // guards what Wait's predicates read
  bool connected_ = false;
  bool loggedIn_ = false;
  int loginCode_ = -1;
  bool released_ = false;
  std::atomic<bool> traded_{false};

 private:
  void Note(const std::function<void()>& update) {
    std::lock_guard<std::mutex> hold(mutex_);
    update();
    changed_.notify_all();
  }
  const bool inside_;
  CVarneObluTraderApi* api_ = nullptr;
  std::condition_variable changed_;
};

TEST(LoginEnds, ReleaseAtTheLastTradeKeepsThatTradeInTheFlowFile) {
  const struct {
    const char* name;
    bool insideCallback;
  } cases[] = {
      {"released inside OnRtnTrade", true},
      {"released by the program right after OnRtnTrade", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    simfront::LoginChainOptions options;
    options.SequencedPush = true;
    options.InstrumentCount = 2;
    simfront::LoginChainScenario chain(options);
    simfront::Scenario scenario = chain.Build();
    simfront::OrderBookRules rules;
    rules.Instruments.insert(chain.FutureCodes().front());
    rules.LimitFillVolume = 1000;  // every limit order fills at once
    simfront::OrderBook book(rules);
    book.Install(scenario);
    simfront::Front front(std::move(scenario));
    book.Attach(front);
    ASSERT_TRUE(front.Start());

    const std::string dir = e2e::MakeFlowDir();
    ASSERT_FALSE(dir.empty());
    ReleasingSpi spi(c.insideCallback);
    CVarneObluTraderApi* api = CVarneObluTraderApi::CreateObluTraderApi((dir + "/").c_str());
    ASSERT_NE(api, nullptr);
    spi.SetApi(api);
    api->RegisterSpi(&spi);
    api->RegisterFront(e2e::FrontAddress(front.Port()).c_str());
    ASSERT_EQ(api->Init(), 1);
    ASSERT_TRUE(spi.Wait([&] { return spi.connected_; }));
    CVarneObluReqUserLoginField login = e2e::LoginRecord();
    ASSERT_EQ(api->ReqUserLogin(&login, 1), 0);
    ASSERT_TRUE(spi.Wait([&] { return spi.loggedIn_; }));
    ASSERT_EQ(spi.loginCode_, 0);

    CVarneObluInputOrderField order = benchorders::LimitBuy(
        login.UserID, chain.FutureCodes().front(), simfront::LoginChainScenario::Exchanges().front().Id);
    ASSERT_EQ(api->ReqOrderInsert(&order, 2), 0);
    if (c.insideCallback) {
      ASSERT_TRUE(spi.Wait([&] { return spi.released_; }));
      // The instance goes with the push thread's hold on it: once that
      // thread (the last instance's, so retired by the release) has ended.
      CTraderApiMgr::GetInstance()->JoinRetiredThreads();
    } else {
      ASSERT_TRUE(spi.Wait([&] { return spi.traded_.load(); }));
      api->Release();
    }

    bool tradeKept = false;
    for (const e2e::FlowRecord& r : e2e::ReadPrivateFlow(dir, login.UserID)) {
      tradeKept = tradeKept || r.record.FunctionNo == kFnTradePush;
    }
    EXPECT_TRUE(tradeKept) << "the trade delivered last is missing from the flow file";
    std::filesystem::remove_all(dir);
  }
}

// The instrument cache file sets in a flow folder, by name without the
// file number and extension ("<hash>_qzIns<mode><push>_<no>").
std::set<std::string> CacheSets(const std::string& dir) {
  std::set<std::string> sets;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.find("_qzIns") == std::string::npos || entry.path().extension() != ".idx") continue;
    sets.insert(name.substr(0, name.rfind('_')));
  }
  return sets;
}

// On the long path the system mode and the push setting, both part of the
// cache's name, come only with 9901: the cache must still be named with them,
// as every later login of the day (whose session already knows them) names
// it, so that the next login finds what the first one saved.
TEST(LoginEnds, EveryLoginOfTheDayNamesTheSameInstrumentCache) {
  simfront::LoginChainOptions options;
  options.SequencedPush = true;
  options.SystemMode = 3;
  options.Changes = simfront::InstrumentChanges::kRefused;  // "no changes": a qualifying cache spares the full load
  const std::string dir = e2e::MakeFlowDir();
  ASSERT_FALSE(dir.empty());
  {
    simfront::Front front(simfront::LoginChainScenario(options).Build());
    ASSERT_TRUE(front.Start());
    e2e::Program first(dir, /*keep=*/true);
    ASSERT_TRUE(first.Connect({front.Port()}));
    ASSERT_EQ(first.Login().code, 0);
    EXPECT_TRUE(e2e::Received(front, 6118));  // no cache yet: everything is loaded
  }
  const std::set<std::string> sets = CacheSets(dir);
  ASSERT_EQ(sets.size(), 1u) << ::testing::PrintToString(sets);
  EXPECT_NE(sets.begin()->find("_qzIns31_"), std::string::npos) << *sets.begin();

  simfront::Front front(simfront::LoginChainScenario(options).Build());
  ASSERT_TRUE(front.Start());
  e2e::Program second(dir);
  ASSERT_TRUE(second.Connect({front.Port()}));
  const e2e::LoginAnswer answer = second.Login();
  EXPECT_EQ(answer.code, 0) << answer.text;
  EXPECT_TRUE(e2e::Received(front, 6218));
  EXPECT_FALSE(e2e::Received(front, 6118)) << "the cache of the day's first login was not reused";
  EXPECT_EQ(CacheSets(dir), sets);
}

// The query channel's login lines the front received: "R||0|6011|<header>|",
// empty fields and the query login's "3" in field 26 (the trade channel's
// login carries the caller's request id in field 2).
int QueryChannelLogins(const simfront::Front& front) {
  int logins = 0;
  for (const std::string& line : front.RequestLog()) {
    simfront::Request request;
    request.Line = line;
    if (request.Field(3) == "6011" && request.Field(2) == "0" && request.Field(26) == "3") ++logins;
  }
  return logins;
}

// The first query after the session is synchronised opens and logs in the
// query channel 511 - n on the session's front, once; a query before that
// waits and logs nothing in.
TEST(LoginEnds, QueryChannelLogsInOnItsOwnChannelOnceTheSessionIsSynchronised) {
  simfront::Front front{simfront::LoginChainScenario().Build()};
  ASSERT_TRUE(front.Start());
  e2e::Program program;
  ASSERT_TRUE(program.ok());
  ASSERT_TRUE(program.Connect({front.Port()}));
  auto* instance = static_cast<CTraderApiImpl*>(program.api());
  CTraderApiMgr* mgr = CTraderApiMgr::GetInstance();
  const int queryChannel = kQueryChannelBase - instance->GetChannelNo();
  SQZFMsgField query;
  std::memset(&query, 0, sizeof(query));
  query.InstanceNo = instance->GetInstanceNo();
  query.FunctionNo = 6118;
  query.RequestID = 9;

  EXPECT_EQ(mgr->LoginQueryChannel(query), EQueryGate::kWait) << "not synchronised yet: the query waits";
  EXPECT_EQ(QueryChannelLogins(front), 0);
  EXPECT_NE(mgr->Channel().Status(queryChannel), kStateLoggedIn);

  ASSERT_EQ(program.Login().code, 0);
  EXPECT_EQ(mgr->LoginQueryChannel(query), EQueryGate::kOpen);
  EXPECT_EQ(mgr->Channel().Status(queryChannel), kStateLoggedIn);
  EXPECT_EQ(QueryChannelLogins(front), 1);
  EXPECT_EQ(mgr->LoginQueryChannel(query), EQueryGate::kOpen);  // already logged in: nothing more is sent
  EXPECT_EQ(QueryChannelLogins(front), 1);
}

}  // namespace
