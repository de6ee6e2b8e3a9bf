// CTraderApiMgr: the process-wide manager of trader instances.
//
// It owns what all instances share: the channel numbers of the
// communication library (instance channel n trades on n and queries on
// 511 - n), the table of live instances, the seven message queues and the
// eight worker threads. The process log, the communication library and the
// threads run exactly while at least one instance is alive: they are started
// by the factory call that finds the table empty and stopped by the release
// that empties it.
//
// Lifecycle rules:
// - Creation and release are serialised as a whole: a release that stops
//   everything completes before a creation may start everything again, and
//   of two concurrent releases only the one that empties the table stops.
// - Instances are shared: a lookup returns a shared_ptr, and an instance
//   released while a worker holds it is deleted when the worker lets go.
// - Release (and creation) may be called from inside a callback, that is
//   on one of the eight worker threads. Such a release never waits for its
//   own thread: it stops and joins the other seven, sets the stop flag of
//   its own and leaves it to end when the callback returns; the finished
//   thread object is reaped by the next start-up or release. A creation on
//   a worker thread while another thread is stopping the workers returns
//   null instead of waiting (the stopper waits for that very thread).
// - A release first lets the records already delivered to the program
//   reach the instance's private flow file (CReleaseDrain): it waits, at
//   most kReleaseDrainMs for each step, for the running push dispatch and
//   then for the flow thread. Inside a callback it never waits for its own
//   thread.
// - Once Release has returned no worker calls the instance's trader
//   callback object: the release closes the instance's callback gate
//   (CCallbackGate) and waits, at most kReleaseDrainMs, until no callback
//   of the instance runs on another thread (logged when the bound is hit).
//   A callback on the releasing thread itself returns after the release;
//   nothing more is called for the instance on that thread.
// - The instance pointer handed out stays valid until its Release; the
//   program must not use it afterwards.
#pragma once
#include <atomic>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "api/trader_api_impl.h"
#include "runtime/locks.h"
#include "runtime/platform/sync.h"
#include "runtime/rw_lock.h"
#include "runtime/thread_base.h"
#include "session/queues/msg_queues.h"
#include "workers/core/worker_host.h"
#include "workers/threads/worker_thread.h"

class CTraderApiMgr : public CWorkerHost {
 public:
  static constexpr int kNoChannel = 512;  // AllocChannelId with an empty pool
  static constexpr int kWorkerCount = 8;
  static constexpr int kReleaseDrainMs = 5000;  // bound of each wait of a release for the flow

  // The process's manager, made on first use (safe from any thread); it is
  // never deleted. Its library calls are CommTradeChannel().
  static CTraderApiMgr* GetInstance();

  // A manager of its own over the given library (tests); the channel
  // outlives it. The instances, their data managers and the worker threads
  // all reach the library through it (Channel()).
  explicit CTraderApiMgr(ITradeChannel& channel);
  // Releases what is left and stops the threads (the process's manager is
  // never destroyed). A subclass that overrides MakeWorker keeps whatever its
  // workers use alive until this has run.
  ~CTraderApiMgr() override;
  CTraderApiMgr(const CTraderApiMgr&) = delete;
  CTraderApiMgr& operator=(const CTraderApiMgr&) = delete;

  // "2.4.10331.0".
  const char* GetVersion() const { return version_; }

  // A new instance for the flow path (null reads as ""), or null: the
  // library could not be started ("初始化 创建交易实例失败"), 256 instances are
  // alive (no message), or the instance could not be made ("创建交易实例失败").
  CTraderApiImpl* CreateTraderApi(const char* flowPath);
  // Ends instance `instanceNo`: closes its channels when they are in use,
  // gives its channel back and drops it from the table; with the last
  // instance it stops the threads, cleans the library up and closes the log.
  // 0 when released, -1 when no such instance.
  int ReleaseTraderApi(int instanceNo);

  // Under the pool lock: the number at the front of the pool, kNoChannel
  // when it is empty.
  int AllocChannelId();
  // Under the pool lock: a number in 0..255 not in the pool goes to its back.
  void FreeChannelId(int channel);

  // Lookups under the read lock.
  std::shared_ptr<CTraderApiImpl> FindApiByIndex(int instanceNo) const;
  std::shared_ptr<CTraderApiImpl> FindApiByChannel(int channel) const;
  // The instance number on that trade channel (first in key order), 0 when none.
  int FindIndexByChannel(int channel) const;

  // GetQueue (CWorkerHost): 0 connect, 1 trade requests, 2 trade replies,
  // 3 query requests, 4 query replies, 5 pushes, 6 flow saves; null for any
  // other number.

  // Connection-status callback given to the communication library: passes
  // the change to the manager that started the library.
  static void OnStatusChange_B2C(int channel, int oldStatus, int newStatus);
  // Query channels are ignored; 5 -> 6 on a trade channel queues one 16007
  // record with request id 0 on queue 5 (3000 ms, dropped when full).
  void OnStatusChange(int channel, int oldStatus, int newStatus);

  // Query-channel gate of the query-request thread (EQueryGate): open when
  // the query channel is logged in (or was just logged in); wait while the
  // session is not synchronised (the thread holds the record back); answered
  // when the login failed: the record went to queue 4 with the error (the
  // library's code and text, or fields 4 and 5 of a refused login, whose
  // channel is closed again so that the next query logs in afresh); gone
  // when the instance is.
  EQueryGate LoginQueryChannel(SQZFMsgField& record);
  // The same through the secure-login component. Not yet built: logs that
  // and answers the record with kSecureLoginUnavailable.
  static constexpr int kSecureLoginUnavailable = -90;
  EQueryGate LoginQueryChannelSecure(SQZFMsgField& record);

  // Diagnostics for tests.
  std::size_t InstanceCount() const;
  // Worker threads not yet finished (running ones and ones still stopping).
  int LiveThreadCount() const;
  // True from start-up to the end of the stop.
  bool IsRunning() const;
  // Joins and deletes the worker threads that were left to end by
  // themselves (a release made on a worker thread), except the caller's own.
  // Waits for them to end.
  void JoinRetiredThreads();

 protected:
  // Worker thread `index` of the start order: 0 connect, 1 query request,
  // 2 query reply, 3 trade request, 4 trade reply, 5 receive, 6 push, 7 flow.
  // Null leaves that thread out (tests that read a queue themselves).
  virtual std::unique_ptr<CTraderWorkerThread> MakeWorker(int index);
  // The instance for a filled session block; null when it cannot be made.
  virtual std::shared_ptr<CTraderApiImpl> MakeInstance(const SQZFSessionField& session,
                                                       const char* flowPath);

 private:
  using ThreadSet = std::vector<std::unique_ptr<CTraderWorkerThread>>;

  void MakeThreadsLocked() QZ_REQUIRES(lifecycle_);
  // Called with lifecycle_ held; returns with it held. Stops and joins the
  // threads outside the hold, then cleans the library up and closes the log.
  void ShutDownLocked() QZ_REQUIRES(lifecycle_);
  bool StartUpLocked(const char* flowPath) QZ_REQUIRES(lifecycle_);
  // Joins the retired threads that have ended (all of them when wait, then
  // outside the hold), but never the caller's own.
  void ReapLocked(bool wait) QZ_REQUIRES(lifecycle_);
  // Before the instance leaves the table: what was delivered for it is
  // saved (see the lifecycle rules above).
  void DrainForRelease(CTraderApiImpl& instance);

  char version_[20];

  // Creation and release, as a whole.
  mutable qz::platform::Mutex lifecycle_;
  qz::platform::CondVar lifecycleChanged_;
  bool running_ QZ_GUARDED_BY(lifecycle_) = false;
  bool stopping_ QZ_GUARDED_BY(lifecycle_) = false;
  int instanceCounter_ QZ_GUARDED_BY(lifecycle_) = 0;
  ThreadSet threads_ QZ_GUARDED_BY(lifecycle_);
  ThreadSet retired_ QZ_GUARDED_BY(lifecycle_);  // stopped, not yet joined
  // The running flow thread, null while none runs (read without the lock by
  // a release).
  std::atomic<const CThreadBase*> flowThread_{nullptr};

  CSectionLock poolLock_;
  std::list<int> channelPool_ QZ_GUARDED_BY(poolLock_);

  mutable CRWLock tableLock_;
  std::map<int, std::shared_ptr<CTraderApiImpl>> table_ QZ_GUARDED_BY(tableLock_);

  CMsgQueues queues_;  // handed to CWorkerHost before it is built: only its address is taken

  // The instance lookups as the workers see them; handed to CWorkerHost
  // like the queues.
  class CDirectory final : public ISessionDirectory {
   public:
    explicit CDirectory(const CTraderApiMgr* mgr) : mgr_(mgr) {}
    std::shared_ptr<CWorkerSession> FindSession(int instanceNo) const override {
      return mgr_->FindApiByIndex(instanceNo);
    }
    std::shared_ptr<CWorkerSession> FindSessionByChannel(int channel) const override {
      return mgr_->FindApiByChannel(channel);
    }

   private:
    const CTraderApiMgr* const mgr_;
  };
  CDirectory directory_{this};

  // The query channels' gate as the query-request thread sees it; handed to
  // CWorkerHost like the queues.
  class CQueryGate final : public IQueryChannelGate {
   public:
    explicit CQueryGate(CTraderApiMgr* mgr) : mgr_(mgr) {}
    EQueryGate Pass(SQZFMsgField& record) override;

   private:
    CTraderApiMgr* const mgr_;
  };
  CQueryGate queryGate_{this};
};
