// A program's login through the public interface, from ReqUserLogin to
// OnRspUserLogin, against the simulated front on loopback: the one-answer
// synchronisation (short path) and the long path with a full instrument load.
// Every iteration is a new instance in a new flow folder, so no instrument
// cache spares the load; creating, connecting and releasing it is not timed.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/raw_ping_pong.h"
#include "bench/spin_budget.h"
#include "runtime/platform/clock.h"
#include "tests/e2e/e2e_program.h"
#include "tools/simfront/login_chain_scenario.h"
#include "tools/simfront/sim_front.h"

namespace {

// The floor of a login that fetches `records` records one round trip each:
// that many raw TCP round trips of the fetch's package sizes (as the front
// saw the last fetch), in milliseconds, and the login's ratio to it.
void ReportFloor(benchmark::State& state, const simfront::Front& front, int records, double loginMs) {
  simfront::FrontStamp fetch;
  for (const simfront::FrontStamp& s : front.Stamps()) {
    if (s.Function == 0 && !s.OutBytes.empty()) fetch = s;
  }
  bench::RawPingPong raw;
  if (fetch.OutBytes.empty() || !raw.Open(fetch.InBytes, fetch.OutBytes)) return;
  std::vector<double> micros;
  for (int i = 0; i < 2200; ++i) {
    const double us = raw.RoundTripMicros();
    if (i >= 200 && us >= 0) micros.push_back(us);
  }
  const double floorMs = records * bench::Percentile(micros, 50) / 1000.0;
  state.counters["floor_ms"] = floorMs;
  state.counters["ratio_to_floor"] = floorMs > 0 ? loginMs / floorMs : 0;
}

void RunLogins(benchmark::State& state, const simfront::LoginChainOptions& options) {
  simfront::Front front{simfront::LoginChainScenario(options).Build()};
  if (!front.Start()) {
    state.SkipWithError("front did not start");
    return;
  }
  double loginMs = 0;
  int logins = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto program = std::make_unique<e2e::Program>();
    const bool connected = program->Connect({front.Port()});
    state.ResumeTiming();
    if (!connected) {
      state.SkipWithError("no OnFrontConnected");
      break;
    }
    const std::uint64_t start = qz::platform::MonotonicNs();
    const e2e::LoginAnswer answer = program->Login();
    loginMs += static_cast<double>(qz::platform::MonotonicNs() - start) / 1e6;
    ++logins;
    state.PauseTiming();
    program.reset();
    state.ResumeTiming();
    if (!answer.delivered || answer.code != 0) {
      state.SkipWithError("login failed");
      break;
    }
  }
  if (!options.ShortPath && logins > 0) ReportFloor(state, front, options.InstrumentCount, loginMs / logins);
}

void BM_LoginShortPath(benchmark::State& state) {
  simfront::LoginChainOptions options;
  options.ShortPath = true;
  RunLogins(state, options);
}
BENCHMARK(BM_LoginShortPath)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// range(0): instruments of the full load.
void BM_LoginLongPathFullLoad(benchmark::State& state) {
  simfront::LoginChainOptions options;
  options.InstrumentCount = static_cast<int>(state.range(0));
  RunLogins(state, options);
  state.counters["instruments"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_LoginLongPathFullLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(1000)->Iterations(10);
BENCHMARK(BM_LoginLongPathFullLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(50000)->Iterations(3);

}  // namespace
