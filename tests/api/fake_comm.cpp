#include "tests/api/fake_comm.h"

#include <cstdio>
#include <cstring>

namespace {

std::mutex g_mutex;
std::vector<std::string> g_events;  // GUARDED_BY(g_mutex)

void Record(const std::string& event) {
  std::lock_guard<std::mutex> hold(g_mutex);
  g_events.push_back(event);
}

int Init(int, TraderStatusCallback, const char*) {
  ++FakeComm::initCalls;
  return FakeComm::initResult.load();
}
int CleanUp() {
  ++FakeComm::cleanUpCalls;
  return 0;
}
int Close(int channel) {
  Record("close " + std::to_string(channel));
  return 0;
}
int StartConnect(int channel) {
  Record("start " + std::to_string(channel));
  return FakeComm::startConnectResult.load();
}
int StopConnect(int channel) {
  Record("stop " + std::to_string(channel));
  return 0;
}
int GetStatus(int channel) {
  return channel >= 0 && channel < 512 ? FakeComm::status[channel].load() : 0;
}
int Open(int channel, const SQZFFrontAddressField& front, const char* text, char* answer) {
  Record("open " + std::to_string(channel) + " " + front.Host + " " + text);
  std::memset(answer, 'A', kCommAnswerSize - 1);  // the library may fill the whole buffer
  answer[kCommAnswerSize - 1] = '\0';
  std::memcpy(answer, FakeComm::openAnswer.c_str(), FakeComm::openAnswer.size() + 1);
  return FakeComm::openResult.load();
}
int ErrorText(int code, char* buffer, int size) {
  std::snprintf(buffer, static_cast<std::size_t>(size), "[QZI]fake error %d", code);
  return code;
}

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
  return g_events;
}

const STraderCommOps& FakeComm::Ops() {
  static const STraderCommOps ops = {Init,        CleanUp, Close, StartConnect,
                                     StopConnect, GetStatus, Open, ErrorText};
  return ops;
}
