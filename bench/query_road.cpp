// The query road through the public interface against the simulated front
// on loopback, after a real login:
//   QueryRows/1000, /10000  a position query answered with that many rows:
//                           time to the first and to the last callback, rows
//                           per second, and beside it, in the same run, a raw
//                           TCP ping-pong of as many exchanges (the query and
//                           one fetch per row) of a row's size (ratio_last is
//                           the figure to watch)
//   LocalInstruments        ReqQryInstrument over the 50,000 instruments of
//                           the login, answered from the session: callbacks
//                           per second
//   WaitingQueries          100 queries made before the login wait on the
//                           query-request thread: its CPU time over two
//                           seconds of waiting (near zero when it does not
//                           spin), then the time from the login's answer to
//                           the last of their answers
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "QZTradeApi.h"
#include "bench/bench_orders.h"
#include "bench/raw_ping_pong.h"
#include "runtime/platform/clock.h"
#include "tools/simfront/trading_front.h"

#include <unistd.h>

namespace {

constexpr std::uint64_t kWaitNs = 120'000'000'000ULL;  // safety net of every wait

using benchorders::Copy;

// Counts what arrives; the caller spins on the counters.
class CountingSpi : public QuazmereAPI::CVarneObluTraderSpi {
 public:
  void OnFrontConnected() override { connected.store(true, std::memory_order_release); }
  void OnRspUserLogin(const CVarneObluRspUserLoginField*, CVarneObluRspInfoField* info, int, bool) override {
    loginCode.store(info != nullptr ? info->ErrorID : -1, std::memory_order_relaxed);
    loggedInNs.store(qz::platform::MonotonicNs());
    loggedIn.store(true, std::memory_order_release);
  }
  void OnRspQryInvestorPosition(const CVarneObluInvestorPositionField*, CVarneObluRspInfoField*, int,
                                bool isLast) override {
    Count(isLast);
  }
  void OnRspQryInstrument(const CVarneObluInstrumentField*, CVarneObluRspInfoField*, int, bool isLast) override {
    Count(isLast);
  }
  void OnRspQryInvestor(const CVarneObluInvestorField*, CVarneObluRspInfoField*, int, bool isLast) override {
    Count(isLast);
  }

  void Count(bool isLast) {
    if (answers.load(std::memory_order_relaxed) == 0) firstNs.store(qz::platform::MonotonicNs());
    answers.fetch_add(1, std::memory_order_release);
    if (isLast) {
      lastNs.store(qz::platform::MonotonicNs());
      lasts.fetch_add(1, std::memory_order_release);
    }
  }
  void Reset() {
    answers = 0;
    lasts = 0;
  }

  std::atomic<bool> connected{false};
  std::atomic<bool> loggedIn{false};
  std::atomic<int> loginCode{-1};
  std::atomic<long> answers{0};
  std::atomic<long> lasts{0};
  std::atomic<std::uint64_t> loggedInNs{0};
  std::atomic<std::uint64_t> firstNs{0};
  std::atomic<std::uint64_t> lastNs{0};
};

template <typename Done>
bool SpinUntil(Done done) {
  const std::uint64_t until = qz::platform::MonotonicNs() + kWaitNs;
  while (!done()) {
    if (qz::platform::MonotonicNs() > until) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  return true;
}

// A program connected to a trading front of its own (logged in on request).
class Session {
 public:
  Session(const simfront::LoginChainOptions& options, const std::function<void(simfront::QueryAnswers&)>& adjust)
      : trading_(options, 0, adjust) {
    char pattern[] = "/tmp/qzbenchXXXXXX";
    if (mkdtemp(pattern) == nullptr || !trading_.front.Start()) return;
    dir_ = pattern;
    api_ = QuazmereAPI::CVarneObluTraderApi::CreateObluTraderApi((dir_ + "/").c_str());
    if (api_ == nullptr) return;
    api_->RegisterSpi(&spi_);
    api_->RegisterFront(("tcp://127.0.0.1:" + std::to_string(trading_.front.Port())).c_str());
    connected_ = api_->Init() == 1 && SpinUntil([&] { return spi_.connected.load(std::memory_order_acquire); });
  }
  ~Session() {
    if (api_ != nullptr) api_->Release();
    trading_.front.Stop();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  bool LogIn() {
    if (!connected_) return false;
    CVarneObluReqUserLoginField login;
    std::memset(&login, 0, sizeof login);
    Copy(login.BrokerID, "8888");
    Copy(login.UserID, "10001");
    Copy(login.Password, "secret");
    if (api_->ReqUserLogin(&login, 1) != 0) return false;
    return SpinUntil([&] { return spi_.loggedIn.load(std::memory_order_acquire); }) && spi_.loginCode.load() == 0;
  }
  bool connected() const { return connected_; }
  CountingSpi& spi() { return spi_; }
  QuazmereAPI::CVarneObluTraderApi& api() { return *api_; }

 private:
  simfront::TradingFront trading_;
  CountingSpi spi_;
  std::string dir_;
  QuazmereAPI::CVarneObluTraderApi* api_ = nullptr;
  bool connected_ = false;
};

template <typename Record>
Record Asking() {
  Record r;
  std::memset(&r, 0, sizeof r);
  Copy(r.BrokerID, "8888");
  Copy(r.InvestorID, "10001");
  return r;
}

std::string PositionRow(int i) {
  return simfront::SimRow({{3, "F1"}, {5, "cu" + std::to_string(2701 + i)}, {6, "0"}, {7, "3"}, {9, "2"},
                           {20, "1"}, {21, "1"}, {22, "4000.5"}, {23, "3999.5"}, {24, "0"}, {27, "10.25"}});
}

void QueryRows(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  std::vector<std::string> answer;
  for (int i = 0; i < rows; ++i) answer.push_back(PositionRow(i));
  for (auto _ : state) {
    Session session(simfront::LoginChainOptions(), [&](simfront::QueryAnswers& a) { a.SetRows(6014, answer); });
    if (!session.LogIn()) {
      state.SkipWithError("could not log in to the simulated front");
      return;
    }
    // A warm-up query logs the query channel in.
    CountingSpi& spi = session.spi();
    auto investor = Asking<CVarneObluQryInvestorField>();
    if (session.api().ReqQryInvestor(&investor, 2) != 0 || !SpinUntil([&] { return spi.lasts.load() >= 1; })) {
      state.SkipWithError("the warm-up query had no answer");
      return;
    }
    spi.Reset();
    auto position = Asking<CVarneObluQryInvestorPositionField>();
    const std::uint64_t start = qz::platform::MonotonicNs();
    if (session.api().ReqQryInvestorPosition(&position, 3) != 0 || !SpinUntil([&] { return spi.lasts.load() >= 1; })) {
      state.SkipWithError("the position query had no last answer");
      return;
    }
    const double firstMs = static_cast<double>(spi.firstNs.load() - start) / 1e6;
    const double lastMs = static_cast<double>(spi.lastNs.load() - start) / 1e6;

    // The floor: as many exchanges of a row's size over a raw socket.
    bench::RawPingPong raw;
    if (!raw.Open(static_cast<int>(answer.front().size()) + 4)) {
      state.SkipWithError("raw ping-pong could not connect");
      return;
    }
    for (int i = 0; i < 200; ++i) raw.RoundTripMicros();
    const std::uint64_t rawStart = qz::platform::MonotonicNs();
    for (int i = 0; i <= rows; ++i) raw.RoundTripMicros();
    const double rawMs = static_cast<double>(qz::platform::MonotonicNs() - rawStart) / 1e6;

    state.counters["rows"] = rows;
    state.counters["first_ms"] = firstMs;
    state.counters["last_ms"] = lastMs;
    state.counters["rows_per_s"] = rows / (lastMs / 1000.0);
    state.counters["raw_ms"] = rawMs;
    state.counters["ratio_last"] = rawMs > 0 ? lastMs / rawMs : 0;
  }
}
BENCHMARK(QueryRows)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void LocalInstruments(benchmark::State& state) {
  simfront::LoginChainOptions options;
  options.InstrumentCount = 50000;
  for (auto _ : state) {
    Session session(options, {});
    if (!session.LogIn()) {
      state.SkipWithError("could not log in to the simulated front");
      return;
    }
    CountingSpi& spi = session.spi();
    spi.Reset();
    CVarneObluQryInstrumentField all{};
    const std::uint64_t start = qz::platform::MonotonicNs();
    if (session.api().ReqQryInstrument(&all, 4) != 0 || !SpinUntil([&] { return spi.lasts.load() >= 1; })) {
      state.SkipWithError("the instrument query had no last answer");
      return;
    }
    const double seconds = static_cast<double>(spi.lastNs.load() - start) / 1e9;
    state.counters["callbacks"] = static_cast<double>(spi.answers.load());
    state.counters["callbacks_per_s"] = static_cast<double>(spi.answers.load()) / seconds;
  }
}
BENCHMARK(LocalInstruments)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// CPU time (user + system, seconds) of this process's thread whose name
// begins with `prefix`; -1 when there is none.
double ThreadCpuSeconds(const std::string& prefix) {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name.rfind(prefix, 0) != 0) continue;
    std::ifstream statFile(task.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    // Fields after the parenthesised name: state is field 3, utime 14, stime 15.
    std::istringstream rest(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long utime = 0;
    long stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
      if (i == 14) utime = std::stol(field);
      if (i == 15) stime = std::stol(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  return -1;
}

void WaitingQueries(benchmark::State& state) {
  constexpr int kQueries = 100;
  for (auto _ : state) {
    Session session(simfront::LoginChainOptions(), {});
    if (!session.connected()) {
      state.SkipWithError("could not connect to the simulated front");
      return;
    }
    CountingSpi& spi = session.spi();
    auto investor = Asking<CVarneObluQryInvestorField>();
    for (int i = 0; i < kQueries; ++i) session.api().ReqQryInvestor(&investor, 10 + i);
    // The thread's name as the system keeps it (15 characters).
    const std::string thread = std::string("CTraderReqQryThread").substr(0, 15);
    const double before = ThreadCpuSeconds(thread);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double after = ThreadCpuSeconds(thread);
    if (before < 0 || after < 0) {
      state.SkipWithError("no query-request thread found");
      return;
    }
    if (!session.LogIn() || !SpinUntil([&] { return spi.lasts.load() >= kQueries; })) {
      state.SkipWithError("the waiting queries were not all answered");
      return;
    }
    state.counters["queries"] = kQueries;
    state.counters["waiting_cpu_ms"] = (after - before) * 1000.0;
    // From the login's answer to the last waiting query's answer.
    state.counters["answered_after_login_ms"] =
        static_cast<double>(spi.lastNs.load() - spi.loggedInNs.load()) / 1e6;
  }
}
BENCHMARK(WaitingQueries)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
