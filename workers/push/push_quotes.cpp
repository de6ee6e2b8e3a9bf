// The quote and combination-action handlers of the push dispatch: they
// keep the quote and the two combination-action tables of the session and
// raise OnRtnQuote and OnRtnCombAction.
#include <cstdio>

#include "QZOptionApi.h"
#include "runtime/platform/memory.h"
#include "session/queues/queue_post.h"
#include "workers/push/push_fields.h"

using namespace push_fields;

namespace {

// The reference of "FrontID#SessionID#Ref", or "" when the text is not that.
std::string RefOfKeyText(const char* text) {
  CSList parts;
  parts.Parse(text, '#');
  // The return type is std::string, so the part's characters are copied out before the local list
  // that holds them is destroyed. The count must be exactly three: "1#2#7" gives "7", while "1#2"
  // and "1#2#7#9" both give "".
  return parts.GetCount() == 3 ? parts.GetAt(2) : "";
}

}  // namespace

// Reads the line once, then hands KeepAndNotify three lambdas: update for a quote the table knows,
// fill for a new one, notify for the callback. They capture the locals here by reference, so they
// must not be kept beyond this call.
bool HandleQuotePush(SPushContext& c) {
  CTraderDataMgr& dm = c.dm;
  CSList f;
  f.Parse(c.record.Text);
  // The last three positions follow the layout of this line: f9, f10 and f8 are the fields that
  // fill stores as ExchangeID, BusinessUnit and QuoteLocalID. The other handlers pass different
  // numbers for their own lines.
  const SRecordKey key = ParseRecordKey(f, 32, 9, 10, 8);
  const std::string askRef = RefOfKeyText(f.GetAt(54));
  const std::string bidRef = RefOfKeyText(f.GetAt(53));
  // Quotes go in under '1' with the references of both sides, where orders use '0' and empty
  // texts. This runs before KeepAndNotify, so it does not depend on what the table does with the
  // record.
  dm.UpdateOrderRef('1', key.frontId, key.sessionId, key.orderRef, askRef.c_str(), bidRef.c_str(), nullptr,
                    /*fromPush=*/true);
  // The character in f11 is read through the cancel map for a quote action and through the insert
  // map otherwise. It is worked out once so that update and fill store the same value.
  const char submitStatus = Code(f, 11, c.record.FunctionNo == kPushQuoteAction ? ECodeMap::kSubmitStatusCancelToApi : ECodeMap::kSubmitStatusInsertToApi);

  const CVarneObluQuoteField probe = KeyProbe(key, &CVarneObluQuoteField::QuoteRef);
  // Only what changes during a quote's life is written here; prices, volumes and references stay
  // as fill stored them. A field added here usually belongs in fill too, which builds a new quote
  // without relying on update.
  auto update = [&](CVarneObluQuoteField& r) {
    Text(r.CancelTime, f.GetAt(28), 8);
    Text(r.ExchangeQuoteID, f.GetAt(43), 20);
    r.QuoteStatus = Code(f, 11, ECodeMap::kOrderStatusToApi);
    r.SubmitStatus = submitStatus;
  };
  auto fill = [&](CVarneObluQuoteField& r) {
    FillLoginIds(dm, r.BrokerID, r.InvestorID);
    Text(r.InstrumentID, f.GetAt(14), 80);
    Text(r.QuoteRef, key.orderRef);
    Text(r.UserID, f.GetAt(6), 15);
    // For price, volume and open-close flag the ask field lies three places after the bid one:
    // price f22 against f19, volume f23 against f20. The exchange order numbers further down are
    // only one apart, f25 and f24.
    r.AskPrice = Double(f, 22);
    r.BidPrice = Double(f, 19);
    r.AskVolume = Int(f, 23);
    r.BidVolume = Int(f, 20);
    r.RequestID = Int(f, 31);
    Text(r.BusinessUnit, f.GetAt(10), 20);
    r.AskOpenCloseFlag = Code(f, 21, ECodeMap::kOpenCloseToApi);
    r.BidOpenCloseFlag = Code(f, 18, ECodeMap::kOpenCloseToApi);
    r.AskHedgeFlag = '\0';
    r.BidHedgeFlag = '1';
    Text(r.QuoteLocalID, f.GetAt(8), 12);
    Text(r.ExchangeID, ExchangeIdOf(dm, f.GetAt(9)).c_str());
    Text(r.TraderID, f.GetAt(6), 20);
    r.SubmitStatus = submitStatus;
    r.NotifySequence = Int(f, 51);
    // The trading day is the session's own, from the login times, while InsertDate is taken from
    // the line.
    Text(r.TradingDay, dm.GetLoginTimes().TradingDay, 8);
    Text(r.ExchangeQuoteID, f.GetAt(43), 20);
    Text(r.InsertDate, f.GetAt(47), 8);
    Text(r.InsertTime, f.GetAt(27), 8);
    Text(r.CancelTime, f.GetAt(28), 8);
    r.QuoteStatus = Code(f, 11, ECodeMap::kOrderStatusToApi);
    r.SequenceNo = Int(f, 5);
    Text(r.AskExchangeOrderID, f.GetAt(25), 20);
    Text(r.BidExchangeOrderID, f.GetAt(24), 20);
    r.FrontID = key.frontId;
    r.SessionID = key.sessionId;
    Text(r.AskOrderRef, askRef.c_str(), 12);
    Text(r.BidOrderRef, bidRef.c_str(), 12);
    Text(r.ForQuoteNumber, f.GetAt(42), 20);
  };
  // Quotes have no line in the call trace.
  auto notify = [&](const CVarneObluQuoteField& r) {
    // The callback takes a pointer it may write through, so it gets a copy and r stays unchanged.
    CVarneObluQuoteField copy = r;
    c.session.CallTrader("OnRtnQuote", [&](auto& spi) { spi.OnRtnQuote(&copy); });
  };
  return KeepAndNotify(c, *dm.GetQuoteTable(), "Quote", probe, Int(f, 51), update, fill, notify);
}

bool HandleCombActionPush(SPushContext& c) {
  CTraderDataMgr& dm = c.dm;
  CSList f;
  f.Parse(c.record.Text);
  const SRecordKey key = ParseRecordKey(f, 42, 11, 9, 10);
  // One number, f37, serves as the sequence given to KeepAndNotify and as both NotifySequence and
  // SequenceNo of a new record. Quotes take these from two fields, f51 and f5.
  const int notifySequence = Int(f, 37);

  const CVarneObluCombActionField probe = KeyProbe(key, &CVarneObluCombActionField::CombActionRef);
  auto update = [&](CVarneObluCombActionField& r) {
    r.ActionStatus = Code(f, 30, ECodeMap::kStatusClassToApi);
    Text(r.StatusMsg, f.GetAt(34), 255);
  };
  auto fill = [&](CVarneObluCombActionField& r) {
    // The whole login record is fetched just for BrokerID, so the local copy is wiped as soon as
    // that is taken. The investor comes from the line instead.
    SQZFLoginInfoField login;
    dm.GetLoginInfo(&login);
    Text(r.BrokerID, login.BrokerID);
    qz::platform::SecureZero(&login, sizeof(login));
    Text(r.InvestorID, f.GetAt(7), 15);
    // Joins the combination's name and its two legs: f14 "SP", f15 "a1" and f16 "a2" give "SP
    // a1&a2". A result too long for the field is cut and still terminated.
    std::snprintf(r.InstrumentID, sizeof(r.InstrumentID), "%s %s&%s", f.GetAt(14), f.GetAt(15), f.GetAt(16));
    Text(r.CombActionRef, key.orderRef);
    Text(r.UserID, f.GetAt(6), 15);
    r.Direction = Code(f, 54, ECodeMap::kDirectionToApi);
    r.Volume = Int(f, 23);
    r.CombDirection = First(f, 19);
    r.HedgeFlag = Code(f, 20, ECodeMap::kHedgeFlagToApi);
    Text(r.ActionLocalID, f.GetAt(10), 12);
    Text(r.ExchangeID, ExchangeIdOf(dm, f.GetAt(11)).c_str());
    Text(r.ClientID, f.GetAt(12), 10);
    // The lookup reads ExchangeID and InstrumentID from the record itself, so both must be filled
    // before this line.
    Text(r.ExchangeInstrumentID, dm.GetExchangeInstID(r.ExchangeID, r.InstrumentID).c_str(), 30);
    r.ActionStatus = Code(f, 30, ECodeMap::kStatusClassToApi);
    r.NotifySequence = notifySequence;
    Text(r.TradingDay, f.GetAt(8), 8);
    r.SequenceNo = notifySequence;
    r.FrontID = key.frontId;
    r.SessionID = key.sessionId;
    Text(r.UserProductInfo, f.GetAt(40), 10);
    Text(r.StatusMsg, f.GetAt(34), 255);
  };
  auto notify = [&](const CVarneObluCombActionField& r) {
    CVarneObluCombActionField copy = r;
    c.session.CallTrader("OnRtnCombAction", [&](auto& spi) { spi.OnRtnCombAction(&copy); },
                         [&] { c.host.Trace().OnRtnCombAction_Log(&copy); });
  };
  return KeepAndNotify(c, *dm.GetCombActionTable(), "CombAction", probe, notifySequence, update, fill, notify);
}

// Works like HandleCombActionPush, but with its own record type and table, up to four legs, and
// the option callback object in place of the trader one.
bool HandleOptionCombActionPush(SPushContext& c) {
  CTraderDataMgr& dm = c.dm;
  CSList f;
  f.Parse(c.record.Text);
  const SRecordKey key = ParseRecordKey(f, 33, 10, 19, 9);
  const int notifySequence = Int(f, 37);

  const CQZCombActionField probe = KeyProbe(key, &CQZCombActionField::CombActionRef);
  auto update = [&](CQZCombActionField& r) {
    r.ActionStatus = Code(f, 38, ECodeMap::kStatusClassToApi);
    // The message is not a text from the line: it is looked up from the same character f38 that
    // gives ActionStatus, so the two change together. Fill repeats this for a new record.
    Text(r.StatusMsg, CQZFApiDictMgr::CharToText(First(f, 38), EStatusTextMap::kOrderStatusText), 255);
  };
  auto fill = [&](CQZCombActionField& r) {
    SQZFLoginInfoField login;
    dm.GetLoginInfo(&login);
    Text(r.BrokerID, login.BrokerID);
    qz::platform::SecureZero(&login, sizeof(login));
    Text(r.InvestorID, f.GetAt(7), 15);
    Text(r.InstrumentID, f.GetAt(14), 80);
    Text(r.CombInstrumentID, f.GetAt(13), 8);
    Text(r.Leg1InstrumentID, f.GetAt(21), 80);
    Text(r.Leg2InstrumentID, f.GetAt(22), 80);
    Text(r.Leg3InstrumentID, f.GetAt(23), 80);
    Text(r.Leg4InstrumentID, f.GetAt(24), 80);
    Text(r.CombActionRef, key.orderRef);
    Text(r.UserID, f.GetAt(6), 15);
    // Directions run parallel to the leg instruments above: leg n has its instrument in f(20+n)
    // and its direction in f(41+n), so leg 3 uses f23 and f44.
    r.Leg1Direction = Code(f, 42, ECodeMap::kDirectionToApi);
    r.Leg2Direction = Code(f, 43, ECodeMap::kDirectionToApi);
    r.Leg3Direction = Code(f, 44, ECodeMap::kDirectionToApi);
    r.Leg4Direction = Code(f, 45, ECodeMap::kDirectionToApi);
    // The line's character f30 after the leg directions has no place in
    // the record.
    r.Volume = Int(f, 20);
    r.CombDirection = First(f, 15);
    r.HedgeFlag = Code(f, 17, ECodeMap::kHedgeFlagToApi);
    Text(r.ActionLocalID, f.GetAt(9), 12);
    Text(r.ExchangeID, ExchangeIdOf(dm, f.GetAt(10)).c_str());
    Text(r.MemberID, f.GetAt(11), 10);
    // As with the two-leg record, this needs ExchangeID and InstrumentID already in place.
    Text(r.ExchangeInstrumentID, dm.GetExchangeInstID(r.ExchangeID, r.InstrumentID).c_str(), 30);
    r.ActionStatus = Code(f, 38, ECodeMap::kStatusClassToApi);
    Text(r.TradingDay, f.GetAt(8), 8);
    r.NotifySequence = notifySequence;
    r.SequenceNo = notifySequence;
    r.FrontID = key.frontId;
    r.SessionID = key.sessionId;
    Text(r.UserProductInfo, f.GetAt(31), 10);
    Text(r.StatusMsg, CQZFApiDictMgr::CharToText(First(f, 38), EStatusTextMap::kOrderStatusText), 255);
    Text(r.StrategyID, f.GetAt(60), 20);
  };
  auto notify = [&](const CQZCombActionField& r) {
    CQZCombActionField copy = r;
    c.session.CallOption("OnRtnCombAction", [&](auto& spi) { spi.OnRtnCombAction(&copy); },
                         [&] { c.host.Trace().OnRtnCombAction_Log(&copy); });
  };
  // The table differs from that of HandleCombActionPush, though both pass the name "CombAction",
  // so that name alone does not tell the two apart.
  return KeepAndNotify(c, *dm.GetQZCombActionTable(), "CombAction", probe, notifySequence, update, fill, notify);
}
