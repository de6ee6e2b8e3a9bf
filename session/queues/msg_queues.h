// CMsgQueues: the seven message queues shared by every instance of the
// process. The manager owns one set for the life of the process; the data
// managers and the worker threads are handed a pointer to it, so that the
// session layer can queue records without knowing the manager.
#pragma once
#include "runtime/ring_queue.h"
#include "session/queues/msg_field.h"

using CMsgQueue = CEventRingQueue<SQZFMsgField>;

class CMsgQueues {
 public:
  // Each queue is made with requested size 0: 1024 slots, 1023 usable.
  CMsgQueues();
  CMsgQueues(const CMsgQueues&) = delete;
  CMsgQueues& operator=(const CMsgQueues&) = delete;

  // The queue of that number (EQZFQueueNo), null for any other number.
  CMsgQueue* Get(int queueNo);
  // Pushes one record with a wait of waitMs; false when the queue stayed
  // full or the number is no queue.
  bool Push(int queueNo, const SQZFMsgField& record, int waitMs);

 private:
  CMsgQueue queues_[kQueueCount];
};
