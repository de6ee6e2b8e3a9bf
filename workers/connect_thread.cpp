/*
 * Handles a connect message by trying to select a front for its session, then either reports the
 * connection through the session's callback object or queues another connect message after a
 * pause.
 */
#include "workers/connect_thread.h"

#include <cstring>

#include "workers/queue_post.h"

void CTraderReqConnThread::Handle(SQZFMsgField& record) {
  std::shared_ptr<CWorkerSession> session = host()->FindSession(record.InstanceNo);
  CTraderDataMgr* dm = session != nullptr ? session->GetDataMgr() : nullptr;
  if (dm == nullptr) return;  // released meanwhile

  switch (host()->Steps().SelectFront(*dm, session->GetChannelNo())) {
    case FrontSelect::kFound: {
      // Set before the callback, so code run from it already finds the new state.
      dm->SetConnectState(kSessionFrontFound);
      QuazmereAPI::CVarneObluTraderSpi* spi = session->GetTraderSpi();
      if (spi != nullptr) RunCallback("OnFrontConnected", [spi] { spi->OnFrontConnected(); });
      return;
    }
    case FrontSelect::kNothingRegistered:
      return;  // nothing to try until the next connect message
    case FrontSelect::kRetry: {
      SleepMs(kConnectRetryDelayMs);
      // Only the instance number is carried over: the next pass looks the session up afresh and
      // ends early if it was released meanwhile.
      SQZFMsgField again;
      std::memset(&again, 0, sizeof(again));
      again.InstanceNo = session->GetInstanceNo();
      PostRecord(host()->GetQueue(kQueueConnect), kQueueConnect, again, kQueueWaitMs, "connect retry");
      return;
    }
  }
}
