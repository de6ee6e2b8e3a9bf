// The two query threads. Their handlers are not built yet: each drains its
// queue and drops the records.
#pragma once
#include "workers/threads/worker_thread.h"

// Queue 3: query requests and follow-ups.
class CTraderReqQryThread : public CTraderQueueThread {
 public:
  explicit CTraderReqQryThread(CWorkerHost* host)
      : CTraderQueueThread("TraderReqQry", host, kQueueQueryReq) {}
};

// Queue 4: query replies and query errors.
class CTraderRspQryThread : public CTraderQueueThread {
 public:
  explicit CTraderRspQryThread(CWorkerHost* host)
      : CTraderQueueThread("TraderRspQry", host, kQueueQueryRsp) {}
};
