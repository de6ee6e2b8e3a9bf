// The disconnect record of the connection-status callback: the session
// drops to state 6, the program hears OnFrontDisconnected and the connect
// thread is asked to reconnect.
#include "runtime/api_log.h"
#include "workers/push_dispatch.h"
#include "workers/queue_post.h"

namespace {
constexpr int kReasonChannelLost = 0x2002;
}  // namespace

bool HandleDisconnectPush(SPushContext& c) {
  CTraderDataMgr& dm = c.dm;
  if (dm.GetConnectState() == kSessionDisconnected) return true;
  dm.SetConnectState(kSessionDisconnected);
  if (dm.GetSecureLoginMode() == kLoginSecure) dm.SetSecureLoginMode(kLoginSecureRelogin);
  SQZFLoginInfoField login;
  dm.GetLoginInfo(&login);
  ApiLog().Write(1, "[%d]OnFrontDisconnected:%s", c.session.GetChannelNo(), login.UserID);
  explicit_bzero(&login, sizeof(login));
  if (QuazmereAPI::CVarneObluTraderSpi* spi = c.session.GetTraderSpi()) {
    RunCallback("OnFrontDisconnected", [&] { spi->OnFrontDisconnected(kReasonChannelLost); });
  }
  c.host.Trace().OnFrontDisconnected_Log(kReasonChannelLost);
  PostRecord(c.host.GetQueue(kQueueConnect), kQueueConnect, c.record, kQueueWaitMs, "disconnect push");
  return true;
}
