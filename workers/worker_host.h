// What the worker threads need of the process-wide manager that makes them.
// The manager (api/) implements it; the workers see only this, so the
// worker folder does not depend on the trader interface folder.
#pragma once
#include "session/msg_queues.h"

class CWorkerHost {
 public:
  virtual ~CWorkerHost() = default;
  // The queue of that number, null for any other number.
  virtual CMsgQueue* GetQueue(int queueNo) = 0;
  // Later work adds here what the handlers need of the manager: the
  // instance lookups and the query-channel gate.
};
