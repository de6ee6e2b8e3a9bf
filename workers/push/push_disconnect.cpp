// The disconnect of an instance from the push thread: the record of the
// connection-status callback, a session notice telling that the session was
// taken over, and a forced log-out notice. The instance's channels are
// closed, the session drops to state 6, the program hears
// OnFrontDisconnected and the connect thread is asked to reconnect.
#include "runtime/api_log.h"
#include "runtime/platform/memory.h"
#include "session/queues/queue_post.h"
#include "workers/push/push_dispatch.h"

namespace {

enum class EDisconnectCause { kChannelLost, kSessionNotice, kForcedLogout };

bool Disconnect(SPushContext& c, EDisconnectCause cause) {
  CTraderDataMgr& dm = c.dm;
  if (dm.GetConnectState() == kSessionDisconnected) return true;
  // Both channels are closed so that the reconnect starts from nothing:
  // the trade channel is opened again by the next login, the query channel
  // by the next query; its connecting stops so that it does not come back
  // on its own meanwhile. A lost channel is closed only while it still
  // counts as open.
  const int channel = c.session.GetChannelNo();
  ITradeChannel& comm = c.host.Channel();
  if (cause != EDisconnectCause::kChannelLost || comm.Status(channel) > kStateStopped) {
    comm.Close(channel);
    comm.Close(kQueryChannelBase - channel);
    comm.StopConnect(kQueryChannelBase - channel);
  }
  dm.SetConnectState(kSessionDisconnected);
  if (dm.GetSecureLoginMode() == kLoginSecure) dm.SetSecureLoginMode(kLoginSecureRelogin);
  if (cause == EDisconnectCause::kChannelLost) {
    SQZFLoginInfoField login;
    dm.GetLoginInfo(&login);
    ApiLog().Write(1, "[%d]OnFrontDisconnected:%s", channel, login.UserID);
    qz::platform::SecureZero(&login, sizeof(login));
  } else {
    dm.ResetSession();  // the next login starts with fresh topics and login values
  }
  const int reason = cause == EDisconnectCause::kForcedLogout ? QuazmereAPI::kDisconnectForcedLogout
                                                                : QuazmereAPI::kDisconnectChannelLost;
  c.session.CallTrader("OnFrontDisconnected", [&](auto& spi) { spi.OnFrontDisconnected(reason); },
                       [&] { c.host.Trace().OnFrontDisconnected_Log(reason); });
  PostRecord(c.host.GetQueue(kQueueConnect), kQueueConnect, c.record, kQueueWaitMs, "disconnect push");
  return true;
}

}  // namespace

bool HandleDisconnectPush(SPushContext& c) { return Disconnect(c, EDisconnectCause::kChannelLost); }

bool DisconnectOnSessionNotice(SPushContext& c) { return Disconnect(c, EDisconnectCause::kSessionNotice); }

bool DisconnectOnForcedLogout(SPushContext& c) {
  if (c.record.RequestID == kPushFromFlowFile) return true;  // a notice of an earlier session
  return Disconnect(c, EDisconnectCause::kForcedLogout);
}
