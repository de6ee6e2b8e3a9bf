// The flow thread: drains queue 6 and saves each record to its instance's
// topic files - the login answer (6011) to the private flow file and then
// the instrument cache file, an instrument row (6218) to the instrument
// cache file, every other record to the private flow file. The topic files
// keep what arrives while the private flow is closed; a refused save is
// logged by them.
#pragma once
#include "workers/threads/worker_thread.h"

class CQZFFlowThread : public CTraderQueueThread {
 public:
  explicit CQZFFlowThread(CWorkerHost* host)
      : CTraderQueueThread("CTraderFlowThread", host, kQueueFlow) {}

 protected:
  void Handle(SQZFMsgField& record) override;
};
