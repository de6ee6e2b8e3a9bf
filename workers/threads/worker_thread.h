// The eight worker threads of the library. Each serves every instance of
// the process in turn; the manager makes them with the first instance and
// stops them with the last.
//
// A queue worker pops its queue with a 100 ms wait and looks at its stop
// flag between pops. Threads whose handlers are not built yet drop every
// popped record.
#pragma once
#include <atomic>

#include "runtime/thread_base.h"
#include "session/queues/msg_field.h"
#include "workers/core/worker_host.h"

// The worker thread the caller runs on, null on any other thread. Lets the
// manager tell a release made inside a callback from one made by the program.
CThreadBase* CurrentWorkerThread();

// Base of the eight: marks the thread as a worker while it runs.
class CTraderWorkerThread : public CThreadBase {
 public:
  CTraderWorkerThread(const char* name, CWorkerHost* host) : CThreadBase(name), host_(host) {}
  bool InitInstance() override;
  void ExitInstance() override;

  // Asks the loop to end after its current wait, without waiting for it:
  // lets a stopper ask all eight at once and then join them one by one.
  void RequestStop() { stopSoon_.store(true, std::memory_order_release); }
  bool ShouldStop() const {
    return StopRequested() || stopSoon_.load(std::memory_order_acquire);
  }

 protected:
  CWorkerHost* host() const { return host_; }

 private:
  CWorkerHost* const host_;
  std::atomic<bool> stopSoon_{false};
};

// A worker that consumes one queue.
class CTraderQueueThread : public CTraderWorkerThread {
 public:
  CTraderQueueThread(const char* name, CWorkerHost* host, int queueNo)
      : CTraderWorkerThread(name, host), queueNo_(queueNo) {}
  void Run() override;

 protected:
  // One popped record. The default drops it.
  virtual void Handle(SQZFMsgField& record);

 private:
  const int queueNo_;
};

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

// The connect, receive, flow, trade-request, trade-reply and push threads
// have files of their own.
#include "workers/threads/connect_thread.h"
#include "workers/threads/flow_thread.h"
#include "workers/threads/recv_thread.h"
#include "workers/threads/rtn_thread.h"
#include "workers/threads/trade_req_thread.h"
#include "workers/threads/trade_rsp_thread.h"
