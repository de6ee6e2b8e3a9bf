// The trader queries (and the slots around them the library leaves empty).
//
// Each method writes its trace line, checks its record and queues it on the
// query-request queue; the request text is printed when the query is sent
// (api/query_texts.h). Results: 0 queued, 1 the queue stayed full for
// 3000 ms, -6 a null record, -7 a query that needs a synchronised session
// made before it is, 15 a text of the record holding "|"; -5 for the
// parked-order queries and -1 for the slots that are not provided.
//
// Queries that need no synchronised session wait on the query-request
// thread until the session is synchronised and go out then.
#include <cstring>

#include "api/query_texts.h"
#include "api/record_fields.h"
#include "api/request_text.h"
#include "api/trader_api_impl.h"
#include "api/trader_log.h"
#include "session/fields/field_utils.h"
#include "session/queues/request_record.h"

using qz::records::DescriptorOf;

namespace {

// Brings the query methods down to one path: each names its function number and login rule and
// calls Query, which adds the size and field descriptor of the record type; SubmitQuery then
// checks, builds and queues the message. A null record or a session that is not ready is answered
// by PostLocalError with the method's name. BuildQueryText is the later half, filling in the text
// of a message that was queued without one. The slots at the end skip this path and just return a
// refusal.
constexpr bool kNeedsLogin = true;   // refused with -7 before the session is synchronised
constexpr bool kWaitsLogin = false;  // held back until the session is synchronised

}  // namespace

// Does the work shared by the queries. The checks run in a fixed order, so a null record gives -6
// whatever the session state, and a record holding "|" gives 15 even before login. The caller must
// pass a size and descriptor that fit the record, because the untyped pointer tells nothing about
// its type; Query takes care of that.
int CTraderApiImpl::SubmitQuery(const char* method, int functionNo, int requestId, const void* record,
                                std::size_t size, const qz::records::RecordDesc& desc, bool needsLogin,
                                char isLast) {
  SQZFMsgField message;
  if (record == nullptr) {
    // The message still needs its function and request numbers, so that the local error can be
    // matched to the call; size 0 goes with the missing record.
    BuildRequestRecord(message, session_.InstanceNo, functionNo, requestId, nullptr, 0, nullptr);
    message.IsLast = isLast;
    return dataMgr_->PostLocalError(message, method, kLocalNullArgument);
  }
  // Returns before any message is built: a bad field is reported by the result alone, with no
  // local error posted.
  if (qz::req::HasBadField(record, desc)) return QuazmereAPI::kReqBadField;
  // Passes no format, so the message is queued without a text. It is built before the login test
  // because a refusal there posts this same message.
  BuildRequestRecord(message, session_.InstanceNo, functionNo, requestId, record, size, nullptr);
  message.IsLast = isLast;
  // The state is read once, at the time of the call. Queries made with kWaitsLogin skip the test
  // and are queued in any state.
  if (needsLogin && dataMgr_->GetConnectState() != kSessionSynchronised) {
    return dataMgr_->PostLocalError(message, method, kLocalNotLoggedIn);
  }
  return Push(kQueueQueryReq, message) ? QuazmereAPI::kReqQueued : QuazmereAPI::kReqQueueFull;
}

// Forwards to the free function of the same name, giving it the data manager it needs. The record
// is changed in place.
bool CTraderApiImpl::BuildQueryText(SQZFMsgField& record) {
  return qz::req::BuildQueryText(*dataMgr_, record);
}

// Takes size and descriptor from the same record type, so the two cannot disagree and the methods
// below need not name either. A null pointer may be passed, since only the type is used here. The
// template body is in this file, so a call from elsewhere would compile but have nothing to link
// to unless it were instantiated here.
template <typename Record>
int CTraderApiImpl::Query(const char* method, int functionNo, int requestId, const Record* record,
                          bool needsLogin, char isLast) {
  return SubmitQuery(method, functionNo, requestId, record, sizeof(Record), DescriptorOf<Record>(), needsLogin,
                     isLast);
}

// Shows the pattern of the queries that may wait: trace line first, so that refused calls are
// traced too, then Query. Called before login with a good record, it returns 0 once the message is
// queued. The name passed as text goes into a local error, so it must be kept equal to the
// method's.
int CTraderApiImpl::ReqQryOrder(CVarneObluQryOrderField* pQryOrder, int nRequestID) {
  CTraderLog::ReqQryOrder_Log(pQryOrder, nRequestID);
  return Query("ReqQryOrder", kFnQryOrder, nRequestID, pQryOrder, kWaitsLogin);
}

int CTraderApiImpl::ReqQryTrade(CVarneObluQryTradeField* pQryTrade, int nRequestID) {
  CTraderLog::ReqQryTrade_Log(pQryTrade, nRequestID);
  return Query("ReqQryTrade", kFnQryTrade, nRequestID, pQryTrade, kWaitsLogin);
}

// Waits for login like the order and trade queries, so a caller may ask for its positions right
// after starting the login.
int CTraderApiImpl::ReqQryInvestorPosition(CVarneObluQryInvestorPositionField* pQryInvestorPosition,
                                           int nRequestID) {
  CTraderLog::ReqQryInvestorPosition_Log(pQryInvestorPosition, nRequestID);
  return Query("ReqQryInvestorPosition", kFnQryPosition, nRequestID, pQryInvestorPosition, kWaitsLogin);
}

int CTraderApiImpl::ReqQryTradingAccount(CVarneObluQryTradingAccountField* pQryTradingAccount, int nRequestID) {
  CTraderLog::ReqQryTradingAccount_Log(pQryTradingAccount, nRequestID);
  return Query("ReqQryTradingAccount", kFnQryTradingAccount, nRequestID, pQryTradingAccount, kWaitsLogin);
}

int CTraderApiImpl::ReqQryInvestor(CVarneObluQryInvestorField* pQryInvestor, int nRequestID) {
  CTraderLog::ReqQryInvestor_Log(pQryInvestor, nRequestID);
  return Query("ReqQryInvestor", kFnQryInvestor, nRequestID, pQryInvestor, kWaitsLogin);
}

// Queued under kFnTradingCodes, a constant without the Qry of its neighbours; the later text is
// built from the message, so the number has to suit the record type passed here.
int CTraderApiImpl::ReqQryTradingCode(CVarneObluQryTradingCodeField* pQryTradingCode, int nRequestID) {
  CTraderLog::ReqQryTradingCode_Log(pQryTradingCode, nRequestID);
  return Query("ReqQryTradingCode", kFnTradingCodes, nRequestID, pQryTradingCode, kWaitsLogin);
}

// First of the queries that do not wait: before the session is synchronised the caller gets -7 and
// has to ask again, as nothing stays queued.
int CTraderApiImpl::ReqQryInstrumentMarginRate(CVarneObluQryInstrumentMarginRateField* pQryInstrumentMarginRate,
                                               int nRequestID) {
  CTraderLog::ReqQryInstrumentMarginRate_Log(pQryInstrumentMarginRate, nRequestID);
  return Query("ReqQryInstrumentMarginRate", kFnQryMarginRate, nRequestID, pQryInstrumentMarginRate, kNeedsLogin);
}

int CTraderApiImpl::ReqQryInstrumentCommissionRate(
    CVarneObluQryInstrumentCommissionRateField* pQryInstrumentCommissionRate, int nRequestID) {
  CTraderLog::ReqQryInstrumentCommissionRate_Log(pQryInstrumentCommissionRate, nRequestID);
  return Query("ReqQryInstrumentCommissionRate", kFnQryCommissionRate, nRequestID, pQryInstrumentCommissionRate, kNeedsLogin);
}

// Needs a synchronised session, as the product query below does, so a call made too early is
// refused and not held back.
int CTraderApiImpl::ReqQryExchange(CVarneObluQryExchangeField* pQryExchange, int nRequestID) {
  CTraderLog::ReqQryExchange_Log(pQryExchange, nRequestID);
  return Query("ReqQryExchange", kFnExchanges, nRequestID, pQryExchange, kNeedsLogin);
}

int CTraderApiImpl::ReqQryProduct(CVarneObluQryProductField* pQryProduct, int nRequestID) {
  CTraderLog::ReqQryProduct_Log(pQryProduct, nRequestID);
  return Query("ReqQryProduct", kFnProducts, nRequestID, pQryProduct, kNeedsLogin);
}

// Although no back office is involved, the query takes the same queue as the others, so the caller
// gets 0 here and its answer later.
int CTraderApiImpl::ReqQryInstrument(CVarneObluQryInstrumentField* pQryInstrument, int nRequestID) {
  CTraderLog::ReqQryInstrument_Log(pQryInstrument, nRequestID);
  // Answered from the session's instruments, without the back office.
  return Query("ReqQryInstrument", kFnOptionInstruments, nRequestID, pQryInstrument, kNeedsLogin);
}

// Picks one of two function numbers from the content of the record, which the other queries here
// do not do.
int CTraderApiImpl::ReqQryDepthMarketData(CVarneObluQryDepthMarketDataField* pQryDepthMarketData, int nRequestID) {
  CTraderLog::ReqQryDepthMarketData_Log(pQryDepthMarketData, nRequestID);
  // Every instrument's data without an instrument, else that one's.
  const bool all = pQryDepthMarketData != nullptr &&
                   IsEmptyField(qz::req::BoundedText(pQryDepthMarketData->InstrumentID).c_str());
  // An empty InstrumentID selects kFnQryMarketData, and "a" selects kFnQryInstrumentMarketData. A
  // null record leaves the flag false, which keeps the test above from reading through the
  // pointer; SubmitQuery then answers it with -6 under the single-instrument function.
  return Query("ReqQryDepthMarketData", all ? kFnQryMarketData : kFnQryInstrumentMarketData, nRequestID, pQryDepthMarketData, kNeedsLogin);
}

// Passes 1 for isLast instead of relying on the default. SubmitQuery puts it into the message on
// each path that builds one, so local errors carry it as well.
int CTraderApiImpl::ReqQrySettlementInfo(CVarneObluQrySettlementInfoField* pQrySettlementInfo, int nRequestID) {
  CTraderLog::ReqQrySettlementInfo_Log(pQrySettlementInfo, nRequestID);
  return Query("ReqQrySettlementInfo", kFnQrySettlementInfo, nRequestID, pQrySettlementInfo, kNeedsLogin, 1);
}

int CTraderApiImpl::ReqQryInvestorPositionDetail(
    CVarneObluQryInvestorPositionDetailField* pQryInvestorPositionDetail, int nRequestID) {
  CTraderLog::ReqQryInvestorPositionDetail_Log(pQryInvestorPositionDetail, nRequestID);
  return Query("ReqQryInvestorPositionDetail", kFnQryPositionDetail, nRequestID, pQryInvestorPositionDetail, kNeedsLogin);
}

int CTraderApiImpl::ReqQryNotice(CVarneObluQryNoticeField* pQryNotice, int nRequestID) {
  CTraderLog::ReqQryNotice_Log(pQryNotice, nRequestID);
  return Query("ReqQryNotice", kFnQryNotice, nRequestID, pQryNotice, kNeedsLogin);
}

// Marks its message as last, like the settlement text query. It needs a synchronised session
// because the login answer it is served from is there only after a login.
int CTraderApiImpl::ReqQrySettlementInfoConfirm(
    CVarneObluQrySettlementInfoConfirmField* pQrySettlementInfoConfirm, int nRequestID) {
  CTraderLog::ReqQrySettlementInfoConfirm_Log(pQrySettlementInfoConfirm, nRequestID);
  // Answered from the session's login answer, without the back office.
  return Query("ReqQrySettlementInfoConfirm", kFnQrySettlementConfirm, nRequestID, pQrySettlementInfoConfirm, kNeedsLogin, 1);
}

// Goes under the combination function number, separate from kFnQryPositionDetail, which serves the
// plain position details; the record types differ too.
int CTraderApiImpl::ReqQryInvestorPositionCombineDetail(
    CVarneObluQryInvestorPositionCombineDetailField* pQryInvestorPositionCombineDetail, int nRequestID) {
  CTraderLog::ReqQryInvestorPositionCombineDetail_Log(pQryInvestorPositionCombineDetail, nRequestID);
  return Query("ReqQryInvestorPositionCombineDetail", kFnQryCombPositionDetail, nRequestID, pQryInvestorPositionCombineDetail,
               kNeedsLogin);
}

// The key query is refused before login and not queued, so a caller cannot prepare it ahead of the
// session.
int CTraderApiImpl::ReqQryCFMMCTradingAccountKey(
    CVarneObluQryCFMMCTradingAccountKeyField* pQryCFMMCTradingAccountKey, int nRequestID) {
  CTraderLog::ReqQryCFMMCTradingAccountKey_Log(pQryCFMMCTradingAccountKey, nRequestID);
  return Query("ReqQryCFMMCTradingAccountKey", kFnQryMarginMonitorKey, nRequestID, pQryCFMMCTradingAccountKey, kNeedsLogin);
}

int CTraderApiImpl::ReqQryEWarrantOffset(CVarneObluQryEWarrantOffsetField* pQryEWarrantOffset, int nRequestID) {
  CTraderLog::ReqQryEWarrantOffset_Log(pQryEWarrantOffset, nRequestID);
  return Query("ReqQryEWarrantOffset", kFnQryWarrantOffset, nRequestID, pQryEWarrantOffset, kNeedsLogin);
}

int CTraderApiImpl::ReqQryExchangeMarginRate(CVarneObluQryExchangeMarginRateField* pQryExchangeMarginRate,
                                             int nRequestID) {
  CTraderLog::ReqQryExchangeMarginRate_Log(pQryExchangeMarginRate, nRequestID);
  return Query("ReqQryExchangeMarginRate", kFnQryExchangeMarginRate, nRequestID, pQryExchangeMarginRate, kNeedsLogin);
}

// Goes straight to Query and waits for login, so an early call is held on the queue. A null record
// or a bad field is still refused at once, since those checks do not depend on the session.
int CTraderApiImpl::ReqQryProductExchangeRate(CVarneObluQryProductExchangeRateField* pQryProductExchangeRate,
                                              int nRequestID) {
  return Query("ReqQryProductExchangeRate", kFnQryProductExchangeRate, nRequestID, pQryProductExchangeRate, kWaitsLogin);
}

int CTraderApiImpl::ReqQryOptionInstrTradeCost(CVarneObluQryOptionInstrTradeCostField* pQryOptionInstrTradeCost,
                                               int nRequestID) {
  return Query("ReqQryOptionInstrTradeCost", kFnQryOptionTradeCost, nRequestID, pQryOptionInstrTradeCost, kWaitsLogin);
}

// Waits for login, unlike the commission query for instruments above, which is refused with -7;
// callers cannot treat the two alike before the session is ready.
int CTraderApiImpl::ReqQryOptionInstrCommRate(CVarneObluQryOptionInstrCommRateField* pQryOptionInstrCommRate,
                                              int nRequestID) {
  CTraderLog::ReqQryOptionInstrCommRate_Log(pQryOptionInstrCommRate, nRequestID);
  return Query("ReqQryOptionInstrCommRate", kFnQryOptionCommRate, nRequestID, pQryOptionInstrCommRate,
               kWaitsLogin);
}

// The execution, quote and lock queries from here on follow the waiting rule: a full queue gives
// 1, a good record otherwise gives 0 in any session state.
int CTraderApiImpl::ReqQryExecOrder(CVarneObluQryExecOrderField* pQryExecOrder, int nRequestID) {
  CTraderLog::ReqQryExecOrder_Log(pQryExecOrder, nRequestID);
  return Query("ReqQryExecOrder", kFnQryExecOrder, nRequestID, pQryExecOrder, kWaitsLogin);
}

int CTraderApiImpl::ReqQryForQuote(CVarneObluQryForQuoteField* pQryForQuote, int nRequestID) {
  CTraderLog::ReqQryForQuote_Log(pQryForQuote, nRequestID);
  return Query("ReqQryForQuote", kFnQryForQuote, nRequestID, pQryForQuote, kWaitsLogin);
}

int CTraderApiImpl::ReqQryQuote(CVarneObluQryQuoteField* pQryQuote, int nRequestID) {
  CTraderLog::ReqQryQuote_Log(pQryQuote, nRequestID);
  return Query("ReqQryQuote", kFnQryQuote, nRequestID, pQryQuote, kWaitsLogin);
}

int CTraderApiImpl::ReqQryLock(CVarneObluQryLockField* pQryLock, int nRequestID) {
  CTraderLog::ReqQryLock_Log(pQryLock, nRequestID);
  return Query("ReqQryLock", kFnQryLock, nRequestID, pQryLock, kWaitsLogin);
}

int CTraderApiImpl::ReqQryLockPosition(CVarneObluQryLockPositionField* pQryLockPosition, int nRequestID) {
  CTraderLog::ReqQryLockPosition_Log(pQryLockPosition, nRequestID);
  return Query("ReqQryLockPosition", kFnQryLockPosition, nRequestID, pQryLockPosition, kWaitsLogin);
}

// The function constant carries the same number as the method and the record type, so the three
// must be kept together when one is changed.
int CTraderApiImpl::ReqQryFn6256(CVarneObluQryFn6256Field* pQryFn6256, int nRequestID) {
  return Query("ReqQryFn6256", kFnQry6256, nRequestID, pQryFn6256, kWaitsLogin);
}

int CTraderApiImpl::ReqQryCombAction(CVarneObluQryCombActionField* pQryCombAction, int nRequestID) {
  return Query("ReqQryCombAction", kFnQryCombAction, nRequestID, pQryCombAction, kWaitsLogin);
}

// From here the login is required again, for the transfer and account queries as well as for the
// notice and broker ones further down.
int CTraderApiImpl::ReqQryTransferSerial(CVarneObluQryTransferSerialField* pQryTransferSerial, int nRequestID) {
  CTraderLog::ReqQryTransferSerial_Log(pQryTransferSerial, nRequestID);
  return Query("ReqQryTransferSerial", kFnQryTransferSerial, nRequestID, pQryTransferSerial, kNeedsLogin);
}

int CTraderApiImpl::ReqQryAccountregister(CVarneObluQryAccountregisterField* pQryAccountregister,
                                          int nRequestID) {
  CTraderLog::ReqQryAccountregister_Log(pQryAccountregister, nRequestID);
  return Query("ReqQryAccountregister", kFnQryAccountregister, nRequestID, pQryAccountregister, kNeedsLogin);
}

// Uses kFnAccountRegisters, while the account register query above uses kFnQryAccountregister. The
// names are close but the constants are separate, and swapping them would pair a record with the
// wrong function.
int CTraderApiImpl::ReqQryContractBank(CVarneObluQryContractBankField* pQryContractBank, int nRequestID) {
  CTraderLog::ReqQryContractBank_Log(pQryContractBank, nRequestID);
  return Query("ReqQryContractBank", kFnAccountRegisters, nRequestID, pQryContractBank, kNeedsLogin);
}

// Does not look at the caller's record, so null or malformed input gives the same answer as a good
// one. Unlike the bare slots below, it posts a local error, under function number 0 and with the
// method's name.
int CTraderApiImpl::ReqQryParkedOrder(CVarneObluQryParkedOrderField* /*pQryParkedOrder*/, int nRequestID) {
  SQZFMsgField record;
  BuildRequestRecord(record, session_.InstanceNo, 0, nRequestID, nullptr, 0, nullptr);
  return dataMgr_->PostLocalError(record, "ReqQryParkedOrder", kLocalNotProvided);
}

// Answers as the parked-order query does, but under its own name, which tells the two local errors
// apart.
int CTraderApiImpl::ReqQryParkedOrderAction(CVarneObluQryParkedOrderActionField* /*pQryParkedOrderAction*/,
                                            int nRequestID) {
  SQZFMsgField record;
  BuildRequestRecord(record, session_.InstanceNo, 0, nRequestID, nullptr, 0, nullptr);
  return dataMgr_->PostLocalError(record, "ReqQryParkedOrderAction", kLocalNotProvided);
}

int CTraderApiImpl::ReqQryTradingNotice(CVarneObluQryTradingNoticeField* pQryTradingNotice, int nRequestID) {
  CTraderLog::ReqQryTradingNotice_Log(pQryTradingNotice, nRequestID);
  return Query("ReqQryTradingNotice", kFnQryTradingNotice, nRequestID, pQryTradingNotice, kNeedsLogin);
}

// Takes the ordinary path to the query queue, so its text is built when the message is sent and
// not in this call.
int CTraderApiImpl::ReqQryBrokerTradingParams(CVarneObluQryBrokerTradingParamsField* pQryBrokerTradingParams,
                                              int nRequestID) {
  CTraderLog::ReqQryBrokerTradingParams_Log(pQryBrokerTradingParams, nRequestID);
  return Query("ReqQryBrokerTradingParams", kFnQryBrokerParams, nRequestID, pQryBrokerTradingParams, kNeedsLogin);
}

// Even with an answer made locally, a synchronised session is required and the reply comes by way
// of the queue, not from this call.
int CTraderApiImpl::ReqQryBrokerTradingAlgos(CVarneObluQryBrokerTradingAlgosField* pQryBrokerTradingAlgos,
                                             int nRequestID) {
  CTraderLog::ReqQryBrokerTradingAlgos_Log(pQryBrokerTradingAlgos, nRequestID);
  // Answered from the exchange code, without the back office.
  return Query("ReqQryBrokerTradingAlgos", kFnQryBrokerAlgos, nRequestID, pQryBrokerTradingAlgos, kNeedsLogin);
}

// --- slots the library does not provide --------------------------------------------
int CTraderApiImpl::ReqQryTransferBank(void* /*pQryTransferBank*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
// Like the other slots here, it ignores both arguments and returns -1 at once. No message is
// posted, so the result is all the caller gets, and a request number used here never comes back in
// a reply.
int CTraderApiImpl::ReqQryInvestorProductGroupMargin(void* /*pQryInvestorProductGroupMargin*/, int /*nRequestID*/) {
  return QuazmereAPI::kReqRefused;
}
int CTraderApiImpl::ReqQryExchangeMarginRateAdjust(void* /*pQryExchangeMarginRateAdjust*/, int /*nRequestID*/) {
  return QuazmereAPI::kReqRefused;
}
int CTraderApiImpl::ReqQryExchangeRate(void* /*pQryExchangeRate*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
// The reserved slots take an untyped pointer and never read it, so null is as good as any other
// value.
int CTraderApiImpl::ReqReserved54(void* /*pReserved*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqReserved56(void* /*pReserved*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqReserved57(void* /*pReserved*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqReserved75(void* /*pReserved*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
