// Cost of moving message-sized records through CEventRingQueue between
// threads: throughput of a steady producer/consumer pair, one-hop latency by
// ping-pong over two queues, and the uncontended push+pop cost.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "runtime/ring_queue.h"

namespace {

// Same size as the message record the library's queues carry.
struct MessageSized {
  std::uint64_t seq;
  char body[3496 - sizeof(std::uint64_t)];
};
static_assert(sizeof(MessageSized) == 3496);

constexpr int kWaitMs = 1000;

void BM_Throughput(benchmark::State& state) {
  CEventRingQueue<MessageSized> queue(0);
  std::atomic<bool> stop{false};
  std::thread producer([&] {
    MessageSized m{};
    while (!stop.load(std::memory_order_relaxed)) {
      if (queue.Push(m, 10)) ++m.seq;
    }
  });
  MessageSized out{};
  for (auto _ : state) {
    while (!queue.Pop(out, kWaitMs)) {
    }
    benchmark::DoNotOptimize(out.seq);
  }
  stop = true;
  producer.join();
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(sizeof(MessageSized)));
}
BENCHMARK(BM_Throughput)->UseRealTime();

void BM_OneHopLatency(benchmark::State& state) {
  CEventRingQueue<MessageSized> there(0), back(0);
  std::atomic<bool> stop{false};
  std::thread echo([&] {
    MessageSized m{};
    while (!stop.load(std::memory_order_relaxed)) {
      if (there.Pop(m, 10)) back.Push(m, kWaitMs);
    }
  });
  MessageSized m{};
  for (auto _ : state) {
    ++m.seq;
    there.Push(m, kWaitMs);
    while (!back.Pop(m, kWaitMs)) {
    }
  }
  stop = true;
  echo.join();
  // Two hops per round trip; shown as time per hop.
  state.counters["one_hop"] = benchmark::Counter(2.0 * static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OneHopLatency)->UseRealTime();

void BM_PushPopSameThread(benchmark::State& state) {
  CEventRingQueue<MessageSized> queue(0);
  MessageSized m{};
  for (auto _ : state) {
    queue.Push(m, 0);
    queue.Pop(m, 0);
    benchmark::DoNotOptimize(m);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(sizeof(MessageSized)));
}
BENCHMARK(BM_PushPopSameThread);

}  // namespace
