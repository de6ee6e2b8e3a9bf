/*
 * Makes one bounded push and turns its failure into a log line, so callers need not log a false
 * result.
 */
#include "session/queues/queue_post.h"

#include "runtime/api_log.h"

bool PostRecord(CMsgQueue* queue, int queueNo, const SQZFMsgField& record, int waitMs, const char* who) {
  if (queue != nullptr && queue->Push(record, waitMs)) return true;
  ApiLog().Write(1, "%s: queue %d full, record of function %d (instance %d) dropped", who, queueNo,
                 record.FunctionNo, record.InstanceNo);
  return false;
}
