#include "workers/worker_thread.h"

#include "runtime/api_log.h"

namespace {
thread_local CThreadBase* t_currentWorker = nullptr;
}  // namespace

CThreadBase* CurrentWorkerThread() { return t_currentWorker; }

bool CTraderWorkerThread::InitInstance() {
  t_currentWorker = this;
  return true;
}

void CTraderWorkerThread::ExitInstance() { t_currentWorker = nullptr; }

void CTraderQueueThread::Run() {
  CMsgQueue* queue = host() != nullptr ? host()->GetQueue(queueNo_) : nullptr;
  SQZFMsgField record;
  while (!ShouldStop()) {
    if (queue == nullptr) {
      SleepMs(kQueuePopWaitMs);
      continue;
    }
    if (queue->Pop(record, kQueuePopWaitMs)) Handle(record);
    // The workers pass by often, also when traffic has stopped: they write
    // the process log's batched lines once these have waited long enough.
    ApiLog().FlushIfDue();
  }
}

// Threads without handlers of their own drop the record.
void CTraderQueueThread::Handle(SQZFMsgField& /*record*/) {}

