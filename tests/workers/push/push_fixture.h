// What the reply and push tests share: a trader callback that records what
// it was given, push lines built field by field, and one logged-in session
// on a fake host with an exchange "SHFE" of number "F1".
#pragma once
#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "comm/slist.h"
#include "runtime/text_utils.h"
#include "tests/workers/ext_spies.h"
#include "tests/workers/worker_fakes.h"
#include "workers/push/push_dispatch.h"
#include "workers/threads/trade_rsp_thread.h"

namespace workers_test {

// Records every callback the tests look at, with copies of its records.
class RecordingSpi : public QuazmereAPI::CVarneObluTraderSpi {
 public:
  // One entry per callback, in the order of arrival. The records themselves go to the typed
  // vectors further down, so an index in calls need not match an index there.
  struct Call {
    std::string name;
    // For OnFrontDisconnected this holds the reason, since that callback has no request id.
    int requestId = 0;
    bool isLast = false;
    // Stays zeroed when the callback passes no info, so error number 0 can also mean that none was
    // given.
    CVarneObluRspInfoField info{};
    // The worker on whose thread the callback ran, asked for in Add.
    CThreadBase* thread = nullptr;
  };

  void OnRspOrderInsert(const CVarneObluInputOrderField* p, CVarneObluRspInfoField* info, int id,
                        bool last) override {
    std::lock_guard<std::mutex> hold(mutex_);
    // A null record adds no entry here while the call is still logged, so inputOrders can be
    // shorter than the number of OnRspOrderInsert calls.
    if (p != nullptr) inputOrders.push_back(*p);
    Add("OnRspOrderInsert", info, id, last);
  }
  void OnRspOrderAction(const CVarneObluInputOrderActionField*, CVarneObluRspInfoField* info, int id,
                        bool last) override {
    std::lock_guard<std::mutex> hold(mutex_);
    Add("OnRspOrderAction", info, id, last);
  }
  void OnRspUserLogout(const CVarneObluUserLogoutField*, CVarneObluRspInfoField* info, int id,
                       bool last) override {
    std::lock_guard<std::mutex> hold(mutex_);
    Add("OnRspUserLogout", info, id, last);
    // Runs after the call is logged but with mutex_ still held. The hook must not use Names() or
    // WaitForCalls(), which take the same non-recursive mutex.
    if (onLogout) onLogout();
  }
  void OnRspSettlementInfoConfirm(const CVarneObluSettlementInfoConfirmField*, CVarneObluRspInfoField* info,
                                  int id, bool last) override {
    std::lock_guard<std::mutex> hold(mutex_);
    Add("OnRspSettlementInfoConfirm", info, id, last);
  }
  void OnRspFromBankToFutureByFuture(const CVarneObluBankTransferField* p, CVarneObluRspInfoField* info,
                                     int id, bool last) override {
    std::lock_guard<std::mutex> hold(mutex_);
    transfers.push_back(*p);
    Add("OnRspFromBankToFutureByFuture", info, id, last);
  }
  void OnRtnOrder(const CVarneObluOrderField* p) override {
    std::lock_guard<std::mutex> hold(mutex_);
    // A copy, so that tests can look at the order after the callback has returned.
    orders.push_back(*p);
    Add("OnRtnOrder", nullptr, 0, false);
  }
  void OnRtnTrade(const CVarneObluTradeField* p) override {
    std::lock_guard<std::mutex> hold(mutex_);
    trades.push_back(*p);
    Add("OnRtnTrade", nullptr, 0, false);
  }
  void OnFrontDisconnected(int reason) override {
    std::lock_guard<std::mutex> hold(mutex_);
    // The reason travels in the request id slot of Add.
    Add("OnFrontDisconnected", nullptr, reason, false);
  }

  // Returns a snapshot taken under the lock, so it can be used while workers are still calling.
  std::vector<std::string> Names() const {
    std::lock_guard<std::mutex> hold(mutex_);
    std::vector<std::string> names;
    for (const Call& c : calls) names.push_back(c.name);
    return names;
  }
  // Waits until the spy holds at least `count` calls since it was made, not `count` new ones. It
  // returns at once if they are already there and false when kWaitMs runs out.
  bool WaitForCalls(std::size_t count) {
    std::unique_lock<std::mutex> hold(mutex_);
    // wait_for gives the mutex up while it sleeps; otherwise the callbacks it waits for could not
    // get in.
    return changed_.wait_for(hold, std::chrono::milliseconds(kWaitMs), [&] { return calls.size() >= count; });
  }

  // Guarded by mutex_ while a worker may call; read freely once it is stopped.
  std::vector<Call> calls;
  std::vector<CVarneObluInputOrderField> inputOrders;
  std::vector<CVarneObluOrderField> orders;
  std::vector<CVarneObluTradeField> trades;
  std::vector<CVarneObluBankTransferField> transfers;
  std::function<void()> onLogout;

 private:
  // Must be called with mutex_ held: it changes calls without locking, as its callers already hold
  // the lock.
  void Add(const char* name, const CVarneObluRspInfoField* info, int id, bool last) {
    Call c;
    c.name = name;
    c.requestId = id;
    c.isLast = last;
    if (info != nullptr) c.info = *info;
    // Works because Add runs on the thread that made the callback.
    c.thread = CurrentWorkerThread();
    calls.push_back(c);
    // Wakes WaitForCalls, which goes on once the callback has let go of the mutex.
    changed_.notify_all();
  }
  mutable std::mutex mutex_;
  std::condition_variable changed_;
};

// A push or answer line of `count` fields (all empty) to be set by index.
class Line {
 public:
  explicit Line(int count) : fields_(static_cast<std::size_t>(count)) {}
  Line& Set(int index, const std::string& text) {
    // An index past the end lengthens the line and leaves the gap empty: Set(60, ...) on a line of
    // 54 fields makes 61.
    if (index >= static_cast<int>(fields_.size())) fields_.resize(static_cast<std::size_t>(index) + 1);
    fields_[static_cast<std::size_t>(index)] = text;
    return *this;
  }
  // Joins the fields with "|" and keeps the empty ones, so positions hold: "B", "" and "x" give
  // "B||x".
  std::string Text() const {
    std::string line;
    for (std::size_t i = 0; i < fields_.size(); ++i) line += (i == 0 ? "" : "|") + fields_[i];
    return line;
  }

 private:
  std::vector<std::string> fields_;
};

// Returns a std::string so that the text outlives the parsed list, which ends with this function.
inline std::string FieldOf(const char* text, int index) {
  CSList fields;
  fields.Parse(text);
  return fields.GetAt(index);
}

// A back-office order push (16002) of order "3#7#<ref>" with the given
// notify sequence, status code and traded volume.
inline Line OrderPush(const std::string& ref, int notifySequence, const char* status = "p", int traded = 0) {
  Line l(54);
  l.Set(0, "B").Set(1, "2").Set(2, "0,5/0,0").Set(3, "16002");
  l.Set(5, "11").Set(6, "trader1").Set(8, "L" + ref).Set(9, "F1").Set(11, "cu2501").Set(13, status);
  l.Set(14, "已报").Set(15, "0").Set(17, "0").Set(19, "1").Set(21, "5").Set(22, "71230.5");
  // Traded and remaining volume add up to the 5 of field 21: traded 2 puts "3" in field 25. Keep
  // `traded` between 0 and 5, or the rest turns negative.
  l.Set(23, std::to_string(traded)).Set(25, std::to_string(5 - traded)).Set(26, "SYS" + ref);
  l.Set(29, "09:30:01").Set(38, std::to_string(notifySequence)).Set(41, "BU1");
  // Field 49 carries front 3 and session 7, the pair SetUp gives the session, so the order counts
  // as its own and StoredOrder finds it with its default arguments.
  l.Set(43, "2").Set(44, "0").Set(48, "42").Set(49, "3#7#" + ref);
  return l;
}

// A back-office trade push (16005) of that order: trade number tradeId.
inline Line TradePush(const std::string& ref, const std::string& tradeId, int notifySequence) {
  Line l(52);
  l.Set(0, "B").Set(1, "2").Set(2, "0,6/0,0").Set(3, "16005");
  // Fields 10, 27 and 48 repeat the local number, exchange order number and key that OrderPush
  // builds from the same ref; they tie the trade to its order.
  l.Set(5, "12").Set(8, "F1").Set(10, "L" + ref).Set(11, "c").Set(12, "全部成交").Set(13, "cu2501");
  l.Set(15, "0").Set(17, "0").Set(19, "1").Set(21, "5").Set(22, "0").Set(23, "71230.5");
  l.Set(26, "C1").Set(27, "SYS" + ref).Set(30, "09:30:02").Set(34, std::to_string(notifySequence));
  // A complete fill: traded volume 5 in field 51 goes with the remaining volume "0" in field 22.
  l.Set(35, tradeId).Set(36, "BU1").Set(37, "1").Set(48, "3#7#" + ref).Set(51, "5");
  return l;
}

// Base of the push tests: dispatches records straight on the test's own thread, so results can be
// checked as soon as Dispatch returns, without waiting for a worker.
class PushTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session_ = host_.AddSession(1, 4);
    session_->SetSpi(&spi_);
    session_->Block().FrontID = 3;  // the session of the pushed orders
    session_->Block().SessionID = 7;
    SafeStrCopy(session_->Block().MaxOrderRef, "0", 12);
    SQZFLoginInfoField login;
    std::memset(&login, 0, sizeof(login));
    SafeStrCopy(login.BrokerID, "9999", 10);
    SafeStrCopy(login.UserID, "u001", 15);
    SafeStrCopy(login.Password, "secret", 40);
    dm().SetLoginInfo(login);
    SafeStrCopy(dm().GetTradingDay()->TradingDay, "20260105", 8);
    SQZFExchangeInfoField exchange;
    std::memset(&exchange, 0, sizeof(exchange));
    SafeStrCopy(exchange.ExchangeID, "SHFE", 8);
    // The number the push lines carry; handlers turn "F1" into "SHFE" with this entry.
    SafeStrCopy(exchange.ExchangeNo, "F1", 8);
    SafeStrCopy(exchange.MarketCode, "M1", 20);
    ASSERT_TRUE(dm().GetExchangeTable()->AddOrUpdate(exchange));
    // Catching up is switched off for 1 and 2, the numbers the push builders put in field 1.
    dm().SetCatchingUp(1, false);
    dm().SetCatchingUp(2, false);
  }

  CTraderDataMgr& dm() { return *session_->GetDataMgr(); }
  void SetSequenced(bool on) { session_->Block().SequencedPush = on ? 1 : 0; }

  SQZFMsgField Push(const Line& line, int requestId = kPushServer) {
    // The function number is taken from field 3 of the line itself, so the record and its text
    // cannot disagree.
    SQZFMsgField record = MakeRecord(1, std::atoi(FieldOf(line.Text().c_str(), 3).c_str()), line.Text().c_str());
    record.RequestID = requestId;
    return record;
  }
  void Dispatch(const Line& line, int requestId = kPushServer) {
    SQZFMsgField record = Push(line, requestId);
    DispatchPush(host_, *session_, record);
  }
  // Pops whatever is on the queue without waiting.
  std::vector<SQZFMsgField> Drain(int queueNo) {
    // Empties the queue, so a test drains once before the push it studies and counts what a second
    // drain returns.
    std::vector<SQZFMsgField> out;
    SQZFMsgField record;
    while (host_.GetQueue(queueNo)->Pop(record, 0)) out.push_back(record);
    return out;
  }
  // Looks an order up by its three-part key in an otherwise zeroed probe, and gives nullopt when
  // the table has no such order.
  std::optional<CVarneObluOrderField> StoredOrder(const char* ref, int frontId = 3, int sessionId = 7) {
    CVarneObluOrderField probe;
    std::memset(&probe, 0, sizeof(probe));
    SafeStrCopy(probe.OrderRef, ref, 12);
    probe.FrontID = frontId;
    probe.SessionID = sessionId;
    CVarneObluOrderField out;
    if (dm().GetOrderTable()->Find(probe, &out)) return out;
    return std::nullopt;
  }

  FakeHost host_;
  std::shared_ptr<FakeSession> session_;
  RecordingSpi spi_;
};

// The logged-in session of PushTest with a spy registered for each
// extension interface.
class ExtCallbacksTest : public PushTest {
 protected:
  void SetUp() override {
    // Has to come first, because the base creates the session the spies are registered with.
    PushTest::SetUp();
    session_->SetCosSpi(&cos_);
    session_->SetOptionSpi(&option_);
    session_->SetVocSpi(&voc_);
  }
  CosSpy cos_;
  OptionSpy option_;
  VocSpy voc_;
};

}  // namespace workers_test
