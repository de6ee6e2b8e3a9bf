// The answers of the further-requests interface's queries and applications,
// on its CQZVocSpi: strategies, transfers, notices, open positions (the
// combinations of a session without sequenced push answered from the
// session itself), the product address, volumes, rates, margins, trading
// parameters, the account, credit and withdrawals.
//
// Where the answer's values and the published records disagree, the
// records' sizes and offsets win: the '1' that follows the instrument of a
// 61292 and a 61301 record falls on a byte the layout keeps reserved and
// stays empty (as in the trader's option commission rates); 61293's record
// keeps its exchange text before its hedge code, each filled by its kind.
// Lists whose every record the back office's own texts mark as last (6275,
// 6276, 6278) pass the line's is-last flag; a request hedge flag outside a
// rate expansion's table gives no record, and the answer's last line then
// one null record with is-last true; fetched answers that come back empty
// (60262 included) give one null record, never a record of blanks.
#include <cstring>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include "runtime/api_log.h"
#include "session/queues/ext_query_numbers.h"
#include "session/queues/request_record.h"
#include "session/tables/comb_legs.h"
#include "workers/queries/query_answer.h"

using QuazmereAPI::CQZVocSpi;

namespace {

using A = CQueryAnswer;

// An array filled to its last byte has no terminator, so the scan is bounded by N; a shorter text
// ends at its first NUL.
template <std::size_t N>
std::string Text(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// --- strategies -----------------------------------------------------------------

void OnCloseStrategies(CQueryAnswer& a) {
  // Deliver takes what differs between the queries: the callback's name, the callback, the trace
  // hook and a lambda that fills one record from the answer's numbered fields. The handlers that
  // use it hold no loop or is-last logic of their own.
  a.Deliver<CQZCloseStrategyField>("OnRspQryCloseStrategy", &CQZVocSpi::OnRspQryCloseStrategy,
                                   &ITraceSink::OnRspQryCloseStrategy_Log, [&](CQZCloseStrategyField& r) {
                                     A::Put(r.Text1, a.Exchange(3));
                                     A::Put(r.Text2, a.F(4), 60);
                                     // The fifth character, NUL when there is none.
                                     r.Code1 = std::strlen(a.F(5)) >= 5 ? a.F(5)[4] : '\0';
                                   });
}

// Reads the head from fields 3 to 8, four legs of five fields each from field 9 on, and the
// closing text from field 29. The numbers are positions in the answer line, so a change in a leg's
// width shifts every number after it.
void OnCombStrategies(CQueryAnswer& a) {
  a.Deliver<CQZCombStrategyField>(
      "OnRspQryCombStrategy", &CQZVocSpi::OnRspQryCombStrategy, &ITraceSink::OnRspQryCombStrategy_Log,
      [&](CQZCombStrategyField& r) {
        A::Put(r.Text1, a.Exchange(3));
        A::Put(r.Text2, a.F(4), 3);
        r.Code1 = a.First(5);
        r.Code2 = a.Code(6, ECodeMap::kDirectionToApi);
        const char openClose = a.Code(7, ECodeMap::kOpenCloseToApi);
        // Text3 is an array where the other codes are single characters, and only its first
        // character is written here.
        r.Text3[0] = openClose;
        r.Number1 = a.Int(8);
        // Pointers into r, so that one loop can fill four groups of members that have separate
        // names. They hold only while r does, inside the lambda.
        struct Leg {
          char* direction;
          char* openClose;
          double* amount1;
          char* code;
          double* amount2;
        };
        // The row decides the leg: row 0 takes fields 9 to 13, row 3 fields 24 to 28. Two swapped
        // entries of the same type would still compile, so each row must follow the member order
        // of Leg.
        const Leg legs[4] = {
            {&r.Leg1Direction, &r.Leg1OpenCloseFlag, &r.Leg1Amount1, &r.Leg1Code, &r.Leg1Amount2},
            {&r.Leg2Direction, &r.Leg2OpenCloseFlag, &r.Leg2Amount1, &r.Leg2Code, &r.Leg2Amount2},
            {&r.Leg3Direction, &r.Leg3OpenCloseFlag, &r.Leg3Amount1, &r.Leg3Code, &r.Leg3Amount2},
            {&r.Leg4Direction, &r.Leg4OpenCloseFlag, &r.Leg4Amount1, &r.Leg4Code, &r.Leg4Amount2},
        };
        for (int k = 0; k < 4; ++k) {
          // First field of leg k: 9, 14, 19 or 24. The fourth field of a leg becomes '2' when its
          // text is exactly "-1" and '1' for any other text, an empty one included.
          const int f = 9 + 5 * k;
          *legs[k].direction = a.Code(f, ECodeMap::kDirectionToApi);
          *legs[k].openClose = a.Code(f + 1, ECodeMap::kOpenCloseToApi);
          *legs[k].amount1 = a.Double(f + 2);
          *legs[k].code = std::strcmp(a.F(f + 3), "-1") == 0 ? '2' : '1';
          *legs[k].amount2 = a.Double(f + 4);
        }
        A::Put(r.Text4, a.F(29), 80);
      });
}

// Same shape as the combination strategies, but a leg is seven fields wide, no closing text
// follows, and field 7 is not read.
void OnOptionCombStrategies(CQueryAnswer& a) {
  a.Deliver<CQZOptionCombStrategyField>(
      "OnRspQryOptionCombStrategy", &CQZVocSpi::OnRspQryOptionCombStrategy, kNoTrace<CQZOptionCombStrategyField>,
      [&](CQZOptionCombStrategyField& r) {
        A::Put(r.Text1, a.Exchange(3));
        A::Put(r.Text2, a.F(4), 3);
        r.Direction = a.Code(5, ECodeMap::kDirectionToApi);
        A::Put(r.Text3, a.F(6), 4);
        r.Number1 = a.Int(8);
        struct Leg {
          char* direction;
          char* strategyType;
          char* code1;
          char* openClose;
          double* amount1;
          double* amount2;
          char* code2;
        };
        // The suffixes do not match the leg numbers: the first leg is Direction2 with
        // StrategyOptionType, the second Direction3 with StrategyOptionType2. The plain
        // r.Direction belongs to the strategy itself and comes from field 5.
        const Leg legs[4] = {
            {&r.Direction2, &r.StrategyOptionType, &r.Code1, &r.OpenCloseFlag, &r.Amount1, &r.Amount2, &r.Code2},
            {&r.Direction3, &r.StrategyOptionType2, &r.Code3, &r.OpenCloseFlag2, &r.Amount3, &r.Amount4, &r.Code4},
            {&r.Direction4, &r.StrategyOptionType3, &r.Code5, &r.OpenCloseFlag3, &r.Amount5, &r.Amount6, &r.Code6},
            {&r.Direction5, &r.StrategyOptionType4, &r.Code7, &r.OpenCloseFlag4, &r.Amount7, &r.Amount8, &r.Code8},
        };
        for (int k = 0; k < 4; ++k) {
          // The legs start at fields 9, 16, 23 and 30, so the last one ends at field 36 (30 + 6).
          const int f = 9 + 7 * k;
          *legs[k].direction = a.Code(f, ECodeMap::kDirectionToApi);
          *legs[k].strategyType = a.Code(f + 1, ECodeMap::kStrategyOptionTypeToApi);
          *legs[k].code1 = a.First(f + 2);
          *legs[k].openClose = a.Code(f + 3, ECodeMap::kOpenCloseToApi);
          *legs[k].amount1 = a.Double(f + 4);
          *legs[k].amount2 = a.Double(f + 5);
          *legs[k].code2 = a.First(f + 6);
        }
      });
}

// --- transfers, notices, the product address --------------------------------------

void OnTransferInfo(CQueryAnswer& a) {
  // One answer: no empty-answer step.
  a.Deliver<CQZTransferInfoField>(
      "OnRspQryTransferInfo", &CQZVocSpi::OnRspQryTransferInfo, kNoTrace<CQZTransferInfoField>,
      [&](CQZTransferInfoField& r) {
        A::Put(r.Text1, a.F(4), 8);
        A::Put(r.Text2, a.F(5), 8);
        A::Put(r.Text3, a.F(6), 8);
        A::Put(r.Text4, a.F(7), 8);
        double* amounts[6] = {&r.Amount1, &r.Amount2, &r.Amount3, &r.Amount4, &r.Amount5, &r.Amount6};
        // Amount1 to Amount6 take fields 8 to 13; the currency follows in 14.
        for (int i = 0; i < 6; ++i) *amounts[i] = a.Double(8 + i);
        A::Put(r.Text5, a.TextMap(14, ETextMap::kCurrencyToApi), 3);
      },
      false);
}

void OnTradingNotices(CQueryAnswer& a) {
  a.Deliver<CQZTradingNoticeField>("OnRspQryQZTradingNotice", &CQZVocSpi::OnRspQryQZTradingNotice,
                                   kNoTrace<CQZTradingNoticeField>, [&](CQZTradingNoticeField& r) {
                                     A::Put(r.BrokerID, a.LoginBroker());
                                     // The investor is read from the line, whereas the broker is
                                     // the login's.
                                     A::Put(r.InvestorID, a.F(3), 15);
                                     r.Code1 = a.First(4);
                                     A::Put(r.Text1, a.F(5), 35);
                                     A::Put(r.Text2, a.F(6), 500);
                                     A::Put(r.Text3, a.F(7), 8);
                                     A::Put(r.Text4, a.F(8), 8);
                                     r.Number1 = a.Int(9);
                                     r.Code2 = a.First(10);
                                   });
}

void OnUserProductUrl(CQueryAnswer& a) {
  // The session's record (nothing of the login fills it) with what the
  // answer gives: the broker of the login, the address text of f7 (at most
  // the 1024 characters an answer line leaves room for).
  a.Deliver<CQZUserProductUrlField>(
      "OnRspQryUserProductUrl", &CQZVocSpi::OnRspQryUserProductUrl, &ITraceSink::OnRspQryUserProductUrl_Log,
      [&](CQZUserProductUrlField& r) {
        // The session's record goes in first, so that the broker check and the answer's address
        // work on top of it and are not overwritten by it.
        a.Dm().GetUserProductUrl(&r);
        r.BrokerID[sizeof(r.BrokerID) - 1] = '\0';
        // The login's broker is only a fallback: a broker that the session's record already holds
        // stays.
        if (r.BrokerID[0] == '\0') A::Put(r.BrokerID, a.LoginBroker());
        A::Put(r.Text7, a.F(7), 1024);
      });
}

// --- positions -------------------------------------------------------------------------

void OnOpenPositions(CQueryAnswer& a) {
  a.Deliver<CVarneObluInvestorPositionDetailField>(
      "OnRspQryInvestorOpenPosition", &CQZVocSpi::OnRspQryInvestorOpenPosition,
      &ITraceSink::OnRspQryInvestorOpenPosition_Log, [&](CVarneObluInvestorPositionDetailField& d) {
        A::Put(d.InstrumentID, a.InstrumentCode(25, 12, 13));
        A::Put(d.BrokerID, a.LoginBroker());
        A::Put(d.InvestorID, a.F(7), 15);
        d.HedgeFlag = a.Code(15, ECodeMap::kHedgeFlagToApi);
        d.Direction = a.Code(14, ECodeMap::kDirectionToApi);
        A::Put(d.Text1, a.F(4), 8);
        A::Put(d.Text2, a.F(5), 20);
        d.Number1 = a.Int(16);
        d.Amount1 = a.Double(18);
        A::Put(d.Text3, a.TradingDay());
        // Two outcomes only: '0' when IsOrdinaryTrade accepts field 22, '4' for everything else.
        d.Code1 = IsOrdinaryTrade(a.F(22)) ? '0' : '4';
        A::Put(d.Text5, a.Exchange(9));
        d.Amount6 = a.Double(19);
        d.Amount7 = a.Double(20);
        // The amounts do not follow the field order: Amount10 takes field 17, Amount1 field 18,
        // Amount6 field 19 and Amount7 field 20. The amounts between them are not set here.
        d.Amount10 = a.Double(17);
      });
}

// Reports through the same callback and record type as OnSessionCombPositions, but fills the
// record from an answer line. The program cannot tell the two paths apart by the callback, so a
// change to the members filled here may concern the other path too.
void OnOpenCombPositions(CQueryAnswer& a) {
  a.Deliver<CVarneObluInvestorPositionCombineDetailField>(
      "OnRspQryInvestorOpenCombinePosition", &CQZVocSpi::OnRspQryInvestorOpenCombinePosition,
      &ITraceSink::OnRspQryInvestorOpenCombinePosition_Log, [&](CVarneObluInvestorPositionCombineDetailField& d) {
        A::Put(d.TradingDay, a.TradingDay());
        A::Put(d.Text1, a.F(12), 8);
        A::Put(d.Text2, a.Exchange(4), 8);
        A::Put(d.BrokerID, a.LoginBroker());
        A::Put(d.InvestorID, a.F(6), 15);
        A::Put(d.Text3, a.F(10), 20);
        A::Put(d.Text4, a.F(14), 20);
        A::Put(d.Text5, a.InstrumentCode(40, 15, 16));
        d.HedgeFlag = a.Code(20, ECodeMap::kHedgeFlagToApi);
        d.Direction = a.Code(21, ECodeMap::kDirectionToApi);
        d.Number2 = a.Int(18);
        d.Amount1 = a.Double(30);
        d.Amount2 = a.Double(31);
        d.Amount3 = a.Double(29);
        d.LegID = a.Int(8);
        d.Number3 = a.Int(38);
        // The line brings this text along; the session path has to look it up for each leg.
        A::Put(d.CombInstrumentID, a.F(39), 80);
      });
}

// Without sequenced push: the legs the login's catch-up loaded, walked in
// key order, each key's legs in their stored order; only the very last leg
// is last, and no leg at all gives one null record.
void OnSessionCombPositions(CQueryAnswer& a) {
  using Record = CVarneObluInvestorPositionCombineDetailField;
  // Named once because the three Respond calls below must all report through the same callback and
  // trace hook.
  constexpr auto callback = &CQZVocSpi::OnRspQryInvestorOpenCombinePosition;
  constexpr auto trace = &ITraceSink::OnRspQryInvestorOpenCombinePosition_Log;
  const char* name = "OnRspQryInvestorOpenCombinePosition";
  // An error answer ends here with one null record, before the error block is overwritten below.
  if (a.IsError()) return a.Respond<Record>(name, nullptr, true, callback, trace);
  CVarneObluRspInfoField& info = a.Info();
  // The records come from the session and not from the answer, so the answer's error block is
  // replaced by the success block before any record goes out.
  std::memcpy(&info, &RightRspInfo(), sizeof(info));
  CombLegMap legs;
  // The walk runs over this local map, not over the session's own table. A result of 0 is only
  // logged: the walk continues with whatever the map holds, and an empty map leads to the closing
  // null record.
  if (a.Dm().CopyCombLegMap(&legs) == 0) {
    ApiLog().Write(1, "Copy Open CombInstrument failed!");
  }
  bool lastSent = false;
  for (auto key = legs.begin(); key != legs.end(); ++key) {
    // Example with two keys holding 2 and 1 legs: the first key is not the last, so its legs go
    // out with false and false; the second key's only leg has i + 1 == 1 and goes out with true.
    const bool lastKey = std::next(key) == legs.end();
    for (std::size_t i = 0; i < key->second.size(); ++i) {
      // A copy, because the instrument text is added to it while the map's entry stays as it was
      // loaded.
      Record leg = key->second[i];
      CombPositionKey lookup;
      // Gives a defined value to every byte that the two Puts do not write, before the key is used
      // for the lookup. The id comes from the leg, the code from the map's key.
      std::memset(&lookup, 0, sizeof(lookup));
      A::Put(lookup.CombID, Text(leg.Text3), 20);
      A::Put(lookup.CombCode, Text(key->first.CombCode), 3);
      A::Put(leg.CombInstrumentID, a.Dm().GetCombInstrument(lookup), 80);
      const bool last = lastKey && i + 1 == key->second.size();
      a.Respond(name, &leg, last, callback, trace);
      lastSent = lastSent || last;
    }
  }
  // This covers more than an empty map: if the last key holds no legs, earlier legs have gone out
  // but none was marked last, and this null record ends the answer. Once a leg went out as last,
  // nothing may follow it.
  if (!lastSent) a.Respond<Record>(name, nullptr, true, callback, trace);
}

// --- volumes, rates, margins ------------------------------------------------------------

void OnMaxCombActionVolume(CQueryAnswer& a) {
  // Only the two volumes come from the line; broker and investor are the login's. The closing
  // false makes the same choice as in OnTransferInfo.
  a.Deliver<CQZMaxCombActionVolumeField>(
      "OnRspQryMaxCombActionVolume", &CQZVocSpi::OnRspQryMaxCombActionVolume, kNoTrace<CQZMaxCombActionVolumeField>,
      [&](CQZMaxCombActionVolumeField& r) {
        A::Put(r.BrokerID, a.LoginBroker());
        A::Put(r.InvestorID, a.LoginUser());
        r.Number1 = a.Int(4);
        r.Number2 = a.Int(5);
      },
      false);
}

// One record per hedge flag of the request's expansion: only the last of a
// line carries its is-last flag. A hedge flag the answer has no values for
// gives no record; the answer's last line then ends it with a null record.
template <typename Record, typename Callback, typename Fill>
void Expand(CQueryAnswer& a, const char* name, Callback callback, char requestHedgeFlag, Fill fill) {
  // True means that the line has been dealt with, so no record may be sent for it here.
  if (a.AnsweredWithoutRecord<Record>(name, callback, kNoTrace<Record>)) return;
  // Each entry holds a hedge flag and the numbers of the answer fields with its values. One line
  // thus gives several records that differ only in the flag and in the amounts read through those
  // numbers.
  const std::vector<SHedgeValues> records = HedgeExpansion(requestHedgeFlag);
  for (std::size_t i = 0; i < records.size(); ++i) {
    Record r;
    // fill writes only the members it has a source for; the others must go out as zero and not as
    // leftover stack bytes.
    std::memset(&r, 0, sizeof(r));
    fill(r, records[i]);
    // Example with three entries: a line that is not the last sends false, false, false, and the
    // last line sends false, false, true.
    a.Respond(name, &r, i + 1 == records.size() && a.IsLast(), callback, kNoTrace<Record>);
  }
  // With no entries and an answer of three lines, the first two lines cause no callback and the
  // third sends the single null record. Without it the program would get no is-last flag at all.
  if (records.empty() && a.IsLast()) a.Respond<Record>(name, nullptr, true, callback, kNoTrace<Record>);
}

void OnInstrCommRates(CQueryAnswer& a) {
  // The hedge flag is taken from the caller's request, not from the line, because it decides how
  // many records each line turns into.
  Expand<CQZInstrCommRateField>(
      a, "OnRspQryQZInstrCommRate", &CQZVocSpi::OnRspQryQZInstrCommRate,
      a.Request<CQZQryInstrCommRateField>().HedgeFlag, [&](CQZInstrCommRateField& r, const SHedgeValues& v) {
        A::Put(r.InstrumentID, a.InstrumentCode(23, 7, 8));
        r.Code0 = '1';
        A::Put(r.BrokerID, a.LoginBroker());
        A::Put(r.Text1, a.F(4), 15);
        double* amounts[6] = {&r.Amount1, &r.Amount2, &r.Amount3, &r.Amount4, &r.Amount5, &r.Amount6};
        // v.fields holds field numbers and not amounts, so each one still goes through a.Double.
        // This record uses six of them.
        for (int i = 0; i < 6; ++i) *amounts[i] = a.Double(v.fields[i]);
        // The record keeps its exchange text before its hedge code.
        r.Code1 = v.flag;
        A::Put(r.Text2, a.Exchange(5));
      });
}

void OnInstrumentMarginRates(CQueryAnswer& a) {
  Expand<CQZInstrumentMarginRateField>(
      a, "OnRspQryQZInstrumentMarginRate", &CQZVocSpi::OnRspQryQZInstrumentMarginRate,
      a.Request<CQZQryInstrumentMarginRateField>().HedgeFlag,
      [&](CQZInstrumentMarginRateField& r, const SHedgeValues& v) {
        A::Put(r.Text1, a.InstrumentCode(21, 7, 8));
        A::Put(r.BrokerID, a.LoginBroker());
        A::Put(r.Text2, a.F(4), 15);
        r.Code1 = v.flag;
        // This record has four amounts, so only the first four field numbers of the entry are
        // used.
        r.Amount1 = a.Double(v.fields[0]);
        r.Amount2 = a.Double(v.fields[1]);
        r.Amount3 = a.Double(v.fields[2]);
        r.Amount4 = a.Double(v.fields[3]);
        A::Put(r.Text3, a.Exchange(5));
      });
}

void OnETFOptionCommRates(CQueryAnswer& a) {
  a.Deliver<CQZETFOptionInstrCommRateField>(
      "OnRspQryQZETFOptionInstrCommRate", &CQZVocSpi::OnRspQryQZETFOptionInstrCommRate,
      kNoTrace<CQZETFOptionInstrCommRateField>, [&](CQZETFOptionInstrCommRateField& r) {
        A::Put(r.Text1, a.InstrumentCode(23, 7, 8));
        A::Put(r.BrokerID, a.LoginBroker());
        A::Put(r.Text2, a.F(4), 15);
        // Entry i is the source field of amount i + 1. Each pair has its higher field first:
        // Amount1 takes field 10 and Amount2 field 9, Amount5 takes 25 and Amount6 takes 24. The
        // loop walks this table and the pointer array together, so both must keep the same length
        // and order.
        static constexpr int kFields[14] = {10, 9, 12, 11, 25, 24, 22, 21, 16, 15, 18, 17, 20, 19};
        double* amounts[14] = {&r.Amount1, &r.Amount2,  &r.Amount3,  &r.Amount4,  &r.Amount5,
                               &r.Amount6, &r.Amount7,  &r.Amount8,  &r.Amount9,  &r.Amount10,
                               &r.Amount11, &r.Amount12, &r.Amount13, &r.Amount14};
        for (int i = 0; i < 14; ++i) *amounts[i] = a.Double(kFields[i]);
        A::Put(r.Text3, a.Exchange(5));
      });
}

void OnOptionMargins(CQueryAnswer& a) {
  a.Deliver<CQZOptionMarginField>("OnRspQryQZOptionMargin", &CQZVocSpi::OnRspQryQZOptionMargin,
                                  kNoTrace<CQZOptionMarginField>, [&](CQZOptionMarginField& r) {
                                    // The instrument is taken as it stands in field 5, without the
                                    // InstrumentCode step that the rate answers use.
                                    A::Put(r.InstrumentID, a.F(5), 80);
                                    A::Put(r.ExchangeID, a.Exchange(3));
                                    r.Amount1 = a.Double(39);
                                  });
}

void OnTradingParams(CQueryAnswer& a) {
  a.Deliver<CQZTradingParamsField>("OnRspQryQZTradingParams", &CQZVocSpi::OnRspQryQZTradingParams,
                                   &ITraceSink::OnRspQryQZTradingParams_Log, [&](CQZTradingParamsField& r) {
                                     A::Put(r.BrokerID, a.LoginBroker());
                                     A::Put(r.InvestorID, a.LoginUser());
                                     // The only value read from the line; both ids are the
                                     // login's.
                                     r.Code1 = a.First(5);
                                   });
}

void OnTradingAccount(CQueryAnswer& a) {
  a.Deliver<CQZTradingAccountField>(
      "OnRspQryQZTradingAccount", &CQZVocSpi::OnRspQryQZTradingAccount, kNoTrace<CQZTradingAccountField>,
      [&](CQZTradingAccountField& r) {
        // The broker is the one the caller put into the request, not the login's. It is read
        // through Text because the member is a fixed array.
        A::Put(r.BrokerID, Text(a.Request<CQZQryTradingAccountField>().BrokerID), 10);
        A::Put(r.InvestorID, a.F(3), 15);
        A::Put(r.Text1, a.TextMap(4, ETextMap::kCurrencyToApi), 3);
        A::Put(r.TradingDay, a.TradingDay());
        r.Amount1 = a.Double(7);
        r.Amount2 = a.Double(8);
        // Not part of the answer: the session's data manager supplies this amount when the record
        // is filled.
        r.Amount3 = a.Dm().GetAccountExtraValue();
        // The amounts come in three runs, split by a code in field 27 and an integer in field 35:
        // fields 9 to 26 fill Amount4 to Amount21, fields 28 to 34 fill Amount22 to Amount28, and
        // fields 36 to 59 fill Amount29 to Amount52. Each array's length must match the bound of
        // its loop.
        double* first[18] = {&r.Amount4,  &r.Amount5,  &r.Amount6,  &r.Amount7,  &r.Amount8,  &r.Amount9,
                             &r.Amount10, &r.Amount11, &r.Amount12, &r.Amount13, &r.Amount14, &r.Amount15,
                             &r.Amount16, &r.Amount17, &r.Amount18, &r.Amount19, &r.Amount20, &r.Amount21};
        for (int i = 0; i < 18; ++i) *first[i] = a.Double(9 + i);
        r.Code1 = a.First(27);
        double* second[7] = {&r.Amount22, &r.Amount23, &r.Amount24, &r.Amount25,
                             &r.Amount26, &r.Amount27, &r.Amount28};
        for (int i = 0; i < 7; ++i) *second[i] = a.Double(28 + i);
        r.Number1 = a.Int(35);  // its fraction dropped
        double* third[24] = {&r.Amount29, &r.Amount30, &r.Amount31, &r.Amount32, &r.Amount33, &r.Amount34,
                             &r.Amount35, &r.Amount36, &r.Amount37, &r.Amount38, &r.Amount39, &r.Amount40,
                             &r.Amount41, &r.Amount42, &r.Amount43, &r.Amount44, &r.Amount45, &r.Amount46,
                             &r.Amount47, &r.Amount48, &r.Amount49, &r.Amount50, &r.Amount51, &r.Amount52};
        for (int i = 0; i < 24; ++i) *third[i] = a.Double(36 + i);
      });
}

// --- credit and withdrawals ---------------------------------------------------------------

// The applications answer with the caller's own record; the reserved
// withdrawals with the number the back office gave it (f4).
template <typename Record, typename Callback>
void Echo(CQueryAnswer& a, const char* name, Callback callback, bool numbered) {
  // A refused application is not echoed: the program gets a null record.
  if (a.IsError()) return a.Respond<Record>(name, nullptr, true, callback, kNoTrace<Record>);
  // r is a copy, so setting the number below leaves the stored request alone.
  Record r = a.Request<Record>();
  // Decided at compile time, so that Echo can also be used with records that have no ApplyNo; a
  // plain test of numbered would still have to compile for them. A further numbered record type
  // must be listed here as well as pass true.
  if constexpr (std::is_same<Record, CQZInputWithdrawReservedApplyField>::value ||
                std::is_same<Record, CQZWithdrawReservedCancelField>::value) {
    if (numbered) r.ApplyNo = a.Int(4);
  }
  // An application has a single answer, so the is-last flag is fixed and not taken from the line.
  a.Respond(name, &r, true, callback, kNoTrace<Record>);
}

void OnWithdrawCreditApply(CQueryAnswer& a) {
  Echo<CQZInputWithdrawCreditApplyField>(a, "OnRspWithdrawCreditApply", &CQZVocSpi::OnRspWithdrawCreditApply, false);
}
void OnLargeWithdrawApply(CQueryAnswer& a) {
  Echo<CQZInputLargeWithdrawApplyField>(a, "OnRspLargeWithdrawApply", &CQZVocSpi::OnRspLargeWithdrawApply, false);
}
void OnWithdrawReservedApply(CQueryAnswer& a) {
  Echo<CQZInputWithdrawReservedApplyField>(a, "OnRspWithdrawReservedApply", &CQZVocSpi::OnRspWithdrawReservedApply,
                                           true);
}
void OnWithdrawReservedCancel(CQueryAnswer& a) {
  Echo<CQZWithdrawReservedCancelField>(a, "OnRspWithdrawReservedCancel", &CQZVocSpi::OnRspWithdrawReservedCancel,
                                       true);
}

void OnWithdrawCredit(CQueryAnswer& a) {
  a.Deliver<CQZWithdrawCreditField>("OnRspQryWithdrawCredit", &CQZVocSpi::OnRspQryWithdrawCredit,
                                    kNoTrace<CQZWithdrawCreditField>, [&](CQZWithdrawCreditField& r) {
                                      A::Put(r.BrokerID, a.LoginBroker());
                                      A::Put(r.InvestorID, a.LoginUser());
                                      r.Amount1 = a.Double(7);
                                      r.Amount2 = a.Double(8);
                                      A::Put(r.Text1, a.F(9), 8);
                                      // Field 10 is not read, so the second text comes from field
                                      // 11.
                                      A::Put(r.Text2, a.F(11), 8);
                                      A::Put(r.Text3, a.F(12), 8);
                                    });
}

void OnWithdrawCreditApplies(CQueryAnswer& a) {
  a.Deliver<CQZWithdrawCreditApplyField>(
      "OnRspQryWithdrawCreditApply", &CQZVocSpi::OnRspQryWithdrawCreditApply, kNoTrace<CQZWithdrawCreditApplyField>,
      [&](CQZWithdrawCreditApplyField& r) {
        A::Put(r.BrokerID, a.LoginBroker());
        A::Put(r.InvestorID, a.LoginUser());
        r.Number1 = a.Int(3);
        r.Amount1 = a.Double(8);
        r.Code1 = a.First(9);
        A::Put(r.Text1, a.F(10), 8);
        A::Put(r.Text2, a.F(11), 8);
        // Field 12 is not read, so the last two texts come from fields 13 and 14.
        A::Put(r.Text3, a.F(13), 8);
        A::Put(r.Text4, a.F(14), 8);
      });
}

void OnLargeWithdrawApplies(CQueryAnswer& a) {
  a.Deliver<CQZLargeWithdrawApplyField>(
      "OnRspQryLargeWithdrawApply", &CQZVocSpi::OnRspQryLargeWithdrawApply, kNoTrace<CQZLargeWithdrawApplyField>,
      [&](CQZLargeWithdrawApplyField& r) {
        A::Put(r.BrokerID, a.LoginBroker());
        A::Put(r.InvestorID, a.LoginUser());
        r.Number1 = a.Int(3);
        r.Code1 = a.First(8);
        A::Put(r.Text1, a.F(9), 3);
        // The members do not follow the field order here: field 13 is read before field 10.
        // Compare with the answer by number, not by position in this list.
        A::Put(r.Text2, a.TextMap(13, ETextMap::kCurrencyToApi), 3);
        r.Amount1 = a.Double(10);
        A::Put(r.Text3, a.F(11), 8);
        A::Put(r.Text4, a.F(12), 8);
        A::Put(r.Text5, a.F(16), 8);
        A::Put(r.Text6, a.F(17), 8);
      });
}

void OnWithdrawReservedAccounts(CQueryAnswer& a) {
  a.Deliver<CQZWithdrawReservedAccountField>(
      "OnRspQryWithdrawReservedAccount", &CQZVocSpi::OnRspQryWithdrawReservedAccount,
      kNoTrace<CQZWithdrawReservedAccountField>, [&](CQZWithdrawReservedAccountField& r) {
        A::Put(r.BrokerID, a.LoginBroker());
        // The answers on reserved withdrawals name the investor in the line, here in field 3 and
        // in the applications' answer in field 4. The credit and large withdrawal answers use the
        // login's user.
        A::Put(r.InvestorID, a.F(3), 15);
        A::Put(r.Text1, a.F(5), 40);
        A::Put(r.Text2, a.F(6), 40);
        A::Put(r.Text3, a.F(4), 3);
        A::Put(r.Text4, a.F(7), 100);
        A::Put(r.Text5, a.TextMap(8, ETextMap::kCurrencyToApi), 3);
      });
}

void OnWithdrawReservedApplies(CQueryAnswer& a) {
  a.Deliver<CQZWithdrawReservedApplyField>(
      "OnRspQryWithdrawReservedApply", &CQZVocSpi::OnRspQryWithdrawReservedApply,
      kNoTrace<CQZWithdrawReservedApplyField>, [&](CQZWithdrawReservedApplyField& r) {
        A::Put(r.BrokerID, a.LoginBroker());
        A::Put(r.InvestorID, a.F(4), 15);
        A::Put(r.Text1, a.F(5), 40);
        A::Put(r.Text2, a.F(6), 40);
        A::Put(r.Text3, a.F(12), 3);
        r.Amount1 = a.Double(7);
        A::Put(r.Text4, a.F(8), 255);
        A::Put(r.Text5, a.F(9), 255);
        A::Put(r.Text6, a.F(10), 8);
        A::Put(r.Text7, a.F(11), 8);
        // Field 3 is a number in this answer, whereas the accounts' answer holds the investor
        // there, so the two field lists cannot be shared.
        r.Number1 = a.Int(3);
        A::Put(r.Text8, a.TextMap(13, ETextMap::kCurrencyToApi), 3);
      });
}

}  // namespace

// The handlers are local to this file and reachable only through this table, so a new one has no
// effect until it has a row here. The two rows for open combinations lead to one callback:
// kFnQryInvestorOpenCombPosition reads answer lines, kFnQryOpenCombPositions the session's legs.
std::vector<SQueryAnswerEntry> VocAnswers() {
  return {
      {kFnQryCloseStrategy, &OnCloseStrategies},
      {kFnQryCombStrategy, &OnCombStrategies},
      {kFnQryOptionCombStrategy, &OnOptionCombStrategies},
      {kFnQryTransferInfo, &OnTransferInfo},
      {kFnQryQZTradingNotice, &OnTradingNotices},
      {kFnQryUserProductUrl, &OnUserProductUrl},
      {kFnQryInvestorOpenPosition, &OnOpenPositions},
      {kFnQryInvestorOpenCombPosition, &OnOpenCombPositions},
      {kFnQryOpenCombPositions, &OnSessionCombPositions},
      {kFnQryMaxCombActionVolume, &OnMaxCombActionVolume},
      {kFnQryQZInstrCommRate, &OnInstrCommRates},
      {kFnQryQZInstrumentMarginRate, &OnInstrumentMarginRates},
      {kFnQryQZETFOptionInstrCommRate, &OnETFOptionCommRates},
      {kFnQryQZOptionMargin, &OnOptionMargins},
      {kFnQryQZTradingParams, &OnTradingParams},
      {kFnQryQZTradingAccount, &OnTradingAccount},
      {kFnWithdrawCreditApply, &OnWithdrawCreditApply},
      {kFnLargeWithdrawApply, &OnLargeWithdrawApply},
      {kFnWithdrawReservedApply, &OnWithdrawReservedApply},
      {kFnWithdrawReservedCancel, &OnWithdrawReservedCancel},
      {kFnQryWithdrawCredit, &OnWithdrawCredit},
      {kFnQryWithdrawCreditApply, &OnWithdrawCreditApplies},
      {kFnQryLargeWithdrawApply, &OnLargeWithdrawApplies},
      {kFnQryWithdrawReservedAccount, &OnWithdrawReservedAccounts},
      {kFnQryWithdrawReservedApply, &OnWithdrawReservedApplies},
  };
}
