#include "workers/threads/worker_thread.h"

#include <exception>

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
    Guarded(nullptr, [this] { BeforePop(); });
    const int waitMs = PopWaitMs();
    if (queue == nullptr) {
      SleepMs(waitMs > 0 ? waitMs : 1);
      continue;
    }
    if (queue->Pop(record, waitMs)) Guarded(&record, [&] { Handle(record); });
    // The workers pass by often, also when traffic has stopped: they write
    // the process log's batched lines once these have waited long enough.
    ApiLog().FlushIfDue();
  }
}

void CTraderQueueThread::LogEscaped(const SQZFMsgField* record, const char* what) const {
  // A record that throws is dropped with a log line; the queue is served on
  // (the callbacks are guarded already: this is the last resort).
  if (record != nullptr) {
    ApiLog().Write(1, "thread %s: record of function %d (instance %d) dropped: %s", GetName(), record->FunctionNo,
                   record->InstanceNo, what);
  } else {
    ApiLog().Write(1, "thread %s: work between records failed: %s", GetName(), what);
  }
}

// Threads without handlers of their own drop the record.
void CTraderQueueThread::Handle(SQZFMsgField& /*record*/) {}

