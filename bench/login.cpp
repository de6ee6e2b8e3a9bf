// A program's login through the public interface, from ReqUserLogin to
// OnRspUserLogin, against the simulated front on loopback: the one-answer
// synchronisation (short path) and the long path with a full instrument load.
// Every iteration is a new instance in a new flow folder, so no instrument
// cache spares the load; creating, connecting and releasing it is not timed.
#include <benchmark/benchmark.h>

#include <memory>

#include "tests/e2e/e2e_program.h"
#include "tools/simfront/login_chain_scenario.h"
#include "tools/simfront/sim_front.h"

namespace {

void RunLogins(benchmark::State& state, const simfront::LoginChainOptions& options) {
  simfront::Front front{simfront::LoginChainScenario(options).Build()};
  if (!front.Start()) {
    state.SkipWithError("front did not start");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto program = std::make_unique<e2e::Program>();
    const bool connected = program->Connect({front.Port()});
    state.ResumeTiming();
    if (!connected) {
      state.SkipWithError("no OnFrontConnected");
      break;
    }
    const e2e::LoginAnswer answer = program->Login();
    state.PauseTiming();
    program.reset();
    state.ResumeTiming();
    if (!answer.delivered || answer.code != 0) {
      state.SkipWithError("login failed");
      break;
    }
  }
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
