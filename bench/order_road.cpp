// The order road through the public interface against the simulated front
// on loopback, after a real login (sequenced push):
//   OrderRoundTrip     ReqOrderInsert to the order's first OnRtnOrder, one
//                      order at a time after a warm-up, each followed by a
//                      raw TCP ping-pong that moves the same packages (the
//                      request out, the answer and the push back) with the
//                      same wait: the road (p50_us, p99_us), the front's own
//                      time per order as it stamps it (front_), the
//                      library's share, road minus front (lib_), the raw
//                      figures (raw_) and their ratios (ratio_p50,
//                      lib_ratio_p50, ratio_p99), the time of the
//                      ReqOrderInsert call itself (insert_call_); then the
//                      library's CPU time per order (cpu_us_per_order); with
//                      the library's spinning off (spin_us:0) and at its
//                      default
//   SustainedOrders    orders sent back to back: orders per second until the
//                      last one's first OnRtnOrder
//   TradePushes        fills pushed by the front: pushes per second reaching
//                      OnRtnTrade
//   IdleLibrary        the CPU time per second while a logged-in library has
//                      nothing to do: the process's, and its own threads'
//                      with their wake-ups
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
#include "bench/spin_budget.h"
#include "runtime/platform/clock.h"
#include "runtime/platform/thread.h"
#include "runtime/spin_wait.h"
#include "session/queues/function_numbers.h"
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
  // How long the last RoundTrip's ReqOrderInsert call took, in microseconds.
  double LastInsertMicros() const { return lastInsertUs_; }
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
    lastInsertUs_ = static_cast<double>(qz::platform::MonotonicNs() - start) / 1000.0;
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
  double lastInsertUs_ = 0;
  bool ok_ = false;
};

// The front's stamps of the order inserts it has answered so far.
std::vector<simfront::FrontStamp> InsertStamps(const simfront::Front& front) {
  std::vector<simfront::FrontStamp> inserts;
  for (simfront::FrontStamp& s : front.Stamps()) {
    if (s.Function == kFnOrderInsert) inserts.push_back(std::move(s));
  }
  return inserts;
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

// The library's CPU time per order: what the process used while `orders`
// orders went round, less the caller's thread (it spins on the callback
// counter) and the front's session thread.
double LibraryCpuMicrosPerOrder(Session& session, int orders) {
  simfront::Front& front = session.trading().front;
  const std::size_t stamped = InsertStamps(front).size();
  const std::uint64_t process = qz::platform::ProcessCpuNs();
  const std::uint64_t caller = qz::platform::ThreadCpuNs();
  const std::uint64_t frontCpu = front.SessionCpuNs();
  for (int i = 0; i < orders; ++i) {
    if (session.RoundTrip() < 0) return -1;
  }
  // The front's CPU is read when it closes its last stamp.
  SpinUntil([&] { return InsertStamps(front).size() >= stamped + static_cast<std::size_t>(orders); });
  const std::uint64_t callerUsed = qz::platform::ThreadCpuNs() - caller;
  const std::uint64_t frontUsed = front.SessionCpuNs() - frontCpu;
  const std::uint64_t processUsed = qz::platform::ProcessCpuNs() - process;
  const std::uint64_t others = callerUsed + frontUsed;
  return processUsed > others ? static_cast<double>(processUsed - others) / 1000.0 / orders : 0;
}

// One order round trip, then one raw ping-pong of the same bytes, n times:
// both see the same machine at the same moments. The raw client sends the
// order's request package and waits, as the program here does for its
// OnRtnOrder (yielding), for the answer's and the push's packages.
void OrderRoundTrip(benchmark::State& state) {
  const int n = Orders();
  const int budgetBefore = qz::SpinBudgetUs();
  qz::SetSpinBudgetUs(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Session session;
    if (!WarmedUp(state, session)) return;
    simfront::Front& front = session.trading().front;
    const std::vector<simfront::FrontStamp> warm = InsertStamps(front);
    if (warm.empty() || warm.back().OutBytes.empty()) {
      state.SkipWithError("the front stamped no order");
      return;
    }
    const simfront::FrontStamp sizes = warm.back();
    bench::RawPingPong raw;
    if (!raw.Open(sizes.InBytes, sizes.OutBytes, bench::RawPingPong::Wait::kSpin)) {
      state.SkipWithError("raw ping-pong could not connect");
      return;
    }
    for (int i = 0; i < kWarmUp; ++i) raw.RoundTripMicros();
    front.ClearStamps();
    std::vector<double> road, floor, calls;
    road.reserve(static_cast<std::size_t>(n));
    floor.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      const double us = session.RoundTrip();
      const double rawUs = raw.RoundTripMicros();
      if (us < 0 || rawUs < 0) {
        state.SkipWithError("an order had no OnRtnOrder, or the raw ping-pong failed");
        return;
      }
      road.push_back(us);
      floor.push_back(rawUs);
      calls.push_back(session.LastInsertMicros());
    }
    SpinUntil([&] { return InsertStamps(front).size() >= static_cast<std::size_t>(n); });
    const std::vector<simfront::FrontStamp> stamps = InsertStamps(front);
    if (stamps.size() != static_cast<std::size_t>(n)) {
      state.SkipWithError("the front did not stamp every order");
      return;
    }
    std::vector<double> frontShare, library;
    for (int i = 0; i < n; ++i) {
      const double f = static_cast<double>(stamps[static_cast<std::size_t>(i)].Ns) / 1000.0;
      frontShare.push_back(f);
      library.push_back(road[static_cast<std::size_t>(i)] - f);
    }
    const double rawP50 = bench::Percentile(floor, 50);
    const double rawP99 = bench::Percentile(floor, 99);
    state.counters["ratio_p50"] = rawP50 > 0 ? bench::Percentile(road, 50) / rawP50 : 0;
    state.counters["lib_ratio_p50"] = rawP50 > 0 ? bench::Percentile(library, 50) / rawP50 : 0;
    state.counters["ratio_p99"] = rawP99 > 0 ? bench::Percentile(road, 99) / rawP99 : 0;
    bench::ReportLatency(state, road);
    bench::ReportLatency(state, floor, "raw_");
    bench::ReportLatency(state, library, "lib_");
    bench::ReportLatency(state, frontShare, "front_");
    bench::ReportLatency(state, calls, "insert_call_");
    state.counters["cpu_us_per_order"] = LibraryCpuMicrosPerOrder(session, n / 2 > 0 ? n / 2 : 1);
    state.counters["orders"] = n;
    state.counters["bytes_out"] = sizes.InBytes;
    int back = 0;
    for (int b : sizes.OutBytes) back += b;
    state.counters["bytes_back"] = back;
  }
  qz::SetSpinBudgetUs(budgetBefore);
}
// range(0): the spin budget of the library's waits in microseconds (0: off).
BENCHMARK(OrderRoundTrip)
    ->Arg(0)
    ->Arg(qz::kDefaultSpinBudgetUs)
    ->ArgName("spin_us")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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

// CPU time (ns) and sleeps (voluntary context switches) of the library's
// own threads so far: every thread of the process but the program's and the
// simulated front's. Read from Linux's per-thread statistics.
struct ThreadUse {
  std::uint64_t cpuNs = 0;
  std::uint64_t sleeps = 0;
};
ThreadUse LibraryThreadUse() {
  ThreadUse use;
  const std::string self = std::to_string(qz::platform::CurrentThreadId());
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    const std::string dir = task.path().string();
    if (task.path().filename() == self) continue;
    std::string name;
    if (std::FILE* f = std::fopen((dir + "/comm").c_str(), "r")) {
      char text[64] = {};
      if (std::fgets(text, sizeof text, f) != nullptr) name = text;
      std::fclose(f);
    }
    if (name.rfind("sim", 0) == 0 || name.rfind("echo", 0) == 0) continue;
    if (std::FILE* f = std::fopen((dir + "/schedstat").c_str(), "r")) {
      unsigned long long ns = 0;
      if (std::fscanf(f, "%llu", &ns) == 1) use.cpuNs += ns;
      std::fclose(f);
    }
    if (std::FILE* f = std::fopen((dir + "/status").c_str(), "r")) {
      char line[128];
      unsigned long long n = 0;
      while (std::fgets(line, sizeof line, f) != nullptr) {
        if (std::sscanf(line, "voluntary_ctxt_switches: %llu", &n) == 1) use.sleeps += n;
      }
      std::fclose(f);
    }
  }
  return use;
}

// A logged-in library with nothing to do, after orders have kept its
// threads busy, per second: the CPU the whole process uses while it idles
// (cpu_ms_per_s: the front's threads and timers included; the program
// sleeps), and the library's own threads' share (lib_cpu_ms_per_s) and
// sleeps (lib_wakes_per_s: each is a wake-up).
void IdleLibrary(benchmark::State& state) {
  for (auto _ : state) {
    Session session;
    if (!WarmedUp(state, session)) return;
    // Long enough for every wait to have run into its time-out once.
    qz::platform::SleepMs(500);
    const std::uint64_t wall = qz::platform::MonotonicNs();
    const std::uint64_t cpu = qz::platform::ProcessCpuNs();
    const ThreadUse before = LibraryThreadUse();
    qz::platform::SleepMs(2000);
    const ThreadUse after = LibraryThreadUse();
    const double seconds = static_cast<double>(qz::platform::MonotonicNs() - wall) / 1e9;
    state.counters["cpu_ms_per_s"] = static_cast<double>(qz::platform::ProcessCpuNs() - cpu) / 1e6 / seconds;
    state.counters["lib_cpu_ms_per_s"] = static_cast<double>(after.cpuNs - before.cpuNs) / 1e6 / seconds;
    state.counters["lib_wakes_per_s"] = static_cast<double>(after.sleeps - before.sleeps) / seconds;
  }
}
BENCHMARK(IdleLibrary)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
