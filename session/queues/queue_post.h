// Queueing a record where nobody waits for the answer (a worker thread, the
// data manager, the manager's status callback): a record that does not fit
// is logged with its function number and instance, never dropped in
// silence. Only a request method, whose caller hears of a full queue by its
// result, pushes without it.
#pragma once
#include "session/queues/msg_queues.h"

// Pushes with a wait of waitMs; on a full (or missing) queue writes a
// level-1 line naming `who`, the queue, the function number and the
// instance, and returns false.
bool PostRecord(CMsgQueue* queue, int queueNo, const SQZFMsgField& record, int waitMs, const char* who);
