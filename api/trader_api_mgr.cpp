#include "api/trader_api_mgr.h"

#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "api/trader_log.h"
#include "api/worker_trace.h"
#include "runtime/api_log.h"
#include "runtime/platform/memory.h"
#include "runtime/text_utils.h"
#include "session/fronts/front_endpoint.h"
#include "session/queues/queue_post.h"
#include "workers/core/answer_line.h"
#include "workers/threads/connect_thread.h"
#include "workers/threads/flow_thread.h"
#include "workers/threads/query_threads.h"
#include "workers/threads/recv_thread.h"
#include "workers/threads/rtn_thread.h"
#include "workers/threads/trade_req_thread.h"
#include "workers/threads/trade_rsp_thread.h"

namespace {

// The manager whose library start-up is in force: the status callback of
// the communication library is a plain function and lands here.
std::atomic<CTraderApiMgr*> g_statusTarget{nullptr};

using CHold = qz::platform::MutexHold;

// Holds the instance table's lock for a scope, for reading.
class QZ_SCOPED_CAPABILITY CTableRead {
 public:
  explicit CTableRead(CRWLock& lock) QZ_ACQUIRE_SHARED(lock) : lock_(lock) { lock_.ReadLock(); }
  ~CTableRead() QZ_RELEASE() { lock_.Unlock(); }
  CTableRead(const CTableRead&) = delete;
  CTableRead& operator=(const CTableRead&) = delete;

 private:
  CRWLock& lock_;
};

// Holds the instance table's lock for a scope, for writing.
class QZ_SCOPED_CAPABILITY CTableWrite {
 public:
  explicit CTableWrite(CRWLock& lock) QZ_ACQUIRE(lock) : lock_(lock) { lock_.WriteLock(); }
  ~CTableWrite() QZ_RELEASE() { lock_.Unlock(); }
  CTableWrite(const CTableWrite&) = delete;
  CTableWrite& operator=(const CTableWrite&) = delete;

 private:
  CRWLock& lock_;
};

// Puts the error of a query-channel login into the record and queues it as
// the query's answer.
void ReportQueryLoginError(CMsgQueues& queues, SQZFMsgField& record, int code, const char* text) {
  std::memset(&record.RspInfo, 0, sizeof(record.RspInfo));
  record.RspInfo.ErrorID = code;
  SafeStrCopy(record.RspInfo.ErrorMsg, text != nullptr ? text : "", sizeof(record.RspInfo.ErrorMsg) - 1);
  record.IsLast = 1;
  record.HasRecord = 0;
  PostRecord(queues.Get(kQueueQueryRsp), kQueueQueryRsp, record, kQueueWaitMs, "query channel login");
}

void ReportQueryLoginError(CMsgQueues& queues, SQZFMsgField& record, int code,
                           ITradeChannel& comm) {
  char text[sizeof(record.RspInfo.ErrorMsg)] = {};
  comm.ErrorText(code, text, static_cast<int>(sizeof(text)));
  ReportQueryLoginError(queues, record, code, text);
}

}  // namespace

CTraderApiMgr* CTraderApiMgr::GetInstance() {
  static std::once_flag once;
  static CTraderApiMgr* manager = nullptr;
  std::call_once(once, [] { manager = new CTraderApiMgr(CommTradeChannel()); });
  return manager;
}

CTraderApiMgr::CTraderApiMgr(ITradeChannel& channel)
    : CWorkerHost(&queues_, &directory_, &channel, nullptr, &ApiTraceSink(), &queryGate_) {
  SafeFormat(version_, sizeof(version_), "%d.%d.%d.%d", 2, 4, 10331, 0);
  for (int channel = 0; channel < kMaxChannels; ++channel) channelPool_.push_back(channel);
}

CTraderApiMgr::~CTraderApiMgr() {
  std::vector<int> live;
  {
    CTableRead hold(tableLock_);
    for (const auto& entry : table_) live.push_back(entry.first);
  }
  for (int instanceNo : live) ReleaseTraderApi(instanceNo);
  CHold hold(lifecycle_);
  if (running_) ShutDownLocked();
  ReapLocked(true);
}

// --- creation and release ----------------------------------------------------

CTraderApiImpl* CTraderApiMgr::CreateTraderApi(const char* flowPath) {
  char path[260];
  SafeStrCopy(path, flowPath != nullptr ? flowPath : "", sizeof(path) - 1);

  CHold hold(lifecycle_);
  while (stopping_) {
    if (CurrentWorkerThread() != nullptr) {
      // The stopper is waiting for this very thread: waiting here would
      // never end.
      CTraderLog::LogError("%s", "创建交易实例失败: the library is shutting down");
      return nullptr;
    }
    lifecycleChanged_.Wait(lifecycle_);
  }
  if (!running_ && !StartUpLocked(path)) return nullptr;

  const int channel = AllocChannelId();
  if (channel < 0 || channel >= kMaxChannels) return nullptr;  // 256 alive: no message

  const int instanceNo = ++instanceCounter_;
  SQZFSessionField session;
  std::memset(&session, 0, sizeof(session));
  session.InstanceNo = instanceNo;
  session.ChannelNo = channel;
  session.SessionState = kSessionCreated;
  session.SequencedPush = 0;
  SafeStrCopy(session.MaxOrderRef, "0", sizeof(session.MaxOrderRef) - 1);

  std::shared_ptr<CTraderApiImpl> instance = MakeInstance(session, path);
  if (instance != nullptr) {
    try {
      CTableWrite write(tableLock_);
      table_[instanceNo] = instance;
    } catch (const std::bad_alloc&) {
      instance.reset();
    }
  }
  if (instance == nullptr) {
    // Give back the number and the channel; with no other instance the
    // library goes down again, so the next call starts it afresh.
    --instanceCounter_;
    FreeChannelId(channel);
    CTraderLog::LogError("%s", "创建交易实例失败");
    if (InstanceCount() == 0) ShutDownLocked();
    return nullptr;
  }
  return instance.get();
}

void CTraderApiMgr::DrainForRelease(CTraderApiImpl& instance) {
  CTraderDataMgr* data = instance.GetDataMgr();
  if (data == nullptr) return;
  CReleaseDrain& drain = data->GetReleaseDrain();
  const int instanceNo = instance.GetInstanceNo();
  if (!drain.StartRelease() && !drain.WaitDispatchIdle(kReleaseDrainMs)) {
    ApiLog().Write(1, "[%d]Release: a push callback of instance %d has not returned after %d ms; its record may "
                   "miss the flow file", instance.GetChannelNo(), instanceNo, kReleaseDrainMs);
  }
  // The gate was closed with the dispatch: from here no worker starts a
  // callback of this instance; the ones running on other threads end first.
  if (!drain.Callbacks().WaitIdle(kReleaseDrainMs)) {
    ApiLog().Write(1, "[%d]Release: a callback of instance %d has not returned after %d ms; the program's "
                   "callback object may still be called", instance.GetChannelNo(), instanceNo, kReleaseDrainMs);
  }
  const CThreadBase* flow = flowThread_.load();
  if (flow == nullptr || flow == CurrentWorkerThread()) return;
  if (!WaitFlowSaved(drain, queues_, instanceNo, kReleaseDrainMs)) {
    ApiLog().Write(1, "[%d]Release: the flow thread did not save the records of instance %d within %d ms; some "
                   "may miss the flow file", instance.GetChannelNo(), instanceNo, kReleaseDrainMs);
  }
}

int CTraderApiMgr::ReleaseTraderApi(int instanceNo) {
  // Before the table changes: the flow thread finds the instance only there.
  if (std::shared_ptr<CTraderApiImpl> releasing = FindApiByIndex(instanceNo)) DrainForRelease(*releasing);
  std::shared_ptr<CTraderApiImpl> victim;
  {
    CHold hold(lifecycle_);
    // A worker never waits here: the stopper may be waiting for it. While a
    // stop runs the table is empty, so its lookup simply finds nothing.
    while (stopping_ && CurrentWorkerThread() == nullptr) lifecycleChanged_.Wait(lifecycle_);
    bool empty = false;
    {
      CTableWrite write(tableLock_);
      auto it = table_.find(instanceNo);
      if (it != table_.end()) {
        victim = std::move(it->second);
        table_.erase(it);
      }
      empty = table_.empty();
    }
    if (victim == nullptr) return -1;
    const int channel = victim->GetChannelNo();
    ITradeChannel& comm = Channel();
    if (comm.Status(channel) > kStateStopped) {
      comm.Close(channel);
      comm.Close(kQueryChannelBase - channel);
      comm.StopConnect(channel);
      comm.StopConnect(kQueryChannelBase - channel);
    }
    FreeChannelId(channel);
    // Deleted here, before the library goes down and the log closes, unless
    // a worker still holds it; then when the worker lets go.
    victim.reset();
    if (empty && running_) ShutDownLocked();
  }
  return 0;
}

std::shared_ptr<CTraderApiImpl> CTraderApiMgr::MakeInstance(const SQZFSessionField& session,
                                                            const char* flowPath) {
  try {
    return std::make_shared<CTraderApiImpl>(this, session, flowPath);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

bool CTraderApiMgr::StartUpLocked(const char* flowPath) {
  ReapLocked(false);
  ApiLog().Open(flowPath, "QZTradeAPI", 0, 3);  // as before, a log that cannot open is no reason to fail
  g_statusTarget.store(this);
  if (Channel().Init(1, &CTraderApiMgr::OnStatusChange_B2C) != 0) {
    CTraderLog::LogError("%s", "初始化 创建交易实例失败");
    CTraderApiMgr* self = this;
    g_statusTarget.compare_exchange_strong(self, nullptr);
    // Closed again, so that the next attempt opens it afresh instead of
    // leaving a claimed log behind for a library that never started.
    ApiLog().Close();
    return false;
  }
  MakeThreadsLocked();
  running_ = true;
  return true;
}

std::unique_ptr<CTraderWorkerThread> CTraderApiMgr::MakeWorker(int index) {
  switch (index) {
    case 0: return std::make_unique<CTraderReqConnThread>(this);
    case 1: return std::make_unique<CTraderReqQryThread>(this);
    case 2: return std::make_unique<CTraderRspQryThread>(this);
    case 3: return std::make_unique<CTraderReqTradeThread>(this);
    case 4: return std::make_unique<CTraderRspTradeThread>(this);
    case 5: return std::make_unique<CTraderRecvThread>(this);
    case 6: return std::make_unique<CTraderRtnThread>(this);
    case 7: return std::make_unique<CQZFFlowThread>(this);
    default: return nullptr;
  }
}

void CTraderApiMgr::MakeThreadsLocked() {
  threads_.clear();
  for (int index = 0; index < kWorkerCount; ++index) threads_.push_back(MakeWorker(index));
  for (auto& thread : threads_) {
    if (thread != nullptr) thread->Start();
  }
  flowThread_.store(threads_.size() > 7 ? threads_[7].get() : nullptr);
}

void CTraderApiMgr::ShutDownLocked() {
  stopping_ = true;
  flowThread_.store(nullptr);
  ThreadSet stopping = std::move(threads_);
  threads_.clear();
  std::unique_ptr<CTraderWorkerThread> own;
  {
    // The threads are stopped outside the lifecycle lock: a thread still in
    // a callback may create or release meanwhile.
    qz::platform::MutexRelease outside(lifecycle_);
    // Stop order: receive, connect, query request, trade request, query
    // reply, trade reply, push, flow (indices into the start order).
    static const int kStopOrder[] = {5, 0, 1, 3, 2, 4, 6, 7};
    CThreadBase* self = CurrentWorkerThread();
    // All are asked first, so that the joins below overlap their last waits.
    for (auto& thread : stopping) {
      if (thread != nullptr) thread->RequestStop();
    }
    for (int index : kStopOrder) {
      if (index >= static_cast<int>(stopping.size())) continue;
      std::unique_ptr<CTraderWorkerThread>& thread = stopping[static_cast<std::size_t>(index)];
      if (thread == nullptr) continue;
      thread->Stop();  // on the thread itself this only sets the flag
      if (thread.get() == self) own = std::move(thread);
    }
    stopping.clear();  // every thread but our own has ended
    Channel().CleanUp();
    ApiLog().Close();
    CTraderApiMgr* target = this;
    g_statusTarget.compare_exchange_strong(target, nullptr);
  }
  if (own != nullptr) retired_.push_back(std::move(own));
  running_ = false;
  stopping_ = false;
  lifecycleChanged_.Broadcast();
}

void CTraderApiMgr::ReapLocked(bool wait) {
  // Without wait only ended threads are taken: a retired thread still inside
  // a callback has its stop flag set and pops nothing more.
  CThreadBase* self = CurrentWorkerThread();
  ThreadSet reap;
  for (auto it = retired_.begin(); it != retired_.end();) {
    if ((wait || (*it)->IsFinished()) && it->get() != self) {
      reap.push_back(std::move(*it));
      it = retired_.erase(it);
    } else {
      ++it;
    }
  }
  if (reap.empty()) return;
  if (!wait) {
    for (auto& thread : reap) thread->Join();  // ended already: returns at once
    return;
  }
  // A thread still inside a callback may itself create or release: never
  // wait for it while holding the lifecycle lock.
  qz::platform::MutexRelease outside(lifecycle_);
  for (auto& thread : reap) thread->Join();
  reap.clear();
}

void CTraderApiMgr::JoinRetiredThreads() {
  CHold hold(lifecycle_);
  ReapLocked(true);
}

// --- channel pool -------------------------------------------------------------

int CTraderApiMgr::AllocChannelId() {
  CSectionGuard guard(poolLock_);
  if (channelPool_.empty()) return kNoChannel;
  const int channel = channelPool_.front();
  if (channel >= 0 && channel < kMaxChannels) channelPool_.pop_front();
  return channel;
}

void CTraderApiMgr::FreeChannelId(int channel) {
  if (channel < 0 || channel >= kMaxChannels) return;
  CSectionGuard guard(poolLock_);
  for (int free : channelPool_) {
    if (free == channel) return;
  }
  channelPool_.push_back(channel);
}

// --- lookups ------------------------------------------------------------------

std::shared_ptr<CTraderApiImpl> CTraderApiMgr::FindApiByIndex(int instanceNo) const {
  CTableRead hold(tableLock_);
  auto it = table_.find(instanceNo);
  return it != table_.end() ? it->second : nullptr;
}

std::shared_ptr<CTraderApiImpl> CTraderApiMgr::FindApiByChannel(int channel) const {
  CTableRead hold(tableLock_);
  for (const auto& entry : table_) {
    if (entry.second->GetChannelNo() == channel) return entry.second;
  }
  return nullptr;
}

int CTraderApiMgr::FindIndexByChannel(int channel) const {
  CTableRead hold(tableLock_);
  for (const auto& entry : table_) {
    if (entry.second->GetChannelNo() == channel) return entry.first;
  }
  return 0;
}

std::size_t CTraderApiMgr::InstanceCount() const {
  CTableRead hold(tableLock_);
  return table_.size();
}

int CTraderApiMgr::LiveThreadCount() const {
  CHold hold(lifecycle_);
  int live = 0;
  for (const auto& thread : threads_) live += thread != nullptr && !thread->IsFinished() ? 1 : 0;
  for (const auto& thread : retired_) live += thread->IsFinished() ? 0 : 1;
  return live;
}

bool CTraderApiMgr::IsRunning() const {
  CHold hold(lifecycle_);
  return running_;
}

// --- connection status -----------------------------------------------------------

void CTraderApiMgr::OnStatusChange_B2C(int channel, int oldStatus, int newStatus) {
  CTraderApiMgr* target = g_statusTarget.load();
  if (target != nullptr) target->OnStatusChange(channel, oldStatus, newStatus);
}

void CTraderApiMgr::OnStatusChange(int channel, int oldStatus, int newStatus) {
  if (channel < 0 || channel >= kMaxChannels) return;  // query channels
  if (oldStatus == kStateLoggedIn && newStatus == kStateLost) {
    SQZFMsgField record;
    std::memset(&record, 0, sizeof(record));
    record.InstanceNo = FindIndexByChannel(channel);
    record.FunctionNo = kPushChannelLost;
    record.RequestID = kPushDisconnect;
    PostRecord(queues_.Get(kQueuePush), kQueuePush, record, kQueueWaitMs, "lost channel");
  }
  if (oldStatus != newStatus) {
    CTraderLog::LogError("OnStatusChange_B2C%s%d%s%d%s%d%s", "$", channel, "|", oldStatus, "|",
                         newStatus, "|");
  }
}

// --- query-channel gate ------------------------------------------------------------

EQueryGate CTraderApiMgr::CQueryGate::Pass(SQZFMsgField& record) {
  std::shared_ptr<CTraderApiImpl> api = mgr_->FindApiByIndex(record.InstanceNo);
  if (api == nullptr || api->GetDataMgr() == nullptr) return EQueryGate::kGone;
  return api->GetDataMgr()->GetSecureLoginMode() == kLoginPlain ? mgr_->LoginQueryChannel(record)
                                                                 : mgr_->LoginQueryChannelSecure(record);
}

EQueryGate CTraderApiMgr::LoginQueryChannel(SQZFMsgField& record) {
  std::shared_ptr<CTraderApiImpl> api = FindApiByIndex(record.InstanceNo);
  if (api == nullptr || api->GetDataMgr() == nullptr) return EQueryGate::kGone;
  CTraderDataMgr* data = api->GetDataMgr();
  // Not synchronised yet: the query-request thread holds the record back
  // (putting it back on queue 3 would spin while nothing else is queued).
  if (data->GetConnectState() != kSessionSynchronised) return EQueryGate::kWait;
  const int queryChannel = kQueryChannelBase - api->GetChannelNo();
  ITradeChannel& comm = Channel();
  const int status = comm.Status(queryChannel);
  if (status == kStateLoggedIn) return EQueryGate::kOpen;
  if (status == kStateNone || status == kStateStopped) {
    const int result = comm.StartConnect(queryChannel);
    if (result != 0) {
      ReportQueryLoginError(queues_, record, result, comm);
      return EQueryGate::kAnswered;
    }
  }
  SQZFLoginInfoField login;
  data->GetLoginInfo(&login);
  SQZFFrontAddressField front;
  data->GetCurrentFront(&front);
  char text[1024];
  SafeFormat(text, sizeof(text), "R||0|6011|%s|||||||||||||||||||3|", login.RequestHeader);
  // The library writes answers of up to kCommReplySize bytes: a smaller
  // buffer would be overrun by a long answer.
  std::vector<char> answer(kCommReplySize, '\0');
  const int result = comm.Open(queryChannel, EndpointOf(front), text, answer.data());
  answer[kCommReplySize - 1] = '\0';
  // The copies hold the passwords.
  qz::platform::SecureZero(&login, sizeof(login));
  qz::platform::SecureZero(text, sizeof(text));
  qz::platform::SecureZero(&front, sizeof(front));
  if (result != 0) {
    qz::platform::SecureZero(answer.data(), answer.size());
    ReportQueryLoginError(queues_, record, result, comm);
    return EQueryGate::kAnswered;
  }
  // A refused login (or one that says neither yes nor no) leaves the
  // channel logged out: its code and text answer the query, the channel is
  // closed, and the next query tries again.
  const CAnswerLine line(answer.data());
  if (!line.IsYes()) {
    const std::string message = line.IsNo() ? line.ErrorText() : "";
    const int code = line.RefusalCode();
    qz::platform::SecureZero(answer.data(), answer.size());
    ApiLog().Write(1, "[%d]query channel login refused: %d %s", queryChannel, code, message.c_str());
    comm.Close(queryChannel);
    ReportQueryLoginError(queues_, record, code, message.c_str());
    return EQueryGate::kAnswered;
  }
  qz::platform::SecureZero(answer.data(), answer.size());
  return EQueryGate::kOpen;
}

EQueryGate CTraderApiMgr::LoginQueryChannelSecure(SQZFMsgField& record) {
  // The secure-login component is built by later work; until then a query
  // of a secure session is answered with this error.
  ApiLog().Write(1, "[%d]secure login of the query channel is not available in this build",
                 record.InstanceNo);
  ReportQueryLoginError(queues_, record, kSecureLoginUnavailable,
                        "secure login of the query channel is not available");
  return EQueryGate::kAnswered;
}
