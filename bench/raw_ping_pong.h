#pragma once
// A raw TCP ping-pong over loopback: the floor a benchmark of the library's
// own round trips is measured against. The client sends one message of
// `out` bytes; the echo thread reads it whole and answers with one send per
// entry of `back` (as a front sends an answer and then a push); the round
// trip ends when all of them have arrived.
//
//   RawPingPong raw;
//   if (!raw.Open(144, {160, 184}, RawPingPong::Wait::kSpin)) ...;
//   const double us = raw.RoundTripMicros();
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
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

// The given percentile of the samples (sorts them).
inline double Percentile(std::vector<double>& micros, int percent) {
  if (micros.empty()) return 0;
  std::sort(micros.begin(), micros.end());
  return micros[std::min(micros.size() - 1, micros.size() * static_cast<std::size_t>(percent) / 100)];
}

class RawPingPong {
 public:
  // How the client waits for the answer: asleep in the kernel, or looking
  // again and again, yielding between looks (as a program that spins on its
  // callbacks' counters).
  enum class Wait { kBlock, kSpin };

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
  bool Open(int out, std::vector<int> back, Wait wait = Wait::kBlock) {
    out_ = out;
    back_ = std::move(back);
    if (out_ <= 0 || back_.empty()) return false;
    backTotal_ = std::accumulate(back_.begin(), back_.end(), 0);
    wait_ = wait;
    message_.assign(static_cast<std::size_t>(out_), 'r');
    received_.assign(static_cast<std::size_t>(backTotal_), '\0');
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
    if (wait_ == Wait::kSpin) netSetNonBlocking(client_, true, &err);
    return true;
  }
  bool Open(int size) { return Open(size, {size}); }

  // One message there and the answers back, in microseconds (negative when
  // it failed).
  double RoundTripMicros() {
    NetError err;
    const std::uint64_t start = qz::platform::MonotonicNs();
    int sent = 0;
    while (sent < out_) {
      const long n = netSend(client_, message_.data() + sent, static_cast<std::size_t>(out_ - sent), &err);
      if (n <= 0 && err.status != NetStatus::kWouldBlock) return -1;
      if (n > 0) sent += static_cast<int>(n);
    }
    int got = 0;
    while (got < backTotal_) {
      const long n = netRecv(client_, received_.data() + got, static_cast<std::size_t>(backTotal_ - got), &err);
      if (n < 0 && err.status == NetStatus::kWouldBlock) {
        qz::platform::SleepMs(0);
        continue;
      }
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
    std::vector<char> in(static_cast<std::size_t>(e->out_));
    std::vector<char> answer(static_cast<std::size_t>(e->backTotal_), 'a');
    for (;;) {
      int got = 0;
      while (got < e->out_) {
        const long n = netRecv(e->peer_, in.data() + got, static_cast<std::size_t>(e->out_ - got), &err);
        if (n <= 0) return;
        got += static_cast<int>(n);
      }
      const char* at = answer.data();
      for (const int size : e->back_) {
        if (netSend(e->peer_, at, static_cast<std::size_t>(size), &err) != size) return;
        at += size;
      }
    }
  }

  NetHandle listener_ = kNetInvalidHandle;
  NetHandle peer_ = kNetInvalidHandle;
  NetHandle client_ = kNetInvalidHandle;
  std::uint16_t port_ = 0;
  qz::platform::Thread thread_;
  bool started_ = false;
  int out_ = 0;
  std::vector<int> back_;
  int backTotal_ = 0;
  Wait wait_ = Wait::kBlock;
  std::vector<char> message_;
  std::vector<char> received_;
};

}  // namespace bench
