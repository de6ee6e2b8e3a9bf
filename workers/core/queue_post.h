// Queueing a record from a worker thread: a record that does not fit is
// logged with its function number and instance, never dropped in silence.
#pragma once
#include "session/queues/msg_queues.h"

// Pushes with a wait of waitMs; on a full (or missing) queue writes a
// level-1 line naming `who`, the queue, the function number and the
// instance, and returns false.
bool PostRecord(CMsgQueue* queue, int queueNo, const SQZFMsgField& record, int waitMs, const char* who);
