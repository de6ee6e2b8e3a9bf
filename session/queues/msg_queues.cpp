/*
 * Resolves queue numbers to the queues held in this object; a push goes through the same range
 * check as a lookup.
 */
#include "session/queues/msg_queues.h"

CMsgQueues::CMsgQueues() : queues_{CMsgQueue(0), CMsgQueue(0), CMsgQueue(0), CMsgQueue(0),
                                   CMsgQueue(0), CMsgQueue(0), CMsgQueue(0)} {}

CMsgQueue* CMsgQueues::Get(int queueNo) {
  // Numbers 0 to 6 pass; kQueueCount (7) is already outside the array.
  if (queueNo < 0 || queueNo >= kQueueCount) return nullptr;
  return &queues_[queueNo];
}

bool CMsgQueues::Push(int queueNo, const SQZFMsgField& record, int waitMs) {
  CMsgQueue* queue = Get(queueNo);
  return queue != nullptr && queue->Push(record, waitMs);
}
