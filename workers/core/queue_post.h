// Queueing a record from a worker thread: a record that does not fit is
// logged with its function number and instance, never dropped in silence.
#pragma once
#include <exception>

#include "session/queues/msg_queues.h"

// Pushes with a wait of waitMs; on a full (or missing) queue writes a
// level-1 line naming `who`, the queue, the function number and the
// instance, and returns false.
bool PostRecord(CMsgQueue* queue, int queueNo, const SQZFMsgField& record, int waitMs, const char* who);

// Runs a program's callback: an exception it throws is caught and logged
// with the callback's name, and the worker goes on.
template <typename Call>
void RunCallback(const char* name, Call&& call);

void LogCallbackException(const char* name, const char* what);

template <typename Call>
void RunCallback(const char* name, Call&& call) {
  try {
    call();
  } catch (const std::exception& e) {
    LogCallbackException(name, e.what());
  } catch (...) {
    LogCallbackException(name, "unknown exception");
  }
}
