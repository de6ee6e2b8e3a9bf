/*
 * Adapts the communication library's free functions to ITradeChannel; the adapter keeps no state,
 * and result codes pass back unchanged.
 */
#include "workers/core/trade_channel.h"

#include "comm/comm_wrappers.h"

// Callers size their buffers by kChannelReplySize, so a differing library size must stop the build
// rather than surface as an overrun.
static_assert(kChannelReplySize == kCommReplySize, "the workers' buffers are the library's size");

namespace {

class CCommTradeChannel final : public ITradeChannel {
 public:
  int Open(int channel, const SQZFFrontAddressField& front, const char* loginText,
           char* reply) override {
    return CommOpen(channel, front.Host, static_cast<unsigned>(front.Port), front.ProxyType,
                    front.ProxyHost, static_cast<unsigned>(front.ProxyPort), front.ProxyUser,
                    front.ProxyPassword, loginText, reply);
  }
  int Send(int channel, const char* request, char* reply) override {
    return CommSend(channel, request, reply);
  }
  int ReceivePush(int* channel, char* buffer, int* length, int timeoutMs) override {
    // The null fills a wrapper argument that ITradeChannel has no parameter for.
    return CommReceivePush(channel, buffer, length, nullptr, timeoutMs);
  }
  void ErrorText(int code, char* buffer, int size) override { GetErrorText(code, buffer, size); }
  int Close(int channel) override { return CommClose(channel); }
  int StopConnect(int channel) override { return CommStopConnect(channel); }
  int Status(int channel) override { return CommGetStatus(channel); }
};

}  // namespace

ITradeChannel& CommTradeChannel() {
  // Built once on the first call, even when threads race to it; later calls return the same
  // object.
  static CCommTradeChannel channel;
  return channel;
}
