#include "tests/support/scripted_peer.h"

#include <chrono>

#include <gtest/gtest.h>

namespace {
// A safety net only: a client under test that never comes must not hang the run.
constexpr int kSafetyWaitMs = 20000;
constexpr uint32_t kLoopback = 0x7F000001;

bool ReadSome(NetHandle h, std::string* into, size_t max) {
  NetError err;
  if (netPoll(h, kNetReadable, kSafetyWaitMs, &err) <= 0) return false;
  char buf[1024];
  long n = netRecv(h, buf, max < sizeof buf ? max : sizeof buf, &err);
  if (n <= 0) return false;
  into->append(buf, static_cast<size_t>(n));
  return true;
}
}  // namespace

ScriptedPeer::ScriptedPeer(std::vector<Step> script) {
  NetError err;
  listener_ = netListenLoopback(0, 4, &port_, &err);
  EXPECT_NE(listener_, kNetInvalidHandle) << "listen failed: " << err.os_code;
  thread_ = std::thread([this, s = std::move(script)]() mutable { Run(std::move(s)); });
}

ScriptedPeer::~ScriptedPeer() {
  if (thread_.joinable()) thread_.join();
  netClose(listener_);
}

std::string ScriptedPeer::Finish() {
  if (thread_.joinable()) thread_.join();
  return received_;
}

void ScriptedPeer::Run(std::vector<Step> script) {
  NetError err;
  if (listener_ == kNetInvalidHandle || netPoll(listener_, kNetReadable, kSafetyWaitMs, &err) <= 0) return;
  NetHandle h = netAccept(listener_, &err);
  if (h == kNetInvalidHandle) return;
  netSetNoDelay(h, true, &err);
  for (const Step& step : script) {
    bool ok = true;
    switch (step.kind) {
      case Step::kRead: {
        const size_t goal = received_.size() + step.count;
        while (ok && received_.size() < goal) ok = ReadSome(h, &received_, goal - received_.size());
        break;
      }
      case Step::kReadUntil: {
        const size_t start = received_.size();
        while (ok && received_.find(step.bytes, start) == std::string::npos) ok = ReadSome(h, &received_, 1);
        break;
      }
      case Step::kWrite:
        ok = netSend(h, step.bytes.data(), step.bytes.size(), &err) == static_cast<long>(step.bytes.size());
        break;
      case Step::kPause:
        std::this_thread::sleep_for(std::chrono::milliseconds(step.count));
        break;
      case Step::kClose:
        ok = false;
        break;
      case Step::kDrain:
        while (ReadSome(h, &received_, 1024)) {
        }
        break;
    }
    if (!ok) break;
  }
  netClose(h);
}

SilentListener::SilentListener() {
  NetError err;
  listener_ = netListenLoopback(0, 0, &port_, &err);
  EXPECT_NE(listener_, kNetInvalidHandle) << "listen failed: " << err.os_code;
  // With no backlog room the listener takes one connection into its accept
  // queue and drops every later handshake. Where the kernel does not take
  // even the first one (no SYN cookies), it already drops them all; so the
  // wait below is not required to succeed.
  filler_ = netOpenTcp(&err);
  netSetNonBlocking(filler_, true, &err);
  netConnect(filler_, kLoopback, port_, &err);
  netPoll(listener_, kNetReadable, 2000, &err);
}

SilentListener::~SilentListener() {
  netClose(filler_);
  netClose(listener_);
}
