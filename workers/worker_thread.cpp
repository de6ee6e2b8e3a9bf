#include "workers/worker_thread.h"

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
  }
}

// The handlers of each thread are filled in by later work.
void CTraderQueueThread::Handle(SQZFMsgField& /*record*/) {}

// The push reception (CommReceivePush with a 100 ms wait) is filled in by
// later work; the same stop-flag rhythm is kept.
void CTraderRecvThread::Run() {
  while (!ShouldStop()) SleepMs(kQueuePopWaitMs);
}
