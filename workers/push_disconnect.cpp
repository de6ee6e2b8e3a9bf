// The disconnect record of the connection-status callback: the instance's
// channels are closed, the session drops to state 6, the program hears
// OnFrontDisconnected and the connect thread is asked to reconnect.
#include "runtime/api_log.h"
#include "workers/push_dispatch.h"
#include "workers/queue_post.h"

namespace {
constexpr int kReasonChannelLost = 0x2002;
}  // namespace

bool HandleDisconnectPush(SPushContext& c) {
  CTraderDataMgr& dm = c.dm;
  if (dm.GetConnectState() == kSessionDisconnected) return true;
  // Both channels are closed so that the reconnect starts from nothing:
  // the trade channel is opened again by the next login, the query channel
  // by the next query; its connecting stops so that it does not come back
  // on its own meanwhile.
  const int channel = c.session.GetChannelNo();
  ITradeChannel& comm = c.host.Channel();
  if (comm.Status(channel) > kChannelStopped) {
    comm.Close(channel);
    comm.Close(kQueryChannelBase - channel);
    comm.StopConnect(kQueryChannelBase - channel);
  }
  dm.SetConnectState(kSessionDisconnected);
  if (dm.GetSecureLoginMode() == kLoginSecure) dm.SetSecureLoginMode(kLoginSecureRelogin);
  SQZFLoginInfoField login;
  dm.GetLoginInfo(&login);
  ApiLog().Write(1, "[%d]OnFrontDisconnected:%s", channel, login.UserID);
  explicit_bzero(&login, sizeof(login));
  if (QuazmereAPI::CVarneObluTraderSpi* spi = c.session.GetTraderSpi()) {
    RunCallback("OnFrontDisconnected", [&] { spi->OnFrontDisconnected(kReasonChannelLost); });
  }
  c.host.Trace().OnFrontDisconnected_Log(kReasonChannelLost);
  PostRecord(c.host.GetQueue(kQueueConnect), kQueueConnect, c.record, kQueueWaitMs, "disconnect push");
  return true;
}
