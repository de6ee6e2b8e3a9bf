/*
 * Turns a queued query record into the request text that is sent for it. BuildQueryText switches
 * on the record's function number, takes a typed copy of the caller's query out of the record,
 * translates its codes and exchange, and writes the text back into the same record. CQueryValues
 * lives for one such call and supplies the login copy, the trading day and the exchange lookups.
 * Order queries and the three maximum-volume queries have builders of their own, which
 * BuildQueryText calls. The result is true once a text is written and false for a function number
 * that has no text here.
 */
#include "api/query_texts.h"

#include <cstring>
#include <string>

#include "api/request_text.h"
#include "session/datamgr/trader_data_mgr.h"
#include "session/dicts/dict_mgr.h"
#include "session/queues/function_numbers.h"
#include "session/fields/field_utils.h"
#include "session/queues/request_record.h"

namespace qz::req {

namespace {

// A code character as one printed field: a code left unset (NUL or a blank
// that converts to NUL) is an empty field, never a terminator in the text.
std::string CodeField(char code) { return code != '\0' ? std::string(1, code) : std::string(); }

// What the texts of one query draw on: the login block, the trading day and
// the exchange values of the record.
class CQueryValues {
 public:
  // The login block is copied once, so user, password and product information in one text all come
  // from the same copy.
  explicit CQueryValues(CTraderDataMgr& data) : data_(data), login_(data) {}

  // Returns a reference into login_. The header macros pass pointers to its fields, which stay
  // valid as long as this object does, and so throughout the formatting.
  const SQZFLoginInfoField& Login() const { return login_.Get(); }
  // Read from the data manager at each call and not part of the login copy. It returns a string by
  // value: calling c_str() on it directly is fine inside one FormatRequestText call, but the
  // pointer mustn't be kept beyond that statement.
  std::string TradingDay() const { return BoundedText(data_.GetLoginTimes().TradingDay); }

  // The exchange named by the record's exchange code.
  SExchangeTexts ByExchange(const std::string& exchangeId, bool withClient = false, char hedge = '1') {
    // The defaults ask for no client code. The texts that print ClientCode pass true and a hedge
    // code.
    return LookupExchange(data_, exchangeId, withClient, hedge);
  }
  // Records without an exchange code take the exchange of their instrument
  // from the instrument table; an unknown instrument leaves all empty.
  SExchangeTexts ByInstrument(const std::string& instrumentId) {
    // An empty instrument skips the table lookup and prints as empty exchange fields, the same as
    // an unknown one.
    if (IsEmptyField(instrumentId.c_str())) return SExchangeTexts();
    // The instrument table gives an exchange number, not the exchange code a caller would use, so
    // this goes through LookupExchangeNo where ByExchange uses LookupExchange. The number is cut
    // with a limit of 8 first. No client code is asked for.
    return LookupExchangeNo(data_, CutText(data_.GetInstrumentExchangeNo(instrumentId.c_str()).c_str(), 8), false, '1');
  }
  // Lets BuildOrders reach the order table, which the other texts don't need.
  CTraderDataMgr& Data() { return data_; }

 private:
  // Only a reference: the data manager has to outlive this object, which holds because
  // BuildQueryText creates it on its own stack.
  CTraderDataMgr& data_;
  CLoginCopy login_;
};

// The record header of most texts: the record's broker and investor with the
// login block's product information and password.
#define QZ_RECORD_HEADER(rec, v) \
  QZ_TEXT((rec).BrokerID), QZ_TEXT((v).Login().ProductInfo), QZ_TEXT((rec).InvestorID), QZ_TEXT((v).Login().Password)
// Four fields that take eight arguments, since each %.*s needs a length and a pointer. Both header
// macros supply exactly these, in the order broker, product information, investor or user,
// password. There is no bar at either end, so the surrounding format adds them, as in
// "R||%d|6045|" before and "|" after.
#define QZ_HEADER_FORMAT "%.*s|%.*s|%.*s|%.*s"

// The record's broker with the login block's product information, user and
// password.
#define QZ_BROKER_LOGIN_HEADER(rec, v)                                                            \
  QZ_TEXT((rec).BrokerID), QZ_TEXT((v).Login().ProductInfo), QZ_TEXT((v).Login().UserID), \
      QZ_TEXT((v).Login().Password)

// One caller record serves three function numbers. The conversions and the lookup are shared; the
// switch only arranges them. The lookup gets the hedge flag as given, while the text gets the
// converted one. An unset direction or hedge becomes an empty field through CodeField, so the
// fields behind it keep their place.
bool BuildMaxVolume(CQueryValues& v, SQZFMsgField& r) {
  const auto q = CallerRecord<CVarneObluQueryMaxOrderVolumeField>(r);
  const char direction = CQZFApiDictMgr::ConvertChar(q.Direction, ECodeMap::kDirectionToBack);
  const char hedge = CQZFApiDictMgr::ConvertChar(q.HedgeFlag, ECodeMap::kHedgeFlagToBack);
  const SExchangeTexts exchange = v.ByExchange(BoundedText(q.ExchangeID), true, q.HedgeFlag);
  const std::string instrument = BoundedText(q.InstrumentID);
  switch (r.FunctionNo) {
    case kFnMaxOrderVolume:
      FormatRequestText(r, "R||%d|6044|" QZ_HEADER_FORMAT "|%s|%s||%s|%s|%s|", r.RequestID, QZ_RECORD_HEADER(q, v),
                        instrument.c_str(), exchange.ExchangeNo.c_str(), CodeField(direction).c_str(),
                        CodeField(hedge).c_str(), exchange.ClientCode.c_str());
      return true;
    // 6068 has no client code; its last two fields are empty.
    case kFnMaxOrderVolumeClose:
      FormatRequestText(r, "R||%d|6068|" QZ_HEADER_FORMAT "|%s|%s|%s|%s|||", r.RequestID, QZ_RECORD_HEADER(q, v),
                        instrument.c_str(), exchange.ExchangeNo.c_str(), CodeField(direction).c_str(),
                        CodeField(hedge).c_str());
      return true;
    // Reached for kFnCombMaxOrderVolume, the only other number BuildQueryText sends here.
    default: {
      // The combination is sent in parts, so the instrument text is split into strategy and two
      // legs, each with its own field. Behind the second leg stand two empty fields and a fixed 0.
      const SCombInstrument legs = SplitCombInstrument(instrument);
      FormatRequestText(r, "R||%d|6108|" QZ_HEADER_FORMAT "|%s|%s|%s|%s|%s|%s|%s|%s|||0|", r.RequestID,
                        QZ_RECORD_HEADER(q, v), exchange.ClientCode.c_str(), exchange.ExchangeNo.c_str(),
                        exchange.MarketCode.c_str(), legs.Strategy.c_str(), CodeField(direction).c_str(),
                        CodeField(hedge).c_str(), legs.Leg1.c_str(), legs.Leg2.c_str());
      return true;
    }
  }
}

// The caller names an order by its exchange order ID, but the 6145 text carries the local ID, so
// the one is turned into the other through the order table. If no ID is given, or the table has no
// such order, the local ID stays empty and the text is the same as for a query that names no
// order; the result is true in both cases.
bool BuildOrders(CQueryValues& v, SQZFMsgField& r) {
  const auto q = CallerRecord<CVarneObluQryOrderField>(r);
  const std::string exchangeId = BoundedText(q.ExchangeID);
  const SExchangeTexts exchange = v.ByExchange(exchangeId);
  std::string localId;
  const std::string sysId = BoundedText(q.ExchangeOrderID);
  if (!IsEmptyField(sysId.c_str())) {
    COrderTable& orders = *v.Data().GetOrderTable();
    CVarneObluOrderField order;
    // The search takes the exchange code as the caller wrote it, not the converted ExchangeNo that
    // goes into the text. The order is copied out into a local, and its ID is bounded to 12 when
    // read.
    if (orders.FindBySysID(exchangeId.c_str(), sysId.c_str(), &order)) {
      localId = BoundedText(order.OrderLocalID, 12);
    }
  }
  FormatRequestText(r, "R||%d|6145|" QZ_HEADER_FORMAT "|%s|%s||", r.RequestID, QZ_RECORD_HEADER(q, v),
                    localId.c_str(), exchange.ExchangeNo.c_str());
  return true;
}

}  // namespace

// Each case reads r through CallerRecord with the type that belongs to its function number; a
// wrong type would read the same bytes as other fields. q is a copy, so writing the text into r
// can't change the values being printed.
bool BuildQueryText(CTraderDataMgr& data, SQZFMsgField& r) {
  CQueryValues v(data);
  const int id = r.RequestID;
  switch (r.FunctionNo) {
    case kFnQryOrder:
      return BuildOrders(v, r);
    // Start time, end time, exchange number and instrument have fixed places with empty fields
    // between them; a time the caller left out is simply an empty field.
    case kFnQryTrade: {
      const auto q = CallerRecord<CVarneObluQryTradeField>(r);
      const SExchangeTexts exchange = v.ByExchange(BoundedText(q.ExchangeID));
      FormatRequestText(r, "R||%d|6013|" QZ_HEADER_FORMAT "|%.*s|%.*s||||%s|%.*s||||a|", id, QZ_RECORD_HEADER(q, v),
                        QZ_TEXT(q.TradeTimeStart), QZ_TEXT(q.TradeTimeEnd), exchange.ExchangeNo.c_str(),
                        QZ_TEXT(q.InstrumentID));
      return true;
    }
    // Only the instrument narrows this query, so no exchange is looked up.
    case kFnQryPosition: {
      const auto q = CallerRecord<CVarneObluQryInvestorPositionField>(r);
      FormatRequestText(r, "R||%d|6014|" QZ_HEADER_FORMAT "||||||%.*s||1|a|", id, QZ_RECORD_HEADER(q, v),
                        QZ_TEXT(q.InstrumentID));
      return true;
    }
    // A currency is a text and not a single code, hence ConvertString with a text map instead of
    // ConvertChar.
    case kFnQryTradingAccount: {
      const auto q = CallerRecord<CVarneObluQryTradingAccountField>(r);
      const std::string currency = BoundedText(q.CurrencyID);
      FormatRequestText(r, "R||%d|6114|" QZ_HEADER_FORMAT "|%s|", id, QZ_RECORD_HEADER(q, v),
                        CQZFApiDictMgr::ConvertString(currency.c_str(), ETextMap::kCurrencyToBack));
      return true;
    }
    case kFnQryInvestor: {
      const auto q = CallerRecord<CVarneObluQryInvestorField>(r);
      FormatRequestText(r, "R||%d|6045|" QZ_HEADER_FORMAT "|", id, QZ_RECORD_HEADER(q, v));
      return true;
    }
    case kFnTradingCodes: {
      const auto q = CallerRecord<CVarneObluQryTradingCodeField>(r);
      const SExchangeTexts exchange = v.ByExchange(BoundedText(q.ExchangeID));
      FormatRequestText(r, "R||%d|6040|" QZ_HEADER_FORMAT "|%s|", id, QZ_RECORD_HEADER(q, v),
                        exchange.ExchangeNo.c_str());
      return true;
    }
    // The record is searched by instrument, so the exchange number and market code come from the
    // instrument table. The text also carries the trading day, ahead of both.
    case kFnQryMarginRate: {
      const auto q = CallerRecord<CVarneObluQryInstrumentMarginRateField>(r);
      const std::string instrument = BoundedText(q.InstrumentID);
      const SExchangeTexts exchange = v.ByInstrument(instrument);
      FormatRequestText(r, "R||%d|6130|" QZ_HEADER_FORMAT "|%s|%s|%s|%s|1|a|", id, QZ_RECORD_HEADER(q, v),
                        v.TradingDay().c_str(), exchange.ExchangeNo.c_str(), exchange.MarketCode.c_str(),
                        instrument.c_str());
      return true;
    }
    // Shares number 6129 with the option commission query further down. This one takes the login's
    // user instead of the record's investor and ends in "1||", where the option one ends in
    // "1|1|".
    case kFnQryCommissionRate: {
      const auto q = CallerRecord<CVarneObluQryInstrumentCommissionRateField>(r);
      const std::string instrument = BoundedText(q.InstrumentID);
      const SExchangeTexts exchange = v.ByInstrument(instrument);
      FormatRequestText(r, "R||%d|6129|" QZ_HEADER_FORMAT "|%s|%s|%s|%s|1||", id, QZ_BROKER_LOGIN_HEADER(q, v),
                        v.TradingDay().c_str(), exchange.ExchangeNo.c_str(), exchange.MarketCode.c_str(),
                        instrument.c_str());
      return true;
    }
    // RequestHeader is the login block's ready-made header and is printed as one string, so
    // nothing of the record's broker or investor enters this text.
    case kFnExchanges: {
      const auto q = CallerRecord<CVarneObluQryExchangeField>(r);
      const SExchangeTexts exchange = v.ByExchange(BoundedText(q.ExchangeID));
      FormatRequestText(r, "R||%d|6038|%s|%s|", id, v.Login().RequestHeader, exchange.ExchangeNo.c_str());
      return true;
    }
    case kFnProducts: {
      const auto q = CallerRecord<CVarneObluQryProductField>(r);
      // A product query names no exchange: its exchange field stays empty.
      const char productClass = CQZFApiDictMgr::ConvertChar(q.ProductClass, ECodeMap::kProductClassToBack);
      FormatRequestText(r, "R||%d|6168|%s||a|%s||%.*s|", id, v.Login().RequestHeader,
                        CodeField(productClass).c_str(), QZ_TEXT(q.ProductID));
      return true;
    }
    // The only text without the "R||" start and without a header: request 7 gives "7|", then
    // exchange and instrument. The exchange is the caller's code, not converted to a number.
    case kFnOptionInstruments: {
      const auto q = CallerRecord<CVarneObluQryInstrumentField>(r);
      FormatRequestText(r, "%d|%.*s|%.*s|", id, QZ_TEXT(q.ExchangeID), QZ_TEXT(q.InstrumentID));
      return true;
    }
    // Nothing is read from the caller's record; the one field after the header is always empty.
    case kFnQryMarketData: {
      FormatRequestText(r, "R||%d|6150|%s||", id, v.Login().RequestHeader);
      return true;
    }
    case kFnQryInstrumentMarketData: {
      const auto q = CallerRecord<CVarneObluQryDepthMarketDataField>(r);
      const std::string instrument = BoundedText(q.InstrumentID);
      const SExchangeTexts exchange = v.ByInstrument(instrument);
      FormatRequestText(r, "R||%d|6017|%s|%s|%s|1|", id, v.Login().RequestHeader, exchange.ExchangeNo.c_str(),
                        instrument.c_str());
      return true;
    }
    case kFnQrySettlementInfo: {
      const auto q = CallerRecord<CVarneObluQrySettlementInfoField>(r);
      // A month ("202401") asks for the month's statement.
      const std::string day = BoundedText(q.TradingDay);
      // The length of the day text picks the kind: "202401" has six characters and gives '2',
      // "20240115" has eight and gives '1'. An empty day also gives '1', with an empty field
      // behind it.
      FormatRequestText(r, "R||%d|6072|" QZ_HEADER_FORMAT "|%c|%s|", id, QZ_RECORD_HEADER(q, v),
                        day.size() == 6 ? '2' : '1', day.c_str());
      return true;
    }
    case kFnQryPositionDetail: {
      const auto q = CallerRecord<CVarneObluQryInvestorPositionDetailField>(r);
      FormatRequestText(r, "R||%d|6151|" QZ_HEADER_FORMAT "|%.*s|", id, QZ_RECORD_HEADER(q, v),
                        QZ_TEXT(q.InstrumentID));
      return true;
    }
    case kFnQryNotice: {
      const auto q = CallerRecord<CVarneObluQryNoticeField>(r);
      FormatRequestText(r, "R||%d|6091|" QZ_HEADER_FORMAT "|", id, QZ_BROKER_LOGIN_HEADER(q, v));
      return true;
    }
    // 1002 has a short header of its own, with broker, product information and investor but no
    // password, so QZ_HEADER_FORMAT doesn't fit.
    case kFnQrySettlementConfirm: {
      const auto q = CallerRecord<CVarneObluQrySettlementInfoConfirmField>(r);
      FormatRequestText(r, "R||%d|1002|%.*s|%.*s|%.*s|", id, QZ_TEXT(q.BrokerID), QZ_TEXT(v.Login().ProductInfo),
                        QZ_TEXT(q.InvestorID));
      return true;
    }
    case kFnQryCombPositionDetail: {
      const auto q = CallerRecord<CVarneObluQryInvestorPositionCombineDetailField>(r);
      FormatRequestText(r, "R||%d|6152|" QZ_HEADER_FORMAT "|%.*s|", id, QZ_RECORD_HEADER(q, v),
                        QZ_TEXT(q.CombInstrumentID));
      return true;
    }
    case kFnQryMarginMonitorKey: {
      const auto q = CallerRecord<CVarneObluQryCFMMCTradingAccountKeyField>(r);
      FormatRequestText(r, "R||%d|6056|" QZ_HEADER_FORMAT "|", id, QZ_RECORD_HEADER(q, v));
      return true;
    }
    case kFnQryWarrantOffset: {
      const auto q = CallerRecord<CVarneObluQryEWarrantOffsetField>(r);
      const SExchangeTexts exchange = v.ByExchange(BoundedText(q.ExchangeID));
      FormatRequestText(r, "R||%d|6097|" QZ_HEADER_FORMAT "|%s|%.*s|", id, QZ_RECORD_HEADER(q, v),
                        exchange.ExchangeNo.c_str(), QZ_TEXT(q.InstrumentID));
      return true;
    }
    // Here the instrument is the last field, behind two empty ones and the fixed "2|a", while the
    // 6130 margin text has it directly after the market code.
    case kFnQryExchangeMarginRate: {
      const auto q = CallerRecord<CVarneObluQryExchangeMarginRateField>(r);
      const std::string instrument = BoundedText(q.InstrumentID);
      const SExchangeTexts exchange = v.ByInstrument(instrument);
      FormatRequestText(r, "R||%d|6128|%s|%s|%s|%s|||2|a|%s|", id, v.Login().RequestHeader, v.TradingDay().c_str(),
                        exchange.ExchangeNo.c_str(), exchange.MarketCode.c_str(), instrument.c_str());
      return true;
    }
    // The product ID is used as the key for the instrument table, as the record is searched
    // without an exchange code.
    case kFnQryProductExchangeRate: {
      const auto q = CallerRecord<CVarneObluQryProductExchangeRateField>(r);
      const std::string product = BoundedText(q.ProductID);
      const SExchangeTexts exchange = v.ByInstrument(product);
      FormatRequestText(r, "R||%d|6169|%s|%s|%s|", id, v.Login().RequestHeader, exchange.ExchangeNo.c_str(),
                        product.c_str());
      return true;
    }
    case kFnQryOptionTradeCost: {
      const auto q = CallerRecord<CVarneObluQryOptionInstrTradeCostField>(r);
      const std::string instrument = BoundedText(q.InstrumentID);
      const SExchangeTexts exchange = v.ByInstrument(instrument);
      // The hedge code as given; unset it asks for every hedge code.
      FormatRequestText(r, "R||%d|6284|" QZ_HEADER_FORMAT "|%s|%s|%s|", id, QZ_RECORD_HEADER(q, v),
                        exchange.ExchangeNo.c_str(), instrument.c_str(), CodeField(q.HedgeFlag).c_str());
      return true;
    }
    // The option side of 6129, told apart from the commission query by the final "1" and by using
    // the record's investor in the header.
    case kFnQryOptionCommRate: {
      const auto q = CallerRecord<CVarneObluQryOptionInstrCommRateField>(r);
      const std::string instrument = BoundedText(q.InstrumentID);
      const SExchangeTexts exchange = v.ByInstrument(instrument);
      FormatRequestText(r, "R||%d|6129|" QZ_HEADER_FORMAT "|%s|%s|%s|%s|1|1|", id, QZ_RECORD_HEADER(q, v),
                        v.TradingDay().c_str(), exchange.ExchangeNo.c_str(), exchange.MarketCode.c_str(),
                        instrument.c_str());
      return true;
    }
    // 6257 has seven fields after the header. This query fills the first three, exchange number,
    // market code and instrument, and leaves four empty.
    case kFnQryExecOrder: {
      const auto q = CallerRecord<CVarneObluQryExecOrderField>(r);
      const SExchangeTexts exchange = v.ByExchange(BoundedText(q.ExchangeID));
      FormatRequestText(r, "R||%d|6257|" QZ_HEADER_FORMAT "|%s|%s|%.*s|||||", id, QZ_RECORD_HEADER(q, v),
                        exchange.ExchangeNo.c_str(), exchange.MarketCode.c_str(), QZ_TEXT(q.InstrumentID));
      return true;
    }
    // The exchange field holds the market code here, not the exchange number that most
    // neighbouring texts send.
    case kFnQryForQuote: {
      const auto q = CallerRecord<CVarneObluQryForQuoteField>(r);
      const SExchangeTexts exchange = v.ByExchange(BoundedText(q.ExchangeID));
      FormatRequestText(r, "R||%d|6283|" QZ_HEADER_FORMAT "|%s|%.*s||||", id, QZ_RECORD_HEADER(q, v),
                        exchange.MarketCode.c_str(), QZ_TEXT(q.InstrumentID));
      return true;
    }
    case kFnQryQuote: {
      const auto q = CallerRecord<CVarneObluQryQuoteField>(r);
      const SExchangeTexts exchange = v.ByExchange(BoundedText(q.ExchangeID));
      FormatRequestText(r, "R||%d|6166|" QZ_HEADER_FORMAT "|%s|%.*s|||%.*s|%.*s|%.*s|", id, QZ_RECORD_HEADER(q, v),
                        exchange.ExchangeNo.c_str(), QZ_TEXT(q.InstrumentID), QZ_TEXT(q.ExchangeQuoteID),
                        QZ_TEXT(q.InsertTimeStart), QZ_TEXT(q.InsertTimeEnd));
      return true;
    }
    // The same seven fields of 6257 as in the exercise order query, filled differently: the third
    // stays empty, the client code is fourth and the instrument moves to the seventh. The client
    // code is looked up with the fixed hedge code '1'.
    case kFnQryLock: {
      const auto q = CallerRecord<CVarneObluQryLockField>(r);
      const SExchangeTexts exchange = v.ByExchange(BoundedText(q.ExchangeID), true, '1');
      FormatRequestText(r, "R||%d|6257|" QZ_HEADER_FORMAT "|%s|%s||%s|||%.*s|", id, QZ_RECORD_HEADER(q, v),
                        exchange.ExchangeNo.c_str(), exchange.MarketCode.c_str(), exchange.ClientCode.c_str(),
                        QZ_TEXT(q.InstrumentID));
      return true;
    }
    // Uses the 6253 layout of ReqQryExecOrderVolume. The instrument is printed twice, as third
    // field and again as seventh, where that query puts the underlying. Direction and hedge stay
    // empty, and the sixth field is a fixed 4.
    case kFnQryLockPosition: {
      const auto q = CallerRecord<CVarneObluQryLockPositionField>(r);
      const SExchangeTexts exchange = v.ByExchange(BoundedText(q.ExchangeID), true, '1');
      FormatRequestText(r, "R||%d|6253|" QZ_HEADER_FORMAT "|%s|%s|%.*s|%s||4|%.*s||", id, QZ_RECORD_HEADER(q, v),
                        exchange.ExchangeNo.c_str(), exchange.MarketCode.c_str(), QZ_TEXT(q.InstrumentID),
                        exchange.ClientCode.c_str(), QZ_TEXT(q.InstrumentID));
      return true;
    }
    case kFnQry6256: {
      const auto q = CallerRecord<CVarneObluQryFn6256Field>(r);
      // The instrument is the 81-byte text that starts at ExchangeID.
      char instrumentText[sizeof(q.ExchangeID) + sizeof(q.Reserved)];
      // The copy runs on from ExchangeID into Reserved, so it relies on the two lying next to each
      // other in the struct. Joining them first gives BoundedText one array with the full length;
      // on ExchangeID alone it would stop at that field's end.
      std::memcpy(instrumentText, q.ExchangeID, sizeof(instrumentText));
      const std::string instrument = BoundedText(instrumentText);
      const SExchangeTexts exchange = v.ByInstrument(instrument);
      FormatRequestText(r, "R||%d|6256|" QZ_HEADER_FORMAT "|%s|%s|a|", id, QZ_BROKER_LOGIN_HEADER(q, v),
                        exchange.ExchangeNo.c_str(), instrument.c_str());
      return true;
    }
    // Market code and exchange number are both sent but far apart: the market code is first, the
    // exchange number last, with four empty fields and the fixed "1|0" between them.
    case kFnQryCombAction: {
      const auto q = CallerRecord<CVarneObluQryCombActionField>(r);
      const SExchangeTexts exchange = v.ByExchange(BoundedText(q.ExchangeID));
      FormatRequestText(r, "R||%d|6329|" QZ_HEADER_FORMAT "|%s|||||1|0|%s|", id, QZ_RECORD_HEADER(q, v),
                        exchange.MarketCode.c_str(), exchange.ExchangeNo.c_str());
      return true;
    }
    case kFnQryTransferSerial: {
      const auto q = CallerRecord<CVarneObluQryTransferSerialField>(r);
      // The record names a funds account rather than an investor; without
      // one the login's user stands in.
      const std::string account =
          IsEmptyField(BoundedText(q.AccountID).c_str()) ? BoundedText(v.Login().UserID) : BoundedText(q.AccountID);
      // Written out field by field because the account takes the place of the investor; the order
      // is otherwise that of QZ_HEADER_FORMAT.
      FormatRequestText(r, "R||%d|6043|%.*s|%.*s|%s|%.*s|", id, QZ_TEXT(q.BrokerID), QZ_TEXT(v.Login().ProductInfo),
                        account.c_str(), QZ_TEXT(v.Login().Password));
      return true;
    }
    case kFnQryAccountregister: {
      const auto q = CallerRecord<CVarneObluQryAccountregisterField>(r);
      const std::string currency = BoundedText(q.CurrencyID);
      FormatRequestText(r, "R||%d|6042|" QZ_HEADER_FORMAT "|%s|", id, QZ_BROKER_LOGIN_HEADER(q, v),
                        CQZFApiDictMgr::ConvertString(currency.c_str(), ETextMap::kCurrencyToBack));
      return true;
    }
    // The same 6042 as the case above but without the currency field, so the text ends right after
    // the header.
    case kFnAccountRegisters: {
      const auto q = CallerRecord<CVarneObluQryContractBankField>(r);
      FormatRequestText(r, "R||%d|6042|" QZ_HEADER_FORMAT "|", id, QZ_BROKER_LOGIN_HEADER(q, v));
      return true;
    }
    case kFnQryTradingNotice: {
      const auto q = CallerRecord<CVarneObluQryTradingNoticeField>(r);
      // The day fills two fields. It is read once into a local so that both are sure to hold the
      // same value.
      const std::string day = v.TradingDay();
      FormatRequestText(r, "R||%d|6090|" QZ_HEADER_FORMAT "|1||%s|%s|", id, QZ_RECORD_HEADER(q, v), day.c_str(),
                        day.c_str());
      return true;
    }
    case kFnQryBrokerParams: {
      const auto q = CallerRecord<CVarneObluQryBrokerTradingParamsField>(r);
      FormatRequestText(r, "R||%d|6026|" QZ_HEADER_FORMAT "|2||ACCFRZ|", id, QZ_RECORD_HEADER(q, v));
      return true;
    }
    // 1001 uses nothing from the login block. Broker, exchange and instrument are sent as the
    // caller gave them, the exchange unconverted.
    case kFnQryBrokerAlgos: {
      const auto q = CallerRecord<CVarneObluQryBrokerTradingAlgosField>(r);
      FormatRequestText(r, "R||%d|1001|%.*s|%.*s|%.*s|", id, QZ_TEXT(q.BrokerID), QZ_TEXT(q.ExchangeID),
                        QZ_TEXT(q.InstrumentID));
      return true;
    }
    case kFnMaxOrderVolume:
    case kFnMaxOrderVolumeClose:
    case kFnCombMaxOrderVolume:
      return BuildMaxVolume(v, r);
    // No text is written and the record is left as it was; false tells the caller that this
    // function number isn't handled here.
    default:
      return false;
  }
}

}  // namespace qz::req
