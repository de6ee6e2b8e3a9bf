/*
 * Sends the option requests: purchase and position limits, automatic exercise, combinations and
 * three-leg orders. Each one checks the caller's record, builds the request record, makes sure the
 * session is synchronised, and then formats its text from the login block and the exchange lookup
 * before queueing it for trade. None of them asks for the conditional-order permission. The two
 * order inserts also need order references, which are settled only after the session check.
 */
#include "api/option_api_impl.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "api/record_fields.h"
#include "api/request_text.h"
#include "api/trader_api_impl.h"
#include "runtime/text_utils.h"
#include "session/dicts/dict_mgr.h"
#include "session/fields/field_utils.h"
#include "session/queues/request_record.h"

using qz::records::DescriptorOf;
using qz::req::BoundedText;
using qz::req::HasBadField;
using QuazmereAPI::kReqBadField;
using qz::ext::LegDirection;
using qz::ext::UsedLegWithoutDirection;

namespace {

// The longest reference triple: two ints and a 12-digit reference.
const char kWidestTriple[] = "-2147483648#-2147483648#999999999999";

}  // namespace

COptionApiImpl::COptionApiImpl(CTraderApiImpl* owner) : ctx_(owner) {}

// The whole caller record travels with the request, and the header carries the account password
// instead of the login password.
int COptionApiImpl::ReqPurchaseLimitAmtUpdate(CQZPurchaseLimitAmtUpdateField* pPurchaseLimitAmtUpdate,
                                              int nRequestID) {
  const char* name = "ReqPurchaseLimitAmtUpdate";
  if (pPurchaseLimitAmtUpdate == nullptr) return ctx_.RefuseNull(kFnPurchaseLimitUpdate, nRequestID, name);
  const CQZPurchaseLimitAmtUpdateField& u = *pPurchaseLimitAmtUpdate;
  if (HasBadField(&u, DescriptorOf<CQZPurchaseLimitAmtUpdateField>())) return kReqBadField;
  SQZFMsgField record;
  BuildRequestRecord(record, ctx_.InstanceNo(), kFnPurchaseLimitUpdate, nRequestID, &u, sizeof(u), nullptr);
  if (!ctx_.IsSynchronised()) return ctx_.Refuse(record, name, kLocalNotLoggedIn);
  // Only an infinite or NaN amount is refused; zero and negative amounts pass.
  if (!qz::ext::AllFinite({u.PurchaseLimitAmount})) return ctx_.Refuse(record, name, kLocalBadQuote);
  const qz::req::CLoginCopy login(ctx_.Data());
  const qz::req::SExchangeTexts exchange =
      qz::req::LookupExchange(ctx_.Data(), BoundedText(u.ExchangeID), false, '\0');
  FormatRequestText(record, "R||%d|6282|" QZ_EXT_HEADER "|%s||%f|||", nRequestID, QZ_HEADER_RA(u, login.Get()),
                    exchange.ExchangeNo.c_str(), u.PurchaseLimitAmount);
  // The amount is printed with %f, so a huge finite one can make the text too long and is then
  // refused with -8.
  return ctx_.QueueTradeIfFits(record, name);
}

int COptionApiImpl::ReqPositionLimitVolUpdate(CQZPositionLimitVolUpdateField* pPositionLimitVolUpdate,
                                              int nRequestID) {
  const char* name = "ReqPositionLimitVolUpdate";
  if (pPositionLimitVolUpdate == nullptr) return ctx_.RefuseNull(kFnPositionLimitUpdate, nRequestID, name);
  const CQZPositionLimitVolUpdateField& u = *pPositionLimitVolUpdate;
  // Both codes are printed with %c as the caller gave them, so a NUL in either is refused before
  // anything is queued.
  if (HasBadField(&u, DescriptorOf<CQZPositionLimitVolUpdateField>(), {u.LimitKind, u.LimitDirection})) {
    return kReqBadField;
  }
  SQZFMsgField record;
  BuildRequestRecord(record, ctx_.InstanceNo(), kFnPositionLimitUpdate, nRequestID, &u, sizeof(u), nullptr);
  if (!ctx_.IsSynchronised()) return ctx_.Refuse(record, name, kLocalNotLoggedIn);
  const qz::req::CLoginCopy login(ctx_.Data());
  const qz::req::SExchangeTexts exchange =
      qz::req::LookupExchange(ctx_.Data(), BoundedText(u.ExchangeID), false, '\0');
  FormatRequestText(record, "R||%d|6280|" QZ_EXT_HEADER "|%s||%c|%.*s|%c|%d|||", nRequestID,
                    QZ_HEADER_RA(u, login.Get()), exchange.ExchangeNo.c_str(), u.LimitKind, QZ_TEXT(u.InstrumentID),
                    u.LimitDirection, u.PositionLimitVolume);
  // The limit is an int, not a double, so the text needs no length check.
  return ctx_.QueueTrade(record);
}

int COptionApiImpl::ReqAutoExecOrderAction(CQZAutoExecOrderActionField* pAutoExecOrderAction, int nRequestID) {
  const char* name = "ReqAutoExecOrderAction";
  if (pAutoExecOrderAction == nullptr) return ctx_.RefuseNull(kFnAutoExecOrderAction, nRequestID, name);
  const CQZAutoExecOrderActionField& a = *pAutoExecOrderAction;
  if (HasBadField(&a, DescriptorOf<CQZAutoExecOrderActionField>())) return kReqBadField;
  SQZFMsgField record;
  // Unlike the two limit updates, this request attaches none of the caller's record; the flag
  // travels in the text only.
  BuildRequestRecord(record, ctx_.InstanceNo(), kFnAutoExecOrderAction, nRequestID, nullptr, 0, nullptr);
  if (!ctx_.IsSynchronised()) return ctx_.Refuse(record, name, kLocalNotLoggedIn);
  const qz::req::CLoginCopy login(ctx_.Data());
  FormatRequestText(record, "R||%d|6268|" QZ_EXT_HEADER "|%d|", nRequestID, QZ_HEADER_RA(a, login.Get()),
                    a.AutoExecFlag);
  return ctx_.QueueTrade(record);
}

// Needs one order reference, taken from the caller or settled by CheckReference, and sends it as a
// triple made by the owner.
int COptionApiImpl::ReqOptionCombActionInsert(CQZInputOptionCombActionField* pInputOptionCombAction,
                                              int nRequestID) {
  const char* name = "ReqOptionCombActionInsert";
  if (pInputOptionCombAction == nullptr) return ctx_.RefuseNull(kFnOptionCombActionInsert, nRequestID, name);
  const CQZInputOptionCombActionField& c = *pInputOptionCombAction;
  // Converted ahead of the field check, so that a conversion giving NUL is refused with 15.
  const char hedge = CQZFApiDictMgr::ConvertChar(c.HedgeFlag, ECodeMap::kHedgeFlagToBack);
  // An unused leg may keep a NUL direction: with Leg3InstrumentID empty and Leg3Direction NUL the
  // request passes and the field goes out empty. The same NUL beside a filled instrument is
  // refused.
  if (HasBadField(&c, DescriptorOf<CQZInputOptionCombActionField>(), {c.StrategyKind, hedge, c.CombDirection}) ||
      UsedLegWithoutDirection(c.Leg1InstrumentID, c.Leg1Direction) ||
      UsedLegWithoutDirection(c.Leg2InstrumentID, c.Leg2Direction) ||
      UsedLegWithoutDirection(c.Leg3InstrumentID, c.Leg3Direction) ||
      UsedLegWithoutDirection(c.Leg4InstrumentID, c.Leg4Direction)) {
    return kReqBadField;
  }
  SQZFMsgField record;
  BuildRequestRecord(record, ctx_.InstanceNo(), kFnOptionCombActionInsert, nRequestID, &c, sizeof(c), nullptr);
  record.IsLast = 1;
  if (!ctx_.IsSynchronised()) return ctx_.Refuse(record, name, kLocalNotLoggedIn);

  CTraderApiImpl& owner = ctx_.Owner();
  std::string ref;
  int refused = 0;
  // Runs after the field and session checks, so a request failing those never gets this far. On
  // failure refused already holds the return value, so Refuse is not called again.
  if (!owner.CheckReference(record, '0', BoundedText(c.OrderRef), "", "", &ref, &refused)) return refused;
  const std::string triple = owner.ReferenceTriple(ref);
  const qz::req::CLoginCopy login(ctx_.Data());
  // The lookup takes the caller's hedge flag, while the text prints the converted one.
  const qz::req::SExchangeTexts exchange =
      qz::req::LookupExchange(ctx_.Data(), BoundedText(c.ExchangeID), true, c.HedgeFlag);
  // nRequestID is printed twice, at the head and just before the reference triple. The leg
  // directions go through LegDirection because %c would put a NUL into the text for an unused leg.
  // The strings it returns live until the call ends.
  FormatRequestText(record,
                    "R||%d|6269|" QZ_EXT_HEADER "|%s|%s|%.*s|%.*s|%.*s|%.*s|%.*s|%c|%c|%s|%d|||||%c|%s|%d|%s||||%s|%s|%s|%s|%.*s|",
                    nRequestID, QZ_HEADER_R(c, login.Get()), exchange.ExchangeNo.c_str(), exchange.MarketCode.c_str(),
                    QZ_TEXT(c.CombInstrumentID), QZ_TEXT(c.Leg1InstrumentID), QZ_TEXT(c.Leg2InstrumentID),
                    QZ_TEXT(c.Leg3InstrumentID), QZ_TEXT(c.Leg4InstrumentID), c.StrategyKind, hedge,
                    exchange.ClientCode.c_str(), c.Volume, c.CombDirection, qz::req::ProductText(login.Get()).c_str(),
                    nRequestID, triple.c_str(), LegDirection(c.Leg1Direction).c_str(),
                    LegDirection(c.Leg2Direction).c_str(),
                    LegDirection(c.Leg3Direction).c_str(),
                    LegDirection(c.Leg4Direction).c_str(), QZ_TEXT(c.StrategyID));
  return ctx_.QueueTrade(record);
}

// Formats its text twice: first with the widest possible references to test the length, then with
// the real ones. In between it settles the three references, so later steps must not add a refusal
// that depends on the text.
int COptionApiImpl::ReqThreeLegOrderInsert(CQZInputThreeLegOrderField* pInputThreeLegOrder, int nRequestID) {
  const char* name = "ReqThreeLegOrderInsert";
  if (pInputThreeLegOrder == nullptr) return ctx_.RefuseNull(kFnThreeLegOrderInsert, nRequestID, name);
  const CQZInputThreeLegOrderField& t = *pInputThreeLegOrder;
  // No code list is given, because this text prints nothing with %c.
  if (HasBadField(&t, DescriptorOf<CQZInputThreeLegOrderField>())) return kReqBadField;
  SQZFMsgField record;
  BuildRequestRecord(record, ctx_.InstanceNo(), kFnThreeLegOrderInsert, nRequestID, &t, sizeof(t), nullptr);
  record.IsLast = 1;
  if (!ctx_.IsSynchronised()) return ctx_.Refuse(record, name, kLocalNotLoggedIn);
  // Both prices need only be finite; there is no lower bound, so 0 is accepted.
  if (!qz::ext::AllFinite({t.LimitPrice, t.StopPrice})) return ctx_.Refuse(record, name, kLocalBadQuote);

  CTraderDataMgr& data = ctx_.Data();
  const std::string exchangeId = BoundedText(t.ExchangeID);
  // The hedge flag for the lookup is the fixed '1'; none is taken from the caller's record.
  const qz::req::SExchangeTexts exchange = qz::req::LookupExchange(data, exchangeId, true, '1');
  // The related order: by its reference when the caller names it whole,
  // else by the exchange and the underlying's code as its exchange number.
  COrderTable& orders = *data.GetOrderTable();
  CVarneObluOrderField related;
  std::memset(&related, 0, sizeof(related));
  const std::string relatedRef = BoundedText(t.RelatedOrderRef);
  const std::string underlying = BoundedText(t.UnderlyingID);
  bool found = false;
  // All three parts are needed for the lookup by reference. With a front of 3 and a session of 0,
  // for example, the reference is ignored and the exchange number is tried instead.
  if (t.RelatedFrontID != 0 && t.RelatedSessionID != 0 && !IsEmptyField(relatedRef.c_str())) {
    CVarneObluOrderField key;
    std::memset(&key, 0, sizeof(key));
    // One byte less than the field is copied into the zeroed key, which keeps the reference
    // terminated.
    SafeStrCopy(key.OrderRef, relatedRef.c_str(), sizeof(key.OrderRef) - 1);
    key.FrontID = t.RelatedFrontID;
    key.SessionID = t.RelatedSessionID;
    found = orders.Find(key, &related);
  } else if (!IsEmptyField(underlying.c_str())) {
    // Tried only when the reference was incomplete; a complete reference that finds no order does
    // not fall back to this.
    found = orders.FindBySysID(exchangeId.c_str(), underlying.c_str(), &related);
  }
  // A related order that is not found is no error: both of its numbers are sent as empty fields
  // and the request goes on.
  const std::string sysId = found ? BoundedText(related.ExchangeOrderID) : std::string();
  const std::string localId = found ? BoundedText(related.OrderLocalID) : std::string();

  const qz::req::CLoginCopy login(data);
  const std::string product = qz::req::ProductText(login.Get());
  // Captures by reference and writes into the same record on each call, so the last call decides
  // what is sent. Only the triples differ between calls, which is what makes the length test on
  // the first text hold for the second.
  auto format = [&](const std::string& triple1, const std::string& triple2, const std::string& triple3) {
    FormatRequestText(record,
                      "R||%d|6170|" QZ_EXT_HEADER "||%s|%s|%s|%.*s|||%f|||%f|||%.*s|||%s|||||a|||%s|%d|%s|%s|%s|%s|%.*s|||||",
                      nRequestID, QZ_HEADER_L(t.InvestorID, login.Get()), exchange.ClientCode.c_str(),
                      exchange.ExchangeNo.c_str(), exchange.MarketCode.c_str(), QZ_TEXT(t.LegInstrumentID),
                      t.LimitPrice, t.StopPrice, QZ_TEXT(t.StrategyID), sysId.c_str(), product.c_str(), nRequestID,
                      triple1.c_str(), triple2.c_str(), triple3.c_str(), localId.c_str(), QZ_TEXT(t.UnderlyingID));
  };
  // Checked before the references are taken, so a refused text uses none:
  // a reference triple is never longer than the widest.
  format(kWidestTriple, kWidestTriple, kWidestTriple);
  // The widest triple has 36 characters (11 + 1 + 11 + 1 + 12), so the three add at most 108 to
  // the text. What can push it over the limit is a huge price.
  if (!qz::ext::TextFits(record)) return ctx_.Refuse(record, name, kLocalBadQuote);

  // All three references in one step of the rule: the library's are three
  // consecutive numbers taken together under the session lock.
  CTraderApiImpl& owner = ctx_.Owner();
  int frontId = 0;
  int sessionId = 0;
  // The front and session numbers are needed for the reference check just below.
  data.GetSessionKeys(&frontId, &sessionId);
  const std::string ref1 = BoundedText(t.OrderRef1);
  const std::string ref2 = BoundedText(t.OrderRef2);
  const std::string ref3 = BoundedText(t.OrderRef3);
  std::int64_t first = 0;
  // Has three outcomes: refused, assigned by the library, or the caller's own references accepted.
  // first is meaningful only in the assigned case.
  const int checked =
      data.UpdateOrderRef('1', frontId, sessionId, ref1.c_str(), ref2.c_str(), ref3.c_str(), &first);
  // The owner's refusal gives the return value, and nothing goes on the trade-request queue.
  if (checked == kOrderRefRefused) return owner.RefuseReference(record);
  if (checked == kOrderRefAssigned) {
    // If first is 41, the legs get the references 41, 42 and 43 in that order.
    format(owner.ReferenceTriple(std::to_string(first)), owner.ReferenceTriple(std::to_string(first + 1)),
           owner.ReferenceTriple(std::to_string(first + 2)));
  } else {
    // The caller's three references are used as given, in the order OrderRef1 to OrderRef3.
    format(owner.ReferenceTriple(ref1), owner.ReferenceTriple(ref2), owner.ReferenceTriple(ref3));
  }
  // Queued without another length check, since the text with the widest triples has already
  // passed.
  return ctx_.QueueTrade(record);
}
