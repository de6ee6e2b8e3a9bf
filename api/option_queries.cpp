// The fifteen queries of the stock-option interface, on the query-request
// queue, answered on the CQZOptionSpi by the query-reply thread. Their
// headers take the broker from the record and, by query, the investor from
// the record or the login block's user, and the login password or the
// account password (empty until the session has changed it).
#include <string>

#include "api/option_api_impl.h"
#include "api/request_text.h"
#include "api/trader_api_impl.h"
#include "session/dicts/dict_mgr.h"
#include "session/queues/ext_query_numbers.h"
#include "session/queues/request_record.h"

using qz::ext::LegDirection;
using qz::ext::UsedLegWithoutDirection;
using qz::req::BoundedText;

namespace {

// Converts one code character for the request text. Callers print the result with %c, so they also
// list it in their AdmitQuery call: a NUL printed by %c would end the text early, cutting off the
// fields behind it.
char Conv(char code, ECodeMap map) { return CQZFApiDictMgr::ConvertChar(code, map); }

}  // namespace

// The other queries follow the same order: AdmitQuery accepts the request and prepares the record,
// or leaves the return code in result; then come the login copy, the exchange lookup where one is
// needed, the text and QueueQuery. The caller's record is dereferenced only after admission. This
// text differs in its header, which is the login block's ready-made RequestHeader instead of
// values picked from the record.
int COptionApiImpl::ReqQryOptionFn6256(CQZQryOptionFn6256Field* pQryOptionFn6256, int nRequestID) {
  const char* name = "ReqQryOptionFn6256";
  SQZFMsgField record;
  int result = 0;
  if (!ctx_.AdmitQuery(pQryOptionFn6256, kFnQryOptionFn6256, nRequestID, name, &record, &result)) return result;
  const CQZQryOptionFn6256Field& q = *pQryOptionFn6256;
  // Held in a named local because the format arguments below point into it; it has to live until
  // the text is written.
  const qz::req::CLoginCopy login(ctx_.Data());
  // With false no client code is asked for, so the hedge argument is just a NUL filler. Queries
  // that print ClientCode pass true and the record's own hedge flag.
  const auto exchange = qz::req::LookupExchange(ctx_.Data(), BoundedText(q.ExchangeID), false, '\0');
  // QZ_TEXT supplies two arguments, the length and the pointer of one %.*s, so a field that isn't
  // NUL-terminated is still bounded. The exchange is printed twice, first as the converted number
  // and then as the caller's code. Request 7 starts "R||7|6256|".
  FormatRequestText(record, "R||%d|6256|%.*s|%s|%.*s|a|", nRequestID, QZ_TEXT(login.Get().RequestHeader),
                    exchange.ExchangeNo.c_str(), QZ_TEXT(q.ExchangeID));
  return ctx_.QueueQuery(record, name);
}

// One method serves two function numbers. The choice is needed before admission, because
// AdmitQuery takes the number, so this is the one place where the record is looked at early and
// needs its own null test. A null record counts as not selecting and is then refused by AdmitQuery
// under 6258.
int COptionApiImpl::ReqQryOptionFn6258(CQZQryOptionFn6258Field* pQryOptionFn6258, int nRequestID) {
  const char* name = "ReqQryOptionFn6258";
  // The selecting text chooses the function: none 6258, one 6259.
  const bool selecting =
      pQryOptionFn6258 != nullptr && !BoundedText(pQryOptionFn6258->SelectText).empty();
  SQZFMsgField record;
  int result = 0;
  // The number given here and the one printed in the text below both follow from selecting; they
  // have to stay in step, or the request would be admitted as one function and sent as the other.
  if (!ctx_.AdmitQuery(pQryOptionFn6258, selecting ? kFnQryOptionFn6259 : kFnQryOptionFn6258, nRequestID, name,
                       &record, &result)) {
    return result;
  }
  const CQZQryOptionFn6258Field& q = *pQryOptionFn6258;
  const qz::req::CLoginCopy login(ctx_.Data());
  const auto exchange = qz::req::LookupExchange(ctx_.Data(), BoundedText(q.ExchangeID), false, '\0');
  // The two texts differ by the number and one last field: 6259 ends with the exchange number and
  // SelectText, 6258 with the exchange number alone.
  if (selecting) {
    FormatRequestText(record, "R||%d|6259|" QZ_EXT_HEADER "|%s|%.*s|", nRequestID, QZ_HEADER_U(q, login.Get()),
                      exchange.ExchangeNo.c_str(), QZ_TEXT(q.SelectText));
  } else {
    FormatRequestText(record, "R||%d|6258|" QZ_EXT_HEADER "|%s|", nRequestID, QZ_HEADER_U(q, login.Get()),
                      exchange.ExchangeNo.c_str());
  }
  return ctx_.QueueQuery(record, name);
}

// The two codes are converted before admission because AdmitQuery checks them in its code list.
// The null tests only keep the conversion from touching a missing record; the NUL they yield is
// never printed, as a null record is refused.
int COptionApiImpl::ReqQryExecOrderVolume(CQZQryExecOrderVolumeField* pQryExecOrderVolume, int nRequestID) {
  const char* name = "ReqQryExecOrderVolume";
  const CQZQryExecOrderVolumeField* p = pQryExecOrderVolume;
  const char direction = p != nullptr ? Conv(p->Direction, ECodeMap::kDirectionToBack) : '\0';
  const char hedge = p != nullptr ? Conv(p->HedgeFlag, ECodeMap::kHedgeFlagToBack) : '\0';
  SQZFMsgField record;
  int result = 0;
  if (!ctx_.AdmitQuery(p, kFnQryExecOrderVolume, nRequestID, name, &record, &result, 0, false, {direction, hedge})) {
    return result;
  }
  const qz::req::CLoginCopy login(ctx_.Data());
  // The lookup wants the hedge flag as the caller gave it, not the converted value in hedge; the
  // converted one is only for the text.
  const auto exchange = qz::req::LookupExchange(ctx_.Data(), BoundedText(p->ExchangeID), true, p->HedgeFlag);
  // After the header come exchange number, market code, instrument, client code, direction, an
  // empty field, underlying and hedge. Fields are found by position, so the empty one has to stay;
  // query_texts.cpp fills the same 6253 layout for the lock position query.
  FormatRequestText(record, "R||%d|6253|" QZ_EXT_HEADER "|%s|%s|%.*s|%s|%c||%.*s|%c|", nRequestID,
                    QZ_HEADER_R(*p, login.Get()), exchange.ExchangeNo.c_str(), exchange.MarketCode.c_str(),
                    QZ_TEXT(p->InstrumentID), exchange.ClientCode.c_str(), direction, QZ_TEXT(p->UnderlyingID), hedge);
  return ctx_.QueueQuery(record, name);
}

// Direction is the only code printed here, so it is the only entry in the code list. A further %c
// in the text would need its value added there too.
int COptionApiImpl::ReqQryStockOptionAssignment(CQZQryStockOptionAssignmentField* pQryStockOptionAssignment,
                                                int nRequestID) {
  const char* name = "ReqQryStockOptionAssignment";
  const CQZQryStockOptionAssignmentField* p = pQryStockOptionAssignment;
  const char direction = p != nullptr ? Conv(p->Direction, ECodeMap::kDirectionToBack) : '\0';
  SQZFMsgField record;
  int result = 0;
  if (!ctx_.AdmitQuery(p, kFnQryStockOptionAssignment, nRequestID, name, &record, &result, 0, false, {direction})) {
    return result;
  }
  const qz::req::CLoginCopy login(ctx_.Data());
  const auto exchange = qz::req::LookupExchange(ctx_.Data(), BoundedText(p->ExchangeID), false, '\0');
  FormatRequestText(record, "R||%d|6262|" QZ_EXT_HEADER "|%s|%.*s|%c|", nRequestID, QZ_HEADER_R(*p, login.Get()),
                    exchange.ExchangeNo.c_str(), QZ_TEXT(p->InstrumentID), direction);
  return ctx_.QueueQuery(record, name);
}

// Takes the same UA header as the purchase limit queries in LimitQuery, so it goes with the
// account password.
int COptionApiImpl::ReqQryInvestorTradeLevel(CQZQryInvestorTradeLevelField* pQryInvestorTradeLevel, int nRequestID) {
  const char* name = "ReqQryInvestorTradeLevel";
  SQZFMsgField record;
  int result = 0;
  if (!ctx_.AdmitQuery(pQryInvestorTradeLevel, kFnQryInvestorTradeLevel, nRequestID, name, &record, &result)) {
    return result;
  }
  const CQZQryInvestorTradeLevelField& q = *pQryInvestorTradeLevel;
  const qz::req::CLoginCopy login(ctx_.Data());
  const auto exchange = qz::req::LookupExchange(ctx_.Data(), BoundedText(q.ExchangeID), false, '\0');
  FormatRequestText(record, "R||%d|6162|" QZ_EXT_HEADER "|%s|%.*s|", nRequestID, QZ_HEADER_UA(q, login.Get()),
                    exchange.ExchangeNo.c_str(), QZ_TEXT(q.ProductID));
  return ctx_.QueueQuery(record, name);
}

// Shared body of the four limit queries. functionNo does double duty: it is the number the request
// is admitted under, and it selects the text and its password. The name is handed on to AdmitQuery
// and QueueQuery, so each wrapper passes its own.
int COptionApiImpl::LimitQuery(const CQZQryOptionLimitField* query, int nRequestID, int functionNo,
                               const char* name) {
  SQZFMsgField record;
  int result = 0;
  if (!ctx_.AdmitQuery(query, functionNo, nRequestID, name, &record, &result)) return result;
  const CQZQryOptionLimitField& q = *query;
  const qz::req::CLoginCopy login(ctx_.Data());
  // ExchangeNo is taken into a string of its own because the lookup result is a temporary; a
  // c_str() pointer kept from it would dangle by the time the switch formats the text.
  const std::string exchangeNo =
      qz::req::LookupExchange(ctx_.Data(), BoundedText(q.ExchangeID), false, '\0').ExchangeNo;
  // The purchase limits go with the account password, the position limits
  // with the login's.
  switch (functionNo) {
    case kFnQryPurchaseLimitAmtT:
      FormatRequestText(record, "R||%d|6161|" QZ_EXT_HEADER "|%s|", nRequestID, QZ_HEADER_UA(q, login.Get()),
                        exchangeNo.c_str());
      break;
    case kFnQryPositionLimitVolT:
      FormatRequestText(record, "R||%d|6163|" QZ_EXT_HEADER "|%s|", nRequestID, QZ_HEADER_U(q, login.Get()),
                        exchangeNo.c_str());
      break;
    // The exchange number is followed by three empty fields in 6281 and by six in 6279, while 6161
    // and 6163 end right after it. The bars are part of each layout and can't be evened out
    // between the cases.
    case kFnQryPurchaseLimitAmtS:
      FormatRequestText(record, "R||%d|6281|" QZ_EXT_HEADER "|%s||||", nRequestID, QZ_HEADER_UA(q, login.Get()),
                        exchangeNo.c_str());
      break;
    // Stands for kFnQryPositionLimitVolS, the only other number the wrappers pass. A new limit
    // query needs a case of its own, or it would be sent with the 6279 text.
    default:
      FormatRequestText(record, "R||%d|6279|" QZ_EXT_HEADER "|%s|||||||", nRequestID, QZ_HEADER_U(q, login.Get()),
                        exchangeNo.c_str());
      break;
  }
  return ctx_.QueueQuery(record, name);
}

// The four wrappers differ only in number and name. Null and session checks are left to the
// AdmitQuery call inside LimitQuery.
int COptionApiImpl::ReqQryPurchaseLimitAmtT(CQZQryOptionLimitField* pQryOptionLimit, int nRequestID) {
  return LimitQuery(pQryOptionLimit, nRequestID, kFnQryPurchaseLimitAmtT, "ReqQryPurchaseLimitAmtT");
}
int COptionApiImpl::ReqQryPositionLimitVolT(CQZQryOptionLimitField* pQryOptionLimit, int nRequestID) {
  return LimitQuery(pQryOptionLimit, nRequestID, kFnQryPositionLimitVolT, "ReqQryPositionLimitVolT");
}
int COptionApiImpl::ReqQryPurchaseLimitAmtS(CQZQryOptionLimitField* pQryOptionLimit, int nRequestID) {
  return LimitQuery(pQryOptionLimit, nRequestID, kFnQryPurchaseLimitAmtS, "ReqQryPurchaseLimitAmtS");
}
int COptionApiImpl::ReqQryPositionLimitVolS(CQZQryOptionLimitField* pQryOptionLimit, int nRequestID) {
  return LimitQuery(pQryOptionLimit, nRequestID, kFnQryPositionLimitVolS, "ReqQryPositionLimitVolS");
}

// No exchange is looked up, as the text has no field for one. The order is instrument, an empty
// field, Text1, start date, end date.
int COptionApiImpl::ReqQryHistoryOrder(CQZQryHistoryOrderField* pQryHistoryOrder, int nRequestID) {
  const char* name = "ReqQryHistoryOrder";
  SQZFMsgField record;
  int result = 0;
  if (!ctx_.AdmitQuery(pQryHistoryOrder, kFnQryHistoryOrder, nRequestID, name, &record, &result)) return result;
  const CQZQryHistoryOrderField& q = *pQryHistoryOrder;
  const qz::req::CLoginCopy login(ctx_.Data());
  FormatRequestText(record, "R||%d|6263|" QZ_EXT_HEADER "|%.*s||%.*s|%.*s|%.*s|", nRequestID,
                    QZ_HEADER_UA(q, login.Get()), QZ_TEXT(q.InstrumentID), QZ_TEXT(q.Text1), QZ_TEXT(q.StartDate),
                    QZ_TEXT(q.EndDate));
  return ctx_.QueueQuery(record, name);
}

// Takes the same kind of inputs as the history order query but in another order: the dates come
// first and the instrument last. The two formats can't be swapped or merged.
int COptionApiImpl::ReqQryHistoryTrade(CQZQryHistoryTradeField* pQryHistoryTrade, int nRequestID) {
  const char* name = "ReqQryHistoryTrade";
  SQZFMsgField record;
  int result = 0;
  if (!ctx_.AdmitQuery(pQryHistoryTrade, kFnQryHistoryTrade, nRequestID, name, &record, &result)) return result;
  const CQZQryHistoryTradeField& q = *pQryHistoryTrade;
  const qz::req::CLoginCopy login(ctx_.Data());
  FormatRequestText(record, "R||%d|6264|" QZ_EXT_HEADER "|%.*s|%.*s|%.*s|", nRequestID, QZ_HEADER_UA(q, login.Get()),
                    QZ_TEXT(q.StartDate), QZ_TEXT(q.EndDate), QZ_TEXT(q.InstrumentID));
  return ctx_.QueueQuery(record, name);
}

// Three codes are printed with %c and all three are in the code list. DeliveryFlag goes out as the
// caller gave it, while hedge and option type are converted first. Only a start date is sent; the
// text has no end date.
int COptionApiImpl::ReqQryStockOptionHistoryAssignment(
    CQZQryStockOptionHistoryAssignmentField* pQryStockOptionHistoryAssignment, int nRequestID) {
  const char* name = "ReqQryStockOptionHistoryAssignment";
  const CQZQryStockOptionHistoryAssignmentField* p = pQryStockOptionHistoryAssignment;
  const char hedge = p != nullptr ? Conv(p->HedgeFlag, ECodeMap::kHedgeFlagToBack) : '\0';
  const char optionType = p != nullptr ? Conv(p->OptionType, ECodeMap::kOptionTypeToBack) : '\0';
  SQZFMsgField record;
  int result = 0;
  if (!ctx_.AdmitQuery(p, kFnQryStockOptionHistoryAssignment, nRequestID, name, &record, &result, 0, false,
                       {p != nullptr ? p->DeliveryFlag : '\0', hedge, optionType})) {
    return result;
  }
  const qz::req::CLoginCopy login(ctx_.Data());
  const auto exchange = qz::req::LookupExchange(ctx_.Data(), BoundedText(p->ExchangeID), false, '\0');
  FormatRequestText(record, "R||%d|6266|" QZ_EXT_HEADER "|%s|%c|%c|%c|%.*s|%.*s|%.*s|", nRequestID,
                    QZ_HEADER_RA(*p, login.Get()), exchange.ExchangeNo.c_str(), p->DeliveryFlag, hedge, optionType,
                    QZ_TEXT(p->UnderlyingID), QZ_TEXT(p->InstrumentID), QZ_TEXT(p->StartDate));
  return ctx_.QueueQuery(record, name);
}

// As in the history assignment query, DeliveryFlag is sent unconverted and so needs only the null
// test before it enters the code list.
int COptionApiImpl::ReqQryStockOptionDelivDetail(CQZQryStockOptionDelivDetailField* pQryStockOptionDelivDetail,
                                                 int nRequestID) {
  const char* name = "ReqQryStockOptionDelivDetail";
  const CQZQryStockOptionDelivDetailField* p = pQryStockOptionDelivDetail;
  SQZFMsgField record;
  int result = 0;
  if (!ctx_.AdmitQuery(p, kFnQryStockOptionDelivDetail, nRequestID, name, &record, &result, 0, false,
                       {p != nullptr ? p->DeliveryFlag : '\0'})) {
    return result;
  }
  const qz::req::CLoginCopy login(ctx_.Data());
  const auto exchange = qz::req::LookupExchange(ctx_.Data(), BoundedText(p->ExchangeID), false, '\0');
  FormatRequestText(record, "R||%d|6267|" QZ_EXT_HEADER "|%s|%c|%.*s|%.*s|", nRequestID, QZ_HEADER_RA(*p, login.Get()),
                    exchange.ExchangeNo.c_str(), p->DeliveryFlag, QZ_TEXT(p->UnderlyingID), QZ_TEXT(p->InstrumentID));
  return ctx_.QueueQuery(record, name);
}

// The record holds no code to convert, so admission gets no code list and the text is just the
// header, the exchange number and the instrument.
int COptionApiImpl::ReqQryInvestorCombinePosition(CQZQryInvestorCombinePositionField* pQryInvestorCombinePosition,
                                                  int nRequestID) {
  const char* name = "ReqQryInvestorCombinePosition";
  SQZFMsgField record;
  int result = 0;
  if (!ctx_.AdmitQuery(pQryInvestorCombinePosition, kFnQryInvestorCombinePosition, nRequestID, name, &record,
                       &result)) {
    return result;
  }
  const CQZQryInvestorCombinePositionField& q = *pQryInvestorCombinePosition;
  const qz::req::CLoginCopy login(ctx_.Data());
  const auto exchange = qz::req::LookupExchange(ctx_.Data(), BoundedText(q.ExchangeID), false, '\0');
  FormatRequestText(record, "R||%d|6270|" QZ_EXT_HEADER "|%s|%.*s|", nRequestID, QZ_HEADER_RA(q, login.Get()),
                    exchange.ExchangeNo.c_str(), QZ_TEXT(q.InstrumentID));
  return ctx_.QueueQuery(record, name);
}

// The leg directions are checked apart from the other codes. They are printed as strings made by
// LegDirection, not with %c, and aren't in the list given to AdmitQuery, so a leg that is named
// but has no direction is caught here and refused with kReqBadField.
int COptionApiImpl::ReqQryCombActionVolume(CQZQryCombActionVolumeField* pQryCombActionVolume, int nRequestID) {
  const char* name = "ReqQryCombActionVolume";
  const CQZQryCombActionVolumeField* p = pQryCombActionVolume;
  const char hedge = p != nullptr ? Conv(p->HedgeFlag, ECodeMap::kHedgeFlagToBack) : '\0';
  if (p != nullptr && (UsedLegWithoutDirection(p->Leg1InstrumentID, p->Leg1Direction) ||
                       UsedLegWithoutDirection(p->Leg2InstrumentID, p->Leg2Direction) ||
                       UsedLegWithoutDirection(p->Leg3InstrumentID, p->Leg3Direction) ||
                       UsedLegWithoutDirection(p->Leg4InstrumentID, p->Leg4Direction))) {
    return QuazmereAPI::kReqBadField;
  }
  SQZFMsgField record;
  int result = 0;
  if (!ctx_.AdmitQuery(p, kFnQryCombActionVolume, nRequestID, name, &record, &result, sizeof(*p), false,
                       {p != nullptr ? p->CombDirection : '\0', hedge, p != nullptr ? p->StrategyKind : '\0'})) {
    return result;
  }
  const qz::req::CLoginCopy login(ctx_.Data());
  const auto exchange = qz::req::LookupExchange(ctx_.Data(), BoundedText(p->ExchangeID), true, p->HedgeFlag);
  // QZ_HEADER_B is given only the login copy, so nothing in this header comes from the record,
  // unlike the other record-based headers here. Sixteen fields follow it: three exchange values,
  // the combination and its four legs, three codes, four leg directions and the strategy. Legs and
  // directions are matched by position, so both groups must keep the order 1 to 4.
  FormatRequestText(record,
                    "R||%d|6271|" QZ_EXT_HEADER "|%s|%s|%s|%.*s|%.*s|%.*s|%.*s|%.*s|%c|%c|%c|%s|%s|%s|%s|%.*s|",
                    nRequestID, QZ_HEADER_B(login.Get()), exchange.ExchangeNo.c_str(), exchange.MarketCode.c_str(),
                    exchange.ClientCode.c_str(), QZ_TEXT(p->CombInstrumentID), QZ_TEXT(p->Leg1InstrumentID),
                    QZ_TEXT(p->Leg2InstrumentID), QZ_TEXT(p->Leg3InstrumentID), QZ_TEXT(p->Leg4InstrumentID),
                    p->CombDirection, hedge, p->StrategyKind, LegDirection(p->Leg1Direction).c_str(),
                    LegDirection(p->Leg2Direction).c_str(), LegDirection(p->Leg3Direction).c_str(),
                    LegDirection(p->Leg4Direction).c_str(), QZ_TEXT(p->StrategyID));
  return ctx_.QueueQuery(record, name);
}
