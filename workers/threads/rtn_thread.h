// The push thread: the one consumer of queue 5. Every push record - from
// the back office (2002), made locally (2001), replayed from the private
// flow file (2000) or the disconnect record (0) - goes through the push
// dispatch of its instance.
#pragma once
#include "workers/threads/worker_thread.h"

class CTraderRtnThread : public CTraderQueueThread {
 public:
  explicit CTraderRtnThread(CWorkerHost* host)
      : CTraderQueueThread("CTraderRtnThread", host, kQueuePush) {}

  // One record of queue 5; records of unknown instances are dropped.
  void Handle(SQZFMsgField& record) override;
};
