// Golden query texts: one row per query form. Each row calls the method,
// reads its record off the query-request queue (function number, flags, the
// caller's bytes, no text yet), prints its text as the query-request thread
// does when it sends it, and compares that with the golden text. Then the
// refusals, the texts of queries made before the login, and the bank
// transfers, whose texts are printed at once.
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "session/queues/request_record.h"
#include "tests/api/request_fixture.h"

namespace {

// One golden case. The row's function number is the one in the queued record, which can be longer
// than the number in the text: 61291 is queued for a text that says 6129.
struct QueryRow {
  const char* name;
  std::function<int(CTraderApiImpl*, std::vector<char>* record)> call;  // fills *record with the caller's bytes
  int functionNo;
  char isLast;
  std::string text;
};

// Copies the object representation byte for byte, so the later comparison also covers fields that
// never reach the text.
template <typename Record>
void Keep(const Record& r, std::vector<char>* out) {
  out->assign(reinterpret_cast<const char*>(&r), reinterpret_cast<const char*>(&r) + sizeof(r));
}

// Calls `method` of the interface with a record `fill` has filled and keeps
// its bytes.
template <typename Record, typename Method>
std::function<int(CTraderApiImpl*, std::vector<char>*)> Call(Method method, int requestId,
                                                              std::function<void(Record&)> fill) {
  // Captures by value, because the returned function runs from the rows table after Call's own
  // arguments are gone.
  return [=](CTraderApiImpl* api, std::vector<char>* keep) {
    // Value-initialised, so a field that `fill` leaves alone is an empty string or a zero byte,
    // and rows can rely on that for their unset cases.
    Record r{};
    fill(r);
    // Kept before the method runs, so the expected bytes are what the caller passed in even if the
    // method were to change its argument.
    Keep(r, keep);
    return (api->*method)(&r, requestId);
  };
}

// Adds the tables the golden texts draw on to the base fixture: a trading day, one instrument, one
// order and one bank account. Changing a value here changes the texts of the rows that look it up.
class QueryGoldenTest : public RequestTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, since the lines below fill in the data it prepares.
    RequestTest::SetUp();
    // Printed in the rate and trading-notice rows as 20240105, though no record there carries a
    // day.
    Set(data()->GetTradingDay()->TradingDay, "20240105");
    SQZFInstrInfoField instrument{};
    // Lets a query that names just cu2409 find its exchange number: the market data row for one
    // instrument sets no ExchangeID and still prints X07.
    Set(instrument.InstrumentID, "cu2409");
    Set(instrument.ExchangeID, "SHFE");
    Set(instrument.ExchangeNo, "X07");
    ASSERT_TRUE(data()->GetInstrumentTable()->AddOrUpdate(instrument));
    // Ties the exchange's order number EX55 to LOC12. The order query looks the first up and sends
    // the second.
    AddOrder("300", kFrontId, kSessionId, "EX55", "BUx", "LOC12", '0');
    CVarneObluAccountregisterField bank{};
    // The account of bank 012 as registered at login. Transfers print the account found here, not
    // the one in the caller's record.
    Set(bank.BankID, "012");
    Set(bank.BankAccount, "6222-0001");
    ASSERT_TRUE(data()->GetAccountTable()->AddOrUpdate(bank));
  }

  // The one record on the query-request queue, its text printed as it is
  // sent; fails the test when there is not exactly one.
  SQZFMsgField SentQuery() {
    // Draining empties the queue, so a record left by one row cannot be taken for the next row's.
    const std::vector<SQZFMsgField> queued = Drain(kQueueQueryReq);
    EXPECT_EQ(queued.size(), 1u);
    // The check above does not stop the function, so an empty queue has to be caught before
    // queued[0]; the caller then gets a blank record and fails its comparison.
    if (queued.empty()) return SQZFMsgField{};
    SQZFMsgField record = queued[0];
    EXPECT_EQ(Text(record), "") << "the text waits for the send";
    // Prints into the local copy, standing in for the query-request thread, which does this just
    // before it sends.
    EXPECT_TRUE(api_->BuildQueryText(record));
    return record;
  }
};

using A = CTraderApiImpl;

// Sends each form through the public method and compares the whole text, since a missing or extra
// separator would shift the fields behind it. Request numbers run from 101 upwards, so a text can
// be traced to its row.
TEST_F(QueryGoldenTest, EveryQueryForm) {
  // The texts that start with R share a head. In the first row it is R, an empty field, request
  // 101, function 6145 and broker QB1; other#Desk7, investor QI1 and password Pw!login follow.
  // Where a record has no broker or investor, the login's B0042 and U-login take their places.
  const std::vector<QueryRow> rows = {
      {"orders", Call<CVarneObluQryOrderField>(&A::ReqQryOrder, 101, [](auto& r) {
         // EX55 matches the order added in SetUp and goes out as LOC12, SHFE as X07. The
         // instrument is in the record but not in the text.
         Set(r.BrokerID, "QB1"); Set(r.InvestorID, "QI1"); Set(r.InstrumentID, "cu2409");
         // The start time stays in the record as well; this form prints no time, unlike the trades
         // row.
         Set(r.ExchangeID, "SHFE"); Set(r.ExchangeOrderID, "EX55"); Set(r.InsertTimeStart, "09:00:00");
       }),
       6145, 0, "R||101|6145|QB1|other#Desk7|QI1|Pw!login|LOC12|X07||"},
      {"an order the session does not know", Call<CVarneObluQryOrderField>(&A::ReqQryOrder, 102, [](auto& r) {
         // No order has EX99, so the order field is left empty, and the query still goes out
         // instead of being refused.
         Set(r.BrokerID, "QB1"); Set(r.InvestorID, "QI1"); Set(r.ExchangeID, "SHFE"); Set(r.ExchangeOrderID, "EX99");
       }),
       6145, 0, "R||102|6145|QB1|other#Desk7|QI1|Pw!login||X07||"},
      {"trades", Call<CVarneObluQryTradeField>(&A::ReqQryTrade, 103, [](auto& r) {
         Set(r.BrokerID, "TB1"); Set(r.InvestorID, "TI1"); Set(r.InstrumentID, "cu2409"); Set(r.ExchangeID, "SHFE");
         // Both times follow the password in the text. T1 is not printed, so it survives just in
         // the record's bytes.
         Set(r.TradeID, "T1"); Set(r.TradeTimeStart, "09:00:00"); Set(r.TradeTimeEnd, "10:00:00");
       }),
       6013, 0, "R||103|6013|TB1|other#Desk7|TI1|Pw!login|09:00:00|10:00:00||||X07|cu2409||||a|"},
      {"positions", Call<CVarneObluQryInvestorPositionField>(&A::ReqQryInvestorPosition, 104, [](auto& r) {
         // Without an ExchangeID no exchange number is printed here, although the instrument table
         // could supply X07 for cu2409.
         Set(r.BrokerID, "PB1"); Set(r.InvestorID, "PI1"); Set(r.InstrumentID, "cu2409");
       }),
       6014, 0, "R||104|6014|PB1|other#Desk7|PI1|Pw!login||||||cu2409||1|a|"},
      {"trading account", Call<CVarneObluQryTradingAccountField>(&A::ReqQryTradingAccount, 105, [](auto& r) {
         // The currency becomes a digit: USD prints as 2 here, RMB as 1 in the account registers
         // row and HKD as 3 in the transfers. QueryKind 'x' does not reach the text.
         Set(r.BrokerID, "AB1"); Set(r.InvestorID, "AI1"); Set(r.CurrencyID, "USD"); r.QueryKind = 'x';
       }),
       6114, 0, "R||105|6114|AB1|other#Desk7|AI1|Pw!login|2|"},
      {"investor", Call<CVarneObluQryInvestorField>(&A::ReqQryInvestor, 106, [](auto& r) {
         Set(r.BrokerID, "IB1"); Set(r.InvestorID, "II1");
       }),
       6045, 0, "R||106|6045|IB1|other#Desk7|II1|Pw!login|"},
      {"trading codes", Call<CVarneObluQryTradingCodeField>(&A::ReqQryTradingCode, 107, [](auto& r) {
         // Of the filters, the exchange alone is sent, as X07; C1 and the client type remain in
         // the record.
         Set(r.BrokerID, "CB1"); Set(r.InvestorID, "CI1"); Set(r.ExchangeID, "SHFE"); Set(r.ClientID, "C1");
         r.ClientIDType = '1';
       }),
       6040, 0, "R||107|6040|CB1|other#Desk7|CI1|Pw!login|X07|"},
      {"margin rates", Call<CVarneObluQryInstrumentMarginRateField>(&A::ReqQryInstrumentMarginRate, 108, [](auto& r) {
         // The record names no exchange, so X07 and M-7 have to be found through cu2409. The day
         // comes from the trading day set in SetUp.
         Set(r.BrokerID, "MB1"); Set(r.InvestorID, "MI1"); Set(r.InstrumentID, "cu2409"); r.HedgeFlag = '1';
       }),
       6130, 0, "R||108|6130|MB1|other#Desk7|MI1|Pw!login|20240105|X07|M-7|cu2409|1|a|"},
      {"commission rates", Call<CVarneObluQryInstrumentCommissionRateField>(
           &A::ReqQryInstrumentCommissionRate, 109,
           [](auto& r) { Set(r.BrokerID, "RB1"); Set(r.InvestorID, "RI1"); Set(r.InstrumentID, "cu2409"); }),
       // The login's user, not the record's investor.
       6129, 0, "R||109|6129|RB1|other#Desk7|U-login|Pw!login|20240105|X07|M-7|cu2409|1||"},
      {"exchanges", Call<CVarneObluQryExchangeField>(&A::ReqQryExchange, 110,
                                                      [](auto& r) { Set(r.ExchangeID, "SHFE"); }),
       6038, 0, "R||110|6038|B0042|other#Desk7|U-login|Pw!login|X07|"},
      {"products", Call<CVarneObluQryProductField>(&A::ReqQryProduct, 111, [](auto& r) {
         // Class '6' goes out as 5, so the digit is translated and not copied; the next row shows
         // the same field empty when no class is set.
         Set(r.ProductID, "cu"); r.ProductClass = '6';
       }),
       6168, 0, "R||111|6168|B0042|other#Desk7|U-login|Pw!login||a|5||cu|"},
      {"products of every class", Call<CVarneObluQryProductField>(&A::ReqQryProduct, 112, [](auto& r) {
         Set(r.ProductID, "cu");  // the class left unset: an empty field, the text goes on
       }),
       6168, 0, "R||112|6168|B0042|other#Desk7|U-login|Pw!login||a|||cu|"},
      {"instruments (answered here)", Call<CVarneObluQryInstrumentField>(&A::ReqQryInstrument, 113, [](auto& r) {
         // The text for a locally answered query has its own short form: no R, no login fields,
         // and the exchange as SHFE instead of X07. The product is not part of it.
         Set(r.InstrumentID, "cu2409"); Set(r.ExchangeID, "SHFE"); Set(r.ProductID, "cu");
       }),
       6018, 0, "113|SHFE|cu2409|"},
      {"market data of every instrument",
       Call<CVarneObluQryDepthMarketDataField>(&A::ReqQryDepthMarketData, 114, [](auto& r) { Set(r.InstrumentID, " "); }),
       6150, 0, "R||114|6150|B0042|other#Desk7|U-login|Pw!login||"},
      {"market data of one instrument", Call<CVarneObluQryDepthMarketDataField>(
           &A::ReqQryDepthMarketData, 115, [](auto& r) { Set(r.InstrumentID, "cu2409"); }),
       6017, 0, "R||115|6017|B0042|other#Desk7|U-login|Pw!login|X07|cu2409|1|"},
      {"settlement of a day", Call<CVarneObluQrySettlementInfoField>(&A::ReqQrySettlementInfo, 116, [](auto& r) {
         // Eight digits make it a day: the text has kind 1 before 20240104. This form is queued
         // with its last flag set to 1, unlike most rows.
         Set(r.BrokerID, "SB1"); Set(r.InvestorID, "SI1"); Set(r.TradingDay, "20240104");
       }),
       6072, 1, "R||116|6072|SB1|other#Desk7|SI1|Pw!login|1|20240104|"},
      {"settlement of a month", Call<CVarneObluQrySettlementInfoField>(&A::ReqQrySettlementInfo, 117, [](auto& r) {
         // Six digits make it a month, so the kind becomes 2 and 202312 is sent as it stands.
         Set(r.BrokerID, "SB1"); Set(r.InvestorID, "SI1"); Set(r.TradingDay, "202312");
       }),
       6072, 1, "R||117|6072|SB1|other#Desk7|SI1|Pw!login|2|202312|"},
      {"position details", Call<CVarneObluQryInvestorPositionDetailField>(&A::ReqQryInvestorPositionDetail, 118,
                                                                           [](auto& r) {
         Set(r.BrokerID, "DB1"); Set(r.InvestorID, "DI1"); Set(r.InstrumentID, "cu2409");
       }),
       6151, 0, "R||118|6151|DB1|other#Desk7|DI1|Pw!login|cu2409|"},
      {"notices", Call<CVarneObluQryNoticeField>(&A::ReqQryNotice, 119, [](auto& r) { Set(r.BrokerID, "NB1"); }),
       6091, 0, "R||119|6091|NB1|other#Desk7|U-login|Pw!login|"},
      {"settlement confirmation (answered here)", Call<CVarneObluQrySettlementInfoConfirmField>(
           &A::ReqQrySettlementInfoConfirm, 120, [](auto& r) { Set(r.BrokerID, "KB1"); Set(r.InvestorID, "KI1"); }),
       1002, 1, "R||120|1002|KB1|other#Desk7|KI1|"},
      {"combination position details", Call<CVarneObluQryInvestorPositionCombineDetailField>(
           &A::ReqQryInvestorPositionCombineDetail, 121, [](auto& r) {
             // The combination name is sent whole, space and ampersand included, whereas the
             // maximum volume query for a combination splits it into its legs.
             Set(r.BrokerID, "GB1"); Set(r.InvestorID, "GI1"); Set(r.CombInstrumentID, "SP m1&m2");
           }),
       6152, 0, "R||121|6152|GB1|other#Desk7|GI1|Pw!login|SP m1&m2|"},
      {"margin-monitor key", Call<CVarneObluQryCFMMCTradingAccountKeyField>(
           &A::ReqQryCFMMCTradingAccountKey, 122, [](auto& r) { Set(r.BrokerID, "FB1"); Set(r.InvestorID, "FI1"); }),
       6056, 0, "R||122|6056|FB1|other#Desk7|FI1|Pw!login|"},
      {"warrant offsets", Call<CVarneObluQryEWarrantOffsetField>(&A::ReqQryEWarrantOffset, 123, [](auto& r) {
         Set(r.BrokerID, "WB1"); Set(r.InvestorID, "WI1"); Set(r.ExchangeID, "SHFE"); Set(r.InstrumentID, "cu2409");
       }),
       6097, 0, "R||123|6097|WB1|other#Desk7|WI1|Pw!login|X07|cu2409|"},
      {"exchange margin rates", Call<CVarneObluQryExchangeMarginRateField>(&A::ReqQryExchangeMarginRate, 124,
                                                                            [](auto& r) {
         // EB1 is kept in the record but not sent: the text has the login's broker B0042 and user
         // U-login.
         Set(r.BrokerID, "EB1"); Set(r.InstrumentID, "cu2409"); r.HedgeFlag = '1';
       }),
       6128, 0, "R||124|6128|B0042|other#Desk7|U-login|Pw!login|20240105|X07|M-7|||2|a|cu2409|"},
      {"product exchange rate", Call<CVarneObluQryProductExchangeRateField>(
           &A::ReqQryProductExchangeRate, 125, [](auto& r) { Set(r.ProductID, "cu2409"); }),
       6169, 0, "R||125|6169|B0042|other#Desk7|U-login|Pw!login|X07|cu2409|"},
      {"option trade cost", Call<CVarneObluQryOptionInstrTradeCostField>(&A::ReqQryOptionInstrTradeCost, 126,
                                                                          [](auto& r) {
         // Hedge flag '3' is the last field printed; the next row leaves it unset and gets an
         // empty field there.
         Set(r.BrokerID, "OB1"); Set(r.InvestorID, "OI1"); Set(r.InstrumentID, "cu2409"); r.HedgeFlag = '3';
         // The price is not sent, so 12.5 can be checked in the record's bytes alone.
         r.InputPrice = 12.5;
       }),
       6284, 0, "R||126|6284|OB1|other#Desk7|OI1|Pw!login|X07|cu2409|3|"},
      {"option trade cost of every hedge flag", Call<CVarneObluQryOptionInstrTradeCostField>(
           &A::ReqQryOptionInstrTradeCost, 127,
           [](auto& r) { Set(r.BrokerID, "OB1"); Set(r.InvestorID, "OI1"); Set(r.InstrumentID, "cu2409"); }),
       6284, 0, "R||127|6284|OB1|other#Desk7|OI1|Pw!login|X07|cu2409||"},
      {"option commission rates", Call<CVarneObluQryOptionInstrCommRateField>(&A::ReqQryOptionInstrCommRate, 128,
                                                                               [](auto& r) {
         // Queued as 61291 but sent as 6129, the number the commission rates row also sends. The
         // queued number keeps the two forms apart, and this one prints the record's investor PI2
         // where the other prints the login's user.
         Set(r.BrokerID, "PB2"); Set(r.InvestorID, "PI2"); Set(r.InstrumentID, "cu2409");
       }),
       61291, 0, "R||128|6129|PB2|other#Desk7|PI2|Pw!login|20240105|X07|M-7|cu2409|1|1|"},
      {"exercise orders", Call<CVarneObluQryExecOrderField>(&A::ReqQryExecOrder, 129, [](auto& r) {
         // SetUp adds no such option, so X07 has to come from the SHFE in the record. The queued
         // number 62572 differs from the 62573 of the locks row, while both texts say 6257.
         Set(r.BrokerID, "XB1"); Set(r.InvestorID, "XI1"); Set(r.InstrumentID, "m2409-C-3000"); Set(r.ExchangeID, "SHFE");
       }),
       62572, 0, "R||129|6257|XB1|other#Desk7|XI1|Pw!login|X07|M-7|m2409-C-3000|||||"},
      {"requests for quote", Call<CVarneObluQryForQuoteField>(&A::ReqQryForQuote, 130, [](auto& r) {
         // This form prints the market code M-7 but no exchange number, though the record names
         // SHFE.
         Set(r.BrokerID, "FQ1"); Set(r.InvestorID, "FQI"); Set(r.InstrumentID, "IO2409"); Set(r.ExchangeID, "SHFE");
       }),
       6283, 0, "R||130|6283|FQ1|other#Desk7|FQI|Pw!login|M-7|IO2409||||"},
      {"quotes", Call<CVarneObluQryQuoteField>(&A::ReqQryQuote, 131, [](auto& r) {
         Set(r.BrokerID, "QQ1"); Set(r.InvestorID, "QQI"); Set(r.InstrumentID, "IO2410"); Set(r.ExchangeID, "SHFE");
         // Unlike the order query, the exchange's quote number is sent unchanged, as QS7, followed
         // by both times.
         Set(r.ExchangeQuoteID, "QS7"); Set(r.InsertTimeStart, "09:15:00"); Set(r.InsertTimeEnd, "11:30:00");
       }),
       6166, 0, "R||131|6166|QQ1|other#Desk7|QQI|Pw!login|X07|IO2410|||QS7|09:15:00|11:30:00|"},
      {"locks", Call<CVarneObluQryLockField>(&A::ReqQryLock, 132, [](auto& r) {
         // C1spec is neither in the record nor set in this file's SetUp; the query adds it from
         // the session's data. The open-volume row below prints the same code.
         Set(r.BrokerID, "LB1"); Set(r.InvestorID, "LI1"); Set(r.InstrumentID, "510050"); Set(r.ExchangeID, "SHFE");
       }),
       62573, 0, "R||132|6257|LB1|other#Desk7|LI1|Pw!login|X07|M-7||C1spec|||510050|"},
      {"lock positions", Call<CVarneObluQryLockPositionField>(&A::ReqQryLockPosition, 133, [](auto& r) {
         // The instrument is printed twice, once after the market code and again near the end.
         Set(r.BrokerID, "LP1"); Set(r.InvestorID, "LPI"); Set(r.InstrumentID, "510050"); Set(r.ExchangeID, "SHFE");
       }),
       62534, 0, "R||133|6253|LP1|other#Desk7|LPI|Pw!login|X07|M-7|510050|C1spec||4|510050||"},
      {"function 6256", Call<CVarneObluQryFn6256Field>(&A::ReqQryFn6256, 134, [](auto& r) {
         // The record has no investor here, so the login's U-login is printed next to the record's
         // own broker FN1.
         Set(r.BrokerID, "FN1");
         // Seven bytes are the six characters and the terminator. With the instrument lying over
         // ExchangeID, X07 in the text has to be found from cu2409.
         std::memcpy(r.ExchangeID, "cu2409", 7);  // the instrument spans ExchangeID and Reserved
       }),
       6256, 0, "R||134|6256|FN1|other#Desk7|U-login|Pw!login|X07|cu2409|a|"},
      {"combination actions", Call<CVarneObluQryCombActionField>(&A::ReqQryCombAction, 135, [](auto& r) {
         // The combination name is not printed at all; SHFE gives both M-7 and the X07 at the end.
         Set(r.BrokerID, "CA1"); Set(r.InvestorID, "CAI"); Set(r.InstrumentID, "SP m1&m2"); Set(r.ExchangeID, "SHFE");
       }),
       6329, 0, "R||135|6329|CA1|other#Desk7|CAI|Pw!login|M-7|||||1|0|X07|"},
      {"transfer serials", Call<CVarneObluQryTransferSerialField>(&A::ReqQryTransferSerial, 136, [](auto& r) {
         // The account ACC7 takes the place the investor has in other forms. The bank code is not
         // sent.
         Set(r.BrokerID, "BK1"); Set(r.AccountID, "ACC7"); Set(r.BankID, "012");
       }),
       6043, 0, "R||136|6043|BK1|other#Desk7|ACC7|Pw!login|"},
      {"account registers", Call<CVarneObluQryAccountregisterField>(&A::ReqQryAccountregister, 137, [](auto& r) {
         // Here the login's user is printed and ACC8 is not, the reverse of the row above. RMB
         // becomes the closing 1, and the queued 60421 tells this form from the contract banks,
         // which also send 6042.
         Set(r.BrokerID, "BK2"); Set(r.AccountID, "ACC8"); Set(r.BankID, "012"); Set(r.CurrencyID, "RMB");
       }),
       60421, 0, "R||137|6042|BK2|other#Desk7|U-login|Pw!login|1|"},
      {"contract banks", Call<CVarneObluQryContractBankField>(&A::ReqQryContractBank, 138, [](auto& r) {
         // Bank 012 is not part of the text, so it can be seen in the record's bytes alone.
         Set(r.BrokerID, "BK3"); Set(r.BankID, "012");
       }),
       6042, 0, "R||138|6042|BK3|other#Desk7|U-login|Pw!login|"},
      {"trading notices", Call<CVarneObluQryTradingNoticeField>(&A::ReqQryTradingNotice, 139, [](auto& r) {
         // The trading day from SetUp is printed twice at the end of the text.
         Set(r.BrokerID, "TN1"); Set(r.InvestorID, "TNI");
       }),
       6090, 0, "R||139|6090|TN1|other#Desk7|TNI|Pw!login|1||20240105|20240105|"},
      {"broker parameters", Call<CVarneObluQryBrokerTradingParamsField>(&A::ReqQryBrokerTradingParams, 140,
                                                                         [](auto& r) {
         Set(r.BrokerID, "BP1"); Set(r.InvestorID, "BPI");
       }),
       6026, 0, "R||140|6026|BP1|other#Desk7|BPI|Pw!login|2||ACCFRZ|"},
      {"broker algorithms (answered here)", Call<CVarneObluQryBrokerTradingAlgosField>(
           &A::ReqQryBrokerTradingAlgos, 141,
           [](auto& r) { Set(r.BrokerID, "BA1"); Set(r.ExchangeID, "DCE"); Set(r.InstrumentID, "m2409"); }),
       1001, 0, "R||141|1001|BA1|DCE|m2409|"},
      {"maximum volume to open", Call<CVarneObluQueryMaxOrderVolumeField>(&A::ReqQueryMaxOrderVolume, 142,
                                                                           [](auto& r) {
         // Open flag '0' with a plain instrument selects function 6044.
         Set(r.BrokerID, "QB1"); Set(r.InvestorID, "QI1"); Set(r.InstrumentID, "al2405"); r.Direction = '1';
         // MaxVolume is filled in by the caller but never printed, so 99 must not show up in the
         // text.
         r.OpenCloseFlag = '0'; r.HedgeFlag = '4'; r.MaxVolume = 99; Set(r.ExchangeID, "SHFE");
       }),
       6044, 0, "R||142|6044|QB1|other#Desk7|QI1|Pw!login|al2405|X07||1|3|C1spec|"},
      {"maximum volume to close", Call<CVarneObluQueryMaxOrderVolumeField>(&A::ReqQueryMaxOrderVolume, 143,
                                                                            [](auto& r) {
         // Close flag '1' selects 6068 in place of 6044, with a different order of fields: there
         // is no empty field between X07 and the direction.
         Set(r.BrokerID, "QB2"); Set(r.InvestorID, "QI2"); Set(r.InstrumentID, "al2406"); r.Direction = '0';
         r.OpenCloseFlag = '1'; r.HedgeFlag = '1'; Set(r.ExchangeID, "SHFE");
       }),
       6068, 0, "R||143|6068|QB2|other#Desk7|QI2|Pw!login|al2406|X07|0|0|||"},
      {"maximum volume of a combination", Call<CVarneObluQueryMaxOrderVolumeField>(&A::ReqQueryMaxOrderVolume, 144,
                                                                                    [](auto& r) {
         // The combination name decides the form: the flag is '0' as in the opening row, yet 6108
         // is chosen. "SP al1&al2" is cut into SP, al1 and al2, each in a field of its own.
         Set(r.BrokerID, "QB3"); Set(r.InvestorID, "QI3"); Set(r.InstrumentID, "SP al1&al2"); r.Direction = '1';
         r.OpenCloseFlag = '0'; r.HedgeFlag = '2'; Set(r.ExchangeID, "SHFE");
       }),
       6108, 0, "R||144|6108|QB3|other#Desk7|QI3|Pw!login|C2arb|X07|M-7|SP|1|2|al1|al2|||0|"},
  };

  for (const QueryRow& row : rows) {
    SCOPED_TRACE(row.name);
    // Filled by the row's call below with the bytes the method was given.
    std::vector<char> caller;
    EXPECT_EQ(row.call(api_, &caller), 0);
    // An accepted query leaves no trade request and no local error reply; draining also keeps
    // these queues empty for the next row.
    EXPECT_TRUE(Drain(kQueueTradeReq).empty());
    EXPECT_TRUE(Drain(kQueueTradeRsp).empty());
    const SQZFMsgField record = SentQuery();
    // Compares the text, the queued function number, the last flag and the caller's bytes in one
    // step.
    ExpectRequest(record, row.text, row.functionNo, row.isLast, caller);
  }
}

// The local refusals: what the method returns and what it answers on the
// trade-reply queue (the common local error), and that nothing reaches the
// query-request queue.
TEST_F(QueryGoldenTest, RefusalsQueueNothing) {
  // In these rows a negative result of -5, -6 or -7 comes with a local error record of the same
  // number without its sign, while 15 and -1 come with none.
  struct Refusal {
    const char* name;
    // Stated for each row, because a state set for one row would otherwise stay in force for the
    // next.
    int state;
    std::function<int(CTraderApiImpl*)> call;
    int result;
    int localError;  // 0: no local error record
    // Null wherever localError is 0; the loop leaves such rows before it reads the text.
    const char* text;
  };
  const std::vector<Refusal> refusals = {
      // Every query with a record refuses a null one, with its own name.
      {"null order query", kSessionSynchronised, [](A* a) { return a->ReqQryOrder(nullptr, 1); }, -6, 6,
       "接口ReqQryOrder入参为空!"},
      {"null position query before the login", kSessionFrontFound,
       [](A* a) { return a->ReqQryInvestorPosition(nullptr, 2); }, -6, 6, "接口ReqQryInvestorPosition入参为空!"},
      {"null option trade cost", kSessionSynchronised, [](A* a) { return a->ReqQryOptionInstrTradeCost(nullptr, 3); },
       -6, 6, "接口ReqQryOptionInstrTradeCost入参为空!"},
      {"null maximum volume", kSessionSynchronised, [](A* a) { return a->ReqQueryMaxOrderVolume(nullptr, 4); }, -6, 6,
       "接口ReqQueryMaxOrderVolume入参为空!"},
      {"null market data", kSessionSynchronised, [](A* a) { return a->ReqQryDepthMarketData(nullptr, 5); }, -6, 6,
       "接口ReqQryDepthMarketData入参为空!"},
      // A separator in a text would shift every later field.
      {"separator in an instrument", kSessionSynchronised,
       [](A* a) {
         CVarneObluQryInvestorPositionField r{};
         // Printed as it is, this value would become two fields, cu24 and 09. The method returns
         // 15 and queues no reply.
         Set(r.InstrumentID, "cu24|09");
         return a->ReqQryInvestorPosition(&r, 6);
       },
       15, 0, nullptr},
      {"separator in a broker", kSessionSynchronised,
       [](A* a) {
         CVarneObluQryNoticeField r{};
         Set(r.BrokerID, "B|1");
         return a->ReqQryNotice(&r, 7);
       },
       15, 0, nullptr},
      {"separator in a bank code", kSessionSynchronised,
       [](A* a) {
         CVarneObluQryContractBankField r{};
         // The separator is refused although the contract banks text does not print the bank code
         // at all.
         Set(r.BankID, "0|");
         return a->ReqQryContractBank(&r, 8);
       },
       15, 0, nullptr},
      {"maximum volume with an unset direction", kSessionSynchronised,
       [](A* a) {
         // Direction stays a zero byte, which is neither '0' nor '1', so no form can be chosen for
         // it.
         CVarneObluQueryMaxOrderVolumeField r{};
         Set(r.InstrumentID, "cu2409");
         r.HedgeFlag = '1';
         return a->ReqQueryMaxOrderVolume(&r, 9);
       },
       15, 0, nullptr},
      // Queries that need the synchronised session.
      {"margin rates before the login", kSessionFrontFound,
       [](A* a) {
         // An empty record will do: the refusal expected here depends on the session's state and
         // not on the fields.
         CVarneObluQryInstrumentMarginRateField r{};
         return a->ReqQryInstrumentMarginRate(&r, 10);
       },
       -7, 7, "客户尚未登陆!"},
      {"instruments before the login", kSessionLoggedOut,
       [](A* a) {
         // This query is answered locally, yet it still needs the synchronised session.
         CVarneObluQryInstrumentField r{};
         return a->ReqQryInstrument(&r, 11);
       },
       -7, 7, "客户尚未登陆!"},
      {"broker algorithms while disconnected", kSessionDisconnected,
       [](A* a) {
         CVarneObluQryBrokerTradingAlgosField r{};
         return a->ReqQryBrokerTradingAlgos(&r, 12);
       },
       -7, 7, "客户尚未登陆!"},
      {"parked orders", kSessionSynchronised, [](A* a) { return a->ReqQryParkedOrder(nullptr, 13); }, -5, 5,
       "接口ReqQryParkedOrder尚未实现!"},
      {"parked order actions", kSessionSynchronised, [](A* a) { return a->ReqQryParkedOrderAction(nullptr, 14); },
       -5, 5, "接口ReqQryParkedOrderAction尚未实现!"},
      {"transfer bank (not provided)", kSessionSynchronised, [](A* a) { return a->ReqQryTransferBank(nullptr, 15); },
       -1, 0, nullptr},
      {"exchange rates (not provided)", kSessionSynchronised, [](A* a) { return a->ReqQryExchangeRate(nullptr, 16); },
       -1, 0, nullptr},
      {"slot 75 (not provided)", kSessionSynchronised, [](A* a) { return a->ReqReserved75(nullptr, 17); }, -1, 0,
       nullptr},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    // Set before the call, since the method reads the state to decide whether to refuse.
    data()->SetConnectState(refusal.state);
    EXPECT_EQ(refusal.call(api_), refusal.result);
    // Checked for each refusal, with or without an error record: nothing may be left for the
    // query-request thread to send.
    EXPECT_TRUE(Drain(kQueueQueryReq).empty());
    const std::vector<SQZFMsgField> answered = Drain(kQueueTradeRsp);
    if (refusal.localError == 0) {
      EXPECT_TRUE(answered.empty());
      // Without an expected error there is nothing to compare, and refusal.text is null.
      continue;
    }
    // Has to stop the test when it fails, because the next lines index the first element.
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_EQ(answered[0].RspInfo.ErrorID, refusal.localError);
    EXPECT_EQ(Text(answered[0]), refusal.text);
  }
}

// A query that needs no synchronised session is held back, not refused; its
// text is printed when it goes out, with the login block and tables of that
// moment.
TEST_F(QueryGoldenTest, AQueryMadeBeforeTheLoginCarriesTheLoginOfItsSend) {
  // Puts the session back to its condition before login; with the exchange table emptied as well,
  // X07 can no longer be looked up.
  data()->SetConnectState(kSessionFrontFound);
  data()->ResetSession();
  data()->GetExchangeTable()->Clear();
  CVarneObluQryTradeField r{};
  Set(r.BrokerID, "TB1");
  Set(r.InvestorID, "TI1");
  Set(r.ExchangeID, "SHFE");
  // Accepted with 0 although the session is not synchronised, where the margin rates query returns
  // -7.
  ASSERT_EQ(api_->ReqQryTrade(&r, 150), 0);
  std::vector<SQZFMsgField> queued = Drain(kQueueQueryReq);
  ASSERT_EQ(queued.size(), 1u);
  // Nothing is printed at this point, so no old password or exchange number can be stored with the
  // waiting record.
  EXPECT_EQ(Text(queued[0]), "");

  // The login happens meanwhile.
  SetLoginBlock("Later!pw");
  SQZFExchangeInfoField exchange{};
  Set(exchange.ExchangeID, "SHFE");
  // X08 and Later!pw differ from the fixture's X07 and Pw!login, so the final text shows which
  // login it was printed from.
  Set(exchange.ExchangeNo, "X08");
  Set(exchange.MarketCode, "M-8");
  ASSERT_TRUE(data()->GetExchangeTable()->AddOrUpdate(exchange));
  data()->SetConnectState(kSessionSynchronised);

  ASSERT_TRUE(api_->BuildQueryText(queued[0]));
  // Broker and investor are the record's, fixed when the call was made; the password and X08 date
  // from the moment of printing.
  EXPECT_EQ(Text(queued[0]), "R||150|6013|TB1|other#Desk7|TI1|Later!pw||||||X08|||||a|");
}

TEST_F(QueryGoldenTest, ARecordThatIsNoQueryGetsNoText) {
  SQZFMsgField record{};
  // The instance number is this interface's own, which leaves the function number as the reason
  // for getting no text.
  record.InstanceNo = api_->GetInstanceNo();
  record.FunctionNo = 6021;
  EXPECT_FALSE(api_->BuildQueryText(record));
  EXPECT_EQ(Text(record), "");
}

// --- bank transfers ------------------------------------------------------------

CVarneObluBankTransferField Transfer(double amount) {
  // A complete transfer record. The two passwords differ so that a swap would show in the text,
  // and the trade code is the same for both directions: the 01 or 02 that is sent depends on the
  // method called.
  CVarneObluBankTransferField r{};
  Set(r.TradeCode, "202001");
  Set(r.BankID, "012");
  Set(r.BankBranchID, "0001");
  Set(r.BrokerID, "TBK");
  Set(r.BankAccount, "6222-0001");
  Set(r.BankPassword, "Bank#pw9");
  Set(r.AccountID, "ACC9");
  Set(r.Password, "Fund#pw8");
  Set(r.CurrencyID, "HKD");
  r.Amount1 = amount;
  r.Amount2 = 77;  // not the amount that is sent
  return r;
}

// Transfers are printed inside the call, so the texts are read straight off the queues with no
// BuildQueryText step.
TEST_F(QueryGoldenTest, BankTransferTexts) {
  CVarneObluBankTransferField in = Transfer(1234.5);
  ASSERT_EQ(api_->ReqFromBankToFutureByFuture(&in, 160), 0);
  CVarneObluBankTransferField out = Transfer(20);
  // The record still holds 6222-0001, but the text's account field is empty, which shows that the
  // account is taken from the registered ones.
  Set(out.BankID, "999");  // no account registered for it
  ASSERT_EQ(api_->ReqFromFutureToBankByFuture(&out, 161), 0);
  CVarneObluBankAccountQueryField balance{};
  Set(balance.BankID, "012");
  // A marker value: the text must have the login's B0042 in its place.
  Set(balance.BrokerID, "not-sent");
  Set(balance.AccountID, "ACC9");
  Set(balance.Password, "Fund#pw8");
  Set(balance.BankPassword, "Bank#pw9");
  Set(balance.CurrencyID, "RMB");
  ASSERT_EQ(api_->ReqQueryBankAccountMoneyByFuture(&balance, 162), 0);

  // The record areas carry the caller's record without its passwords.
  for (auto* r : {&in, &out}) {
    // Done after the calls, which need the passwords for the text. From here on these copies are
    // what the queued record area should look like.
    std::memset(r->Password, 0, sizeof(r->Password));
    std::memset(r->BankPassword, 0, sizeof(r->BankPassword));
  }
  std::memset(balance.Password, 0, sizeof(balance.Password));
  std::memset(balance.BankPassword, 0, sizeof(balance.BankPassword));
  // The two transfers are on the trade-request queue, while the balance query goes to the
  // query-request queue and is drained separately below.
  const std::vector<SQZFMsgField> transfers = Drain(kQueueTradeReq);
  ASSERT_EQ(transfers.size(), 2u);
  // The queued number holds the direction, 60411 into futures and 60412 out; both texts say 6041
  // and give the direction as 01 or 02.
  EXPECT_EQ(transfers[0].FunctionNo, 60411);
  EXPECT_EQ(Text(transfers[0]),
            "R||160|6041|TBK|other#Desk7|ACC9|Fund#pw8|Bank#pw9|1234.500000|01|012|6222-0001|3||");
  // Compares the whole record, so a password left in the queued copy would fail here even though
  // the text has to carry both.
  EXPECT_EQ(std::memcmp(transfers[0].Record, &in, sizeof(in)), 0);
  EXPECT_EQ(transfers[1].FunctionNo, 60412);
  EXPECT_EQ(Text(transfers[1]), "R||161|6041|TBK|other#Desk7|ACC9|Fund#pw8|Bank#pw9|20.000000|02|999||3||");
  const std::vector<SQZFMsgField> queries = Drain(kQueueQueryReq);
  ASSERT_EQ(queries.size(), 1u);
  EXPECT_EQ(queries[0].FunctionNo, 60415);
  // The login's broker; no amount.
  EXPECT_EQ(Text(queries[0]), "R||162|6041|B0042|other#Desk7|ACC9|Fund#pw8|Bank#pw9||05|012|6222-0001|1||");
  EXPECT_EQ(std::memcmp(queries[0].Record, &balance, sizeof(balance)), 0);

  // Synchronised by the one-answer query the registers are not loaded.
  api_->GetSession()->SyncBy6250 = 1;
  in = Transfer(1234.5);
  // The record was built anew because its passwords had been blanked above. With the flag set, the
  // account field is empty even for bank 012, which has a registered account; the rest matches
  // request 160.
  ASSERT_EQ(api_->ReqFromBankToFutureByFuture(&in, 163), 0);
  const std::vector<SQZFMsgField> short_path = Drain(kQueueTradeReq);
  ASSERT_EQ(short_path.size(), 1u);
  EXPECT_EQ(Text(short_path[0]), "R||163|6041|TBK|other#Desk7|ACC9|Fund#pw8|Bank#pw9|1234.500000|01|012||3||");
}

TEST_F(QueryGoldenTest, BankTransferRefusals) {
  // Covers values that a plain comparison can miss: NaN is false against any bound, so a test for
  // `amount <= 0` would let it pass, and positive infinity is greater than zero.
  const double amounts[] = {0.0, -5.0, -0.0, std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (double amount : amounts) {
    SCOPED_TRACE(amount);
    CVarneObluBankTransferField r = Transfer(amount);
    EXPECT_EQ(api_->ReqFromFutureToBankByFuture(&r, 170), -8);
    EXPECT_TRUE(Drain(kQueueTradeReq).empty());
    const std::vector<SQZFMsgField> answered = Drain(kQueueTradeRsp);
    ASSERT_EQ(answered.size(), 1u);
    // The error reply carries the number of the refused call, 60412, so the caller can tell which
    // request it answers.
    EXPECT_EQ(answered[0].FunctionNo, 60412);
    EXPECT_EQ(answered[0].RspInfo.ErrorID, 8);
  }
  EXPECT_EQ(api_->ReqFromBankToFutureByFuture(nullptr, 171), -6);
  EXPECT_EQ(api_->ReqQueryBankAccountMoneyByFuture(nullptr, 172), -6);
  CVarneObluBankTransferField bad = Transfer(10);
  // The separator check covers the password fields too, since they are printed into the same text.
  Set(bad.BankPassword, "p|w");
  EXPECT_EQ(api_->ReqFromBankToFutureByFuture(&bad, 173), 15);
  // From here on the record is valid and the state is the cause of the refusal, for the transfer
  // and the balance query alike.
  data()->SetConnectState(kSessionFrontFound);
  CVarneObluBankTransferField early = Transfer(10);
  EXPECT_EQ(api_->ReqFromBankToFutureByFuture(&early, 174), -7);
  CVarneObluBankAccountQueryField balance{};
  EXPECT_EQ(api_->ReqQueryBankAccountMoneyByFuture(&balance, 175), -7);
  EXPECT_TRUE(Drain(kQueueTradeReq).empty());
  EXPECT_TRUE(Drain(kQueueQueryReq).empty());
  // The two null records and the two calls before login each leave an error reply; the separator
  // refusal leaves none, hence four out of five.
  EXPECT_EQ(Drain(kQueueTradeRsp).size(), 4u);
}

// Goes through an accepted transfer, one refused for its amount, and a balance query, since each
// could write its record to the log.
TEST_F(QueryGoldenTest, BankPasswordsReachNoLogLine) {
  CVarneObluBankTransferField in = Transfer(10);
  ASSERT_EQ(api_->ReqFromBankToFutureByFuture(&in, 180), 0);
  CVarneObluBankTransferField refused = Transfer(-1);
  ASSERT_EQ(api_->ReqFromFutureToBankByFuture(&refused, 181), -8);
  CVarneObluBankAccountQueryField balance{};
  Set(balance.Password, "Fund#pw8");
  Set(balance.BankPassword, "Bank#pw9");
  ASSERT_EQ(api_->ReqQueryBankAccountMoneyByFuture(&balance, 182), 0);
  // Guards against an empty pass: with no log lines at all, the loop's checks would succeed
  // without having looked at anything.
  bool traced = false;
  for (const std::string& line : LogLines()) {
    EXPECT_EQ(line.find("Fund#pw8"), std::string::npos) << line;
    EXPECT_EQ(line.find("Bank#pw9"), std::string::npos) << line;
    // Stays true once a line with the transfer's log name has been seen, which shows that the call
    // was in fact logged.
    traced = traced || line.find("ReqFromBankToFutureByFuture_Log") != std::string::npos;
  }
  EXPECT_TRUE(traced);
}

}  // namespace
