// Process log throughput: lines per second through CAPILog (print, split,
// mask, join, scrambled record; the header is rewritten once a second),
// each line written at once (batched:0) or gathered in the batch
// (batched:1), from one thread and from four at once.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "api/trader_log.h"
#include "runtime/api_log.h"

namespace {

struct LogFolder {
  std::string path;
  LogFolder() {
    char pattern[] = "/tmp/qz_bench_log_XXXXXX";
    path = mkdtemp(pattern) != nullptr ? pattern : "/tmp";
  }
  ~LogFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

// One log for all threads of a run, opened by the first thread before the
// timed loop (whose start all threads pass together) and replaced by the
// next run's.
struct SharedLog {
  std::unique_ptr<LogFolder> folder;
  std::unique_ptr<CAPILog> log;
  bool open = false;
};
SharedLog g_shared;

void Begin(benchmark::State& state, int level) {
  if (state.thread_index() == 0) {
    g_shared.log.reset();
    g_shared.folder = std::make_unique<LogFolder>();
    g_shared.log = std::make_unique<CAPILog>();
    g_shared.open = g_shared.log->Open(g_shared.folder->path.c_str(), "QZTradeAPI", level, 3);
  }
}

void End(benchmark::State& state) {
  if (!g_shared.open) state.SkipWithError("log not opened");
  state.SetItemsProcessed(state.iterations());
}

void BM_LogRequestLine(benchmark::State& state) {
  const bool batched = state.range(0) != 0;
  Begin(state, 0);
  for (auto _ : state) {
    CAPILog* log = g_shared.log.get();
    if (batched) {
      log->WriteBatched(1, "[%d]R|%s|%s|%d|%s|%s|%s|%s|%s|%s|%d|%.2f|%s", 3, "0001", "88001234", 6011, "A", "B",
                        "88001234", "secret", "IF2403", "1", 2, 3521.4, "GFD");
    } else {
      log->Write(1, "[%d]R|%s|%s|%d|%s|%s|%s|%s|%s|%s|%d|%.2f|%s", 3, "0001", "88001234", 6011, "A", "B",
                 "88001234", "secret", "IF2403", "1", 2, 3521.4, "GFD");
    }
  }
  End(state);
}
BENCHMARK(BM_LogRequestLine)->ArgName("batched")->Arg(0)->Arg(1)->Threads(1)->Threads(4)->UseRealTime();

void BM_LogAnswerLine(benchmark::State& state) {
  const bool batched = state.range(0) != 0;
  Begin(state, 0);
  const std::string fields(180, 'x');
  for (auto _ : state) {
    CAPILog* log = g_shared.log.get();
    if (batched) {
      log->WriteBatched(1, "[3]A|Y|1|%s|%s", "正确", fields.c_str());
    } else {
      log->Write(1, "[3]A|Y|1|%s|%s", "正确", fields.c_str());
    }
  }
  End(state);
}
BENCHMARK(BM_LogAnswerLine)->ArgName("batched")->Arg(0)->Arg(1)->UseRealTime();

void BM_LogBelowThreshold(benchmark::State& state) {
  Begin(state, 5);
  for (auto _ : state) g_shared.log->Write(1, "[3]A|Y|1|%d", 42);
  End(state);
}
BENCHMARK(BM_LogBelowThreshold);

// The call trace of an order notification (every field of the record), as
// the push thread writes it for each OnRtnOrder.
void BM_TraceOrderNotification(benchmark::State& state) {
  LogFolder folder;
  if (!ApiLog().Open(folder.path.c_str(), "QZTradeAPI", 0, 3)) {
    state.SkipWithError("log not opened");
    return;
  }
  CVarneObluOrderField order{};
  std::snprintf(order.BrokerID, sizeof order.BrokerID, "8888");
  std::snprintf(order.InvestorID, sizeof order.InvestorID, "10001");
  std::snprintf(order.InstrumentID, sizeof order.InstrumentID, "cu2701");
  std::snprintf(order.OrderRef, sizeof order.OrderRef, "000000000017");
  std::snprintf(order.ExchangeID, sizeof order.ExchangeID, "SHFE");
  std::snprintf(order.StatusMsg, sizeof order.StatusMsg, "all traded");
  order.LimitPrice = 3812.4;
  order.Volume = 3;
  order.Direction = '0';
  for (auto _ : state) CTraderLog::OnRtnOrder_Log(&order);
  state.SetItemsProcessed(state.iterations());
  ApiLog().Close();
}
BENCHMARK(BM_TraceOrderNotification);

}  // namespace
