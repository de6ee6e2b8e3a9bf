/*
 * Imitates the communication library in-process. Calls on the channel bump a counter or append a
 * line to one shared event log, and several return whatever a test has stored in the static result
 * fields. Worker threads may call in while the test thread reads, so counters and results are
 * atomics and the log has a mutex. openAnswer has neither, so set it while no thread can be inside
 * Open. The state is static and outlives a test, so Reset has to run before the next manager is
 * made.
 */
#include "tests/api/fake_comm.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

std::mutex g_mutex;
std::vector<std::string> g_events;  // GUARDED_BY(g_mutex)

void Record(const std::string& event) {
  std::lock_guard<std::mutex> hold(g_mutex);
  g_events.push_back(event);
}

class CFakeChannel final : public ITradeChannel {
 public:
  int Init(int, QziStatusCallback) override {
    ++FakeComm::initCalls;
    return FakeComm::initResult.load();
  }
  int CleanUp() override {
    ++FakeComm::cleanUpCalls;
    return 0;
  }
  int StartConnect(int channel) override {
    Record("start " + std::to_string(channel));
    return FakeComm::startConnectResult.load();
  }
  int StopConnect(int channel) override {
    Record("stop " + std::to_string(channel));
    return 0;
  }
  int TestServer(int, const SCommEndpoint&, int) override { return QZI_NOT_CONNECTED; }
  int Open(int channel, const SCommEndpoint& front, const char* text, char* answer) override {
    Record("open " + std::to_string(channel) + " " + front.Host + " " + text);
    std::memset(answer, 'A', kCommReplySize - 1);  // the library may fill the whole buffer
    answer[kCommReplySize - 1] = '\0';
    // Copies the terminator too, so the filler stays behind it; openAnswer must be shorter than
    // kCommReplySize.
    std::memcpy(answer, FakeComm::openAnswer.c_str(), FakeComm::openAnswer.size() + 1);
    return FakeComm::openResult.load();
  }
  int Send(int, const char*, char* reply) override {
    reply[0] = '\0';
    return QZI_NOT_CONNECTED;
  }
  int Close(int channel) override {
    Record("close " + std::to_string(channel));
    return 0;
  }
  // The bounds match the status array; a channel outside 0 to 511 reads as 0.
  int Status(int channel) override { return channel >= 0 && channel < 512 ? FakeComm::status[channel].load() : 0; }
  int ReceivePush(int*, char*, int*, int timeoutMs) override {
    // Waits out the whole timeout, so a polling worker does not spin.
    std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
    return QZI_TIMEOUT;
  }
  void ErrorText(int code, char* buffer, int size) override {
    std::snprintf(buffer, static_cast<std::size_t>(size), "[QZI]fake error %d", code);
  }
};

}  // namespace

std::atomic<int> FakeComm::initCalls{0};
std::atomic<int> FakeComm::cleanUpCalls{0};
std::atomic<int> FakeComm::initResult{0};
std::atomic<int> FakeComm::startConnectResult{0};
std::atomic<int> FakeComm::openResult{0};
std::string FakeComm::openAnswer = "A|||Y|1|ok|";
std::atomic<int> FakeComm::status[512];

void FakeComm::Reset() {
  initCalls = 0;
  cleanUpCalls = 0;
  initResult = 0;
  startConnectResult = 0;
  openResult = 0;
  openAnswer = "A|||Y|1|ok|";
  for (auto& s : status) s = 0;
  std::lock_guard<std::mutex> hold(g_mutex);
  g_events.clear();
}

std::vector<std::string> FakeComm::Events() {
  std::lock_guard<std::mutex> hold(g_mutex);
  // The copy is made under the lock, so the caller can walk it while workers go on recording.
  return g_events;
}

ITradeChannel& FakeComm::Channel() {
  static CFakeChannel channel;
  return channel;
}
