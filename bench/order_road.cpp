// The order road through the public interface against the simulated front
// on loopback, after a real login (sequenced push):
//   OrderRoundTrip     ReqOrderInsert to the order's first OnRtnOrder, one
//                      order at a time after a warm-up: median and p99, and
//                      beside it a raw TCP ping-pong of the request's size in
//                      the same run (ratio_p50 is the figure to watch)
//   SustainedOrders    orders sent back to back: orders per second until the
//                      last one's first OnRtnOrder
//   TradePushes        fills pushed by the front: pushes per second reaching
//                      OnRtnTrade
// QZ_BENCH_ORDERS sets the number of orders (and fills) per run; 2000 by
// default, e.g. QZ_BENCH_ORDERS=10000 for the full figure.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "QZTradeApi.h"
#include "bench/bench_orders.h"
#include "bench/raw_ping_pong.h"
#include "runtime/platform/clock.h"
#include "tools/simfront/trading_front.h"

namespace {

constexpr int kWarmUp = 200;

int Orders() {
  const char* text = std::getenv("QZ_BENCH_ORDERS");
  const int n = text != nullptr ? std::atoi(text) : 0;
  return n > 0 ? n : 2000;
}

using benchorders::Copy;
using benchorders::CountingSpi;
using benchorders::SpinUntil;

// A program logged in to a trading front of its own.
class Session {
 public:
  explicit Session(int limitFillVolume = 0) : trading_(Options(), limitFillVolume) {
    char pattern[] = "/tmp/qzbenchXXXXXX";
    if (mkdtemp(pattern) == nullptr || !trading_.front.Start()) return;
    dir_ = pattern;
    api_ = QuazmereAPI::CVarneObluTraderApi::CreateObluTraderApi((dir_ + "/").c_str());
    if (api_ == nullptr) return;
    api_->RegisterSpi(&spi_);
    api_->RegisterFront(("tcp://127.0.0.1:" + std::to_string(trading_.front.Port())).c_str());
    if (api_->Init() != 1 || !SpinUntil([&] { return spi_.connected.load(std::memory_order_acquire); })) return;
    CVarneObluReqUserLoginField login;
    std::memset(&login, 0, sizeof login);
    Copy(login.BrokerID, "8888");
    Copy(login.UserID, "10001");
    Copy(login.Password, "secret");
    if (api_->ReqUserLogin(&login, 1) != 0) return;
    ok_ = SpinUntil([&] { return spi_.loggedIn.load(std::memory_order_acquire); }) && spi_.loginCode.load() == 0;
    order_ = MakeOrder();
  }
  ~Session() {
    if (api_ != nullptr) api_->Release();
    trading_.front.Stop();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  bool ok() const { return ok_; }
  CountingSpi& spi() { return spi_; }
  simfront::TradingFront& trading() { return trading_; }

  // Enters one more limit order (the library numbers it); true when queued.
  bool Insert(int volume = 1) {
    order_.Volume = volume;
    return api_->ReqOrderInsert(&order_, 2) == 0;
  }
  // Enters an order and waits for its first OnRtnOrder; microseconds.
  double RoundTrip() {
    const long before = spi_.orders.load(std::memory_order_acquire);
    const std::uint64_t start = qz::platform::MonotonicNs();
    if (!Insert()) return -1;
    if (!SpinUntil([&] { return spi_.orders.load(std::memory_order_acquire) > before; })) return -1;
    return static_cast<double>(qz::platform::MonotonicNs() - start) / 1000.0;
  }

 private:
  static simfront::LoginChainOptions Options() {
    simfront::LoginChainOptions options;
    options.SequencedPush = true;  // one notification per state of an order
    options.InstrumentCount = 5;
    return options;
  }
  CVarneObluInputOrderField MakeOrder() const {
    return benchorders::LimitBuy("10001", trading_.Instrument(), simfront::TradingFront::Exchange());
  }

  simfront::TradingFront trading_;
  CountingSpi spi_;
  std::string dir_;
  QuazmereAPI::CVarneObluTraderApi* api_ = nullptr;
  CVarneObluInputOrderField order_{};
  bool ok_ = false;
};

// The size of the last insert request line the front received.
int LastRequestSize(const simfront::Front& front) {
  const std::vector<std::string> log = front.RequestLog();
  return log.empty() ? 256 : static_cast<int>(log.back().size());
}

// Logged in and warmed up with kWarmUp orders; false (the run skipped) when not.
bool WarmedUp(benchmark::State& state, Session& session) {
  if (!session.ok()) {
    state.SkipWithError("could not log in to the simulated front");
    return false;
  }
  for (int i = 0; i < kWarmUp; ++i) {
    if (session.RoundTrip() < 0) {
      state.SkipWithError("an order had no OnRtnOrder");
      return false;
    }
  }
  return true;
}

void OrderRoundTrip(benchmark::State& state) {
  const int n = Orders();
  for (auto _ : state) {
    Session session;
    if (!WarmedUp(state, session)) return;
    std::vector<double> road;
    road.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      const double us = session.RoundTrip();
      if (us < 0) {
        state.SkipWithError("an order had no OnRtnOrder");
        return;
      }
      road.push_back(us);
    }
    const int size = LastRequestSize(session.trading().front);
    bench::RawPingPong raw;
    if (!raw.Open(size)) {
      state.SkipWithError("raw ping-pong could not connect");
      return;
    }
    std::vector<double> floor;
    floor.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < kWarmUp; ++i) raw.RoundTripMicros();
    for (int i = 0; i < n; ++i) floor.push_back(raw.RoundTripMicros());
    const double roadP50 = bench::Percentile(road, 50);
    const double rawP50 = bench::Percentile(floor, 50);
    bench::ReportLatency(state, road);
    bench::ReportLatency(state, floor, "raw_");
    state.counters["ratio_p50"] = rawP50 > 0 ? roadP50 / rawP50 : 0;
    state.counters["orders"] = n;
    state.counters["bytes"] = size;
  }
}
BENCHMARK(OrderRoundTrip)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Times send() and the wait until `counter` reaches `target`; reports n per
// second as "<name>_per_s". False (the run skipped) when it never got there.
template <typename Send>
bool Rate(benchmark::State& state, int n, Send send, const std::atomic<long>& counter, long target,
          const std::string& name) {
  const std::uint64_t start = qz::platform::MonotonicNs();
  send();
  if (!SpinUntil([&] { return counter.load(std::memory_order_acquire) >= target; })) {
    state.SkipWithError(("not every one of the " + name + " arrived").c_str());
    return false;
  }
  const double seconds = static_cast<double>(qz::platform::MonotonicNs() - start) / 1e9;
  state.counters[name + "_per_s"] = n / seconds;
  state.counters[name] = n;
  return true;
}

void SustainedOrders(benchmark::State& state) {
  const int n = Orders();
  for (auto _ : state) {
    Session session;
    if (!WarmedUp(state, session)) return;
    const long before = session.spi().orders.load(std::memory_order_acquire);
    auto send = [&] {
      for (int i = 0; i < n; ++i) {
        // A full request queue refuses the order: try again.
        while (!session.Insert()) std::this_thread::yield();
      }
    };
    if (!Rate(state, n, send, session.spi().orders, before + n, "orders")) return;
  }
}
BENCHMARK(SustainedOrders)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void TradePushes(benchmark::State& state) {
  const int n = Orders();
  for (auto _ : state) {
    Session session;
    if (!session.ok() || !session.Insert(n + kWarmUp) ||
        !SpinUntil([&] { return session.spi().orders.load(std::memory_order_acquire) > 0; })) {
      state.SkipWithError("no resting order to fill");
      return;
    }
    simfront::OrderBook& book = session.trading().book;
    const std::string order = book.LastOrder();
    for (int i = 0; i < kWarmUp; ++i) book.Fill(order, 1);
    if (!SpinUntil([&] { return session.spi().trades.load(std::memory_order_acquire) >= kWarmUp; })) {
      state.SkipWithError("warm-up fills did not arrive");
      return;
    }
    auto send = [&] {
      for (int i = 0; i < n; ++i) book.Fill(order, 1);
    };
    if (!Rate(state, n, send, session.spi().trades, kWarmUp + n, "pushes")) return;
  }
}
BENCHMARK(TradePushes)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
