// What the worker threads need of the process-wide manager that makes them.
// The manager (api/) derives from it; the workers see only this, so the
// worker folder does not depend on the trader interface folder.
//
// The workers call nothing virtual here: a worker may still run while the
// manager's derived parts are being destroyed, and reads of a changing
// virtual table would race.
#pragma once
#include "session/msg_queues.h"

class CWorkerHost {
 public:
  // queues: the seven queues (not owned; outlive the workers).
  explicit CWorkerHost(CMsgQueues* queues) : queues_(queues) {}
  virtual ~CWorkerHost() = default;
  CWorkerHost(const CWorkerHost&) = delete;
  CWorkerHost& operator=(const CWorkerHost&) = delete;

  // The queue of that number, null for any other number.
  CMsgQueue* GetQueue(int queueNo) const { return queues_ != nullptr ? queues_->Get(queueNo) : nullptr; }
  CMsgQueues* GetQueues() const { return queues_; }

  // Later work adds here what the handlers need of the manager: the
  // instance lookups and the query-channel gate.

 private:
  CMsgQueues* const queues_;
};
