#pragma once
// A raw TCP ping-pong over loopback: the floor a benchmark of the library's
// own round trips is measured against. An echo thread sends back every
// message of `size` bytes it receives.
//
//   RawPingPong raw;
//   if (!raw.Open(176)) ...;
//   const double us = raw.RoundTripMicros();
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/platform/clock.h"
#include "runtime/platform/net.h"
#include "runtime/platform/thread.h"

namespace bench {

// Median and 99th percentile of the samples as counters "<prefix>p50_us"
// and "<prefix>p99_us" (sorts them).
inline void ReportLatency(benchmark::State& state, std::vector<double>& micros, const char* prefix = "") {
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  state.counters[std::string(prefix) + "p50_us"] = micros[micros.size() / 2];
  state.counters[std::string(prefix) + "p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

inline double Percentile(std::vector<double> micros, int percent) {
  if (micros.empty()) return 0;
  std::sort(micros.begin(), micros.end());
  return micros[std::min(micros.size() - 1, micros.size() * static_cast<std::size_t>(percent) / 100)];
}

class RawPingPong {
 public:
  RawPingPong() = default;
  RawPingPong(const RawPingPong&) = delete;
  RawPingPong& operator=(const RawPingPong&) = delete;
  ~RawPingPong() {
    if (client_ != kNetInvalidHandle) netClose(client_);
    if (started_) thread_.Join();
    if (peer_ != kNetInvalidHandle) netClose(peer_);
    if (listener_ != kNetInvalidHandle) netClose(listener_);
  }

  // Starts the echo peer and connects to it. False when it cannot.
  bool Open(int size) {
    size_ = size;
    message_.assign(static_cast<std::size_t>(size), 'r');
    back_.assign(static_cast<std::size_t>(size), '\0');
    NetError err;
    listener_ = netListenLoopback(0, 4, &port_, &err);
    if (listener_ == kNetInvalidHandle) return false;
    thread_.Start(&RawPingPong::Echo, this, "echo");
    started_ = true;
    client_ = netOpenTcp(&err);
    std::uint32_t loopback = 0;
    netParseDotted("127.0.0.1", &loopback);
    if (netConnect(client_, loopback, port_, &err) != NetStatus::kOk) return false;
    netSetNoDelay(client_, true, &err);
    return true;
  }

  // One message there and back, in microseconds (negative when it failed).
  double RoundTripMicros() {
    NetError err;
    const std::uint64_t start = qz::platform::MonotonicNs();
    if (netSend(client_, message_.data(), message_.size(), &err) <= 0) return -1;
    int got = 0;
    while (got < size_) {
      const long n = netRecv(client_, back_.data() + got, static_cast<std::size_t>(size_ - got), &err);
      if (n <= 0) return -1;
      got += static_cast<int>(n);
    }
    return static_cast<double>(qz::platform::MonotonicNs() - start) / 1000.0;
  }

 private:
  static void Echo(void* self) {
    auto* e = static_cast<RawPingPong*>(self);
    NetError err;
    e->peer_ = netAccept(e->listener_, &err);
    if (e->peer_ == kNetInvalidHandle) return;
    netSetNoDelay(e->peer_, true, &err);
    std::vector<char> buffer(static_cast<std::size_t>(e->size_));
    for (;;) {
      int got = 0;
      while (got < e->size_) {
        const long n = netRecv(e->peer_, buffer.data() + got, static_cast<std::size_t>(e->size_ - got), &err);
        if (n <= 0) return;
        got += static_cast<int>(n);
      }
      if (netSend(e->peer_, buffer.data(), buffer.size(), &err) <= 0) return;
    }
  }

  NetHandle listener_ = kNetInvalidHandle;
  NetHandle peer_ = kNetInvalidHandle;
  NetHandle client_ = kNetInvalidHandle;
  std::uint16_t port_ = 0;
  qz::platform::Thread thread_;
  bool started_ = false;
  int size_ = 0;
  std::vector<char> message_;
  std::vector<char> back_;
};

}  // namespace bench
