#pragma once
// Shared set-up of the connection tests: the library initialised with short
// time-outs and ticks, a recorder of status changes and log lines, and the
// simulated front on a loopback port.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "comm/qzi_api.h"
#include "comm/spx_socket.h"
#include "runtime/platform/clock.h"
#include "runtime/platform/sync.h"
#include "tools/simfront/sim_front.h"

namespace conntest {

struct Transition {
  int connection;
  int from;
  int to;
};

// What the library's callbacks reported, for the test thread to wait on.
class Recorder {
 public:
  static Recorder& Get() {
    static Recorder recorder;
    return recorder;
  }
  void Reset() {
    mutex_.Lock();
    transitions_.clear();
    log_.clear();
    mutex_.Unlock();
  }
  static void OnStatus(int connection, int from, int to) {
    Recorder& r = Get();
    r.mutex_.Lock();
    r.transitions_.push_back(Transition{connection, from, to});
    r.changed_.Broadcast();
    r.mutex_.Unlock();
  }
  static void OnLog(const char* text) {
    Recorder& r = Get();
    r.mutex_.Lock();
    r.log_.emplace_back(text);
    r.changed_.Broadcast();
    r.mutex_.Unlock();
  }
  std::vector<Transition> Transitions() {
    mutex_.Lock();
    std::vector<Transition> copy = transitions_;
    mutex_.Unlock();
    return copy;
  }
  std::vector<std::string> Log() {
    mutex_.Lock();
    std::vector<std::string> copy = log_;
    mutex_.Unlock();
    return copy;
  }
  bool LogContains(const std::string& part) {
    for (const std::string& line : Log()) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }
  // Waits for a reported change of `connection` to state `to` (from `from`
  // unless it is -1), among the changes after the first `after`.
  bool WaitTransition(int connection, int from, int to, std::size_t after = 0, int timeoutMs = 10000) {
    const std::uint64_t deadline = qz::platform::MonotonicMs() + static_cast<std::uint64_t>(timeoutMs);
    mutex_.Lock();
    for (;;) {
      for (std::size_t i = after; i < transitions_.size(); ++i) {
        const Transition& t = transitions_[i];
        if (t.connection == connection && t.to == to && (from < 0 || t.from == from)) {
          mutex_.Unlock();
          return true;
        }
      }
      if (qz::platform::MonotonicMs() >= deadline) break;
      changed_.WaitUntil(mutex_, qz::platform::MonotonicDeadline(50));
    }
    mutex_.Unlock();
    return false;
  }

 private:
  qz::platform::Mutex mutex_;
  qz::platform::CondVar changed_;
  std::vector<Transition> transitions_;
  std::vector<std::string> log_;
};

inline SInitOptionsField Options() {
  SInitOptionsField o;
  std::memset(&o, 0, sizeof o);
  o.Size = sizeof o;
  o.LogLevel = 3;
  o.DefaultTimeout = 3000;
  o.PushSwitch = 1;
  o.PushQueueSize = -1024;
  o.DataQueueSize = 64;
  o.AnswerMode = 1;
  o.StatusCallback = &Recorder::OnStatus;
  o.LogCallback = &Recorder::OnLog;
  o.ReservedWord = 1;
  o.ConnectionCount = 8;
  return o;
}

inline SServerAddrField Server(std::uint16_t port) {
  SServerAddrField s;
  std::memset(&s, 0, sizeof s);
  for (SServerSlotField& slot : s.Servers) {
    std::strcpy(slot.Host, "127.0.0.1");
    slot.Port = port;
  }
  return s;
}

// A login command: field 3 6011, user in field 6, password in field 7.
inline std::string LoginCommand(const std::string& user = "u1001", const std::string& password = "s3cret!") {
  return "R|00AABBCCDDEE|1|6011|9999|other#pi|" + user + "|" + password + "|127.0.0.1|1|1||||||||||||";
}

constexpr int kProtocolDes = 0x204E9;  // 1257 (compressed, cipher 1) with TCP_NODELAY

class ConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override { Recorder::Get().Reset(); }
  void TearDown() override {
    QZI_CleanUp_B2C();
    front_.reset();
  }

  // Initialises the library (ticks of tickMs) and starts the front.
  void Start(simfront::Scenario scenario = simfront::Scenario(), SInitOptionsField options = Options(),
             int tickMs = 20, int queueWaitMs = 0) {
    QziSetConnectionTiming(tickMs, queueWaitMs);
    ASSERT_EQ(0, QZI_InitSystem_B2C(&options));
    front_ = std::make_unique<simfront::Front>(std::move(scenario));
    ASSERT_TRUE(front_->Start());
  }

  // Starts connecting on `connection` and logs in; the login answer is kept.
  int Open(int connection, int protocol = kProtocolDes, const std::string& login = LoginCommand()) {
    const int started = QZI_StartConnect_B2C(connection);
    if (started != 0 && started != QZI_ALREADY_STARTED) return started;
    SServerAddrField server = Server(front_->Port());
    return QZI_Open_B2C(connection, &server, protocol, nullptr, 0, login.c_str(), loginReply_, nullptr, -2);
  }

  std::unique_ptr<simfront::Front> front_;
  char loginReply_[8193] = {};
};

}  // namespace conntest
