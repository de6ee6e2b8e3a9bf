/*
 * Adapts the trader side's channel interface to the library's free functions: each method passes
 * its arguments to one wrapper and hands back that wrapper's result unchanged. The adapter has no
 * data members, so one shared object serves every caller and channel.
 */
#include "comm/trade_channel.h"

namespace {

class CCommTradeChannel final : public ITradeChannel {
 public:
  int Init(int logLevel, QziStatusCallback callback) override { return CommInit(logLevel, callback); }
  int CleanUp() override { return CommCleanUp(); }
  int StartConnect(int channel) override { return CommStartConnect(channel); }
  int StopConnect(int channel) override { return CommStopConnect(channel); }
  int TestServer(int channel, const SCommEndpoint& f, int timeoutMs) override {
    // The endpoint is unpacked here because the wrapper takes its fields singly, front first, then
    // proxy.
    return CommTestServer(channel, f.Host, f.Port, f.ProxyType, f.ProxyHost, f.ProxyPort, f.ProxyUser,
                          f.ProxyPassword, timeoutMs);
  }
  int Open(int channel, const SCommEndpoint& f, const char* loginText, char* reply) override {
    return CommOpen(channel, f.Host, f.Port, f.ProxyType, f.ProxyHost, f.ProxyPort, f.ProxyUser, f.ProxyPassword,
                    loginText, reply);
  }
  int Send(int channel, const char* request, char* reply) override { return CommSend(channel, request, reply); }
  int Close(int channel) override { return CommClose(channel); }
  int Status(int channel) override { return CommGetStatus(channel); }
  int ReceivePush(int* channel, char* buffer, int* length, int timeoutMs) override {
    // The interface has no counterpart to the wrapper's fourth argument, so it is null on every
    // call.
    return CommReceivePush(channel, buffer, length, nullptr, timeoutMs);
  }
  void ErrorText(int code, char* buffer, int size) override { GetErrorText(code, buffer, size); }
};

}  // namespace

ITradeChannel& CommTradeChannel() {
  // Built on the first call; C++ makes that initialisation thread-safe.
  static CCommTradeChannel channel;
  return channel;
}
