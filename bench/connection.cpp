// Connection benchmarks over loopback against the simulated front:
//   RequestRoundTrip   one request and its answer (protocol 1257: LZO + DES
//                      with rotating keys), median and p99 per iteration,
//                      each followed by a raw TCP ping-pong moving the same
//                      package sizes over a bare socket (raw_), the floor the
//                      connection is measured against
//   PushThroughput     pushes per second from the front to the caller's
//                      QZI_ReceivePushData_B2C
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/raw_ping_pong.h"
#include "bench/spin_budget.h"
#include "comm/qzi_api.h"
#include "runtime/platform/clock.h"
#include "runtime/platform/net.h"
#include "runtime/platform/thread.h"
#include "tools/simfront/sim_front.h"

namespace {

constexpr int kPayload = 128;

const std::string& Payload() {
  static const std::string payload(kPayload, 'p');
  return payload;
}

using bench::ReportLatency;

SInitOptionsField BenchOptions() {
  SInitOptionsField o;
  std::memset(&o, 0, sizeof o);
  o.Size = sizeof o;
  o.DefaultTimeout = 5000;
  o.PushSwitch = 1;
  o.PushQueueSize = -1024;
  o.DataQueueSize = 64;
  o.ConnectionCount = 2;
  return o;
}

// The library initialised, connection 0 logged in to a front on loopback.
struct Line {
  std::unique_ptr<simfront::Front> front;
  bool ok = false;
  explicit Line(simfront::Scenario scenario, int protocolWord = 0x204E9) {
    SInitOptionsField options = BenchOptions();
    if (QZI_InitSystem_B2C(&options) != 0) return;
    front = std::make_unique<simfront::Front>(std::move(scenario));
    if (!front->Start()) return;
    SServerAddrField server;
    std::memset(&server, 0, sizeof server);
    for (SServerSlotField& slot : server.Servers) {
      std::strcpy(slot.Host, "127.0.0.1");
      slot.Port = front->Port();
    }
    char reply[8193];
    const std::string login = "R|00AABBCCDDEE|1|6011|9999|other#pi|u1001|pw|127.0.0.1|1|1||||||||||||";
    ok = QZI_StartConnect_B2C(0) == 0 &&
         QZI_Open_B2C(0, &server, protocolWord, nullptr, 0, login.c_str(), reply, nullptr, -2) == 0;
  }
  ~Line() {
    QZI_CleanUp_B2C();
    front.reset();
  }
};

void RequestRoundTrip(benchmark::State& state) {
  simfront::Scenario scenario;
  scenario.On(6060, [](const simfront::Request& r) {
    return simfront::Answer::Raw("A|" + r.Field(1) + "|" + r.Field(2) + "|Y|0||" + Payload() + "|");
  });
  Line line(scenario, static_cast<int>(state.range(0)));
  if (!line.ok) {
    state.SkipWithError("could not log in to the simulated front");
    return;
  }
  const std::string request = "R||1|6060|9999||u1001|pw|" + Payload() + "|";
  char reply[8193];
  auto send = [&] { return QZI_SendToServer_B2C(0, 6060, request.c_str(), reply, nullptr, -2) == 0; };
  for (int i = 0; i < 200; ++i) {
    if (!send()) {
      state.SkipWithError("request failed");
      return;
    }
  }
  // The packages one request really moves, as the front saw them.
  const std::vector<simfront::FrontStamp> stamps = line.front->Stamps();
  if (stamps.empty() || stamps.back().OutBytes.empty()) {
    state.SkipWithError("the front stamped no request");
    return;
  }
  bench::RawPingPong raw;
  if (!raw.Open(stamps.back().InBytes, stamps.back().OutBytes)) {
    state.SkipWithError("raw ping-pong could not connect");
    return;
  }
  for (int i = 0; i < 200; ++i) raw.RoundTripMicros();
  std::vector<double> micros, floor;
  micros.reserve(200000);
  floor.reserve(200000);
  for (auto _ : state) {
    const std::uint64_t start = qz::platform::MonotonicNs();
    if (!send()) {
      state.SkipWithError("request failed");
      break;
    }
    micros.push_back(static_cast<double>(qz::platform::MonotonicNs() - start) / 1000.0);
    floor.push_back(raw.RoundTripMicros());
  }
  const double rawP50 = bench::Percentile(floor, 50);
  state.counters["ratio_p50"] = rawP50 > 0 ? bench::Percentile(micros, 50) / rawP50 : 0;
  state.counters["bytes_out"] = stamps.back().InBytes;
  state.counters["bytes_back"] = stamps.back().OutBytes.front();
  ReportLatency(state, micros);
  ReportLatency(state, floor, "raw_");
}
// 0x204E9: protocol 1257 (LZO, DES with rotating keys) as the trader side
// opens it; 0x203E8: protocol 1000 (framed, no cipher, no compression).
// Each request is followed by a raw TCP ping-pong of the same package sizes
// (raw_), the floor the connection is measured against.
BENCHMARK(RequestRoundTrip)->Arg(0x204E9)->Arg(0x203E8)->UseRealTime();

void PushThroughput(benchmark::State& state) {
  Line line{simfront::Scenario(), static_cast<int>(state.range(0))};
  if (!line.ok) {
    state.SkipWithError("could not log in to the simulated front");
    return;
  }
  auto session = line.front->SessionAt(0);
  const std::string push = "B|1|77|15002|" + Payload() + "|";
  constexpr int kBatch = 512;
  char buffer[8193];
  std::int64_t pushes = 0;
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) session->Push(push);
    for (int i = 0; i < kBatch; ++i) {
      int from = 0;
      int length = 0;
      if (QZI_ReceivePushData_B2C(&from, buffer, &length, nullptr, 5000) != 0) {
        state.SkipWithError("push lost");
        return;
      }
    }
    pushes += kBatch;
  }
  state.SetItemsProcessed(pushes);
}
BENCHMARK(PushThroughput)->Arg(0x204E9)->Arg(0x203E8)->UseRealTime();

}  // namespace
