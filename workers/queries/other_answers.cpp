// The answers of the lock-position (62534 and its 6265 step), exchange
// margin-rate (6128), combination-action (6329), option trade-cost (6284),
// request-for-quote (6283), broker-parameter (6026), product exchange-rate
// (6169) and 6256 queries, and the answers the library gives itself from
// the session (1001, 1002, 6018).
#include <cstring>
#include <string>
#include <vector>

#include "comm/slist.h"
#include "runtime/platform/memory.h"
#include "session/fields/answer_numbers.h"
#include "session/fields/field_utils.h"
#include "session/queues/request_record.h"
#include "session/topics/topic_files.h"
#include "workers/queries/query_answer.h"

using QuazmereAPI::CVarneObluTraderSpi;

namespace {

using A = CQueryAnswer;

// The text and code that OnSettlementConfirm puts into the response info while the session holds
// no confirmation. The program gets them as an error with a null record.
const char kNotConfirmedText[] = "Quazmere平台:结算结果未确认";
constexpr int kNotConfirmedCode = 42;

// --- lock positions ------------------------------------------------------------------

void OnLockPositions(CQueryAnswer& a) {
  using Record = CVarneObluLockPositionField;
  // This handler calls the program only for an error or when the second query cannot be queued.
  // Otherwise the program hears nothing until OnLockPositionVolumes answers.
  constexpr auto callback = &CVarneObluTraderSpi::OnRspQryLockPosition;
  constexpr auto trace = &ITraceSink::OnRspQryLockPosition_Log;
  // A single answer: no empty-answer step.
  if (a.AnsweredWithoutRecord<Record>("OnRspQryLockPosition", callback, trace, false)) return;
  Record row;
  std::memset(&row, 0, sizeof(row));
  A::Put(row.BrokerID, a.LoginBroker());
  A::Put(row.InvestorID, a.F(4), 15);
  A::Put(row.InstrumentID, a.F(14), 80);
  A::Put(row.ExchangeID, a.Exchange(5));
  // Kept in the table because OnLockPositionVolumes needs it to work out the total; Volume stays 0
  // in the row until then.
  row.FrozenVolume = a.Int(9);
  CTraderDataMgr& dm = a.Dm();
  // Stored before the second query is posted, so that the row is already there when the 6265
  // answer looks for it.
  dm.GetLockPositionTable()->AddOrUpdate(row);

  // The volumes come with a second query, one per line of this answer.
  std::string client;
  // The client is looked up with the exchange number of field 5 and cut to 10 characters. With
  // SyncBy6250 at 1 it stays empty, and so does its place in the request.
  if (dm.GetSyncValues().SyncBy6250 != 1) client = dm.GetClientID(a.F(5), '1').substr(0, 10);
  char header[sizeof(SQZFLoginInfoField::RequestHeader)];
  dm.GetRequestHeader(header, sizeof(header));
  SQZFMsgField next;
  // The second query carries the request id and request record of the first, so that its answer
  // goes out under the id the program gave.
  BuildRequestRecord(next, a.Message().InstanceNo, kFnQryLockPositionVolume, a.RequestId(), a.Message().Record,
                     sizeof(CVarneObluQryLockPositionField), "R||%d|6265|%s|%s|%s|%s|%s|", a.RequestId(), header,
                     a.F(5), client.c_str(), a.F(6), a.F(14));
  // The login's request header now exists twice, here and inside next.Text, and both copies are
  // wiped. The second must wait until PostRecord has returned, or an empty request would be
  // posted.
  qz::platform::SecureZero(header, sizeof(header));
  next.IsLast = 1;
  const bool queued = PostRecord(a.Host().GetQueue(kQueueQueryReq), kQueueQueryReq, next, kQueueWaitMs, "lock positions");
  qz::platform::SecureZero(next.Text, sizeof(next.Text));
  // Without a queued second query no 6265 answer will follow, so the request has to be ended here.
  if (!queued) a.Respond<Record>("OnRspQryLockPosition", nullptr, true, callback, trace);
}

// Second step of the lock-position query: joins the 6265 line with the row OnLockPositions stored
// and gives the program the joined record. It relies on the first answer having been handled
// before, and on both lines naming the same instrument and exchange.
void OnLockPositionVolumes(CQueryAnswer& a) {
  using Record = CVarneObluLockPositionField;
  constexpr auto callback = &CVarneObluTraderSpi::OnRspQryLockPosition;
  constexpr auto trace = &ITraceSink::OnRspQryLockPosition_Log;
  if (a.AnsweredWithoutRecord<Record>("OnRspQryLockPosition", callback, trace)) return;
  // Only instrument and exchange are set in the key. The two answers place them differently:
  // fields 14 and 5 in the first, 9 and 8 here.
  Record key;
  std::memset(&key, 0, sizeof(key));
  A::Put(key.InstrumentID, a.F(9), 80);
  A::Put(key.ExchangeID, a.Exchange(8));
  CLockPositionTable& table = *a.Dm().GetLockPositionTable();
  Record row;
  // Without the stored row the investor and the frozen volume are unknown, so the program gets a
  // null record rather than a half-filled one.
  if (!table.Find(key, &row)) {
    a.Respond<Record>("OnRspQryLockPosition", nullptr, true, callback, trace);
    return;
  }
  // With 5 in field 10 and a stored frozen volume of 3 the total is 8. It is built from
  // FrozenVolume and not from the old Volume, so handling the same line again still gives 8.
  row.Volume = a.Int(10) + row.FrozenVolume;
  table.AddOrUpdate(row);
  a.Respond("OnRspQryLockPosition", &row, a.IsLast(), callback, trace);
}

// --- exchange margin rates --------------------------------------------------------------

void OnExchangeMarginRates(CQueryAnswer& a) {
  using Record = CVarneObluExchangeMarginRateField;
  constexpr auto callback = &CVarneObluTraderSpi::OnRspQryExchangeMarginRate;
  constexpr auto trace = kNoTrace<Record>;
  if (a.AnsweredWithoutRecord<Record>("OnRspQryExchangeMarginRate", callback, trace)) return;
  const auto request = a.Request<CVarneObluQryExchangeMarginRateField>();
  Record r;
  std::memset(&r, 0, sizeof(r));
  A::Put(r.BrokerID, a.LoginBroker());
  // The instrument is the one the caller asked for, not one read from the line. strnlen bounds the
  // read in case the caller filled the array without a terminator.
  A::Put(r.Text1, std::string(request.InstrumentID, strnlen(request.InstrumentID, sizeof(request.InstrumentID))));
  r.Amount1 = a.Double(15);
  r.Amount2 = a.Double(16);
  r.Amount3 = a.Double(17);
  r.Amount4 = a.Double(18);
  // A request for one hedge flag takes only the lines of that flag.
  const char wanted = request.HedgeFlag == '1' ? '0' : request.HedgeFlag == '2' ? '2' : request.HedgeFlag == '3' ? '1' : 0;
  // The line writes hedge flags differently from the API: requests for '1', '2' and '3' look for
  // '0', '2' and '1' in field 8. A request for '3' so takes a line with '1' and passes over one
  // with '0'. Any other request flag leaves wanted at the number 0, which is not the character
  // '0', and the line's own flag is translated instead.
  if (wanted == 0) {
    r.HedgeFlag = a.Code(8, ECodeMap::kHedgeFlagToApi);
  } else if (a.First(8) == wanted) {
    r.HedgeFlag = request.HedgeFlag;
  } else {
    // Not this flag's line; the last line still ends the answer.
    if (a.IsLast()) a.Respond<Record>("OnRspQryExchangeMarginRate", nullptr, true, callback, trace);
    // A line passed over before the last gives no callback. When the last line is passed over, the
    // records given earlier all had is-last false, and the null record closes the answer.
    return;
  }
  a.Respond("OnRspQryExchangeMarginRate", &r, a.IsLast(), callback, trace);
}

// --- combination actions ------------------------------------------------------------------

void OnCombActions(CQueryAnswer& a) {
  a.Deliver<CVarneObluCombActionField>(
      "OnRspQryCombAction", &CVarneObluTraderSpi::OnRspQryCombAction, kNoTrace<CVarneObluCombActionField>,
      [&](CVarneObluCombActionField& c) {
        A::Put(c.BrokerID, a.LoginBroker());
        A::Put(c.InvestorID, a.F(9), 15);
        // "SP", "a1" and "a2" in fields 11 to 13 give "SP a1&a2", cut to 80 characters.
        A::Put(c.InstrumentID, std::string(a.F(11)) + " " + a.F(12) + "&" + a.F(13), 80);
        A::Put(c.UserID, a.F(6), 15);
        c.Direction = a.First(52);
        c.Volume = a.Int(20);
        c.CombDirection = a.First(16);
        c.HedgeFlag = a.Code(17, ECodeMap::kHedgeFlagToApi);
        A::Put(c.ActionLocalID, a.F(5), 12);
        A::Put(c.ExchangeID, a.Exchange(7));
        A::Put(c.ClientID, a.F(8), 10);
        c.ActionStatus = a.Code(27, ECodeMap::kStatusClassToApi);
        c.NotifySequence = a.Int(34);
        A::Put(c.TradingDay, a.F(3), 8);
        c.SettlementID = a.Int(36);
        c.SequenceNo = a.Int(34);
        std::string reference;
        // "1#22#7" in field 39 gives front 1, session 22 and reference "7". With any other number
        // of parts nothing is set, so the other branch must fill all three members.
        if (a.ReferenceTriple(39, &c.FrontID, &c.SessionID, &reference)) {
          A::Put(c.CombActionRef, reference, 12);
        } else {
          // Hashes stand in for the missing numbers: equal texts in fields 7 and 21 give equal
          // values, so lines with the same texts stay comparable.
          c.FrontID = BKDRHash(a.F(7));
          c.SessionID = BKDRHash(a.F(21));
          A::Put(c.CombActionRef, a.F(4), 12);
        }
        A::Put(c.UserProductInfo, a.F(37), 10);
        // Comes from the same character of field 27 as ActionStatus, so the text and the code
        // describe one status.
        A::Put(c.StatusMsg, a.StatusText(27, EStatusTextMap::kOrderStatusText), 255);
      });
}

// --- option trade costs -------------------------------------------------------------------

void OnOptionTradeCosts(CQueryAnswer& a) {
  using Record = CVarneObluOptionInstrTradeCostField;
  constexpr auto callback = &CVarneObluTraderSpi::OnRspQryOptionInstrTradeCost;
  // Called directly at the end instead of through Respond, because a line can make three callbacks
  // but gets one trace line.
  constexpr auto trace = &ITraceSink::OnRspQryOptionInstrTradeCost_Log;
  // No trace line after an error or an empty answer.
  if (a.AnsweredWithoutRecord<Record>("OnRspQryOptionInstrTradeCost", callback, kNoTrace<Record>)) return;
  Record r;
  std::memset(&r, 0, sizeof(r));
  A::Put(r.BrokerID, a.LoginBroker());
  A::Put(r.InvestorID, a.LoginUser());
  A::Put(r.InstrumentID, a.F(5), 80);
  r.Amount2 = a.Double(9);
  r.Amount3 = a.Double(10);
  A::Put(r.Text1, a.Exchange(4), 8);
  struct Cost {
    char flag;
    int field;
  };
  // Pairs an API hedge flag with the answer field that holds its cost. The switch below picks
  // entries by position, so a new order here must be followed there.
  static constexpr Cost kCosts[] = {{'1', 6}, {'3', 7}, {'2', 8}};
  const Cost* costs = nullptr;
  std::size_t count = 0;
  // One line holds the costs of three flags. A request without a flag gets all three, a request
  // for '1', '2' or '3' gets that one, and any other value gets none.
  switch (a.Request<CVarneObluQryOptionInstrTradeCostField>().HedgeFlag) {
    case '\0': costs = kCosts, count = 3; break;
    case '1': costs = &kCosts[0], count = 1; break;
    case '3': costs = &kCosts[1], count = 1; break;
    case '2': costs = &kCosts[2], count = 1; break;
    default: break;
  }
  for (std::size_t i = 0; i < count; ++i) {
    // The record is reused: only the flag and Amount1 change between callbacks, the other values
    // belong to the whole line.
    r.HedgeFlag = costs[i].flag;
    r.Amount1 = a.Double(costs[i].field);
    // Is-last is true only for the final cost of the final line: three costs on that line give
    // false, false, true.
    a.Respond("OnRspQryOptionInstrTradeCost", &r, i + 1 == count && a.IsLast(), callback, kNoTrace<Record>);
  }
  // A hedge flag without a cost still ends the answer.
  if (count == 0 && a.IsLast()) {
    a.Respond<Record>("OnRspQryOptionInstrTradeCost", nullptr, true, callback, kNoTrace<Record>);
  }
  // One trace line per answer line, after its last callback.
  (a.Host().Trace().*trace)(&r, &a.Info(), a.RequestId(), a.IsLast());
}

// --- requests for quote --------------------------------------------------------------------

void OnForQuotes(CQueryAnswer& a) {
  a.Deliver<CVarneObluForQuoteField>(
      "OnRspQryForQuote", &CVarneObluTraderSpi::OnRspQryForQuote, &ITraceSink::OnRspQryForQuote_Log,
      [&](CVarneObluForQuoteField& q) {
        A::Put(q.BrokerID, a.LoginBroker());
        A::Put(q.InvestorID, a.F(4), 15);
        A::Put(q.InstrumentID, a.F(7), 80);
        A::Put(q.ForQuoteLocalID, a.F(3), 12);
        A::Put(q.ExchangeID, a.Exchange(12));
        A::Put(q.ClientID, a.F(6), 10);
        // Must come after ExchangeID and InstrumentID are filled, since the lookup takes both from
        // the record.
        A::Put(q.ExchangeInstrumentID, a.ExchangeInstrument(q.ExchangeID, q.InstrumentID), 30);
        A::Put(q.InsertDate, a.F(9), 8);
        A::Put(q.InsertTime, a.F(9), 8);
        q.ForQuoteStatus = a.Code(8, ECodeMap::kStatusClassToApi);
        A::Put(q.StatusMsg, a.F(11), 255);
        // The same field as ForQuoteLocalID, read as a number; without digits it is 0.
        q.BrokerForQuoteSequence = a.Int(3);
      });
}

// --- small answers ---------------------------------------------------------------------------

void OnBrokerParams(CQueryAnswer& a) {
  a.Deliver<CVarneObluBrokerTradingParamsField>(
      "OnRspQryBrokerTradingParams", &CVarneObluTraderSpi::OnRspQryBrokerTradingParams,
      &ITraceSink::OnRspQryBrokerTradingParams_Log, [&](CVarneObluBrokerTradingParamsField& p) {
        A::Put(p.BrokerID, a.LoginBroker());
        A::Put(p.InvestorID, a.LoginUser());
        // This value and AvailIncludeCloseProfit are fixed. Only Algorithm depends on the line:
        // exactly "T1" in field 5 gives '2', while "t1" or a missing field gives '1'.
        p.MarginPriceType = '4';
        p.Algorithm = std::strcmp(a.F(5), "T1") == 0 ? '2' : '1';
        p.AvailIncludeCloseProfit = '0';
      });
}

void OnProductExchangeRate(CQueryAnswer& a) {
  a.Deliver<CVarneObluProductExchangeRateField>(
      "OnRspQryProductExchangeRate", &CVarneObluTraderSpi::OnRspQryProductExchangeRate,
      kNoTrace<CVarneObluProductExchangeRateField>, [&](CVarneObluProductExchangeRateField& p) {
        A::Put(p.ProductID, a.F(5), 80);
        // The currency is fixed and not read from the line.
        A::Put(p.CurrencyID, "RMB");
        p.ExchangeRate = a.Double(6);
      });
}

void OnFn6256(CQueryAnswer& a) {
  // Members the lambda does not set reach the program as zero, because Deliver clears the record
  // first.
  a.Deliver<CVarneObluFn6256Field>("OnRspQryFn6256", &CVarneObluTraderSpi::OnRspQryFn6256,
                                   kNoTrace<CVarneObluFn6256Field>, [&](CVarneObluFn6256Field& f) {
                                     A::Put(f.BrokerID, a.LoginBroker());
                                     A::Put(f.Text1, a.F(4), 80);
                                     f.Amount1 = a.Double(8);
                                   });
}

// --- answered from the session ---------------------------------------------------------------

void OnBrokerAlgos(CQueryAnswer& a) {
  using Record = CVarneObluBrokerTradingAlgosField;
  constexpr auto callback = &CVarneObluTraderSpi::OnRspQryBrokerTradingAlgos;
  constexpr auto trace = &ITraceSink::OnRspQryBrokerTradingAlgos_Log;
  // Only an error ends this early. The record is built from the caller's request and no field of
  // the line is read, so there is no empty-answer step.
  if (a.IsError()) return a.Respond<Record>("OnRspQryBrokerTradingAlgos", nullptr, true, callback, trace);
  const auto request = a.Request<CVarneObluQryBrokerTradingAlgosField>();
  Record r;
  std::memset(&r, 0, sizeof(r));
  A::Put(r.BrokerID, std::string(request.BrokerID, strnlen(request.BrokerID, sizeof(request.BrokerID))), 10);
  const std::string exchange(request.ExchangeID, strnlen(request.ExchangeID, sizeof(request.ExchangeID)));
  A::Put(r.ExchangeID, exchange, 8);
  A::Put(r.InstrumentID, std::string(request.InstrumentID, strnlen(request.InstrumentID, sizeof(request.InstrumentID))),
         80);
  // "DCE" gives '2', "CZCE" gives '3', and any other exchange, or none, gives '1'. The comparison
  // is exact, so "dce" also gives '1'.
  r.Code1 = r.Code2 = r.Code3 = exchange == "DCE" ? '2' : exchange == "CZCE" ? '3' : '1';
  a.Respond("OnRspQryBrokerTradingAlgos", &r, a.IsLast(), callback, trace);
}

// Answers from the session's login values: an error while the settlement is unconfirmed, otherwise
// a record that repeats the request's broker and investor. Its confirm date is the current trading
// day, not a stored date of confirmation.
void OnSettlementConfirm(CQueryAnswer& a) {
  using Record = CVarneObluSettlementInfoConfirmField;
  constexpr auto callback = &CVarneObluTraderSpi::OnRspQrySettlementInfoConfirm;
  constexpr auto trace = &ITraceSink::OnRspQrySettlementInfoConfirm_Log;
  if (a.IsError()) return a.Respond<Record>("OnRspQrySettlementInfoConfirm", nullptr, true, callback, trace);
  if (a.Dm().GetLoginValues().SettlementConfirmed == 0) {
    CVarneObluRspInfoField& info = a.Info();
    // Respond hands this same info object to the callback and the trace, so changing it here is
    // what makes the program see the error. Clearing it first removes whatever the record brought
    // along.
    std::memset(&info, 0, sizeof(info));
    info.ErrorID = kNotConfirmedCode;
    A::Put(info.ErrorMsg, kNotConfirmedText, sizeof(info.ErrorMsg) - 1);
    return a.Respond<Record>("OnRspQrySettlementInfoConfirm", nullptr, true, callback, trace);
  }
  const auto request = a.Request<CVarneObluQrySettlementInfoConfirmField>();
  Record r;
  std::memset(&r, 0, sizeof(r));
  A::Put(r.BrokerID, std::string(request.BrokerID, strnlen(request.BrokerID, sizeof(request.BrokerID))), 10);
  A::Put(r.InvestorID, std::string(request.InvestorID, strnlen(request.InvestorID, sizeof(request.InvestorID))), 15);
  A::Put(r.ConfirmDate, a.TradingDay());
  a.Respond("OnRspQrySettlementInfoConfirm", &r, a.IsLast(), callback, trace);
}

void OnInstruments(CQueryAnswer& a) {
  using Record = CVarneObluInstrumentField;
  constexpr auto callback = &CVarneObluTraderSpi::OnRspQryInstrument;
  constexpr auto trace = &ITraceSink::OnRspQryInstrument_Log;
  if (a.IsError()) return a.Respond<Record>("OnRspQryInstrument", nullptr, true, callback, trace);
  // The instruments are copied out of the table first: no table lock is
  // held while the program runs. One trace line per instrument; none for an
  // answer without one.
  const std::vector<Record> found = a.Dm().FindInstruments(a.Message());
  if (found.empty()) a.Respond<Record>("OnRspQryInstrument", nullptr, true, callback, kNoTrace<Record>);
  // Is-last follows from the position in the list, not from the record's flag: three instruments
  // give false, false, true.
  for (std::size_t i = 0; i < found.size(); ++i) {
    a.Respond("OnRspQryInstrument", &found[i], i + 1 == found.size(), callback, trace);
  }
  // The instrument cache is closed and opened again for appending.
  if (CTopicFiles* files = a.Dm().GetTopicFiles()) {
    // Reached after the callbacks, also when no instrument was found, but not after an error,
    // which returns earlier.
    files->CloseTopicFile(true);
    files->OpenTopicFile(CIndexFileQueue::kAppend, false, true);
  }
}

}  // namespace

// Both lock-position entries are needed: the first handler posts the query whose answer the second
// one finishes.
std::vector<SQueryAnswerEntry> OtherAnswers() {
  return {
      {kFnQryLockPosition, &OnLockPositions},
      {kFnQryLockPositionVolume, &OnLockPositionVolumes},
      {kFnQryExchangeMarginRate, &OnExchangeMarginRates},
      {kFnQryCombAction, &OnCombActions},
      {kFnQryOptionTradeCost, &OnOptionTradeCosts},
      {kFnQryForQuote, &OnForQuotes},
      {kFnQryBrokerParams, &OnBrokerParams},
      {kFnQryProductExchangeRate, &OnProductExchangeRate},
      {kFnQry6256, &OnFn6256},
      {kFnQryBrokerAlgos, &OnBrokerAlgos},
      {kFnQrySettlementConfirm, &OnSettlementConfirm},
      {kFnQryInstrument, &OnInstruments},
  };
}
