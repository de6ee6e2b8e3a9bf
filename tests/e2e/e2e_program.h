#pragma once
// A program using the library through its public interface, for the end to
// end tests and the login benchmark: one instance in a flow folder of its own,
// with a callback that keeps what arrives and lets the caller wait on it. The
// login answer is kept on its own; the order road's callbacks are kept in
// arrival order with the worker thread each came on. Free of test-framework
// checks so that a benchmark can use it too; callers check the results.
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "QZTradeApi.h"
#include "runtime/platform/files.h"
#include "tests/support/answer_log.h"
#include "tools/simfront/sim_front.h"
#include "workers/threads/worker_thread.h"

namespace e2e {

using qz_test::Answer;

constexpr int kWaitMs = 15000;  // safety net of every wait below

struct LoginAnswer {
  bool delivered = false;  // the request was accepted and answered in time
  bool hadRecord = false;
  CVarneObluRspUserLoginField record{};
  int code = 0;
  std::string text;
  int requestId = 0;
  bool isLast = false;
};

// One callback of the order road as it arrived.
struct Call {
  std::string name;                 // "OnRtnOrder", "OnRspOrderInsert", ...
  std::string thread;               // the worker thread's name, "" off the workers
  std::thread::id threadId;
  CVarneObluOrderField order{};     // OnRtnOrder
  CVarneObluTradeField trade{};     // OnRtnTrade
  CVarneObluInputOrderField input{};         // OnRspOrderInsert
  CVarneObluInputOrderActionField action{};  // OnRspOrderAction
  bool hadRecord = false;
  int code = -999;  // the error block's, -999 without one
  std::string text;
  int requestId = 0;
  bool isLast = false;
};

class ProgramSpi : public QuazmereAPI::CVarneObluTraderSpi {
 public:
#define E2E_KEEP_ANSWER(name, Record)                                                                   \
  void name(const Record* record, CVarneObluRspInfoField* info, int requestId, bool isLast) override { \
    queryAnswers_.Keep(#name, record, sizeof(Record), info, requestId, isLast);                            \
  }
  QZ_TEST_QUERY_CALLBACKS(E2E_KEEP_ANSWER)
#undef E2E_KEEP_ANSWER

  // The query answers that arrived.
  qz_test::CAnswerLog& QueryAnswers() { return queryAnswers_; }
  bool WaitLastAnswer(int requestId, int waitMs = kWaitMs) { return queryAnswers_.WaitLast(requestId, waitMs); }
  std::vector<Answer> Answers(int requestId = -1) { return queryAnswers_.Of(requestId); }

  void OnFrontConnected() override {
    std::lock_guard<std::mutex> hold(mutex_);
    ++connected_;
    connectedOnWorker_ = CurrentWorkerThread() != nullptr;
    changed_.notify_all();
  }
  void OnFrontDisconnected(int reason) override {
    std::lock_guard<std::mutex> hold(mutex_);
    disconnectReasons_.push_back(reason);
    changed_.notify_all();
  }
  void OnRspUserLogin(const CVarneObluRspUserLoginField* login, CVarneObluRspInfoField* info, int requestId,
                      bool isLast) override {
    std::lock_guard<std::mutex> hold(mutex_);
    ++answers_;
    last_.delivered = true;
    last_.hadRecord = login != nullptr;
    if (login != nullptr) last_.record = *login;
    last_.code = info != nullptr ? info->ErrorID : -999;
    last_.text = info != nullptr ? info->ErrorMsg : "";
    last_.requestId = requestId;
    last_.isLast = isLast;
    changed_.notify_all();
  }

  void OnRtnOrder(const CVarneObluOrderField* order) override {
    Call call = Begin("OnRtnOrder", order != nullptr);
    if (order != nullptr) call.order = *order;
    Keep(std::move(call));
  }
  void OnRtnTrade(const CVarneObluTradeField* trade) override {
    Call call = Begin("OnRtnTrade", trade != nullptr);
    if (trade != nullptr) call.trade = *trade;
    Keep(std::move(call));
  }
  void OnRspOrderInsert(const CVarneObluInputOrderField* input, CVarneObluRspInfoField* info, int requestId,
                        bool isLast) override {
    Call call = Answered("OnRspOrderInsert", input != nullptr, info, requestId, isLast);
    if (input != nullptr) call.input = *input;
    Keep(std::move(call));
  }
  void OnRspOrderAction(const CVarneObluInputOrderActionField* action, CVarneObluRspInfoField* info,
                        int requestId, bool isLast) override {
    Call call = Answered("OnRspOrderAction", action != nullptr, info, requestId, isLast);
    if (action != nullptr) call.action = *action;
    Keep(std::move(call));
  }
  void OnRspError(CVarneObluRspInfoField* info, int requestId, bool isLast) override {
    Keep(Answered("OnRspError", false, info, requestId, isLast));
  }

  bool WaitConnected(int count = 1) {
    std::unique_lock<std::mutex> hold(mutex_);
    return changed_.wait_for(hold, std::chrono::milliseconds(kWaitMs), [&] { return connected_ >= count; });
  }
  bool WaitAnswers(int count = 1) {
    std::unique_lock<std::mutex> hold(mutex_);
    return changed_.wait_for(hold, std::chrono::milliseconds(kWaitMs), [&] { return answers_ >= count; });
  }
  bool WaitDisconnected(std::size_t count = 1) {
    std::unique_lock<std::mutex> hold(mutex_);
    return changed_.wait_for(hold, std::chrono::milliseconds(kWaitMs),
                             [&] { return disconnectReasons_.size() >= count; });
  }
  // The reasons of every OnFrontDisconnected so far.
  std::vector<int> DisconnectReasons() {
    std::lock_guard<std::mutex> hold(mutex_);
    return disconnectReasons_;
  }
  // Waits until `count` order-road callbacks arrived.
  bool WaitCalls(std::size_t count) {
    std::unique_lock<std::mutex> hold(mutex_);
    return changed_.wait_for(hold, std::chrono::milliseconds(kWaitMs), [&] { return calls_.size() >= count; });
  }
  std::vector<Call> Calls() {
    std::lock_guard<std::mutex> hold(mutex_);
    return calls_;
  }
  LoginAnswer LastAnswer() {
    std::lock_guard<std::mutex> hold(mutex_);
    return last_;
  }
  bool ConnectedOnWorker() {
    std::lock_guard<std::mutex> hold(mutex_);
    return connectedOnWorker_;
  }

 private:
  static Call Begin(const char* name, bool hadRecord) {
    Call call;
    call.name = name;
    const CThreadBase* worker = CurrentWorkerThread();
    call.thread = worker != nullptr ? worker->GetName() : "";
    call.threadId = std::this_thread::get_id();
    call.hadRecord = hadRecord;
    return call;
  }
  static Call Answered(const char* name, bool hadRecord, const CVarneObluRspInfoField* info, int requestId,
                       bool isLast) {
    Call call = Begin(name, hadRecord);
    call.code = info != nullptr ? info->ErrorID : -999;
    call.text = info != nullptr ? info->ErrorMsg : "";
    call.requestId = requestId;
    call.isLast = isLast;
    return call;
  }
  void Keep(Call call) {
    std::lock_guard<std::mutex> hold(mutex_);
    calls_.push_back(std::move(call));
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  int connected_ = 0;
  bool connectedOnWorker_ = false;
  std::vector<int> disconnectReasons_;
  int answers_ = 0;
  LoginAnswer last_;
  std::vector<Call> calls_;
  qz_test::CAnswerLog queryAnswers_;
};

inline std::string FrontAddress(std::uint16_t port) { return "tcp://127.0.0.1:" + std::to_string(port); }

constexpr char kBroker[] = "8888";
constexpr char kUser[] = "10001";

template <std::size_t N>
void Copy(char (&field)[N], const std::string& value) {
  std::snprintf(field, N, "%s", value.c_str());
}

inline CVarneObluReqUserLoginField LoginRecord(const std::string& user = kUser) {
  CVarneObluReqUserLoginField login;
  std::memset(&login, 0, sizeof(login));
  Copy(login.BrokerID, kBroker);
  Copy(login.UserID, user);
  Copy(login.Password, "secret");
  return login;
}

// The login's broker and investor on a request record without a user, the
// rest zero.
template <typename Record>
Record OfInvestor(const std::string& investor = kUser) {
  Record r;
  std::memset(&r, 0, sizeof r);
  Copy(r.BrokerID, kBroker);
  Copy(r.InvestorID, investor);
  return r;
}

// The login's broker and user on a request record, the rest zero.
template <typename Record>
Record Identified(const std::string& user = kUser) {
  Record r = OfInvestor<Record>(user);
  Copy(r.UserID, user);
  return r;
}

// A day limit order to buy 2 lots at 3000 to open; ref "" lets the library
// number it.
inline CVarneObluInputOrderField LimitOrder(const std::string& instrument, const std::string& exchange,
                                            const std::string& ref, const std::string& user = kUser) {
  CVarneObluInputOrderField o = Identified<CVarneObluInputOrderField>(user);
  Copy(o.InstrumentID, instrument);
  Copy(o.ExchangeID, exchange);
  Copy(o.OrderRef, ref);
  o.Direction = '0';          // buy
  o.OpenCloseFlags[0] = '0';  // open
  o.HedgeFlags[0] = '1';      // speculation
  o.PriceType = '2';          // limit
  o.LimitPrice = 3000;
  o.Volume = 2;
  o.ValidityType = '3';       // for the day
  o.FillCondition = '1';      // any volume
  o.TriggerCondition = '1';   // at once
  return o;
}

// A fresh flow folder in the system's temporary folder; "" when none could
// be made.
inline std::string MakeFlowDir() { return qz::platform::FilesMakeTempDirectory("qze2e"); }

class Program {
 public:
  // dir: the flow folder, removed with the program unless kept.
  explicit Program(std::string dir = MakeFlowDir(), bool keep = false) : dir_(std::move(dir)), keep_(keep) {
    if (dir_.empty()) return;
    api_ = QuazmereAPI::CVarneObluTraderApi::CreateObluTraderApi((dir_ + "/").c_str());
    if (api_ != nullptr) api_->RegisterSpi(&spi_);
  }
  ~Program() {
    if (api_ != nullptr) api_->Release();
    // Not thrown from here: where an open file cannot be removed (Windows,
    // while another instance keeps the process log open in this folder),
    // the folder stays behind in the temporary folder.
    std::error_code ignored;
    if (!keep_ && !dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool ok() const { return api_ != nullptr; }
  // Ends the instance now (the flow folder stays until the program goes).
  void Release() {
    if (api_ != nullptr) api_->Release();
    api_ = nullptr;
  }
  QuazmereAPI::CVarneObluTraderApi* api() { return api_; }
  ProgramSpi& spi() { return spi_; }

  // Registers the fronts, calls Init and waits for OnFrontConnected.
  bool Connect(std::initializer_list<std::uint16_t> ports) {
    if (api_ == nullptr) return false;
    for (std::uint16_t port : ports) api_->RegisterFront(FrontAddress(port).c_str());
    return api_->Init() == 1 && spi_.WaitConnected();
  }
  // Logs in and waits for the answer (delivered false: refused or none).
  LoginAnswer Login(int requestId = 7, const std::string& user = kUser) {
    CVarneObluReqUserLoginField login = LoginRecord(user);
    if (api_ == nullptr || api_->ReqUserLogin(&login, requestId) != 0) return LoginAnswer();
    if (!spi_.WaitAnswers(++answers_)) return LoginAnswer();
    return spi_.LastAnswer();
  }

 private:
  std::string dir_;
  bool keep_;
  ProgramSpi spi_;
  QuazmereAPI::CVarneObluTraderApi* api_ = nullptr;
  int answers_ = 0;
};

// Whether the front received a request of that function number.
inline bool Received(const simfront::Front& front, int function) {
  for (const std::string& line : front.RequestLog()) {
    simfront::Request request;
    request.Line = line;
    if (request.Field(3) == std::to_string(function)) return true;
  }
  return false;
}

// The front's session that logged a program in and is still open, waiting
// for it (null when none came).
inline std::shared_ptr<simfront::Session> LoggedInSession(simfront::Front& front) {
  std::shared_ptr<simfront::Session> found;
  front.WaitUntil([&] {
    for (int i = 0; i < front.SessionCount() && found == nullptr; ++i) {
      std::shared_ptr<simfront::Session> session = front.SessionAt(i, 0);
      if (session != nullptr && session->LoggedIn() && !session->Ended()) found = session;
    }
    return found != nullptr;
  });
  return found;
}

}  // namespace e2e
