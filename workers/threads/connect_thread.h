// The connect thread: drains queue 0 and runs each instance's connect
// routine. A found front sets the session to state 3 and reaches the
// program as OnFrontConnected on this thread; when nothing answered, the
// routine is tried again after kConnectRetryDelayMs through queue 0.
#pragma once
#include "workers/threads/worker_thread.h"

class CTraderReqConnThread : public CTraderQueueThread {
 public:
  explicit CTraderReqConnThread(CWorkerHost* host)
      : CTraderQueueThread("CTraderReqConnThread", host, kQueueConnect) {}

 protected:
  void Handle(SQZFMsgField& record) override;
};
