// A communication library that does nothing: every call succeeds, nothing
// answers and nothing is ever pushed. Test fakes of the library derive from
// it and override only what their test looks at.
#pragma once
#include <chrono>
#include <cstdio>
#include <thread>

#include "comm/trade_channel.h"

namespace qz_test {

class CNullChannel : public ITradeChannel {
 public:
  int Init(int, QziStatusCallback) override { return 0; }
  int CleanUp() override { return 0; }
  int StartConnect(int) override { return 0; }
  int StopConnect(int) override { return 0; }
  int TestServer(int, const SCommEndpoint&, int) override { return 0; }
  int Open(int, const SCommEndpoint&, const char*, char* reply) override {
    reply[0] = '\0';
    return 0;
  }
  int Send(int, const char*, char* reply) override {
    reply[0] = '\0';
    return 0;
  }
  int Close(int) override { return 0; }
  int Status(int) override { return kStateNone; }
  // Waits the whole time, as the library does when nothing comes.
  int ReceivePush(int*, char*, int*, int timeoutMs) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
    return QZI_TIMEOUT;
  }
  void ErrorText(int code, char* buffer, int size) override {
    std::snprintf(buffer, static_cast<std::size_t>(size), "error text %d", code);
  }
};

}  // namespace qz_test
