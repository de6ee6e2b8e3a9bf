// Process log throughput: lines per second through CAPILog (print, split,
// mask, join, scrambled record; the header is rewritten once a second).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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

void BM_LogRequestLine(benchmark::State& state) {
  LogFolder folder;
  CAPILog log;
  if (!log.Open(folder.path.c_str(), "QZTradeAPI", 0, 3)) {
    state.SkipWithError("log not opened");
    return;
  }
  for (auto _ : state) {
    log.Write(1, "[%d]R|%s|%s|%d|%s|%s|%s|%s|%s|%s|%d|%.2f|%s", 3, "0001", "88001234", 6011, "A", "B",
              "88001234", "secret", "IF2403", "1", 2, 3521.4, "GFD");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogRequestLine);

void BM_LogAnswerLine(benchmark::State& state) {
  LogFolder folder;
  CAPILog log;
  if (!log.Open(folder.path.c_str(), "QZTradeAPI", 0, 3)) {
    state.SkipWithError("log not opened");
    return;
  }
  const std::string fields(180, 'x');
  for (auto _ : state) log.Write(1, "[3]A|Y|1|%s|%s", "正确", fields.c_str());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogAnswerLine);

void BM_LogBelowThreshold(benchmark::State& state) {
  LogFolder folder;
  CAPILog log;
  if (!log.Open(folder.path.c_str(), "QZTradeAPI", 5, 3)) {
    state.SkipWithError("log not opened");
    return;
  }
  for (auto _ : state) log.Write(1, "[3]A|Y|1|%d", 42);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogBelowThreshold);

}  // namespace
