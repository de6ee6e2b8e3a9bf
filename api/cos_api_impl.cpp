/*
 * Turns the caller's conditional-order and profit-and-loss records into numbered request texts for
 * the trade-request queue. A request first passes its field checks, then gets its request record,
 * then passes the session and permission checks and, where its text carries prices, the price
 * checks; it is formatted and queued last. A bad field ends with a return code alone, while the
 * later refusals hand the built record to ctx_.Refuse, so the record has to exist by then. The
 * login block is copied only once the session is known to be synchronised.
 */
#include "api/cos_api_impl.h"

#include <string>

#include "api/record_fields.h"
#include "api/request_text.h"
#include "api/trader_api_impl.h"
#include "runtime/text_utils.h"
#include "session/dicts/dict_mgr.h"
#include "session/queues/request_record.h"

using qz::records::DescriptorOf;
using qz::req::BoundedText;
using qz::req::HasBadField;
using QuazmereAPI::kReqBadField;

namespace {

// Callers test the converted code, not the caller's one, for NUL, because the converted code is
// what gets printed.
char Conv(char code, ECodeMap map) { return CQZFApiDictMgr::ConvertChar(code, map); }

std::string Currency(const std::string& currency) {
  return CQZFApiDictMgr::ConvertString(currency.c_str(), ETextMap::kCurrencyToBack);
}

// The two trigger forms of a conditional order: kind '0' sends the fixed
// first price 999999 before the trigger price, kind '1' the trigger price
// before a 0.
std::string TriggerFields(char kind, double triggerPrice) {
  // Wide enough for any double: the largest prints 309 digits before the point, and sign, point,
  // six decimals and terminator bring that to 318 bytes.
  char price[400];
  SafeFormat(price, sizeof(price), "%f", triggerPrice);
  // A trigger price of 3500.5 gives "999999|3500.500000" for kind '0' and "3500.500000|0" for kind
  // '1'. Both forms fill exactly two fields, so the fields after them keep their places. Any kind
  // but '0' takes the second form, so the caller has to refuse other kinds first.
  return kind == '0' ? std::string("999999|") + price : std::string(price) + "|0";
}

}  // namespace

CCosApiImpl::CCosApiImpl(CTraderApiImpl* owner) : ctx_(owner) {}

// Serves both the insert and the modify. The flag selects the function number, the text, whether
// the caller's record travels along, and whether a bad price or a missing permission is reported
// first.
int CCosApiImpl::SendConditionalOrder(const CQZInputConditionalOrderField* order, int nRequestID,
                                      bool modify) {
  const char* name = modify ? "ReqModifyConditionalOrder" : "ReqInitInsertConditionalOrder";
  const int function = modify ? kFnCondOrderModify : kFnCondOrderInsert;
  if (order == nullptr) return ctx_.RefuseNull(function, nRequestID, name);
  SQZFMsgField record;
  const CQZInputConditionalOrderField& o = *order;
  // These three are converted before the field check so that a conversion ending in NUL is refused
  // too; PriceCondition and ValidityKind are sent as the caller gave them.
  const char direction = Conv(o.Direction, ECodeMap::kDirectionToBack);
  const char openClose = Conv(o.OpenCloseFlag, ECodeMap::kOpenCloseToBack);
  const char hedge = Conv(o.HedgeFlag, ECodeMap::kHedgeFlagToBack);
  // A trigger kind of neither form has no text to send.
  if (HasBadField(&o, DescriptorOf<CQZInputConditionalOrderField>(),
                  {direction, openClose, hedge, o.PriceCondition, o.ValidityKind}) ||
      (o.TriggerKind != '0' && o.TriggerKind != '1')) {
    return kReqBadField;
  }
  // The insert travels with its whole record; the modify with none.
  BuildRequestRecord(record, ctx_.InstanceNo(), function, nRequestID, modify ? nullptr : &o,
                     modify ? 0 : sizeof(o), nullptr);
  // Set here for the insert alone; a refused modify still gets it, because Refuse sets is-last
  // itself.
  if (!modify) record.IsLast = 1;
  if (!ctx_.IsSynchronised()) return ctx_.Refuse(record, name, kLocalNotLoggedIn);
  // The modify checks its price before the permission, the insert after.
  if (modify && !qz::ext::IsAcceptablePrice(o.OrderPrice)) return ctx_.Refuse(record, name, kLocalBadQuote);
  // With both a bad order price and no permission, the insert answers -4 here, while the modify
  // has already answered -8 above.
  if (!ctx_.HasCosRight()) return ctx_.Refuse(record, name, kLocalNoRight);
  // For the modify only the trigger price can still fail here. The trigger price has no lower
  // bound: 0 or a negative one passes as long as it is finite.
  if (!qz::ext::IsAcceptablePrice(o.OrderPrice) || !qz::ext::AllFinite({o.TriggerPrice})) {
    return ctx_.Refuse(record, name, kLocalBadQuote);
  }

  // The header fields of the text are read from this copy, so it must stay in scope until
  // FormatRequestText has returned.
  const qz::req::CLoginCopy login(ctx_.Data());
  // The lookup gets the caller's hedge flag, not the converted one that goes into the text. The
  // client code and market code it returns are both printed below.
  const qz::req::SExchangeTexts exchange =
      qz::req::LookupExchange(ctx_.Data(), BoundedText(o.ExchangeID), true, o.HedgeFlag);
  // Holds a separator of its own, so the single %s it is printed with fills two fields of the
  // text.
  const std::string trigger = TriggerFields(o.TriggerKind, o.TriggerPrice);
  if (!modify) {
    // The insert sends a fixed 0 where the modify sends ConditionalOrderNo, and it alone ends with
    // the converted currency. The temporary string from Currency lives until the call ends, which
    // is long enough for its c_str().
    FormatRequestText(record,
                      "R||%d|6077|" QZ_EXT_HEADER "|%.*s|%s|%s|%s|%c|%c|%c|%d|%f|%c|%s||||||0|%d|%c|%.*s|%.*s|%s|",
                      nRequestID, QZ_HEADER_R(o, login.Get()), QZ_TEXT(o.InstrumentID), exchange.ExchangeNo.c_str(),
                      exchange.MarketCode.c_str(), exchange.ClientCode.c_str(), direction, openClose, hedge,
                      o.Volume, o.OrderPrice, o.PriceCondition, trigger.c_str(), o.ValidDays, o.ValidityKind,
                      QZ_TEXT(o.StartTime), QZ_TEXT(o.EndTime), Currency(BoundedText(o.CurrencyID)).c_str());
  } else {
    // Must stay in step with the insert's text up to the trigger fields: a field added to one
    // format needs its argument at the same place in both calls.
    FormatRequestText(record,
                      "R||%d|6079|" QZ_EXT_HEADER "|%.*s|%s|%s|%s|%c|%c|%c|%d|%f|%c|%s||||||%d|%d|%c|%.*s|%.*s|",
                      nRequestID, QZ_HEADER_R(o, login.Get()), QZ_TEXT(o.InstrumentID), exchange.ExchangeNo.c_str(),
                      exchange.MarketCode.c_str(), exchange.ClientCode.c_str(), direction, openClose, hedge,
                      o.Volume, o.OrderPrice, o.PriceCondition, trigger.c_str(), o.ConditionalOrderNo,
                      o.ValidDays, o.ValidityKind, QZ_TEXT(o.StartTime), QZ_TEXT(o.EndTime));
  }
  // The length is checked because a finite price can still be huge: 1e300 passes the price checks
  // and prints over 300 digits.
  return ctx_.QueueTradeIfFits(record, name);
}

int CCosApiImpl::ReqInitInsertConditionalOrder(CQZInputConditionalOrderField* pInputConditionalOrder,
                                               int nRequestID) {
  return SendConditionalOrder(pInputConditionalOrder, nRequestID, false);
}

int CCosApiImpl::ReqModifyConditionalOrder(CQZInputConditionalOrderField* pInputConditionalOrder,
                                           int nRequestID) {
  return SendConditionalOrder(pInputConditionalOrder, nRequestID, true);
}

// Shared by the removal, the state change and the selection, which differ in function number, text
// and whether the action code is sent. The name is used only for refusals.
int CCosApiImpl::SendConditionalAction(const CQZConditionalOrderActionField* action, int nRequestID,
                                       int functionNo, const char* name) {
  if (action == nullptr) return ctx_.RefuseNull(functionNo, nRequestID, name);
  SQZFMsgField record;
  const CQZConditionalOrderActionField& a = *action;
  // The removal's text has no action code, so a NUL one is accepted there and refused with 15 for
  // the other two.
  const bool sendsCode = functionNo != kFnCondOrderRemove;
  if (HasBadField(&a, DescriptorOf<CQZConditionalOrderActionField>()) || (sendsCode && a.ActionCode == '\0')) {
    return kReqBadField;
  }
  // No bytes of the caller's record are attached; the action reaches the queue through the text
  // alone.
  BuildRequestRecord(record, ctx_.InstanceNo(), functionNo, nRequestID, nullptr, 0, nullptr);
  if (!ctx_.IsSynchronised()) return ctx_.Refuse(record, name, kLocalNotLoggedIn);
  if (!ctx_.HasCosRight()) return ctx_.Refuse(record, name, kLocalNoRight);
  const qz::req::CLoginCopy login(ctx_.Data());
  switch (functionNo) {
    case kFnCondOrderRemove:
      FormatRequestText(record, "R||%d|6080|" QZ_EXT_HEADER "|%d|", nRequestID, QZ_HEADER_R(a, login.Get()),
                        a.ConditionalOrderNo);
      break;
    case kFnCondOrderStateAlter:
      FormatRequestText(record, "R||%d|6081|" QZ_EXT_HEADER "|%d|%c|", nRequestID, QZ_HEADER_R(a, login.Get()),
                        a.ConditionalOrderNo, a.ActionCode);
      break;
    // Taken by kFnCondOrderSelect. Its text leaves an empty field between the order number and the
    // action code, which 6081 does not. A further function number passed in would also end up here
    // unless it gets a case of its own.
    default:
      FormatRequestText(record, "R||%d|6083|" QZ_EXT_HEADER "|%d||%c|", nRequestID, QZ_HEADER_R(a, login.Get()),
                        a.ConditionalOrderNo, a.ActionCode);
      break;
  }
  // These texts print no doubles, so they are queued without the length check that the priced
  // requests use.
  return ctx_.QueueTrade(record);
}

int CCosApiImpl::ReqRemoveConditionalOrder(CQZConditionalOrderActionField* pConditionalOrderAction,
                                           int nRequestID) {
  return SendConditionalAction(pConditionalOrderAction, nRequestID, kFnCondOrderRemove, "ReqRemoveConditionalOrder");
}

int CCosApiImpl::ReqStateAlterConditionalOrder(CQZConditionalOrderActionField* pConditionalOrderAction,
                                               int nRequestID) {
  return SendConditionalAction(pConditionalOrderAction, nRequestID, kFnCondOrderStateAlter,
                               "ReqStateAlterConditionalOrder");
}

int CCosApiImpl::ReqSelectConditionalOrder(CQZConditionalOrderActionField* pConditionalOrderAction,
                                           int nRequestID) {
  return SendConditionalAction(pConditionalOrderAction, nRequestID, kFnCondOrderSelect, "ReqSelectConditionalOrder");
}

// Unlike the conditional order, this request sends its direction, open-close and trigger codes
// unconverted, and it attaches no caller record.
int CCosApiImpl::ReqInsertProfitAndLossOrder(CQZInputProfitAndLossOrderField* pInputProfitAndLossOrder,
                                             int nRequestID) {
  const char* name = "ReqInsertProfitAndLossOrder";
  if (pInputProfitAndLossOrder == nullptr) return ctx_.RefuseNull(kFnProfitLossInsert, nRequestID, name);
  SQZFMsgField record;
  const CQZInputProfitAndLossOrderField& o = *pInputProfitAndLossOrder;
  // The four codes printed with %c are listed so that a NUL in one of them is refused. TriggerKind
  // is not limited to '0' and '1' here.
  if (HasBadField(&o, DescriptorOf<CQZInputProfitAndLossOrderField>(),
                  {o.PriceCondition, o.Direction, o.OpenCloseFlag, o.TriggerKind})) {
    return kReqBadField;
  }
  BuildRequestRecord(record, ctx_.InstanceNo(), kFnProfitLossInsert, nRequestID, nullptr, 0, nullptr);
  if (!ctx_.IsSynchronised()) return ctx_.Refuse(record, name, kLocalNotLoggedIn);
  if (!ctx_.HasCosRight()) return ctx_.Refuse(record, name, kLocalNoRight);
  // Only the stop-loss price has the lower bound: a StopLossPrice of 0 is refused with -8, while a
  // TakeProfitPrice of 0 goes through.
  if (!qz::ext::IsAcceptablePrice(o.StopLossPrice) ||
      !qz::ext::AllFinite({o.TakeProfitPrice, o.SpreadPrice, o.TriggerPrice})) {
    return ctx_.Refuse(record, name, kLocalBadQuote);
  }
  const qz::req::CLoginCopy login(ctx_.Data());
  // Of the result only the exchange number is used, so no hedge flag is passed in.
  const qz::req::SExchangeTexts exchange =
      qz::req::LookupExchange(ctx_.Data(), BoundedText(o.ExchangeID), false, '\0');
  // The runs of empty fields hold the places of fields this request does not fill; dropping one
  // separator would shift the currency, instrument and trigger kind behind them.
  FormatRequestText(record,
                    "R||%d|6073|" QZ_EXT_HEADER "|%.*s|%f|%f|%c|%f||%s|%.*s|%c|%c|%d|%f|||||||||||%s|%.*s|%c|",
                    nRequestID, QZ_HEADER_R(o, login.Get()), QZ_TEXT(o.OrderRef), o.StopLossPrice, o.TakeProfitPrice,
                    o.PriceCondition, o.SpreadPrice, exchange.ExchangeNo.c_str(), QZ_TEXT(o.ExchangeOrderID),
                    o.Direction, o.OpenCloseFlag, o.Volume, o.TriggerPrice,
                    Currency(BoundedText(o.CurrencyID)).c_str(), QZ_TEXT(o.InstrumentID), o.TriggerKind);
  return ctx_.QueueTradeIfFits(record, name);
}

// Names the order by ProfitAndLossOrderNo alone. The text carries no exchange, instrument or
// currency, hence no exchange lookup.
int CCosApiImpl::ReqModifyProfitAndLossOrder(CQZModifyProfitAndLossOrderField* pModifyProfitAndLossOrder,
                                             int nRequestID) {
  const char* name = "ReqModifyProfitAndLossOrder";
  if (pModifyProfitAndLossOrder == nullptr) return ctx_.RefuseNull(kFnProfitLossModify, nRequestID, name);
  SQZFMsgField record;
  const CQZModifyProfitAndLossOrderField& o = *pModifyProfitAndLossOrder;
  if (HasBadField(&o, DescriptorOf<CQZModifyProfitAndLossOrderField>(),
                  {o.PriceCondition, o.Direction, o.OpenCloseFlag, o.TriggerKind})) {
    return kReqBadField;
  }
  BuildRequestRecord(record, ctx_.InstanceNo(), kFnProfitLossModify, nRequestID, nullptr, 0, nullptr);
  if (!ctx_.IsSynchronised()) return ctx_.Refuse(record, name, kLocalNotLoggedIn);
  if (!ctx_.HasCosRight()) return ctx_.Refuse(record, name, kLocalNoRight);
  // Looser than the insert: a stop-loss price of 0 is accepted here, as the four prices need only
  // be finite.
  if (!qz::ext::AllFinite({o.StopLossPrice, o.TakeProfitPrice, o.SpreadPrice, o.TriggerPrice})) {
    return ctx_.Refuse(record, name, kLocalBadQuote);
  }
  const qz::req::CLoginCopy login(ctx_.Data());
  FormatRequestText(record, "R||%d|6075|" QZ_EXT_HEADER "|%d|%f|%f|%c|%f|%c|%c|%d|%f|%c|", nRequestID,
                    QZ_HEADER_R(o, login.Get()), o.ProfitAndLossOrderNo, o.StopLossPrice, o.TakeProfitPrice,
                    o.PriceCondition, o.SpreadPrice, o.Direction, o.OpenCloseFlag, o.Volume, o.TriggerPrice,
                    o.TriggerKind);
  return ctx_.QueueTradeIfFits(record, name);
}

// The order is named by its number together with its reference, exchange and instrument, laid out
// as in the query 6074.
int CCosApiImpl::ReqRemoveProfitAndLossOrder(CQZProfitAndLossOrderActionField* pProfitAndLossOrderAction,
                                             int nRequestID) {
  const char* name = "ReqRemoveProfitAndLossOrder";
  if (pProfitAndLossOrderAction == nullptr) return ctx_.RefuseNull(kFnProfitLossRemove, nRequestID, name);
  SQZFMsgField record;
  const CQZProfitAndLossOrderActionField& a = *pProfitAndLossOrderAction;
  // The text prints no single-character codes, so only the record's own texts are checked.
  if (HasBadField(&a, DescriptorOf<CQZProfitAndLossOrderActionField>())) return kReqBadField;
  BuildRequestRecord(record, ctx_.InstanceNo(), kFnProfitLossRemove, nRequestID, nullptr, 0, nullptr);
  if (!ctx_.IsSynchronised()) return ctx_.Refuse(record, name, kLocalNotLoggedIn);
  if (!ctx_.HasCosRight()) return ctx_.Refuse(record, name, kLocalNoRight);
  const qz::req::CLoginCopy login(ctx_.Data());
  const qz::req::SExchangeTexts exchange =
      qz::req::LookupExchange(ctx_.Data(), BoundedText(a.ExchangeID), false, '\0');
  FormatRequestText(record, "R||%d|6076|" QZ_EXT_HEADER "|%d|%.*s|%s|%.*s|", nRequestID, QZ_HEADER_R(a, login.Get()),
                    a.ProfitAndLossOrderNo, QZ_TEXT(a.OrderRef), exchange.ExchangeNo.c_str(),
                    QZ_TEXT(a.InstrumentID));
  // With no doubles in the text, the length check is not needed before queueing.
  return ctx_.QueueTrade(record);
}
