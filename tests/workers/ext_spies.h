// Callback objects of the three extension interfaces that write down every
// call as one text: the callback's name, for a response its request id,
// is-last flag and error block, and every field of its record in record
// order ("Name=value", through the call trace's field printer; secrets in
// the clear, a NUL character as nothing), or "null".
//
//   OnRspInitInsertConditionalOrder id=7 last=true err=0:ok
//     BrokerID=B1 InvestorID=U1 ConditionalOrderNo=4 ...
#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "QZCosApi.h"
#include "QZOptionApi.h"
#include "QZVocApi.h"
#include "api/record_fields.h"
#include "api/trace_fields.h"
#include "workers/threads/worker_thread.h"

namespace workers_test {

// Every field of a record (layout-only fields and nested arrays excepted).
template <typename Record>
std::string PrintRecord(const Record* record) {
  if (record == nullptr) return "null";
  std::string out;
  for (const qz::records::FieldDesc& field : qz::records::DescriptorOf<Record>()) {
    if (field.reserved || field.kind == qz::records::FieldKind::kRecordArray) continue;
    std::string value;
    if (field.kind == qz::records::FieldKind::kChar) {
      const char ch = reinterpret_cast<const char*>(record)[field.offset];
      if (ch != '\0') value = std::string(1, ch);
    } else {
      qz::records::FieldDesc plain = field;
      plain.password = false;
      qz::trace::AppendField(&value, plain, record);
      value.pop_back();  // the trace's "|"
    }
    if (!out.empty()) out += ' ';
    out += std::string(field.name) + "=" + value;
  }
  return out;
}

class CallLog {
 public:
  std::vector<std::string> Calls() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return calls_;
  }
  // The worker thread of each call ("" off the workers), in call order.
  std::vector<std::string> Threads() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return threads_;
  }
  // Waits up to ms until `count` calls have come.
  bool WaitCalls(std::size_t count, int ms = 15000) {
    std::unique_lock<std::mutex> hold(mutex_);
    return changed_.wait_for(hold, std::chrono::milliseconds(ms), [&] { return calls_.size() >= count; });
  }
  template <typename Record>
  void Response(const char* name, const Record* record, const CVarneObluRspInfoField* info, int id, bool last) {
    Add(std::string(name) + " id=" + std::to_string(id) + " last=" + (last ? "true" : "false") +
        " err=" + std::to_string(info->ErrorID) + ":" + info->ErrorMsg + "\n  " + PrintRecord(record));
  }
  template <typename Record>
  void Notice(const char* name, const Record* record) {
    Add(std::string(name) + "\n  " + PrintRecord(record));
  }

 private:
  void Add(std::string call) {
    const CThreadBase* worker = CurrentWorkerThread();
    std::lock_guard<std::mutex> hold(mutex_);
    calls_.push_back(std::move(call));
    threads_.push_back(worker != nullptr ? worker->GetName() : "");
    changed_.notify_all();
  }
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> calls_;
  std::vector<std::string> threads_;
};

#define QZ_SPY_RSP(Name, Record)                                                          \
  void Name(const Record* r, CVarneObluRspInfoField* info, int id, bool last) override { \
    log.Response(#Name, r, info, id, last);                                               \
  }
#define QZ_SPY_RTN(Name, Record) \
  void Name(const Record* r) override { log.Notice(#Name, r); }

class CosSpy : public QuazmereAPI::CQZCosSpi {
 public:
  QZ_SPY_RSP(OnRspInitInsertConditionalOrder, CQZConditionalOrderField)
  QZ_SPY_RSP(OnRspModifyConditionalOrder, CQZConditionalOrderField)
  QZ_SPY_RSP(OnRspStateAlterConditionalOrder, CQZConditionalOrderField)
  QZ_SPY_RSP(OnRspRemoveConditionalOrder, CQZConditionalOrderActionField)
  QZ_SPY_RSP(OnRspSelectConditionalOrder, CQZConditionalOrderActionField)
  QZ_SPY_RSP(OnRspInsertProfitAndLossOrder, CQZProfitAndLossOrderField)
  QZ_SPY_RSP(OnRspModifyProfitAndLossOrder, CQZProfitAndLossOrderField)
  QZ_SPY_RSP(OnRspRemoveProfitAndLossOrder, CQZProfitAndLossOrderActionField)
  QZ_SPY_RSP(OnRspQueryConditionalOrder, CQZConditionalOrderField)
  QZ_SPY_RSP(OnRspQueryProfitAndLossOrder, CQZProfitAndLossOrderField)
  QZ_SPY_RTN(OnRtnCOSNotice, CQZCOSNoticeField)
  QZ_SPY_RTN(OnRtnCOSStatus, CQZCOSStatusField)
  QZ_SPY_RTN(OnRtnPLStatus, CQZPLStatusField)
  CallLog log;
};

class OptionSpy : public QuazmereAPI::CQZOptionSpi {
 public:
  QZ_SPY_RSP(OnRspPurchaseLimitAmtUpdate, CQZPurchaseLimitAmtUpdateField)
  QZ_SPY_RSP(OnRspPositionLimitVolUpdate, CQZPositionLimitVolUpdateField)
  QZ_SPY_RSP(OnRspAutoExecOrderAction, CQZAutoExecOrderActionField)
  QZ_SPY_RSP(OnRspOptionCombActionInsert, CQZInputOptionCombActionField)
  QZ_SPY_RSP(OnRspThreeLegOrderInsert, CQZInputThreeLegOrderField)
  QZ_SPY_RSP(OnRspQryHistoryOrder, CQZHistoryOrderField)
  QZ_SPY_RSP(OnRspQryPurchaseLimitAmtT, CQZPurchaseLimitAmtField)
  QZ_SPY_RTN(OnRtnCombAction, CQZCombActionField)
  CallLog log;
};

class VocSpy : public QuazmereAPI::CQZVocSpi {
 public:
  QZ_SPY_RSP(OnRspBulkCancelOrder, CQZBulkCancelOrderField)
  QZ_SPY_RSP(OnRspQryQZInstrCommRate, CQZInstrCommRateField)
  QZ_SPY_RSP(OnRspQryInvestorOpenCombinePosition, CVarneObluInvestorPositionCombineDetailField)
  QZ_SPY_RSP(OnRspWithdrawReservedApply, CQZInputWithdrawReservedApplyField)
  QZ_SPY_RTN(OnRtnQZTradingNotice, CQZTradingNoticeField)
  CallLog log;
};

#undef QZ_SPY_RSP
#undef QZ_SPY_RTN


}  // namespace workers_test
