// The follow-ups through the public interface against the simulated front
// on loopback, after a real login (without sequenced push):
//   UnknownOrderTrade  a fill pushed for an order the program never saw, to
//                      its OnRtnTrade (the order is fetched on the query
//                      connection first): median and p99, beside, in the
//                      same run, a fill of an order the program entered
//                      (known_) and the order road, ReqOrderInsert to the
//                      first OnRtnOrder (order_)
//   BalancePolling     QZ_BENCH_TRANSFERS (10) balance queries whose serial
//                      never turns final, polled at the default interval:
//                      the requests per second the front sees per pending
//                      transfer over three seconds
// QZ_BENCH_ORDERS sets the number of trades and orders per figure (500).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "QZTradeApi.h"
#include "bench/bench_orders.h"
#include "bench/raw_ping_pong.h"
#include "runtime/platform/clock.h"
#include "tools/simfront/bank_answers.h"
#include "tools/simfront/login_chain_scenario.h"
#include "tools/simfront/order_book.h"
#include "tools/simfront/query_answers.h"
#include "tools/simfront/sim_front.h"
#include "workers/queries/bank_poll.h"

namespace {

constexpr int kWarmUp = 50;

int FromEnvironment(const char* name, int fallback) {
  const char* text = std::getenv(name);
  const int n = text != nullptr ? std::atoi(text) : 0;
  return n > 0 ? n : fallback;
}

using benchorders::CountingSpi;
using benchorders::SpinUntil;

// A program logged in to a front with an order book and a bank side.
class Program {
 public:
  explicit Program(const simfront::BankScript& script)
      : chain_(simfront::LoginChainOptions()), answers_(chain_), book_(Rules()), bank_(script), front_(Build()) {
    book_.Attach(front_);
    char pattern[] = "/tmp/qzbenchXXXXXX";
    if (mkdtemp(pattern) == nullptr || !front_.Start()) return;
    dir_ = pattern;
    api_ = QuazmereAPI::CVarneObluTraderApi::CreateObluTraderApi((dir_ + "/").c_str());
    if (api_ == nullptr) return;
    api_->RegisterSpi(&spi_);
    api_->RegisterFront(("tcp://127.0.0.1:" + std::to_string(front_.Port())).c_str());
    if (api_->Init() != 1 || !SpinUntil([&] { return spi_.connected.load(std::memory_order_acquire); })) return;
    CVarneObluReqUserLoginField login;
    std::memset(&login, 0, sizeof login);
    benchorders::Copy(login.BrokerID, "8888");
    benchorders::Copy(login.UserID, "10001");
    benchorders::Copy(login.Password, "secret");
    if (api_->ReqUserLogin(&login, 1) != 0) return;
    ok_ = SpinUntil([&] { return spi_.loggedIn.load(std::memory_order_acquire); }) && spi_.loginCode.load() == 0 &&
          SpinUntil([&] { return Received(6329); });  // the login's catch-up is over
    for (int i = 0; i < front_.SessionCount() && ok_; ++i) {
      std::shared_ptr<simfront::Session> s = front_.SessionAt(i, 0);
      if (s != nullptr && s->LoggedIn() && !s->Ended()) {
        tradeSession_ = s->Number();
        break;
      }
    }
    ok_ = ok_ && tradeSession_ >= 0;
  }
  ~Program() {
    if (api_ != nullptr) api_->Release();
    front_.Stop();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  bool ok() const { return ok_; }
  CountingSpi& spi() { return spi_; }
  QuazmereAPI::CVarneObluTraderApi& api() { return *api_; }
  simfront::BankAnswers& bank() { return bank_; }
  bool Received(int function) const {
    for (const simfront::Request& r : front_.Requests()) {
      if (r.Function == function) return true;
    }
    return false;
  }

  // A fill of an order entered elsewhere, to its OnRtnTrade; microseconds.
  double UnknownTrade() {
    const std::string local = book_.EnterUnseen("10001", chain_.FutureCodes().front(), tradeSession_, 1);
    return TimedFill(local);
  }
  // An order of the program: to its first OnRtnOrder (microseconds), and
  // its fill to its OnRtnTrade (into *fill).
  double OrderAndFill(double* fill) {
    const long before = spi_.orders.load(std::memory_order_acquire);
    CVarneObluInputOrderField order =
        benchorders::LimitBuy("10001", chain_.FutureCodes().front(), simfront::LoginChainScenario::Exchanges().front().Id);
    const std::uint64_t start = qz::platform::MonotonicNs();
    if (api_->ReqOrderInsert(&order, 2) != 0) return -1;
    if (!SpinUntil([&] { return spi_.orders.load(std::memory_order_acquire) > before; })) return -1;
    const double us = static_cast<double>(qz::platform::MonotonicNs() - start) / 1000.0;
    *fill = TimedFill(book_.LastOrder());
    return us;
  }

 private:
  static simfront::OrderBookRules Rules() {
    simfront::OrderBookRules rules;
    for (const std::string& code : simfront::LoginChainScenario(simfront::LoginChainOptions()).FutureCodes()) {
      rules.Instruments.insert(code);
    }
    return rules;
  }
  simfront::Scenario Build() {
    simfront::Scenario scenario = chain_.Build();
    answers_.Install(scenario);
    book_.Install(scenario);
    bank_.Install(scenario);
    return scenario;
  }
  double TimedFill(const std::string& local) {
    const long before = spi_.trades.load(std::memory_order_acquire);
    const std::uint64_t start = qz::platform::MonotonicNs();
    if (!book_.Fill(local, 1)) return -1;
    if (!SpinUntil([&] { return spi_.trades.load(std::memory_order_acquire) > before; })) return -1;
    return static_cast<double>(qz::platform::MonotonicNs() - start) / 1000.0;
  }

  simfront::LoginChainScenario chain_;
  simfront::QueryAnswers answers_;
  simfront::OrderBook book_;
  simfront::BankAnswers bank_;
  simfront::Front front_;
  CountingSpi spi_;
  std::string dir_;
  QuazmereAPI::CVarneObluTraderApi* api_ = nullptr;
  int tradeSession_ = -1;
  bool ok_ = false;
};

void UnknownOrderTrade(benchmark::State& state) {
  const int n = FromEnvironment("QZ_BENCH_ORDERS", 500);
  for (auto _ : state) {
    Program session{simfront::BankScript()};
    if (!session.ok()) {
      state.SkipWithError("could not log in to the simulated front");
      return;
    }
    std::vector<double> unknown;
    std::vector<double> known;
    std::vector<double> orders;
    for (int i = 0; i < kWarmUp + n; ++i) {
      double fill = 0;
      const double order = session.OrderAndFill(&fill);
      const double trade = session.UnknownTrade();
      if (order < 0 || fill < 0 || trade < 0) {
        state.SkipWithError("a notification did not come");
        return;
      }
      if (i < kWarmUp) continue;
      orders.push_back(order);
      known.push_back(fill);
      unknown.push_back(trade);
    }
    bench::ReportLatency(state, unknown);
    bench::ReportLatency(state, known, "known_");
    bench::ReportLatency(state, orders, "order_");
    state.counters["trades"] = n;
  }
}
BENCHMARK(UnknownOrderTrade)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BalancePolling(benchmark::State& state) {
  const int transfers = FromEnvironment("QZ_BENCH_TRANSFERS", 10);
  constexpr int kWindowMs = 3000;
  for (auto _ : state) {
    SetBankPollTiming(SBankPollTiming().intervalMs, SBankPollTiming().boundMs);
    simfront::BankScript script;
    script.PollsUntilFinal = 0;  // never final within the window
    script.SerialPerRequest = true;
    Program session(script);
    if (!session.ok()) {
      state.SkipWithError("could not log in to the simulated front");
      return;
    }
    CVarneObluBankAccountQueryField query;
    std::memset(&query, 0, sizeof query);
    benchorders::Copy(query.BankID, "012");
    benchorders::Copy(query.AccountID, "10001");
    for (int i = 0; i < transfers; ++i) {
      if (session.api().ReqQueryBankAccountMoneyByFuture(&query, 100 + i) != 0) {
        state.SkipWithError("a balance query was not queued");
        return;
      }
    }
    if (!SpinUntil([&] { return session.spi().balances.load(std::memory_order_acquire) >= transfers; })) {
      state.SkipWithError("a balance query was not answered");
      return;
    }
    const int before = session.bank().Polls();
    std::this_thread::sleep_for(std::chrono::milliseconds(kWindowMs));
    const int polls = session.bank().Polls() - before;
    state.counters["requests_per_s_per_transfer"] = polls / (kWindowMs / 1000.0) / transfers;
    state.counters["transfers"] = transfers;
    state.counters["interval_ms"] = BankPollTiming().intervalMs;
  }
}
BENCHMARK(BalancePolling)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
