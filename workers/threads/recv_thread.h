// The receive thread: pulls the pushed data of every trade channel from
// the communication library and turns each pushed line into a record on
// queue 5 for the push thread.
#pragma once
#include "workers/threads/worker_thread.h"

class CTraderRecvThread : public CTraderWorkerThread {
 public:
  explicit CTraderRecvThread(CWorkerHost* host) : CTraderWorkerThread("CTraderRecvThread", host) {}
  void Run() override;

  // Queues the zero-separated push lines of one receive (length bytes of
  // data; an empty line ends them) for instance `instanceNo`: function
  // number = field 3, request id kPushServer, is-last 1. Returns the number
  // of lines queued.
  static int QueuePushLines(CMsgQueue* queue, int instanceNo, const char* data, int length);
};
