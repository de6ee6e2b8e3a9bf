// Order insert and action, the maximum-volume query (sent as a query), the settlement
// confirmation, the authentication that is not provided and the slots the
// library leaves empty.
#include <cstring>
#include <string>

#include "api/record_fields.h"
#include "api/request_text.h"
#include "api/trader_api_impl.h"
#include "api/trader_log.h"
#include "runtime/text_utils.h"
#include "session/dicts/dict_mgr.h"
#include "session/fields/field_utils.h"
#include "session/queues/request_record.h"

using qz::records::DescriptorOf;
using qz::req::BoundedText;
using qz::req::HasBadField;
using QuazmereAPI::kReqBadField;

namespace {

// Builds the order insert, order action and settlement confirmation texts for the trade channel,
// and queues the maximum-volume query without a text. An order passes its code conversion and
// field check, has its record built, and then gets a reference from CheckReference;
// ReferenceTriple joins that reference to the session keys for the text. An order or action on a
// combination takes its own function number and layout. A refused reference is not sent:
// RefuseReference puts the record on the reply queue instead. The account and password in the
// texts come from the login stored in the data manager.
char Conv(char code, ECodeMap map) { return CQZFApiDictMgr::ConvertChar(code, map); }

// The refusal of an order reference the session cannot use.
const char kBadReferenceText[] = "Quazmere平台:报单引用字段错误";
constexpr int kBadReferenceCode = 15;

}  // namespace

// Joins front, session and reference with "#": front 1, session 25 and reference "7" give
// "1#25#7". With 32-bit ints the two numbers and the separators take at most 24 characters, which
// leaves 39 of the 64 for the reference beside the terminator.
std::string CTraderApiImpl::ReferenceTriple(const std::string& ref) const {
  int frontId = 0;
  int sessionId = 0;
  dataMgr_->GetSessionKeys(&frontId, &sessionId);
  char triple[64];
  SafeFormat(triple, sizeof(triple), "%d#%d#%s", frontId, sessionId, ref.c_str());
  return triple;
}

// Lets the data manager judge the caller's references and tells the caller which one to use. On
// true, ref is set and result is untouched; on false, result holds the value to return and ref is
// untouched. The record must already be built, because a refusal sends that very record back as a
// reply.
bool CTraderApiImpl::CheckReference(SQZFMsgField& record, char kind, const std::string& ref1,
                                    const std::string& ref2, const std::string& ref3,
                                    std::string* ref, int* result) {
  int frontId = 0;
  int sessionId = 0;
  dataMgr_->GetSessionKeys(&frontId, &sessionId);
  std::int64_t assigned = 0;
  // Check and assignment happen in this one call, and its outcome selects the source of the
  // reference: the caller's ref1, the number in assigned, or the session's maximum. The value in
  // assigned is read only for kOrderRefAssigned.
  const int checked = dataMgr_->UpdateOrderRef(kind, frontId, sessionId, ref1.c_str(), ref2.c_str(),
                                               ref3.c_str(), &assigned);
  if (checked == kOrderRefRefused) {
    *result = RefuseReference(record);
    return false;
  }
  // The reference the rule gave out under its lock: a reread of the
  // session's maximum could already hold a concurrent request's.
  if (checked == kOrderRefCallers) {
    *ref = ref1;
  } else if (checked == kOrderRefAssigned) {
    *ref = std::to_string(assigned);
  } else {
    *ref = dataMgr_->GetMaxOrderRef();
  }
  return true;
}

// Turns the request record into its own error reply. The result tells only whether the reply was
// queued, so a refused reference gives the caller kReqQueued, and the error itself arrives with
// the reply, as ErrorID 15.
int CTraderApiImpl::RefuseReference(SQZFMsgField& record) {
  record.RspInfo.ErrorID = kBadReferenceCode;
  std::memset(record.RspInfo.ErrorMsg, 0, sizeof(record.RspInfo.ErrorMsg));
  // One byte less than the array is offered, so the last byte keeps the zero from the memset and
  // the text stays terminated.
  SafeStrCopy(record.RspInfo.ErrorMsg, kBadReferenceText, sizeof(record.RspInfo.ErrorMsg) - 1);
  return Push(kQueueTradeRsp, record) ? QuazmereAPI::kReqQueued : QuazmereAPI::kReqQueueFull;
}

// Ignores the caller's record, so a null one is treated no differently. The answer is a local
// error under function number 0, marked as the last of its request.
int CTraderApiImpl::ReqAuthenticate(void* /*pReqAuthenticate*/, int nRequestID) {
  SQZFMsgField record;
  BuildRequestRecord(record, session_.InstanceNo, 0, nRequestID, nullptr, 0, nullptr);
  record.IsLast = 1;
  return dataMgr_->PostLocalError(record, "ReqAuthenticate", kLocalNotProvided);
}

// These four slots return at once: no trace line, no record and no reply, just the refusal as
// result.
int CTraderApiImpl::ReqReserved16(void* /*pReserved*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqReserved17(void* /*pReserved*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqReserved21(void* /*pReserved*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqReserved22(void* /*pReserved*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }

// Sends one order as text 6021, or as 6101 when the instrument is a combination. The steps depend
// on each other: codes are converted before the check that covers them, the record is built before
// the reference is judged, and the text comes last because it carries the accepted reference.
int CTraderApiImpl::ReqOrderInsert(CVarneObluInputOrderField* pInputOrder, int nRequestID) {
  CTraderLog::ReqOrderInsert_Log(pInputOrder, nRequestID);
  SQZFMsgField record;
  if (pInputOrder == nullptr) {
    BuildRequestRecord(record, session_.InstanceNo, kFnOrderInsert, nRequestID, nullptr, 0, nullptr);
    return dataMgr_->PostLocalError(record, "ReqOrderInsert", kLocalNullArgument);
  }
  const CVarneObluInputOrderField& order = *pInputOrder;
  const char direction = Conv(order.Direction, ECodeMap::kDirectionToBack);
  // Of the open-close and hedge flags only the first character is used, for a combination too, so
  // both legs share one setting.
  const char openClose = Conv(order.OpenCloseFlags[0], ECodeMap::kOpenCloseToBack);
  const char hedge = Conv(order.HedgeFlags[0], ECodeMap::kHedgeFlagToBack);
  const char priceType = Conv(order.PriceType, ECodeMap::kPriceTypeToBack);
  const char validity = Conv(order.ValidityType, ECodeMap::kTimeConditionToBack);
  // The converted codes are checked along with the record's own texts, before anything is built or
  // queued.
  if (HasBadField(&order, DescriptorOf<CVarneObluInputOrderField>(),
                  {direction, openClose, hedge, priceType, validity})) {
    return kReqBadField;
  }
  const std::string instrument = BoundedText(order.InstrumentID);
  // An "&" in the instrument marks a combination, so "a&b" goes the combination way and "a" does
  // not. The same test picks the function number here and the text layout below; the two must
  // agree.
  const bool combination = instrument.find('&') != std::string::npos;
  // No text is printed yet, since the reference it needs is still unknown.
  BuildRequestRecord(record, session_.InstanceNo, combination ? kFnCombOrderInsert : kFnOrderInsert, nRequestID, &order,
                     sizeof(order), nullptr);

  std::string ref;
  int refused = 0;
  // On failure the refusal is already on the reply queue, or that queue was full; either way there
  // is nothing left to send.
  if (!CheckReference(record, '0', BoundedText(order.OrderRef), "", "", &ref, &refused)) {
    return refused;
  }
  const std::string triple = ReferenceTriple(ref);
  const qz::req::CLoginCopy login(*dataMgr_);
  const std::string product = qz::req::ProductText(login.Get());
  const qz::req::SExchangeTexts exchange =
      qz::req::LookupExchange(*dataMgr_, BoundedText(order.ExchangeID), true, order.HedgeFlags[0]);
  // The minimum volume counts only under fill condition '2': with MinFillVolume 5 the text carries
  // 5 for '2' and 0 for any other condition.
  const int minVolume = order.FillCondition == '2' ? order.MinFillVolume : 0;
  // Fields 17 and 18: the price type and the validity, or what the order's
  // conditions make of them.
  const qz::req::SOrderKindFields kind = qz::req::OrderKindFields(
      priceType, validity, order.PriceType, order.ValidityType, order.FillCondition, order.TriggerCondition);

  // The two layouts order their fields differently, for example exchange before client code here
  // and after it for a combination. The price type and validity fall on fields 17 and 18 in both,
  // counting the leading R as field 0. Each text also carries two request numbers: the call's
  // nRequestID near the front and the order's own RequestID just before the triple.
  if (!combination) {
    FormatRequestText(record,
                      "R||%d|6021|%.*s|%.*s|%.*s|%.*s|%s|%s|%c|%c|%c|%d|%f|%s|%s|%c|%c|%f|%s|%d|"
                      "%s|A|1||2||%d|",
                      nRequestID, QZ_TEXT(order.BrokerID), QZ_TEXT(login.Get().ProductInfo),
                      QZ_TEXT(order.InvestorID), QZ_TEXT(login.Get().Password),
                      exchange.ExchangeNo.c_str(), instrument.c_str(), direction, openClose, hedge,
                      order.Volume, order.LimitPrice, exchange.ClientCode.c_str(),
                      exchange.MarketCode.c_str(), kind.Field17, kind.Field18, order.TriggerPrice,
                      product.c_str(), order.RequestID, triple.c_str(), minVolume);
  } else {
    // The combination text names the strategy and the two legs in separate fields, so the
    // instrument is split here and not sent whole.
    const qz::req::SCombInstrument legs = qz::req::SplitCombInstrument(instrument);
    FormatRequestText(record,
                      "R||%d|6101|%.*s|%.*s|%.*s|%.*s|%s|%s|%s|%d|2|1|%d|%f|%s|%c|%c|%d|%c|%c|%c|"
                      "%s|%s|||%s|%d|%s|J|||||%d|",
                      nRequestID, QZ_TEXT(order.BrokerID), QZ_TEXT(login.Get().ProductInfo),
                      QZ_TEXT(order.InvestorID), QZ_TEXT(login.Get().Password),
                      exchange.ClientCode.c_str(), exchange.ExchangeNo.c_str(),
                      exchange.MarketCode.c_str(), order.UserForcedClose, order.Volume,
                      order.LimitPrice, legs.Strategy.c_str(), kind.Field17, kind.Field18,
                      order.SwapOrder, direction, openClose, hedge, legs.Leg1.c_str(),
                      legs.Leg2.c_str(), product.c_str(), order.RequestID, triple.c_str(),
                      minVolume);
  }
  return QueueTrade(record);
}

// Looks the order up in the session's order table to learn its local number, business unit and
// type, which the caller's record does not supply, then sends 6022 or, for a combination, 6102.
int CTraderApiImpl::ReqOrderAction(CVarneObluInputOrderActionField* pInputOrderAction,
                                   int nRequestID) {
  CTraderLog::ReqOrderAction_Log(pInputOrderAction, nRequestID);
  SQZFMsgField record;
  if (pInputOrderAction == nullptr) {
    BuildRequestRecord(record, session_.InstanceNo, kFnOrderAction, nRequestID, nullptr, 0, nullptr);
    return dataMgr_->PostLocalError(record, "ReqOrderAction", kLocalNullArgument);
  }
  const CVarneObluInputOrderActionField& action = *pInputOrderAction;
  if (HasBadField(&action, DescriptorOf<CVarneObluInputOrderActionField>())) return kReqBadField;
  BuildRequestRecord(record, session_.InstanceNo, kFnOrderAction, nRequestID, &action, sizeof(action),
                     nullptr);
  const std::string exchangeId = BoundedText(action.ExchangeID);
  // The action texts have no client code field; the lookup gets false and '\0' where an order
  // insert passes true and its hedge flag.
  const qz::req::SExchangeTexts exchange =
      qz::req::LookupExchange(*dataMgr_, exchangeId, false, '\0');

  COrderTable& orders = *dataMgr_->GetOrderTable();
  CVarneObluOrderField order;
  // Zeroed so that the order has defined contents even if no lookup fills it.
  std::memset(&order, 0, sizeof(order));
  bool found = false;
  const std::string orderRef = BoundedText(action.OrderRef);
  const std::string sysId = BoundedText(action.ExchangeOrderID);
  // The session keys work only as a complete set: front and session not 0 and a reference that is
  // not empty. If they are given, a failed lookup is not retried by exchange order number; that
  // second way is for records with an incomplete set.
  if (action.FrontID != 0 && action.SessionID != 0 && !IsEmptyField(orderRef.c_str())) {
    CVarneObluOrderField key;
    std::memset(&key, 0, sizeof(key));
    SafeStrCopy(key.OrderRef, orderRef.c_str(), sizeof(key.OrderRef) - 1);
    key.FrontID = action.FrontID;
    key.SessionID = action.SessionID;
    found = orders.Find(key, &order);
  } else if (!IsEmptyField(sysId.c_str())) {
    found = orders.FindBySysID(exchangeId.c_str(), sysId.c_str(), &order);
    // An order found by its exchange number lends its session keys to the queued record, which
    // then identifies the order as the first way does. The text does not use them. The memcpy
    // reads as many bytes as the target array holds, so the order's OrderRef must be at least that
    // long.
    if (found && !dataMgr_->IsSequencedPush()) {
      auto* copy = reinterpret_cast<CVarneObluInputOrderActionField*>(record.Record);
      copy->FrontID = order.FrontID;
      copy->SessionID = order.SessionID;
      std::memcpy(copy->OrderRef, order.OrderRef, sizeof(copy->OrderRef));
    }
  }
  // An order that was not found does not stop the action: it goes on with an empty local number
  // and business unit, and as type '0', hence as text 6022.
  const std::string businessUnit = found ? BoundedText(order.BusinessUnit, 20) : std::string();
  const std::string localId = found ? BoundedText(order.OrderLocalID, 12) : std::string();
  const char orderType = found ? order.OrderType : '0';

  const qz::req::CLoginCopy login(*dataMgr_);
  if (orderType == '0') {
    FormatRequestText(record, "R||%d|6022|%.*s|%.*s|%.*s|%.*s|%s|%.*s|||||%f|%s|%d||%s|%s|",
                      nRequestID, QZ_TEXT(action.BrokerID), QZ_TEXT(login.Get().ProductInfo),
                      QZ_TEXT(action.InvestorID), QZ_TEXT(login.Get().Password),
                      exchange.ExchangeNo.c_str(), QZ_TEXT(action.InstrumentID), action.LimitPrice,
                      localId.c_str(), action.VolumeChange, exchange.MarketCode.c_str(),
                      businessUnit.c_str());
  } else {
    // The record was built as a plain action before the type was known, so its function number is
    // corrected here to match the text. Mind the order at the end: 6102 has the business unit
    // before the local number, 6022 the other way round.
    record.FunctionNo = kFnCombOrderAction;
    FormatRequestText(record, "R||%d|6102|%.*s|%.*s|%.*s|%.*s|%s|%s|%s|2|", nRequestID,
                      QZ_TEXT(action.BrokerID), QZ_TEXT(login.Get().ProductInfo),
                      QZ_TEXT(action.InvestorID), QZ_TEXT(login.Get().Password),
                      exchange.MarketCode.c_str(), businessUnit.c_str(), localId.c_str());
  }
  return QueueTrade(record);
}

// Chooses the function number and queues the record as it came. The converted direction and hedge
// codes serve only the field check here and are not stored in the record.
int CTraderApiImpl::ReqQueryMaxOrderVolume(CVarneObluQueryMaxOrderVolumeField* pQueryMaxOrderVolume,
                                           int nRequestID) {
  CTraderLog::ReqQueryMaxOrderVolume_Log(pQueryMaxOrderVolume, nRequestID);
  SQZFMsgField record;
  if (pQueryMaxOrderVolume == nullptr) {
    BuildRequestRecord(record, session_.InstanceNo, kFnMaxOrderVolume, nRequestID, nullptr, 0, nullptr);
    return dataMgr_->PostLocalError(record, "ReqQueryMaxOrderVolume", kLocalNullArgument);
  }
  const CVarneObluQueryMaxOrderVolumeField& query = *pQueryMaxOrderVolume;
  const char direction = Conv(query.Direction, ECodeMap::kDirectionToBack);
  const char hedge = Conv(query.HedgeFlag, ECodeMap::kHedgeFlagToBack);
  if (HasBadField(&query, DescriptorOf<CVarneObluQueryMaxOrderVolumeField>(), {direction, hedge})) {
    return kReqBadField;
  }
  const std::string instrument = BoundedText(query.InstrumentID);
  const bool combination = instrument.find('&') != std::string::npos;
  // A combination wins over the open-close flag: "a&b" gets the combination function whatever the
  // flag says. For a single instrument, '0' selects the opening volume and any other flag the
  // closing one. The flag is compared as the caller gave it, without conversion.
  const int function = combination ? kFnCombMaxOrderVolume
                     : (query.OpenCloseFlag == '0' ? kFnMaxOrderVolume : kFnMaxOrderVolumeClose);
  BuildRequestRecord(record, session_.InstanceNo, function, nRequestID, &query, sizeof(query),
                     nullptr);
  // A query: it goes by the query channel and is answered on the
  // query-reply thread; its text is printed when it is sent.
  return Push(kQueueQueryReq, record) ? 0 : 1;
}

// Sends text 6071 for the caller's broker and investor, with the product text and password of the
// stored login. It goes by QueueTrade like an order, not by the query queue.
int CTraderApiImpl::ReqSettlementInfoConfirm(
    CVarneObluSettlementInfoConfirmField* pSettlementInfoConfirm, int nRequestID) {
  CTraderLog::ReqSettlementInfoConfirm_Log(pSettlementInfoConfirm, nRequestID);
  SQZFMsgField record;
  if (pSettlementInfoConfirm == nullptr) {
    BuildRequestRecord(record, session_.InstanceNo, kFnSettlementConfirm, nRequestID, nullptr, 0, nullptr);
    return dataMgr_->PostLocalError(record, "ReqSettlementInfoConfirm", kLocalNullArgument);
  }
  const CVarneObluSettlementInfoConfirmField& confirm = *pSettlementInfoConfirm;
  if (HasBadField(&confirm, DescriptorOf<CVarneObluSettlementInfoConfirmField>())) {
    return kReqBadField;
  }
  const qz::req::CLoginCopy login(*dataMgr_);
  BuildRequestRecord(record, session_.InstanceNo, kFnSettlementConfirm, nRequestID, &confirm, sizeof(confirm),
                     "R||%d|6071|%.*s|%.*s|%.*s|%.*s|", nRequestID, QZ_TEXT(confirm.BrokerID),
                     QZ_TEXT(login.Get().ProductInfo), QZ_TEXT(confirm.InvestorID),
                     QZ_TEXT(login.Get().Password));
  return QueueTrade(record);
}
