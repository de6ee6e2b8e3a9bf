// The base of the eight worker threads of the library. Each serves every
// instance of the process in turn; the manager makes them with the first
// instance and stops them with the last. Each thread has a header of its
// own in this folder (the two query threads share query_threads.h).
//
// A queue worker pops its queue with a 100 ms wait and looks at its stop
// flag between pops. Threads whose handlers are not built yet drop every
// popped record.
#pragma once
#include <atomic>
#include <exception>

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

  // Work of the thread's own before each pop (records it held back); the
  // default does nothing.
  virtual void BeforePop() {}
  // How long the next pop waits; the default kQueuePopWaitMs.
  virtual int PopWaitMs() { return kQueuePopWaitMs; }

 private:
  // Runs `work`; what escapes it is logged (with the record, when it was
  // one record's) and the loop goes on.
  template <typename Work>
  void Guarded(const SQZFMsgField* record, Work&& work) {
    try {
      work();
    } catch (const std::exception& e) {
      LogEscaped(record, e.what());
    } catch (...) {
      LogEscaped(record, "unknown exception");
    }
  }
  void LogEscaped(const SQZFMsgField* record, const char* what) const;

  const int queueNo_;
};
