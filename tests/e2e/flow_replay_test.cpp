// The private flow across logins, end to end: a session's orders and trades
// are kept in the flow file; logging in again on the same trading day with
// the same login text replays them to the program exactly once, in order,
// and appends nothing twice; a login on another trading day or with another
// login text starts the file over.
//
// One instance logs in, out and in again: the file's name carries the
// instance number, so a fresh instance never reads an earlier one's flow.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "QZTradeApi.h"
#include "runtime/platform/files.h"
#include "session/queues/msg_field.h"
#include "tests/e2e/flow_file_reader.h"
#include "tools/simfront/login_chain_scenario.h"
#include "tools/simfront/order_book.h"
#include "tools/simfront/sim_front.h"

namespace {

using namespace QuazmereAPI;

constexpr int kWaitMs = 15000;  // safety net of every wait below
constexpr int kFnLogin = 6011;

// What reached the program, in arrival order: "O:<ref>:<status>:<traded>"
// for an order, "T:<trade id>" for a trade.
class FlowSpi : public CVarneObluTraderSpi {
 public:
  void OnFrontConnected() override {
    Note([&] { ++connected_; });
  }
  void OnRspUserLogin(const CVarneObluRspUserLoginField*, CVarneObluRspInfoField* info, int, bool) override {
    const int code = info != nullptr ? info->ErrorID : -999;
    Note([&] {
      ++logins_;
      loginCode_ = code;
    });
  }
  void OnRspUserLogout(const CVarneObluUserLogoutField*, CVarneObluRspInfoField*, int, bool) override {
    Note([&] { ++logouts_; });
  }
  void OnRtnOrder(const CVarneObluOrderField* o) override {
    if (o == nullptr) return;
    const std::string seen = std::string("O:") + o->OrderRef + ":" + o->OrderStatus + ":" +
                             std::to_string(o->VolumeTraded);
    Note([&] { events_.push_back(seen); });
  }
  void OnRtnTrade(const CVarneObluTradeField* t) override {
    if (t == nullptr) return;
    const std::string seen = std::string("T:") + t->TradeID;
    Note([&] { events_.push_back(seen); });
  }

  bool Wait(const std::function<bool()>& done) {
    std::unique_lock<std::mutex> hold(mutex_);
    return changed_.wait_for(hold, std::chrono::milliseconds(kWaitMs), done);
  }
  bool WaitEvents(std::size_t count) {
    return Wait([&] { return events_.size() >= count; });
  }
  std::vector<std::string> TakeEvents() {
    std::lock_guard<std::mutex> hold(mutex_);
    std::vector<std::string> out;
    out.swap(events_);
    return out;
  }

  // Read under Wait's predicate or the lock.
  std::mutex mutex_;
  int connected_ = 0;
  int logins_ = 0;
  int loginCode_ = -1;
  int logouts_ = 0;
  std::vector<std::string> events_;

 private:
  void Note(const std::function<void()>& update) {
    std::lock_guard<std::mutex> hold(mutex_);
    update();
    changed_.notify_all();
  }
  std::condition_variable changed_;
};

// A front whose login chain can be switched to other options between two
// logins (another trading day, another login text), with one order book
// that fills every limit order at once.
class SwitchingFront {
 public:
  explicit SwitchingFront(std::vector<simfront::LoginChainOptions> phases)
      : phase_(std::make_shared<std::atomic<int>>(0)) {
    auto chains = std::make_shared<std::vector<simfront::Scenario>>();
    for (const simfront::LoginChainOptions& o : phases) {
      chains->push_back(simfront::LoginChainScenario(o).Build());
      futures_ = simfront::LoginChainScenario(o).FutureCodes();
    }
    simfront::Scenario scenario = chains->front();
    for (int fn : {61, 5501, 6011, 6250, 9901, 6038, 6030, 6037, 6218, 6118, 6168, 6105, 6018, 6040, 6042, 6029,
                   5457, 6026, 6145, 6257, 6036, 6013, 6329, 6071}) {
      scenario.On(fn, [chains, phase = phase_](const simfront::Request& r) {
        return (*chains)[static_cast<std::size_t>(phase->load())].Respond(r);
      });
    }
    scenario.On(6061, [](const simfront::Request& r) {
      return simfront::Answer::Raw("A|" + r.Field(1) + "|" + r.Field(2) + "|Y|0|");
    });
    simfront::OrderBookRules rules;
    rules.Instruments.insert(futures_.front());
    rules.LimitFillVolume = 1000;
    book_ = std::make_unique<simfront::OrderBook>(rules);
    book_->Install(scenario);
    front_ = std::make_unique<simfront::Front>(std::move(scenario));
    book_->Attach(*front_);
  }
  ~SwitchingFront() { front_->Stop(); }

  bool Start() { return front_->Start(); }
  std::uint16_t Port() const { return front_->Port(); }
  void SwitchTo(int phase) { phase_->store(phase); }
  const std::string& Instrument() const { return futures_.front(); }

 private:
  std::shared_ptr<std::atomic<int>> phase_;
  std::vector<std::string> futures_;
  std::unique_ptr<simfront::OrderBook> book_;
  std::unique_ptr<simfront::Front> front_;
};

template <std::size_t N>
void Copy(char (&field)[N], const std::string& value) {
  std::snprintf(field, N, "%s", value.c_str());
}

constexpr const char* kBroker = "8888";
constexpr const char* kUser = "10001";

// One instance in a flow folder of its own, kept until the test has read the
// flow file back.
class Session {
 public:
  explicit Session(SwitchingFront& front) : front_(front) {
    dir_ = qz::platform::FilesMakeTempDirectory("qzflow");
    EXPECT_FALSE(dir_.empty());
    api_ = CVarneObluTraderApi::CreateObluTraderApi((dir_ + qz::platform::kFilesSeparator).c_str());
    api_->RegisterSpi(&spi_);
    api_->SubscribePrivateTopic(0);
    api_->RegisterFront(("tcp://127.0.0.1:" + std::to_string(front.Port())).c_str());
  }
  ~Session() {
    Release();
    std::filesystem::remove_all(dir_);
  }
  void Release() {
    if (api_ != nullptr) api_->Release();
    api_ = nullptr;
  }
  // Logs out, then releases the instance, which closes the flow file once
  // the records delivered so far are saved.
  bool LogoutAndRelease() {
    const bool out = Logout();
    Release();
    return out;
  }

  bool Start() {
    return api_->Init() == 1 && spi_.Wait([&] { return spi_.connected_ >= 1; });
  }
  bool Login() {
    CVarneObluReqUserLoginField login;
    std::memset(&login, 0, sizeof login);
    Copy(login.BrokerID, kBroker);
    Copy(login.UserID, kUser);
    Copy(login.Password, "secret");
    const int before = Logins();
    if (api_->ReqUserLogin(&login, ++requestId_) != 0) return false;
    return spi_.Wait([&] { return spi_.logins_ > before; }) && spi_.loginCode_ == 0;
  }
  bool Logout() {
    CVarneObluUserLogoutField logout;
    std::memset(&logout, 0, sizeof logout);
    Copy(logout.BrokerID, kBroker);
    Copy(logout.UserID, kUser);
    int before = 0;
    {
      std::lock_guard<std::mutex> hold(spi_.mutex_);
      before = spi_.logouts_;
    }
    if (api_->ReqUserLogout(&logout, ++requestId_) != 0) return false;
    return spi_.Wait([&] { return spi_.logouts_ > before; });
  }
  // A limit buy the book fills at once: OnRtnOrder (accepted), then the
  // trade's OnRtnOrder and OnRtnTrade. Waits for all three; the volume
  // tells the orders of a test apart.
  bool BuyFilled(int volume) {
    CVarneObluInputOrderField o;
    std::memset(&o, 0, sizeof o);
    Copy(o.BrokerID, kBroker);
    Copy(o.InvestorID, kUser);
    Copy(o.UserID, kUser);
    Copy(o.InstrumentID, front_.Instrument());
    Copy(o.ExchangeID, simfront::LoginChainScenario::Exchanges().front().Id);
    o.Direction = '0';
    o.OpenCloseFlags[0] = '0';
    o.HedgeFlags[0] = '1';
    o.PriceType = '2';
    o.LimitPrice = 3000;
    o.Volume = volume;
    o.ValidityType = '3';
    o.FillCondition = '1';
    o.TriggerCondition = '1';
    if (api_->ReqOrderInsert(&o, ++requestId_) != 0) return false;
    // Its fill (traded = the whole volume), then a trade after it.
    const std::string filled = ":0:" + std::to_string(volume);
    return spi_.Wait([&] {
      bool seen = false;
      for (const std::string& e : spi_.events_) {
        if (e.size() > filled.size() && e.compare(e.size() - filled.size(), filled.size(), filled) == 0) {
          seen = true;
        } else if (seen && e.compare(0, 2, "T:") == 0) {
          return true;
        }
      }
      return false;
    });
  }
  int Logins() {
    std::lock_guard<std::mutex> hold(spi_.mutex_);
    return spi_.logins_;
  }
  int LoginCode() {
    std::lock_guard<std::mutex> hold(spi_.mutex_);
    return spi_.loginCode_;
  }

  FlowSpi& spi() { return spi_; }
  const std::string& dir() const { return dir_; }

 private:
  SwitchingFront& front_;
  std::string dir_;
  CVarneObluTraderApi* api_ = nullptr;
  FlowSpi spi_;
  int requestId_ = 0;
};

using e2e::FlowRecord;

std::vector<FlowRecord> ReadPrivateFlow(const std::string& dir) { return e2e::ReadPrivateFlow(dir, kUser); }

std::vector<int> Functions(const std::vector<FlowRecord>& records) {
  std::vector<int> out;
  for (const FlowRecord& r : records) out.push_back(r.record.FunctionNo);
  return out;
}

// What a re-login without sequenced push delivers of a session's events:
// the flow file's order records (each order's states but its last, which
// came with its trade), then the catch-up's answers - every order's current
// state in order, then the trades, held back until the last catch-up answer,
// each once and in order.
std::vector<std::string> CatchUpOrder(const std::vector<std::string>& events) {
  auto refOf = [](const std::string& e) { return e.substr(0, e.find(':', 2)); };
  std::vector<std::string> replayed, states, trades;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const std::string& e = events[i];
    if (e.compare(0, 2, "T:") == 0) {
      trades.push_back(e);
      continue;
    }
    bool later = false;
    for (std::size_t j = i + 1; j < events.size(); ++j) later = later || refOf(events[j]) == refOf(e);
    (later ? replayed : states).push_back(e);
  }
  replayed.insert(replayed.end(), states.begin(), states.end());
  replayed.insert(replayed.end(), trades.begin(), trades.end());
  return replayed;
}

// The first session: 3 filled orders; its records (2 or 3 for each, 6 to 9
// in all), not a multiple of the flush group of 10, so some of them reach
// the disk only when the file is closed.
constexpr int kFirstOrders = 3;

struct ReplayCase {
  const char* name;
  bool sequencedPush;
};

class FlowReplay : public ::testing::TestWithParam<ReplayCase> {};

TEST_P(FlowReplay, SameDayReloginReplaysTheFlowOnceAndSavesNothingTwice) {
  simfront::LoginChainOptions options;
  options.SequencedPush = GetParam().sequencedPush;
  options.InstrumentCount = 2;
  // The back office gives every login a session of its own.
  simfront::LoginChainOptions again = options;
  again.SessionID = options.SessionID + 1;
  SwitchingFront front({options, again});
  ASSERT_TRUE(front.Start());
  Session s(front);
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.Login()) << "login answer code " << s.LoginCode();
  for (int i = 1; i <= kFirstOrders; ++i) ASSERT_TRUE(s.BuyFilled(i));
  const std::vector<std::string> first = s.spi().TakeEvents();
  ASSERT_TRUE(s.Logout());

  front.SwitchTo(1);
  ASSERT_TRUE(s.Login()) << "login answer code " << s.LoginCode();
  // A fresh order after the replay: the push queue keeps its order, so
  // anything replayed twice would come before its notifications.
  ASSERT_TRUE(s.BuyFilled(9)) << ::testing::PrintToString(s.spi().TakeEvents());
  std::vector<std::string> second = s.spi().TakeEvents();
  const std::vector<std::string> expected = GetParam().sequencedPush ? first : CatchUpOrder(first);
  ASSERT_GT(second.size(), expected.size()) << ::testing::PrintToString(second);
  const std::vector<std::string> replayed(second.begin(), second.begin() + expected.size());
  EXPECT_EQ(replayed, expected) << ::testing::PrintToString(second);
  // The rest is the fresh order's own, each once: accepted with nothing
  // traded, filled with all 9 lots, and its one trade.
  ASSERT_EQ(second.size(), expected.size() + 3) << ::testing::PrintToString(second);
  const std::string& accepted = second[expected.size()];
  const std::string& filled = second[expected.size() + 1];
  EXPECT_EQ(accepted.substr(accepted.size() - 4), ":3:0") << accepted;
  EXPECT_EQ(filled.substr(filled.size() - 4), ":0:9") << filled;
  EXPECT_EQ(second.back().compare(0, 2, "T:"), 0) << second.back();
  EXPECT_EQ(std::count(first.begin(), first.end(), second.back()), 0) << "a trade of the first session again";

  ASSERT_TRUE(s.LogoutAndRelease());
  const std::vector<FlowRecord> flow = ReadPrivateFlow(s.dir());
  ASSERT_FALSE(flow.empty());
  // The login answer, the first session's records, the second login's
  // answer, the new order's records - each record once.
  std::vector<std::size_t> logins;
  std::set<std::string> texts;
  for (std::size_t i = 0; i < flow.size(); ++i) {
    EXPECT_EQ(flow[i].key, i);
    EXPECT_EQ(flow[i].sequence, i);
    if (flow[i].record.FunctionNo == kFnLogin) {
      logins.push_back(i);
    } else {
      EXPECT_TRUE(texts.insert(flow[i].record.Text).second) << "saved twice: " << flow[i].record.Text;
      EXPECT_NE(flow[i].record.RequestID, 2000) << "a replayed record was saved again";
    }
  }
  ASSERT_EQ(logins.size(), 2u) << ::testing::PrintToString(Functions(flow));
  EXPECT_EQ(logins[0], 0u);
  const std::size_t firstSession = logins[1] - 1;
  EXPECT_NE(firstSession % 10, 0u) << "the first session must leave a part group";
  EXPECT_GT(flow.size() - logins[1] - 1, 0u);
}

INSTANTIATE_TEST_SUITE_P(PushModes, FlowReplay,
                         ::testing::Values(ReplayCase{"Sequenced", true}, ReplayCase{"Unsequenced", false}),
                         [](const ::testing::TestParamInfo<ReplayCase>& i) { return i.param.name; });

TEST(FlowReplayReset, AnotherTradingDayOrLoginTextStartsTheFileOver) {
  const struct {
    const char* name;
    std::function<void(simfront::LoginChainOptions&)> change;
  } cases[] = {
      {"another trading day", [](simfront::LoginChainOptions& o) { o.TradingDay = "20270105"; }},
      {"another login text", [](simfront::LoginChainOptions& o) { o.LoginText = "welcome again"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    simfront::LoginChainOptions day1;
    day1.SequencedPush = true;
    day1.InstrumentCount = 2;
    simfront::LoginChainOptions day2 = day1;
    day2.SessionID = day1.SessionID + 1;
    c.change(day2);
    SwitchingFront front({day1, day2});
    ASSERT_TRUE(front.Start());
    Session s(front);
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.Login()) << "login answer code " << s.LoginCode();
    for (int i = 1; i <= kFirstOrders; ++i) ASSERT_TRUE(s.BuyFilled(i));
    s.spi().TakeEvents();
    ASSERT_TRUE(s.Logout());

    front.SwitchTo(1);
    ASSERT_TRUE(s.Login()) << "login answer code " << s.LoginCode();
    ASSERT_TRUE(s.BuyFilled(9)) << ::testing::PrintToString(s.spi().TakeEvents());
    EXPECT_EQ(s.spi().TakeEvents().size(), 3u) << "nothing of the earlier flow is replayed";

    ASSERT_TRUE(s.LogoutAndRelease());
    const std::vector<FlowRecord> flow = ReadPrivateFlow(s.dir());
    ASSERT_FALSE(flow.empty());
    EXPECT_EQ(flow[0].record.FunctionNo, kFnLogin);
    for (std::size_t i = 0; i < flow.size(); ++i) {
      EXPECT_EQ(flow[i].key, i);
      if (i > 0) {
        EXPECT_NE(flow[i].record.FunctionNo, kFnLogin);
      }
    }
    // The new order's accepted order and its trade.
    EXPECT_EQ(flow.size(), 3u) << ::testing::PrintToString(Functions(flow));
  }
}

}  // namespace
