// The answers of the order (6145), trade (6013, 6053), position (6014,
// 6171), position-detail (6151, 6152), exercise-order (62572), lock (62573)
// and quote (6166) queries.
#include <cctype>
#include <cstring>
#include <string>

#include "comm/slist.h"
#include "session/fields/field_utils.h"
#include "session/fields/answer_numbers.h"
#include "workers/queries/query_answer.h"

using QuazmereAPI::CVarneObluTraderSpi;

namespace {

// The record's reference and the session keys, from one "#"-joined field.
struct SReference {
  // Both branches of SplitReference set the two numbers, so these zeros never leave it.
  int frontId = 0;
  int sessionId = 0;
  std::string ref;
};

// Three parts: front, session, reference. Orders also take more parts: the
// reference is then part 3 for a sell (field 11 '1') and part 4 otherwise.
// Anything else: hashes of the exchange number (field 5) and of the
// record's own `hashed` text, and field 4 as the reference.
SReference SplitReference(const CQueryAnswer& a, int field, const char* hashed, bool orderForm) {
  // Orders, exercise orders, locks and quotes all pass through here. In the fallback, f5 and f4
  // are read by fixed number, so the function suits only answers that keep the exchange in f5 and
  // the local number in f4, as those four do.
  SReference r;
  CSList parts;
  parts.Parse(a.F(field), '#');
  // A blank field counts as no parts whatever Parse makes of it, which sends it to the fallback.
  const int count = a.Blank(field) ? 0 : parts.GetCount();
  // Three parts are accepted from everyone, more than three only from orders. One or two parts
  // always fall back to the hashes.
  if (count == 3 || (orderForm && count > 3)) {
    r.frontId = AnswerInt(parts.GetAt(0));
    r.sessionId = AnswerInt(parts.GetAt(1));
    // Parts are counted from 0. For "1#2#a#b#c" the front is 1 and the session 2; a sell takes b
    // (part 3), any other direction c (part 4). For "1#2#77" the reference is 77 (part 2) and
    // field 11 is not looked at.
    const int refPart = count == 3 ? 2 : (a.First(11) == '1' ? 3 : 4);
    const char* ref = parts.GetAt(refPart);
    // An order with exactly four parts that is not a sell asks for part 4, which lies past the
    // end. The reference is then left empty if the list hands back an empty field for it.
    r.ref = IsEmptyField(ref) && refPart >= count ? std::string() : ref;
  } else {
    // Without session keys the two numbers are hashes, so records with the same exchange number
    // and the same hashed text get the same pair. They are not a real front and session.
    r.frontId = BKDRHash(a.F(5));
    r.sessionId = BKDRHash(hashed);
    r.ref = a.F(4);
  }
  // The cut applies to both branches, so callers can put the result into a reference member
  // without a limit of their own.
  if (r.ref.size() > 12) r.ref.resize(12);
  return r;
}

// The submit status: the cancel variant when the cancel fields are filled.
char SubmitStatus(const CQueryAnswer& a, int statusField, int cancelA, int cancelB) {
  // Both fields must be filled; one alone still counts as an insert. Orders pass f22 and f23,
  // exercise orders and locks f16 and f17, and in each case the second is also the record's cancel
  // time.
  const bool cancelled = !a.Blank(cancelA) && !a.Blank(cancelB);
  return a.Code(statusField, cancelled ? ECodeMap::kSubmitStatusCancelToApi : ECodeMap::kSubmitStatusInsertToApi);
}

// --- 6145 ------------------------------------------------------------------------------

void FillOrder(CQueryAnswer& a, CVarneObluOrderField& o) {
  using A = CQueryAnswer;
  A::Put(o.BrokerID, a.LoginBroker());
  A::Put(o.InvestorID, a.F(3));
  // The instrument is assembled from three fields. It has to be in place before ExchangeInstrument
  // below, which reads it back from the record together with the exchange.
  A::Put(o.InstrumentID, a.CombinationCode(33, 34, 35));
  o.PriceType = a.Code(38, ECodeMap::kPriceTypeToApi);
  o.Direction = a.Code(11, ECodeMap::kDirectionToApi);
  // Only the first element of the open-close and hedge flags is written; the others stay as the
  // record came.
  o.OpenCloseFlags[0] = a.Code(9, ECodeMap::kOpenCloseToApi);
  o.HedgeFlags[0] = a.Code(10, ECodeMap::kHedgeFlagToApi);
  o.LimitPrice = a.Double(12);
  o.Volume = a.Int(13);
  o.ValidityType = a.Code(39, ECodeMap::kTimeConditionToApi);
  // One field, f39, carries both conditions, and two maps split it into validity and fill
  // condition. In the same way f38 yields the price type above and the trigger condition below, so
  // a new code value in either field needs an entry in both of its maps.
  o.FillCondition = a.Code(39, ECodeMap::kVolumeConditionToApi);
  o.MinFillVolume = a.Int(55);
  o.TriggerCondition = a.Code(38, ECodeMap::kTriggerConditionToApi);
  o.TriggerPrice = a.Double(41);
  A::Put(o.BusinessUnit, a.F(31), 20);
  o.RequestID = a.Int(45);
  A::Put(o.OrderLocalID, a.F(4), 12);
  A::Put(o.ExchangeID, a.Exchange(5));
  A::Put(o.ClientID, a.F(20), 10);
  A::Put(o.ExchangeInstrumentID, a.ExchangeInstrument(o.ExchangeID, o.InstrumentID));
  o.SubmitStatus = SubmitStatus(a, 8, 22, 23);
  // Read once and used for the trading day and the insert date alike, so the insert date is the
  // trading day and not a date from the answer.
  const std::string day = a.TradingDay();
  A::Put(o.TradingDay, day);
  o.SettlementID = a.Int(32);
  A::Put(o.ExchangeOrderID, a.F(17), 20);
  o.OrderSource = '0';
  o.OrderStatus = a.Code(8, ECodeMap::kOrderStatusToApi);
  // Compares the text of f40: "0" gives '3', "1" gives '5', and anything else, a blank included,
  // gives '0'.
  o.OrderType = std::strcmp(a.F(40), "0") == 0 ? '3' : std::strcmp(a.F(40), "1") == 0 ? '5' : '0';
  o.VolumeTraded = a.Int(16);
  o.VolumeRemaining = a.Int(14);
  A::Put(o.InsertDate, day);
  A::Put(o.InsertTime, a.F(18), 8);
  A::Put(o.ActiveTime, a.F(42), 8);
  A::Put(o.CancelTime, a.F(23), 8);
  // BusinessUnit must already be filled, since its text is what the fallback hashes for the
  // session number. Moving this call above that assignment would change the session of each order
  // without a usable f46.
  const SReference ref = SplitReference(a, 46, o.BusinessUnit, true);
  A::Put(o.OrderRef, ref.ref);
  o.FrontID = ref.frontId;
  o.SessionID = ref.sessionId;
  A::Put(o.UserProductInfo, a.F(44), 10);
  A::Put(o.StatusMsg, a.StatusText(8, EStatusTextMap::kOrderStatusText), 255);
  o.UserForcedClose = a.Int(29);
  o.BrokerOrderSequence = a.Int(40);
}

void OnOrders(CQueryAnswer& a) {
  a.Deliver<CVarneObluOrderField>("OnRspQryOrder", &CVarneObluTraderSpi::OnRspQryOrder, &ITraceSink::OnRspQryOrder_Log,
                                  [&](CVarneObluOrderField& o) {
                                    // Must run first: the table lookup below works on the filled
                                    // record.
                                    FillOrder(a, o);
                                    // With sequenced push the answered orders join the table,
                                    // but never over what the pushes have brought: a stored
                                    // order keeps its state and its notify sequence.
                                    CTraderDataMgr& dm = a.Dm();
                                    // Leaves the lambda only, so the record, already filled, is
                                    // still delivered; just the table is left alone.
                                    if (!dm.IsSequencedPush()) return;
                                    COrderTable& orders = *dm.GetOrderTable();
                                    if (!orders.Contains(o)) orders.AddOrUpdate(o);
                                  });
}

// --- 6013 and 6053 ----------------------------------------------------------------------

template <bool kHistory>
void OnTrades(CQueryAnswer& a) {
  // One body serves today's trades and the historical ones, with kHistory choosing the field
  // numbers. The shift between the layouts is not uniform: the trade number moves from f25 to f27,
  // but the exchange order number from f18 to f17, so no common offset could replace the choices.
  a.Deliver<CVarneObluTradeField>(
      "OnRspQryTrade", &CVarneObluTraderSpi::OnRspQryTrade, &ITraceSink::OnRspQryTrade_Log,
      [&](CVarneObluTradeField& t) {
        using A = CQueryAnswer;
        A::Put(t.BrokerID, a.LoginBroker());
        A::Put(t.InvestorID, a.LoginUser());
        A::Put(t.InstrumentID, a.F(6), 80);
        A::Put(t.ExchangeID, a.Exchange(3));
        A::Put(t.TradeID, a.F(kHistory ? 27 : 25), 20);
        t.Direction = a.Code(8, ECodeMap::kDirectionToApi);
        A::Put(t.ExchangeOrderID, a.F(kHistory ? 17 : 18), 20);
        if (!kHistory) {
          // The reference of the traded order, when the session knows it.
          COrderTable& orders = *a.Dm().GetOrderTable();
          CVarneObluOrderField order;
          // Looks up by the exchange and exchange order number just put into the record, so both
          // assignments must stay above. If the order is not found, OrderRef keeps what the record
          // came with, and the trade is delivered all the same.
          if (orders.FindBySysID(t.ExchangeID, t.ExchangeOrderID, &order)) {
            // The length is bounded by the array less one, so the copy ends there even if the
            // stored reference has no terminator.
            A::Put(t.OrderRef, std::string(order.OrderRef, strnlen(order.OrderRef, sizeof(order.OrderRef) - 1)));
          }
        }
        A::Put(t.ClientID, a.F(kHistory ? 16 : 17), 10);
        t.TradingRole = '2';
        A::Put(t.ExchangeInstrumentID, a.ExchangeInstrument(t.ExchangeID, t.InstrumentID));
        t.OpenCloseFlag = a.Code(10, ECodeMap::kOpenCloseToApi);
        t.HedgeFlag = a.Code(12, ECodeMap::kHedgeFlagToApi);
        t.Price = a.Double(15);
        t.Volume = a.Int(14);
        const std::string day = a.TradingDay();
        // A historical trade brings its own date in f19, while a trade of the current query gets
        // the trading day. TradingDay further down is the session's day in both cases.
        A::Put(t.TradeDate, kHistory ? std::string(a.F(19)) : day, 8);
        A::Put(t.TradeTime, a.F(kHistory ? 23 : 21), 8);
        t.TradeType = '0';
        // Derived from the Direction set above, so it must come after it: '0' gives '1', any other
        // direction gives '2'.
        t.PriceSource = t.Direction == '0' ? '1' : '2';
        A::Put(t.OrderLocalID, a.F(5), 12);
        t.SequenceNo = a.Int(kHistory ? 26 : 24);
        A::Put(t.TradingDay, day);
        t.TradeSource = '0';
      });
}

// --- 6014 and 6171 ----------------------------------------------------------------------

struct SPositionFields {
  // These are field numbers, not values, and -1 marks a field that the answer does not have. The
  // two constants below are initialised by position, so a member added or moved here must be added
  // or moved in both lists.
  int instrument, direction, hedge, positionA, positionB, frozen, cost5, double7, double8, double14a, double14b,
      cost17, todayA, todayB, int12, double23, exchange;
};
// Has no field for double8 and double23, the two entries of -1. The last entry, 3, is the
// exchange.
constexpr SPositionFields kPosition6014 = {5, 24, 6, 7, 9, 31, 22, 27, -1, 30, 15, 23, 20, 21, 32, -1, 3};
// Has a field for every member, among them f41 for double8 and f40 for double23, with the exchange
// in f4.
constexpr SPositionFields kPosition6171 = {28, 9, 8, 18, 23, 34, 25, 26, 41, 33, 10, 22, 19, 24, 35, 40, 4};

template <const SPositionFields& kF>
void OnPositions(CQueryAnswer& a) {
  // Taking the layout as a template argument gives each query its own function with the plain
  // signature the table needs, without a second copy of the body.
  a.Deliver<CVarneObluInvestorPositionField>(
      "OnRspQryInvestorPosition", &CVarneObluTraderSpi::OnRspQryInvestorPosition,
      &ITraceSink::OnRspQryInvestorPosition_Log, [&](CVarneObluInvestorPositionField& p) {
        using A = CQueryAnswer;
        A::Put(p.InstrumentID, a.F(kF.instrument), 80);
        A::Put(p.BrokerID, a.LoginBroker());
        A::Put(p.InvestorID, a.LoginUser());
        p.PositionDirection = a.Code(kF.direction, ECodeMap::kExerciseFlagToApi);
        p.HedgeFlag = a.Code(kF.hedge, ECodeMap::kHedgeFlagToApi);
        p.Code1 = '1';  // position date
        // Position and today's part are each the sum of two fields. With 3 and 2 the position is
        // 5; with 1 and 1 today's part is 2, which leaves 3 as yesterday's in Number1.
        const int position = a.Int(kF.positionA) + a.Int(kF.positionB);
        const int today = a.Int(kF.todayA) + a.Int(kF.todayB);
        p.Number1 = position - today;  // yesterday's
        p.Number2 = position;
        (p.PositionDirection == '2' ? p.Number3 : p.Number4) = a.Int(kF.frozen);
        const std::string exchange = a.Exchange(kF.exchange);
        // Needs the instrument set at the top of the lambda, as it is read back from the record.
        const double multiple = a.VolumeMultiple(exchange.c_str(), p.InstrumentID);
        // A price per unit becomes an amount: with a price of 3500, a position of 5 and a multiple
        // of 10 this is 175000. Amount17 is built the same way from cost17. A position of 0 makes
        // both 0.
        p.Amount5 = a.Double(kF.cost5) * position * multiple;
        p.Amount7 = a.Double(kF.double7);
        // The test keeps -1 from being used as a field number. For 6014 the member then stays as
        // the record came; the same holds for Amount23 below.
        if (kF.double8 >= 0) p.Amount8 = a.Double(kF.double8);
        p.Amount14 = a.Double(kF.double14a) + a.Double(kF.double14b);
        A::Put(p.TradingDay, a.TradingDay());
        p.Amount17 = a.Double(kF.cost17) * position * multiple;
        p.Number11 = today;
        p.Number12 = a.Int(kF.int12);
        if (kF.double23 >= 0) p.Amount23 = a.Double(kF.double23);
        A::Put(p.Text1, exchange);  // the exchange, in the record's last text
      });
}

// --- 6151 and 6152 ---------------------------------------------------------------------

void OnPositionDetails(CQueryAnswer& a) {
  // Reads the open date first, because the choice of the trade number depends on it.
  a.Deliver<CVarneObluInvestorPositionDetailField>(
      "OnRspQryInvestorPositionDetail", &CVarneObluTraderSpi::OnRspQryInvestorPositionDetail,
      &ITraceSink::OnRspQryInvestorPositionDetail_Log, [&](CVarneObluInvestorPositionDetailField& d) {
        using A = CQueryAnswer;
        A::Put(d.InstrumentID, a.InstrumentCode(30, 12, 13));
        A::Put(d.BrokerID, a.LoginBroker());
        A::Put(d.InvestorID, a.F(7), 15);
        d.HedgeFlag = a.Code(15, ECodeMap::kHedgeFlagToApi);
        d.Direction = a.Code(14, ECodeMap::kDirectionToApi);
        A::Put(d.Text1, a.F(4), 8);  // open date
        // Compares with the date as stored in the record, after the limit of 8 has been applied,
        // so Text1 must be filled before.
        const bool openedToday = a.TradingDay() == std::string(d.Text1);
        A::Put(d.Text2, a.F(openedToday ? 24 : 5), 20);  // trade number
        d.Number1 = a.Int(16);
        d.Amount1 = a.Double(18);
        A::Put(d.Text3, a.F(3), 8);  // trading day
        d.Number2 = a.Int(5);
        // f22 is reduced to two values: '0' for an ordinary trade, '4' for everything else.
        d.Code1 = IsOrdinaryTrade(a.F(22)) ? '0' : '4';
        A::Put(d.Text4, a.F(26), 80);
        A::Put(d.Text5, a.Exchange(9));
        d.Amount6 = a.Double(19);
        d.Amount7 = a.Double(20);
        d.Amount10 = a.Double(28);
        d.Amount11 = a.Double(27);
      });
}

void OnCombPositionDetails(CQueryAnswer& a) {
  a.Deliver<CVarneObluInvestorPositionCombineDetailField>(
      "OnRspQryInvestorPositionCombineDetail", &CVarneObluTraderSpi::OnRspQryInvestorPositionCombineDetail,
      &ITraceSink::OnRspQryInvestorPositionCombineDetail_Log, [&](CVarneObluInvestorPositionCombineDetailField& d) {
        using A = CQueryAnswer;
        A::Put(d.TradingDay, a.F(3), 8);
        A::Put(d.Text1, a.F(12), 8);  // open date
        A::Put(d.Text2, a.Exchange(4));
        d.Number1 = a.Int(14);
        A::Put(d.BrokerID, a.LoginBroker());
        A::Put(d.InvestorID, a.F(3), 15);
        A::Put(d.Text3, a.F(10), 20);
        // The same test as in OnPositionDetails, on the open date this answer carries in f12.
        // Text1 must be set before it.
        const bool openedToday = a.TradingDay() == std::string(d.Text1);
        A::Put(d.Text4, a.F(openedToday ? 13 : 14), 20);
        A::Put(d.Text5, a.InstrumentCode(40, 15, 16));
        d.HedgeFlag = a.Code(20, ECodeMap::kHedgeFlagToApi);
        d.Direction = a.Code(21, ECodeMap::kDirectionToApi);
        d.Number2 = a.Int(18);
        d.Amount1 = a.Double(30);
        d.Amount2 = a.Double(31);
        d.LegID = a.Int(8);
        d.Number3 = a.Int(38);
        A::Put(d.CombInstrumentID, a.F(39), 80);
      });
}

// --- 62572, 62573 ------------------------------------------------------------------------

void OnExecOrders(CQueryAnswer& a) {
  // Shares the structure of FillOrder: exchange and instrument before ExchangeInstrument, and
  // BusinessUnit before the reference is split.
  a.Deliver<CVarneObluExecOrderField>(
      "OnRspQryExecOrder", &CVarneObluTraderSpi::OnRspQryExecOrder, &ITraceSink::OnRspQryExecOrder_Log,
      [&](CVarneObluExecOrderField& e) {
        using A = CQueryAnswer;
        A::Put(e.BrokerID, a.LoginBroker());
        A::Put(e.InvestorID, a.F(3));
        A::Put(e.InstrumentID, a.F(6), 80);
        e.Volume = a.Int(9);
        e.RequestID = a.Int(31);
        A::Put(e.BusinessUnit, a.F(24), 20);
        e.HedgeFlag = a.Code(8, ECodeMap::kHedgeFlagToApi);
        e.PositionDirection = a.First(33);
        e.ExerciseFlag = a.Code(35, ECodeMap::kExerciseFlagToApi);
        e.SecondExerciseFlag = a.Code(36, ECodeMap::kSecondExerciseFlagToApi);
        e.ActionType = a.First(37);
        A::Put(e.ExecOrderLocalID, a.F(4), 12);
        A::Put(e.ExchangeID, a.Exchange(5));
        A::Put(e.ClientID, a.F(12), 10);
        A::Put(e.ExchangeInstrumentID, a.ExchangeInstrument(e.ExchangeID, e.InstrumentID));
        // f7 is read three times in this record: for the submit status here, for ExecResult and
        // for the status text. The submit status additionally depends on the cancel fields, so it
        // can change while the other two stay.
        e.SubmitStatus = SubmitStatus(a, 7, 16, 17);
        const std::string day = a.TradingDay();
        A::Put(e.TradingDay, day);
        e.SettlementID = a.Int(25);
        A::Put(e.ExchangeExecOrderID, a.F(11), 20);
        A::Put(e.InsertDate, day);
        A::Put(e.InsertTime, a.F(13), 8);
        A::Put(e.CancelTime, a.F(17), 8);
        e.ExecResult = a.Code(7, ECodeMap::kExerciseResultToApi);
        // The order form is off, so more than three parts lead to the fallback. It could not be
        // used here: it tests f11 for the direction, and in this answer f11 is the exchange's
        // number of the exercise order.
        const SReference ref = SplitReference(a, 32, e.BusinessUnit, false);
        A::Put(e.ExecOrderRef, ref.ref);
        e.FrontID = ref.frontId;
        e.SessionID = ref.sessionId;
        A::Put(e.UserProductInfo, a.F(30), 10);
        A::Put(e.StatusMsg, a.StatusText(7, EStatusTextMap::kOrderStatusText), 255);
      });
}

void OnLocks(CQueryAnswer& a) {
  // Follows the exercise-order layout in most fields, but the instrument is f34 instead of f6, and
  // f33 is the lock type instead of the position direction.
  a.Deliver<CVarneObluLockField>(
      "OnRspQryLock", &CVarneObluTraderSpi::OnRspQryLock, &ITraceSink::OnRspQryLock_Log, [&](CVarneObluLockField& l) {
        using A = CQueryAnswer;
        A::Put(l.BrokerID, a.LoginBroker());
        A::Put(l.InvestorID, a.F(3));
        A::Put(l.InstrumentID, a.F(34), 80);
        l.Volume = a.Int(9);
        l.RequestID = a.Int(31);
        A::Put(l.BusinessUnit, a.F(24), 20);
        l.LockType = a.Code(33, ECodeMap::kLockTypeToApi);
        A::Put(l.LockLocalID, a.F(4), 12);
        A::Put(l.ExchangeID, a.Exchange(5));
        A::Put(l.MemberID, a.F(12), 10);
        A::Put(l.ExchangeInstrumentID, a.ExchangeInstrument(l.ExchangeID, l.InstrumentID));
        l.SubmitStatus = SubmitStatus(a, 7, 16, 17);
        // f21 is delivered twice, here and as SequenceNo below.
        l.NotifySequence = a.Int(21);
        const std::string day = a.TradingDay();
        A::Put(l.TradingDay, day);
        l.SettlementID = a.Int(25);
        A::Put(l.ExchangeLockID, a.F(11), 20);
        A::Put(l.InsertDate, day);
        A::Put(l.InsertTime, a.F(13), 8);
        A::Put(l.CancelTime, a.F(17), 8);
        // The status comes from the same f7 as the submit status but through the status-class map,
        // not the result map of the exercise orders.
        l.LockStatus = a.Code(7, ECodeMap::kStatusClassToApi);
        l.SequenceNo = a.Int(21);
        // As with exercise orders, f11 is not a direction here but the exchange's lock number, so
        // the order form stays off.
        const SReference ref = SplitReference(a, 32, l.BusinessUnit, false);
        A::Put(l.LockRef, ref.ref);
        l.FrontID = ref.frontId;
        l.SessionID = ref.sessionId;
        A::Put(l.UserProductInfo, a.F(30), 10);
        A::Put(l.StatusMsg, a.StatusText(7, EStatusTextMap::kOrderStatusText), 255);
      });
}

// --- 6166 ---------------------------------------------------------------------------------

// The reference part 2 of a "#"-joined field of exactly three parts.
std::string ThirdPart(const CQueryAnswer& a, int field) {
  // Unlike SplitReference it has no fallback: a blank field or any other number of parts gives an
  // empty string. "1#2#77" gives "77", "1#77" gives nothing, and a longer reference is cut to 12
  // characters.
  CSList parts;
  parts.Parse(a.F(field), '#');
  if (a.Blank(field) || parts.GetCount() != 3) return std::string();
  std::string ref = parts.GetAt(2);
  if (ref.size() > 12) ref.resize(12);
  return ref;
}

void OnQuotes(CQueryAnswer& a) {
  a.Deliver<CVarneObluQuoteField>(
      "OnRspQryQuote", &CVarneObluTraderSpi::OnRspQryQuote, &ITraceSink::OnRspQryQuote_Log,
      [&](CVarneObluQuoteField& q) {
        using A = CQueryAnswer;
        A::Put(q.BrokerID, a.LoginBroker());
        A::Put(q.InvestorID, a.F(3));
        A::Put(q.InstrumentID, a.F(10), 80);
        // The prices are read as whole numbers.
        q.AskPrice = a.Int(18);
        // The bid side occupies f14 to f16 and the ask side f17 to f19, each as open-close flag,
        // price and volume. Keep the two groups apart when changing a number.
        q.BidPrice = a.Int(15);
        q.AskVolume = a.Int(19);
        q.BidVolume = a.Int(16);
        A::Put(q.BusinessUnit, a.F(6), 20);
        q.AskOpenCloseFlag = a.Code(17, ECodeMap::kOpenCloseToApi);
        q.BidOpenCloseFlag = a.Code(14, ECodeMap::kOpenCloseToApi);
        // A constant, not read from the answer.
        q.BidHedgeFlag = '1';
        A::Put(q.QuoteLocalID, a.F(4), 12);
        A::Put(q.ExchangeID, a.Exchange(5));
        A::Put(q.ExchangeQuoteID, a.F(39), 20);
        // The insert date is the answer's own f43, where orders, exercise orders and locks use the
        // trading day.
        A::Put(q.InsertDate, a.F(43), 8);
        A::Put(q.InsertTime, a.F(23), 8);
        A::Put(q.CancelTime, a.F(24), 8);
        q.QuoteStatus = a.Code(7, ECodeMap::kOrderStatusToApi);
        // The quote's own reference is in f28 and can fall back to f4, the text that QuoteLocalID
        // also holds. BusinessUnit must be filled before, for the session hash.
        const SReference ref = SplitReference(a, 28, q.BusinessUnit, false);
        A::Put(q.QuoteRef, ref.ref);
        q.FrontID = ref.frontId;
        q.SessionID = ref.sessionId;
        // The references of the two sides stand in reverse order, ask in f46 and bid in f45. They
        // stay empty rather than fall back, so an empty one means the answer gave no complete
        // triple.
        A::Put(q.AskOrderRef, ThirdPart(a, 46));
        A::Put(q.BidOrderRef, ThirdPart(a, 45));
        A::Put(q.ForQuoteNumber, a.F(38), 20);
      });
}

}  // namespace

// Naming the template instances here is what creates them: false and true select the trade
// layouts, the two constants the position layouts. The handlers are local to this source, so a
// query without an entry here does not reach them.
std::vector<SQueryAnswerEntry> OrderAnswers() {
  return {
      {kFnQryOrder, &OnOrders},
      {kFnQryTrade, &OnTrades<false>},
      {kFnQryTradeHistory, &OnTrades<true>},
      {kFnQryPosition, &OnPositions<kPosition6014>},
      {kFnQryPositionRefusable, &OnPositions<kPosition6171>},
      {kFnQryPositionDetail, &OnPositionDetails},
      {kFnQryCombPositionDetail, &OnCombPositionDetails},
      {kFnQryExecOrder, &OnExecOrders},
      {kFnQryLock, &OnLocks},
      {kFnQryQuote, &OnQuotes},
  };
}
