// Stand-ins for what the worker threads reach through their host: the
// instances, the communication library and the session steps. Each records
// what the threads did with it, under its own mutex.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/thread_base.h"
#include "session/queues/msg_queues.h"
#include "tests/support/null_channel.h"
#include "workers/core/answer_line.h"
#include "workers/core/worker_host.h"

namespace workers_test {

constexpr int kWaitMs = 5000;  // safety net of every wait below

inline SQZFMsgField MakeRecord(int instanceNo, int functionNo, const char* text = "") {
  SQZFMsgField record;
  // Clearing the whole record first leaves unset members at 0, among them RequestID and the error
  // block. It also supplies the terminator when strncpy copies the full kMsgTextMax characters and
  // adds none itself.
  std::memset(&record, 0, sizeof(record));
  record.InstanceNo = instanceNo;
  record.FunctionNo = functionNo;
  record.IsLast = 1;
  std::strncpy(record.Text, text, kMsgTextMax);
  return record;
}

// An exchange of the session's exchange table.
inline bool AddTestExchange(CTraderDataMgr& dm, const char* no, const char* id, const char* market = "") {
  SQZFExchangeInfoField exchange;
  std::memset(&exchange, 0, sizeof(exchange));
  std::snprintf(exchange.ExchangeNo, sizeof(exchange.ExchangeNo), "%s", no);
  std::snprintf(exchange.ExchangeID, sizeof(exchange.ExchangeID), "%s", id);
  std::snprintf(exchange.MarketCode, sizeof(exchange.MarketCode), "%s", market);
  // The fields above are cut to their size by snprintf. The result of the table is passed on, so a
  // test can check that the entry was taken.
  return dm.GetExchangeTable()->AddOrUpdate(exchange);
}

// The login block the request tests share: broker B1, product "other#QZF",
// user U1, password "pw" (request header "B1|other#QZF|U1|pw").
inline void SetTestLogin(CTraderDataMgr& dm) {
  SQZFLoginInfoField login;
  std::memset(&login, 0, sizeof(login));
  std::strcpy(login.BrokerID, "B1");
  std::strcpy(login.ProductInfo, "other#QZF");
  std::strcpy(login.UserID, "U1");
  std::strcpy(login.Password, "pw");
  dm.SetLoginInfo(login);
}

// A session made of a plain block and a real data manager built on it. The callback objects are
// null until a test sets them, and they remain the test's property.
class FakeSession : public CWorkerSession {
 public:
  FakeSession(int instanceNo, int channelNo, CMsgQueues* queues, ITradeChannel* channel = nullptr) {
    // The block has to be cleared before the two numbers are written and before its address goes
    // to the data manager.
    std::memset(&block_, 0, sizeof(block_));
    block_.InstanceNo = instanceNo;
    block_.ChannelNo = channelNo;
    dm_ = std::make_unique<CTraderDataMgr>(&block_, "", queues, channel);
  }
  int GetInstanceNo() const override { return block_.InstanceNo; }
  int GetChannelNo() const override { return block_.ChannelNo; }
  CTraderDataMgr* GetDataMgr() override { return dm_.get(); }
  // The four callback pointers are atomic because a worker reads them while the test may set or
  // clear them from its own thread.
  QuazmereAPI::CVarneObluTraderSpi* RegisteredTraderSpi() const override { return spi_.load(); }
  QuazmereAPI::CQZCosSpi* RegisteredCosSpi() const override { return cosSpi_.load(); }
  QuazmereAPI::CQZOptionSpi* RegisteredOptionSpi() const override { return optionSpi_.load(); }
  QuazmereAPI::CQZVocSpi* RegisteredVocSpi() const override { return vocSpi_.load(); }
  void SetSpi(QuazmereAPI::CVarneObluTraderSpi* spi) { spi_.store(spi); }
  void SetCosSpi(QuazmereAPI::CQZCosSpi* spi) { cosSpi_.store(spi); }
  void SetOptionSpi(QuazmereAPI::CQZOptionSpi* spi) { optionSpi_.store(spi); }
  void SetVocSpi(QuazmereAPI::CQZVocSpi* spi) { vocSpi_.store(spi); }
  // Hands out the block itself, without a lock. Change it before a worker runs on this session, as
  // the tests do with SequencedPush and FrontID.
  SQZFSessionField& Block() { return block_; }

 private:
  // Declared before dm_, which was given its address, so the block is destroyed after the data
  // manager.
  SQZFSessionField block_;
  std::unique_ptr<CTraderDataMgr> dm_;
  std::atomic<QuazmereAPI::CVarneObluTraderSpi*> spi_{nullptr};
  std::atomic<QuazmereAPI::CQZCosSpi*> cosSpi_{nullptr};
  std::atomic<QuazmereAPI::CQZOptionSpi*> optionSpi_{nullptr};
  std::atomic<QuazmereAPI::CQZVocSpi*> vocSpi_{nullptr};
};

// The library: Open and Send answer through a script; pushes are fed by
// the test.
class FakeChannel : public qz_test::CNullChannel {
 public:
  // Runs under the channel's lock: a script must not call back into it.
  using Script = std::function<int(const std::string& request, std::string* answer)>;

  void OnOpen(Script script) {
    std::lock_guard<std::mutex> hold(mutex_);
    open_ = std::move(script);
  }
  void OnSend(Script script) {
    std::lock_guard<std::mutex> hold(mutex_);
    send_ = std::move(script);
  }
  // Sends answered by a synchronous sender (a scripted back office).
  void AnswerWith(SyncSend send) {
    // Adapts a sender that fills a C buffer to the script form. The sender is copied into the
    // script, and like other scripts it runs under the channel's lock.
    OnSend([send](const std::string& request, std::string* answer) {
      // The zeroed buffer reads as an empty answer if the sender writes nothing.
      std::vector<char> reply(kCommReplySize, '\0');
      const int rc = send(request.c_str(), reply.data(), kCommReplySize);
      *answer = reply.data();
      return rc;
    });
  }
  std::vector<std::string> Sent() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return sent_;
  }
  void FeedPush(int channel, std::string data) {
    // A push may be fed before a worker waits: ReceivePush looks at the deque first, so the
    // notification cannot be missed.
    std::lock_guard<std::mutex> hold(mutex_);
    pushes_.emplace_back(channel, std::move(data));
    changed_.notify_all();
  }

  int Open(int, const SCommEndpoint&, const char* loginText, char* reply) override {
    // The login text goes through the same path as a request, so it also appears in Sent(), in
    // order with the sends. The script is passed by reference and read only under the lock, so it
    // can be replaced while workers run.
    return Run(open_, loginText, reply);
  }
  int Send(int, const char* request, char* reply) override { return Run(send_, request, reply); }
  int ReceivePush(int* channel, char* buffer, int* length, int timeoutMs) override {
    std::unique_lock<std::mutex> hold(mutex_);
    // Returns at once when a push is already queued and otherwise waits up to timeoutMs. One call
    // delivers one push, oldest first.
    if (!changed_.wait_for(hold, std::chrono::milliseconds(timeoutMs), [this] { return !pushes_.empty(); })) {
      return QZI_TIMEOUT;
    }
    *channel = pushes_.front().first;
    // This refers into the front element, so pop_front has to stay behind its last use.
    const std::string& data = pushes_.front().second;
    std::memcpy(buffer, data.data(), std::min<std::size_t>(data.size(), kCommReplySize - 1));
    *length = static_cast<int>(data.size());
    pushes_.pop_front();
    return 0;
  }
  int Close(int channel) override {
    std::lock_guard<std::mutex> hold(mutex_);
    // Closing is only noted. It changes neither the status a test has set nor the pushes still
    // queued.
    closed_.push_back(channel);
    return 0;
  }
  std::vector<int> Closed() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return closed_;
  }
  int StopConnect(int channel) override {
    std::lock_guard<std::mutex> hold(mutex_);
    stopped_.push_back(channel);
    return 0;
  }
  std::vector<int> Stopped() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return stopped_;
  }
  // A channel's status is 0 (not started) until the test sets it.
  void SetStatus(int channel, int status) {
    std::lock_guard<std::mutex> hold(mutex_);
    status_[channel] = status;
  }
  int Status(int channel) override {
    std::lock_guard<std::mutex> hold(mutex_);
    // Looked up with find, so asking for the status of an unknown channel adds no entry.
    auto found = status_.find(channel);
    return found != status_.end() ? found->second : 0;
  }

 private:
  int Run(const Script& script, const char* request, char* reply) {
    std::string answer;
    // Without a script the call fails with -1 and an empty reply, so a test has to install one
    // before it can expect success.
    int rc = -1;
    {
      std::lock_guard<std::mutex> hold(mutex_);
      // Noted before the script runs, so a request whose send fails is counted too.
      sent_.emplace_back(request);
      if (script) rc = script(request, &answer);
    }
    // strncpy also pads the rest with zeros, so the caller's buffer must really hold
    // kCommReplySize bytes, even for a short answer.
    std::strncpy(reply, answer.c_str(), kCommReplySize - 1);
    reply[kCommReplySize - 1] = '\0';
    return rc;
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  Script open_;
  Script send_;
  std::vector<std::string> sent_;
  std::deque<std::pair<int, std::string>> pushes_;
  std::vector<int> closed_;
  std::vector<int> stopped_;
  std::map<int, int> status_;
};

// The session steps: each call is recorded by name; a step answers the
// result set for its name (0 when none is set).
class FakeSteps : public ISessionSteps {
 public:
  void SetResult(const std::string& step, int result) {
    std::lock_guard<std::mutex> hold(mutex_);
    results_[step] = result;
  }
  // Runs action (on the calling worker thread) when the step is called.
  void OnStep(const std::string& step, std::function<void()> action) {
    // One action is kept for a step; setting another replaces it. It stays in place and runs again
    // at each later call of that step.
    std::lock_guard<std::mutex> hold(mutex_);
    actions_[step] = std::move(action);
  }
  void SetFrontSelect(FrontSelect select) {
    std::lock_guard<std::mutex> hold(mutex_);
    select_ = select;
  }
  std::vector<std::string> Calls() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return calls_;
  }
  // The private-file saves ("P:<function>:<text>") and the instrument-file
  // saves ("I:<function>:<text>"), in order.
  std::vector<std::string> Saved() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return saved_;
  }
  // Waits until `count` calls of that name were made.
  bool WaitFor(const std::string& step, int count = 1) {
    std::unique_lock<std::mutex> hold(mutex_);
    return changed_.wait_for(hold, std::chrono::milliseconds(kWaitMs), [&] {
      // Counts over the whole history, so calls made before the wait began are included. A test
      // that wants a further call must raise the count accordingly.
      int seen = 0;
      for (const std::string& call : calls_) seen += call == step ? 1 : 0;
      return seen >= count;
    });
  }
  bool WaitForSaves(std::size_t count) {
    std::unique_lock<std::mutex> hold(mutex_);
    return changed_.wait_for(hold, std::chrono::milliseconds(kWaitMs), [&] { return saved_.size() >= count; });
  }

  // The connect routine's outcome as scripted: a found front (Host
  // "front") or the next attempt's message, without the pause.
  FrontSelect Connect(CTraderDataMgr&, int, int instanceNo, IFrontConnectSink& sink) override {
    // Recorded under "SelectFront", the name a test has to use in WaitFor and OnStep. An action
    // for it runs before select_ is read, so it can still change the outcome of this very attempt.
    // A result set for this name is not used.
    Call("SelectFront");
    FrontSelect select;
    {
      // The lock covers only the read. The sink is called without it and may reach back into this
      // object.
      std::lock_guard<std::mutex> hold(mutex_);
      select = select_;
    }
    if (select == FrontSelect::kFound) {
      SQZFFrontAddressField front;
      std::memset(&front, 0, sizeof(front));
      std::strcpy(front.Host, "front");
      sink.OnFrontChosen(front);
    } else if (select == FrontSelect::kRetry) {
      // A retry queues a message that carries only the instance number; the remaining members are
      // zero. For an outcome other than found or retry the sink is not called.
      SQZFMsgField message;
      std::memset(&message, 0, sizeof(message));
      message.InstanceNo = instanceNo;
      sink.QueueConnectMessage(message);
    }
    return select;
  }
  bool SaveTopicRecord(CTraderDataMgr&, const SQZFMsgField& record, bool instrument) override {
    // Saves are kept apart from the calls: they do not show in Calls(), run no action and are
    // awaited with WaitForSaves. Function 16002 with text "x" saved to the private file gives
    // "P:16002:x".
    std::lock_guard<std::mutex> hold(mutex_);
    saved_.push_back(std::string(instrument ? "I:" : "P:") + std::to_string(record.FunctionNo) + ":" +
                     record.Text);
    changed_.notify_all();
    return true;
  }
  // Result 0 (the default): the cache was reused.
  bool ReadInsTopicFile(CTraderDataMgr&, const SQZFMsgField&) override { return Call("ReadInsTopicFile") == 0; }
  bool ReadTopicFile(CTraderDataMgr&, const SQZFMsgField&, int) override {
    // The result is turned round: 0 means the file was read, so a test makes the read fail with
    // SetResult("ReadTopicFile", 1).
    return Call("ReadTopicFile") == 0;
  }
  // The query steps are recorded under their function number, so a failing one is scripted as
  // SetResult("6250", -1). The result is returned unchanged.
  int QrySystemInfo(CTraderDataMgr&, int, const char*, const char*) override { return Call("6250"); }
  int QrySystemParams(CTraderDataMgr&, int) override { return Call("9901"); }
  int QryExchanges(CTraderDataMgr&, int) override { return Call("6038"); }
  int QryExchangeTimes(CTraderDataMgr&, int) override { return Call("6030"); }
  int QryInstrumentChanges(CTraderDataMgr&, int, const char*, const char*) override { return Call("6218"); }
  void ClearInstruments(CTraderDataMgr&) override { Call("ClearInstruments"); }
  int LoadAllInstruments(CTraderDataMgr&, int) override { return Call("LoadAllInstruments"); }
  int QryCombInstruments(CTraderDataMgr&, int) override { return Call("6105"); }
  int QryProducts(CTraderDataMgr&, int) override { return Call("6168"); }
  int QryTradingCodes(CTraderDataMgr&, int) override { return Call("6040"); }
  int QryAccountRegisters(CTraderDataMgr&, int) override { return Call("6042"); }

 private:
  // Common path of the steps: record the call, pick up result and action under the lock, then run
  // the action without it.
  int Call(const std::string& step) {
    std::function<void()> action;
    int result = 0;
    {
      std::lock_guard<std::mutex> hold(mutex_);
      calls_.push_back(step);
      // Notified before the action runs, so WaitFor can return while the action is still at work
      // on the worker thread.
      changed_.notify_all();
      auto found = results_.find(step);
      if (found != results_.end()) result = found->second;
      auto act = actions_.find(step);
      if (act != actions_.end()) action = act->second;
    }
    // Run outside the lock, because the mutex is not recursive and an action may call SetResult or
    // SetFrontSelect. The result was already read, so a new one set here counts from the next call
    // on.
    if (action) action();
    return result;
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, int> results_;
  std::map<std::string, std::function<void()>> actions_;
  std::vector<std::string> calls_;
  std::vector<std::string> saved_;
  FrontSelect select_ = FrontSelect::kFound;
};

// The call trace: the lines the workers asked for, as "<member>" for
// notifications and "<member>$<request id>|<ErrorID>" for responses.
class FakeTrace : public ITraceSink {
 public:
  std::vector<std::string> Lines() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return lines_;
  }
  void LogError(const char* text) override { Add(std::string("LogError:") + text); }
  void OnFrontConnected_Log() override { Add("OnFrontConnected_Log"); }
  void OnFrontDisconnected_Log(int) override { Add("OnFrontDisconnected_Log"); }
  void OnRtnOrder_Log(const CVarneObluOrderField*) override { Add("OnRtnOrder_Log"); }
  void OnRtnTrade_Log(const CVarneObluTradeField*) override { Add("OnRtnTrade_Log"); }
  void OnRtnExecOrder_Log(const CVarneObluExecOrderField*) override { Add("OnRtnExecOrder_Log"); }
  void OnRtnLock_Log(const CVarneObluLockField*) override { Add("OnRtnLock_Log"); }
  void OnRtnCombAction_Log(const CVarneObluCombActionField*) override { Add("OnRtnCombAction_Log"); }
  // The suffix tells the two overloads apart. A search for the plain name matches both.
  void OnRtnCombAction_Log(const CQZCombActionField*) override { Add("OnRtnCombAction_Log(option)"); }
  void OnRspOrderInsert_Log(const CVarneObluInputOrderField*, const CVarneObluRspInfoField* info, int requestId,
                            bool) override {
    // Request id 31 with error 31 gives "OnRspOrderInsert_Log$31|31". The error block is read
    // without a check, so callers have to pass one.
    Add("OnRspOrderInsert_Log$" + std::to_string(requestId) + "|" + std::to_string(info->ErrorID));
  }
  // The query responses: "<member>$<request id>|<ErrorID>|<last>", and
  // "|null" for a null record.
#define FAKE_QUERY_TRACE(name, Record)                                                                    \
  void name##_Log(const Record* record, const CVarneObluRspInfoField* info, int requestId, bool isLast) override { \
    Add(std::string(#name "_Log$") + std::to_string(requestId) + "|" + std::to_string(info->ErrorID) + "|" +     \
        (isLast ? "true" : "false") + (record == nullptr ? "|null" : ""));                                       \
  }
  // The list macro applies FAKE_QUERY_TRACE to each of its entries, so a response added to the
  // list gets its override here without further work.
  QZ_QUERY_RESPONSES(FAKE_QUERY_TRACE)
  QZ_EXT_QUERY_RESPONSES(FAKE_QUERY_TRACE)
#undef FAKE_QUERY_TRACE
  void OnRspInsertProfitAndLossOrder_Log(const CQZProfitAndLossOrderField*, const CVarneObluRspInfoField* info,
                                         int requestId, bool) override {
    Add("OnRspInsertProfitAndLossOrder_Log$" + std::to_string(requestId) + "|" + std::to_string(info->ErrorID));
  }
  void OnRspRemoveProfitAndLossOrder_Log(const CQZProfitAndLossOrderActionField*,
                                         const CVarneObluRspInfoField* info, int requestId, bool) override {
    Add("OnRspRemoveProfitAndLossOrder_Log$" + std::to_string(requestId) + "|" + std::to_string(info->ErrorID));
  }
  void OnRspBulkCancelOrder_Log(const CQZBulkCancelOrderField*, const CVarneObluRspInfoField* info, int requestId,
                                bool) override {
    Add("OnRspBulkCancelOrder_Log$" + std::to_string(requestId) + "|" + std::to_string(info->ErrorID));
  }

 private:
  void Add(std::string line) {
    // The trace calls above end here. Since several workers can share the trace, the order of the
    // lines is the order in which they got this lock.
    std::lock_guard<std::mutex> hold(mutex_);
    lines_.push_back(std::move(line));
  }
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

class FakeDirectory : public ISessionDirectory {
 public:
  std::shared_ptr<CWorkerSession> FindSession(int instanceNo) const override {
    std::lock_guard<std::mutex> hold(mutex_);
    auto found = sessions_.find(instanceNo);
    // The caller gets shared ownership, so a session found here stays alive for the worker even if
    // the test removes it meanwhile.
    return found != sessions_.end() ? found->second : nullptr;
  }
  std::shared_ptr<CWorkerSession> FindSessionByChannel(int channel) const override {
    std::lock_guard<std::mutex> hold(mutex_);
    // The map is ordered by instance number, so if two sessions share a channel the lower number
    // is found.
    for (const auto& entry : sessions_) {
      if (entry.second->GetChannelNo() == channel) return entry.second;
    }
    return nullptr;
  }
  void Add(std::shared_ptr<FakeSession> session) {
    std::lock_guard<std::mutex> hold(mutex_);
    // A session with an instance number already present replaces the earlier one.
    sessions_[session->GetInstanceNo()] = std::move(session);
  }
  void Remove(int instanceNo) {
    std::lock_guard<std::mutex> hold(mutex_);
    sessions_.erase(instanceNo);
  }

 private:
  mutable std::mutex mutex_;
  std::map<int, std::shared_ptr<FakeSession>> sessions_;
};

// The query channels' gate: open once the record's session is
// synchronised, waiting before; a test may script another word. Counts how
// often it was asked.
class FakeGate : public IQueryChannelGate {
 public:
  explicit FakeGate(const ISessionDirectory& sessions) : sessions_(sessions) {}
  EQueryGate Pass(SQZFMsgField& record) override {
    // Counted first, so scripted answers and records whose session is gone count as well.
    asked_.fetch_add(1);
    {
      std::lock_guard<std::mutex> hold(mutex_);
      // A scripted word wins before the session is looked up, so it also applies to a record
      // without a session. Script has no way back to the normal rule.
      if (scripted_) return word_;
    }
    std::shared_ptr<CWorkerSession> session = sessions_.FindSession(record.InstanceNo);
    if (session == nullptr || session->GetDataMgr() == nullptr) return EQueryGate::kGone;
    return session->GetDataMgr()->GetConnectState() == kSessionSynchronised ? EQueryGate::kOpen : EQueryGate::kWait;
  }
  // Every later pass gives `word`.
  void Script(EQueryGate word) {
    std::lock_guard<std::mutex> hold(mutex_);
    scripted_ = true;
    word_ = word;
  }
  int Asked() const { return asked_.load(); }

 private:
  const ISessionDirectory& sessions_;
  std::mutex mutex_;
  bool scripted_ = false;
  EQueryGate word_ = EQueryGate::kOpen;
  std::atomic<int> asked_{0};
};

// The members are handed to the base before they are built: only their
// addresses are taken. Workers on this host stop before it goes.
class FakeHost : public CWorkerHost {
 public:
  FakeHost() : CWorkerHost(&queues, &directory, &channel, &steps, &trace, &gate) {}

  std::shared_ptr<FakeSession> AddSession(int instanceNo, int channelNo) {
    // The session gets the addresses of this host's queues and channel, so it must not be used
    // after the host is gone.
    auto session = std::make_shared<FakeSession>(instanceNo, channelNo, &queues, &channel);
    directory.Add(session);
    return session;
  }
  void RemoveSession(int instanceNo) { directory.Remove(instanceNo); }

  // The order of the members matters for destruction: directory goes before channel and queues, so
  // sessions it still holds end while those exist. The gate refers to directory and is therefore
  // declared after it.
  CMsgQueues queues;
  FakeChannel channel;
  FakeSteps steps;
  FakeDirectory directory;
  FakeTrace trace;
  FakeGate gate{directory};
};

// Starts a worker on a host and stops it at the end of the scope.
template <typename Thread>
class Running {
 public:
  // The worker is running when the constructor returns. Scripts and session settings it depends on
  // should be in place by then.
  explicit Running(CWorkerHost* host) : thread_(host) { thread_.Start(); }
  // Because the stop is in the destructor, a failed ASSERT that leaves the test early also ends
  // the worker, before the objects declared ahead of it go.
  ~Running() { thread_.Stop(); }
  Thread& Get() { return thread_; }

 private:
  Thread thread_;
};

// Pops one record of a queue, or fails the calling test.
inline bool PopWithin(CMsgQueue* queue, SQZFMsgField* record, int ms = kWaitMs) {
  // Nothing is asserted here: false after ms milliseconds is only returned, and the caller has to
  // check it.
  return queue->Pop(*record, ms);
}

}  // namespace workers_test
