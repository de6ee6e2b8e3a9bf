// The answers of the trading-account (6114), investor (6045), trading-code
// (6040), exchange (6038), product (6168), rate (6130, 6129, 61291),
// market-data (6150, 6017), settlement (6072), maximum-volume (6044, 6068,
// 6108), margin-monitor key (6056) and warrant-offset (6097) queries.
#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

#include "comm/slist.h"
#include "workers/queries/query_answer.h"

using QuazmereAPI::CVarneObluTraderSpi;

namespace {

using A = CQueryAnswer;

// The broker code is taken back from the request, the trading day and Amount20 from the session's
// data, the rest from the answer. A field may serve twice: 23 fills Amount13 and also starts
// Amount25.
void OnTradingAccount(CQueryAnswer& a) {
  a.Deliver<CVarneObluTradingAccountField>(
      "OnRspQryTradingAccount", &CVarneObluTraderSpi::OnRspQryTradingAccount, &ITraceSink::OnRspQryTradingAccount_Log,
      [&](CVarneObluTradingAccountField& t) {
        const auto request = a.Request<CVarneObluQryTradingAccountField>();
        // strnlen keeps the read inside the array: a broker code that fills BrokerID without a
        // closing zero would otherwise be read past its end.
        A::Put(t.BrokerID, std::string(request.BrokerID, strnlen(request.BrokerID, sizeof(request.BrokerID))), 10);
        A::Put(t.AccountID, a.F(3), 15);
        t.Amount1 = a.Double(40);
        t.Amount4 = a.Double(7);
        t.Amount8 = a.Double(19);
        t.Amount9 = a.Double(20);
        t.Amount10 = a.Double(35) + a.Double(10) + a.Double(9);
        t.Amount11 = a.Double(32);
        t.Amount12 = a.Double(11);
        t.Amount13 = a.Double(23);
        t.Amount14 = a.Double(30) - a.Double(31);
        t.Amount15 = a.Double(12);
        t.Amount16 = a.Double(59) + a.Double(15);
        t.Amount17 = a.Double(58) + a.Double(16);
        t.Amount18 = a.Double(21);
        t.Amount19 = a.Double(8);
        t.Amount20 = a.Dm().GetAccountExtraValue();
        A::Put(t.TradingDay, a.TradingDay());
        t.Amount22 = a.Double(26);
        t.Amount23 = a.Double(25);
        t.Amount24 = a.Double(24);
        // What is left of field 23 after fields 13 and 14: 1000 less 200 and 50 gives 750, while
        // Amount13 keeps the 1000. Nothing stops the result from going negative.
        t.Amount25 = a.Double(23) - a.Double(13) - a.Double(14);
        // The currency has no field of its own in this record: the space
        // where it would stand is kept for the layout and left empty.
        t.Amount27 = a.Double(49);
        t.Amount28 = a.Double(44);
        t.Amount29 = a.Double(52);
        t.Amount30 = a.Double(51);
        t.Amount31 = a.Double(54);
        t.Amount32 = a.Double(53);
        t.Amount33 = a.Double(50);
      });
}

void OnInvestor(CQueryAnswer& a) {
  a.Deliver<CVarneObluInvestorField>(
      "OnRspQryInvestor", &CVarneObluTraderSpi::OnRspQryInvestor, &ITraceSink::OnRspQryInvestor_Log,
      [&](CVarneObluInvestorField& i) {
        A::Put(i.InvestorID, a.F(3), 15);
        A::Put(i.BrokerID, a.LoginBroker());
        A::Put(i.Text1, a.F(21), 15);
        A::Put(i.Text2, a.F(5), 80);
        i.Code1 = 'x';
        A::Put(i.Text3, a.F(6), 50);
        i.Number1 = 1;
        A::Put(i.Text4, a.F(8), 40);
        A::Put(i.Text5, a.F(12), 100);
        A::Put(i.Text6, a.F(32), 8);
        A::Put(i.Text7, a.F(25), 40);
      });
}

void OnTradingCode(CQueryAnswer& a) {
  a.Deliver<CVarneObluTradingCodeField>(
      "OnRspQryTradingCode", &CVarneObluTraderSpi::OnRspQryTradingCode, &ITraceSink::OnRspQryTradingCode_Log,
      [&](CVarneObluTradingCodeField& c) {
        A::Put(c.InvestorID, a.F(3), 15);
        A::Put(c.BrokerID, a.LoginBroker());
        // Must be set before Number1, which compares this converted code and not raw field 4.
        // CFFEX gives '1' whatever field 6 holds; elsewhere a 2 in field 6 gives '2', stored as
        // 50, and other values give '1', stored as 49.
        A::Put(c.ExchangeID, a.Exchange(4));
        A::Put(c.ClientID, a.F(5), 10);
        // A character code in an int.
        c.Number1 = std::strcmp(c.ExchangeID, "CFFEX") == 0 ? '1' : (a.Int(6) == 2 ? '2' : '1');
        c.ClientIDType = a.Code(8, ECodeMap::kHedgeFlagToApi);
      });
}

void OnExchange(CQueryAnswer& a) {
  a.Deliver<CVarneObluExchangeField>("OnRspQryExchange", &CVarneObluTraderSpi::OnRspQryExchange,
                                     &ITraceSink::OnRspQryExchange_Log, [&](CVarneObluExchangeField& e) {
                                       A::Put(e.ExchangeID, a.Exchange(3));
                                       A::Put(e.ExchangeName, a.F(4), 60);
                                       e.Code1 = '0';
                                     });
}

// Field 8 fills both Number3 and Number5, so the program receives the same value in the two.
void OnProduct(CQueryAnswer& a) {
  a.Deliver<CVarneObluProductField>(
      "OnRspQryProduct", &CVarneObluTraderSpi::OnRspQryProduct, &ITraceSink::OnRspQryProduct_Log,
      [&](CVarneObluProductField& p) {
        A::Put(p.ProductID, a.F(5), 80);
        A::Put(p.ProductName, a.F(6), 20);
        A::Put(p.ExchangeID, a.Exchange(3));
        p.ProductClass = a.Code(14, ECodeMap::kProductClassToApi);
        p.Number1 = a.Int(7);
        p.Amount1 = a.Int(20);  // read as a whole number
        p.Number2 = a.Int(9);
        p.Number3 = a.Int(8);
        p.Number4 = a.Int(10);
        p.Number5 = a.Int(8);
        p.Code1 = '1';
        A::Put(p.Text1, a.TextMap(17, ETextMap::kCurrencyToApi), 3);
        A::Put(p.Text3, a.F(4), 80);
      });
}

// --- rates ------------------------------------------------------------------------------

void OnMarginRate(CQueryAnswer& a) {
  using Record = CVarneObluInstrumentMarginRateField;
  // One row of rates can become several callbacks, one per hedge flag, so this handler checks for
  // an answer without a record, fills the record and calls Respond itself instead of handing a
  // filler to Deliver.
  constexpr auto callback = &CVarneObluTraderSpi::OnRspQryInstrumentMarginRate;
  constexpr auto trace = &ITraceSink::OnRspQryInstrumentMarginRate_Log;
  if (a.AnsweredWithoutRecord<Record>("OnRspQryInstrumentMarginRate", callback, trace)) return;
  Record r;
  std::memset(&r, 0, sizeof(r));
  A::Put(r.InstrumentID, a.InstrumentCode(21, 7, 8));
  r.Code1 = '1';
  A::Put(r.BrokerID, a.LoginBroker());
  A::Put(r.Text1, a.F(4), 15);
  // By the request's hedge flag: all three, or one; covered ('4') takes
  // the speculation values.
  const char asked = a.Request<CVarneObluQryInstrumentMarginRateField>().HedgeFlag;
  // An entry pairs a hedge flag with the numbers of the fields that hold its rates; the row itself
  // is not asked for its flag.
  std::vector<SHedgeValues> records = HedgeExpansion(asked);
  // Replaces whatever the expansion gave for '4', so it has to come after it. The record keeps the
  // flag '4'; the two trailing zeros are not read by the loop.
  if (asked == '4') records = {{'4', {10, 9, 12, 11, 0, 0}}};
  const std::size_t count = records.size();
  for (std::size_t i = 0; i < count; ++i) {
    r.HedgeFlag = records[i].flag;
    r.Amount1 = a.Double(records[i].fields[0]);
    r.Amount2 = a.Double(records[i].fields[1]);
    r.Amount3 = a.Double(records[i].fields[2]);
    r.Amount4 = a.Double(records[i].fields[3]);
    // The query may end just with the final callback of its last row. Three records with IsLast()
    // true go out as false, false, true; marking an earlier one would tell the program that
    // nothing more follows.
    const bool last = i + 1 == count && a.IsLast();
    // The trace function is passed with the row's final record alone, so a row is traced once.
    a.Respond("OnRspQryInstrumentMarginRate", &r, last, callback, i + 1 == count ? trace : nullptr);
  }
  // A hedge flag the answer has no rates for still ends the answer.
  if (count == 0 && a.IsLast()) a.Respond<Record>("OnRspQryInstrumentMarginRate", nullptr, true, callback, trace);
}

// Fields 10 and 9 are given out twice, so Amount1 equals Amount3 and Amount2 equals Amount4;
// fields 12 and 11 fill the third pair.
void OnCommissionRate(CQueryAnswer& a) {
  a.Deliver<CVarneObluInstrumentCommissionRateField>(
      "OnRspQryInstrumentCommissionRate", &CVarneObluTraderSpi::OnRspQryInstrumentCommissionRate,
      &ITraceSink::OnRspQryInstrumentCommissionRate_Log, [&](CVarneObluInstrumentCommissionRateField& c) {
        A::Put(c.InstrumentID, a.InstrumentCode(23, 7, 8));
        c.Code1 = '1';
        A::Put(c.BrokerID, a.LoginBroker());
        A::Put(c.Text1, a.F(4), 15);
        c.Amount1 = a.Double(10);
        c.Amount2 = a.Double(9);
        c.Amount3 = a.Double(10);
        c.Amount4 = a.Double(9);
        c.Amount5 = a.Double(12);
        c.Amount6 = a.Double(11);
        A::Put(c.Text2, a.Exchange(5));
      });
}

void OnOptionCommissionRate(CQueryAnswer& a) {
  a.Deliver<CVarneObluOptionInstrCommRateField>(
      "OnRspQryOptionInstrCommRate", &CVarneObluTraderSpi::OnRspQryOptionInstrCommRate,
      &ITraceSink::OnRspQryOptionInstrCommRate_Log, [&](CVarneObluOptionInstrCommRateField& c) {
        const std::string instrument = a.InstrumentCode(23, 7, 8);
        A::Put(c.Text1, instrument);
        // The '1' that follows the instrument has no room: the byte after it
        // is kept for the layout.
        A::Put(c.BrokerID, a.LoginBroker());
        A::Put(c.Text2, a.F(4), 15);
        CSList parts;
        // The instrument code decides which fields hold the rates: m2409-C-3000 splits at '-' into
        // three parts and counts as an option, cu2409 stays one part and counts as a future.
        parts.Parse(instrument.c_str(), '-');
        const bool option = parts.GetCount() >= 2;
        // Both lists run parallel to amounts: entry i goes into the amount numbered i + 1. Amount7
        // comes from field 22 for an option and from field 14 for a future. The three arrays must
        // keep the same order.
        const int option_fields[8] = {10, 9, 10, 9, 12, 11, 22, 21};
        const int future_fields[8] = {10, 9, 12, 11, 16, 15, 14, 13};
        const int* fields = option ? option_fields : future_fields;
        double* amounts[8] = {&c.Amount1, &c.Amount2, &c.Amount3, &c.Amount4,
                              &c.Amount5, &c.Amount6, &c.Amount7, &c.Amount8};
        for (int i = 0; i < 8; ++i) *amounts[i] = a.Double(fields[i]);
        A::Put(c.Text3, a.Exchange(5));
      });
}

// --- market data ------------------------------------------------------------------------

// 6150 fields; 6017 carries each one place later.
template <int kShift>
void OnMarketData(CQueryAnswer& a) {
  a.Deliver<CVarneObluDepthMarketDataField>(
      "OnRspQryDepthMarketData", &CVarneObluTraderSpi::OnRspQryDepthMarketData,
      &ITraceSink::OnRspQryDepthMarketData_Log,
      [&](CVarneObluDepthMarketDataField& m) {
        // The two helpers add the shift, so their callers write 6150 numbers: price(11) reads
        // field 12 for 6017. Direct calls such as a.F must add kShift themselves, or they would
        // read the neighbouring field.
        auto price = [&](int field) { return a.Price(field + kShift); };
        auto number = [&](int field) { return a.Int(field + kShift); };
        A::Put(m.TradingDay, a.F(45 + kShift), 8);
        A::Put(m.InstrumentID, a.F(5 + kShift), 80);
        A::Put(m.ExchangeID, a.Exchange(3 + kShift));
        // Looks up by the exchange and instrument already stored in m, so it has to follow the two
        // lines above.
        A::Put(m.ExchangeInstrumentID, a.ExchangeInstrument(m.ExchangeID, m.InstrumentID));
        m.Amount1 = price(11);
        m.Amount2 = price(21);
        m.Amount3 = price(7);
        m.Amount4 = price(44);
        m.Amount5 = price(8);
        m.Amount6 = price(9);
        m.Amount7 = price(10);
        m.Number1 = number(12);
        m.Amount8 = price(13);
        m.Amount9 = price(25);
        m.Amount10 = price(43);
        m.Amount12 = price(19);
        m.Amount13 = price(20);
        m.Amount14 = price(49);
        m.Amount15 = price(48);
        A::Put(m.Text1, a.F(46 + kShift), 8);
        // The last three digits become Number2: 93015500 gives 500. The whole value is kept
        // because it also decides below what field 22 means.
        const int stamp = number(47);
        m.Number2 = stamp % 1000;
        // Five levels: bid price, bid volume, ask price, ask volume.
        struct Level {
          double* bid;
          int* bidVolume;
          double* ask;
          int* askVolume;
          int fields[4];
        };
        // The first level has its two prices before its two volumes (15, 16, then 17, 18); the
        // deeper levels have the volume one place before its price, as 27 and 28. The lists are
        // arranged in Level's order so that one loop fits the five.
        const Level levels[5] = {{&m.Amount16, &m.Number3, &m.Amount17, &m.Number4, {15, 17, 16, 18}},
                                 {&m.Amount18, &m.Number5, &m.Amount19, &m.Number6, {28, 27, 36, 35}},
                                 {&m.Amount20, &m.Number7, &m.Amount21, &m.Number8, {30, 29, 38, 37}},
                                 {&m.Amount22, &m.Number9, &m.Amount23, &m.Number10, {32, 31, 40, 39}},
                                 {&m.Amount24, &m.Number11, &m.Amount25, &m.Number12, {34, 33, 42, 41}}};
        for (const Level& level : levels) {
          *level.bid = price(level.fields[0]);
          *level.bidVolume = number(level.fields[1]);
          *level.ask = price(level.fields[2]);
          *level.askVolume = number(level.fields[3]);
        }
        // A stamp such as 0 or 500 has nothing above its last three digits. Field 22 is then
        // Amount26, and Amount11 gets DBL_MAX for no value; otherwise field 22 is Amount11 and
        // Amount26 is worked out.
        if (stamp < 1000) {
          m.Amount11 = DBL_MAX;
          m.Amount26 = price(22);
        } else {
          m.Amount11 = price(22);
          const int multiple = a.VolumeMultiple(m.ExchangeID, m.InstrumentID);
          // An Amount8 of 6000000 over a Number1 of 200 with a multiple of 10 gives 3000. The test
          // avoids dividing by a zero Number1 and keeps DBL_MAX from becoming a figure that looks
          // real. Both members must be filled before this line.
          m.Amount26 = m.Number1 == 0 || m.Amount8 == DBL_MAX ? DBL_MAX : m.Amount8 / m.Number1 / multiple;
        }
      },
      kShift == 0);  // the single answer of one instrument has no empty-answer step
}

void OnSettlement(CQueryAnswer& a) {
  a.Deliver<CVarneObluSettlementInfoField>(
      "OnRspQrySettlementInfo", &CVarneObluTraderSpi::OnRspQrySettlementInfo, &ITraceSink::OnRspQrySettlementInfo_Log,
      [&](CVarneObluSettlementInfoField& s) {
        A::Put(s.TradingDay, a.TradingDay());
        A::Put(s.BrokerID, a.LoginBroker());
        A::Put(s.InvestorID, a.LoginUser());
        // Each record one line of the statement, with its line end.
        std::string line = a.F(3);
        // Three bytes stay free for the carriage return, the line feed and the closing zero: with
        // a Content of 501 bytes the line is cut at 498 and its line end still fits.
        if (line.size() > sizeof(s.Content) - 3) line.resize(sizeof(s.Content) - 3);
        A::Put(s.Content, line + "\r\n");
      });
}

// --- maximum volumes -------------------------------------------------------------------------

template <int kFunction>
void OnMaxVolume(CQueryAnswer& a) {
  using Record = CVarneObluQueryMaxOrderVolumeField;
  // One body serves three functions. kFunction is fixed at compile time, so an instance follows
  // one branch; a number without a branch of its own lands in the last.
  constexpr auto callback = &CVarneObluTraderSpi::OnRspQueryMaxOrderVolume;
  constexpr auto trace = &ITraceSink::OnRspQueryMaxOrderVolume_Log;
  // The single answers (6044, 6108) carry their result whatever they hold.
  const bool single = kFunction != kFnMaxOrderVolumeClose;
  if (a.AnsweredWithoutRecord<Record>("OnRspQueryMaxOrderVolume", callback, trace, !single)) return;
  // Starts as a copy of the request, so the program gets its own values back with the volume
  // filled in; what no branch sets keeps the request's value.
  Record r = a.Request<Record>();
  const char flag = r.OpenCloseFlag;
  if (kFunction == kFnMaxOrderVolume) {
    r.MaxVolume = a.Int(4);
  } else if (kFunction == kFnMaxOrderVolumeClose) {
    // The row holds two volumes and the request's flag picks one. With a flag other than '1' or
    // '3', MaxVolume stays as the request had it.
    if (flag == '1') r.MaxVolume = a.Int(6);
    if (flag == '3') r.MaxVolume = a.Int(7);
  } else {
    A::Put(r.InvestorID, a.F(4), 15);
    r.MaxVolume = a.Int(flag == '0' ? 7 : 8);
  }
  // A single answer closes its request whatever IsLast() says; the close volumes may come in
  // several rows and end with the marked one.
  a.Respond("OnRspQueryMaxOrderVolume", &r, single ? true : a.IsLast(), callback, trace);
}

void OnMarginMonitorKey(CQueryAnswer& a) {
  a.Deliver<CVarneObluCFMMCTradingAccountKeyField>(
      "OnRspQryCFMMCTradingAccountKey", &CVarneObluTraderSpi::OnRspQryCFMMCTradingAccountKey,
      &ITraceSink::OnRspQryCFMMCTradingAccountKey_Log,
      [&](CVarneObluCFMMCTradingAccountKeyField& k) {
        A::Put(k.BrokerID, a.LoginBroker());
        A::Put(k.MemberID, a.F(5), 10);
        A::Put(k.AccountID, a.F(4), 15);
        k.Number1 = a.Int(6);
        // Three pieces joined without a separator, so their order matters. The first is made a
        // std::string because two char pointers cannot be added with +.
        A::Put(k.Text1, std::string(a.F(7)) + a.F(8) + a.F(9));
      },
      false);
}

void OnWarrantOffset(CQueryAnswer& a) {
  a.Deliver<CVarneObluEWarrantOffsetField>(
      "OnRspQryEWarrantOffset", &CVarneObluTraderSpi::OnRspQryEWarrantOffset, &ITraceSink::OnRspQryEWarrantOffset_Log,
      [&](CVarneObluEWarrantOffsetField& w) {
        A::Put(w.TradingDay, a.F(3), 8);
        A::Put(w.BrokerID, a.LoginBroker());
        A::Put(w.InvestorID, a.F(4), 15);
        A::Put(w.ExchangeID, a.Exchange(5));
        A::Put(w.InstrumentID, a.F(6), 80);
        w.Direction = a.Code(7, ECodeMap::kDirectionToApi);
        w.HedgeFlag = a.Code(8, ECodeMap::kHedgeFlagToApi);
        w.Number1 = a.Int(9);
      });
}

}  // namespace

// The handlers sit in an unnamed namespace, so other files reach them through this table. For the
// OnMaxVolume entries the number and the template argument must be the same constant, because the
// body branches on the argument and not on the number of the answer.
std::vector<SQueryAnswerEntry> AccountAnswers() {
  return {
      {kFnQryTradingAccount, &OnTradingAccount},
      {kFnQryInvestor, &OnInvestor},
      {kFnQryTradingCode, &OnTradingCode},
      {kFnQryExchange, &OnExchange},
      {kFnQryProduct, &OnProduct},
      {kFnQryMarginRate, &OnMarginRate},
      {kFnQryCommissionRate, &OnCommissionRate},
      {kFnQryOptionCommRate, &OnOptionCommissionRate},
      {kFnQryMarketData, &OnMarketData<0>},
      {kFnQryInstrumentMarketData, &OnMarketData<1>},
      {kFnQrySettlementInfo, &OnSettlement},
      {kFnMaxOrderVolume, &OnMaxVolume<kFnMaxOrderVolume>},
      {kFnMaxOrderVolumeClose, &OnMaxVolume<kFnMaxOrderVolumeClose>},
      {kFnCombMaxOrderVolume, &OnMaxVolume<kFnCombMaxOrderVolume>},
      {kFnQryMarginMonitorKey, &OnMarginMonitorKey},
      {kFnQryWarrantOffset, &OnWarrantOffset},
  };
}
