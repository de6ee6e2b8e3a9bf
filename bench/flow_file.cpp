// Flow-file throughput with 3496-byte records: append (buffer of 300
// records, the largest) and full replay from position 0.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/index_file_queue.h"

namespace {

// Measures CIndexFileQueue by itself, with no session or network around it. The append run writes
// to one queue that stays open for the whole timed loop; the replay run first fills a file and
// then opens a new reader for each pass, so opening counts towards its figure. Writer and reader
// meet through the same folder, number 1 and name bench.
constexpr uint32_t kRecordSize = 3496;
constexpr int kCache = 300;

struct FlowFolder {
  std::string path;
  FlowFolder() {
    char pattern[] = "/tmp/qz_bench_flow_XXXXXX";
    path = mkdtemp(pattern) != nullptr ? pattern : "/tmp";
  }
  ~FlowFolder() {
    // Takes the error here, so that a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

void BM_FlowAppend(benchmark::State& state) {
  FlowFolder folder;
  // Declared after the folder and so destroyed before it: the queue is gone when its directory is
  // removed.
  CIndexFileQueue q;
  q.SetFlowDir(folder.path.c_str());
  if (!q.Open(CIndexFileQueue::kAppend, 1, "bench", kCache, true)) {
    state.SkipWithError("flow file not opened");
    return;
  }
  const std::vector<char> record(kRecordSize, 'r');
  uint64_t sequence = 0;
  for (auto _ : state) {
    ++sequence;
    benchmark::DoNotOptimize(q.AppendWithSequence(sequence, sequence, record.data(), kRecordSize));
  }
  q.Close();
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * kRecordSize);
}
BENCHMARK(BM_FlowAppend);

// Replays a file of state.range(0) records, one full pass per iteration.
void BM_FlowReplay(benchmark::State& state) {
  const int64_t count = state.range(0);
  FlowFolder folder;
  {
    // The block ends the writer's life before the first reader opens the file.
    CIndexFileQueue q;
    q.SetFlowDir(folder.path.c_str());
    q.Open(CIndexFileQueue::kAppend, 1, "bench", kCache, true);
    const std::vector<char> record(kRecordSize, 'r');
    for (int64_t i = 0; i < count; ++i) {
      q.AppendWithSequence(static_cast<uint64_t>(i), static_cast<uint64_t>(i), record.data(), kRecordSize);
    }
  }
  std::vector<char> buffer(CIndexFileQueue::kMaxRecordLength);
  for (auto _ : state) {
    CIndexFileQueue q;
    q.SetFlowDir(folder.path.c_str());
    if (!q.Open(CIndexFileQueue::kRead, 1, "bench", kCache, false)) {
      state.SkipWithError("flow file not opened");
      return;
    }
    uint64_t sequence, key;
    uint32_t length;
    for (int64_t p = 0; p < count; ++p) {
      const int rc = q.Read(static_cast<uint64_t>(p), &sequence, &key, buffer.data(),
                            static_cast<uint32_t>(buffer.size()), &length);
      if (rc != static_cast<int>(kRecordSize)) {
        state.SkipWithError("short replay");
        return;
      }
    }
  }
  // One pass counts as count records: with 20000, that is 20000 items and 69,920,000 bytes.
  state.SetItemsProcessed(state.iterations() * count);
  state.SetBytesProcessed(state.iterations() * count * kRecordSize);
}
BENCHMARK(BM_FlowReplay)->Arg(20000);

}  // namespace
