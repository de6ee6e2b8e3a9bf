// Golden request texts of the extension interfaces' 41 queries: one row per
// query, read off the query-request queue with its function number, is-last
// flag and record area (the caller's bytes where the answer reads them),
// the text made when the query was asked. Then the refusals every query
// shares.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "QZCosApi.h"
#include "QZOptionApi.h"
#include "QZVocApi.h"
#include "session/queues/ext_query_numbers.h"
#include "session/queues/request_record.h"
#include "tests/api/request_fixture.h"

namespace {

using QuazmereAPI::CQZCosApi;
using QuazmereAPI::CQZOptionApi;
using QuazmereAPI::CQZVocApi;

// Bundles the three interfaces so that a row can name the one it calls by a pointer to member,
// such as &Ext::voc. Run supplies the loaded interfaces when it makes the call.
struct Ext {
  CQZCosApi* cos;
  CQZOptionApi* option;
  CQZVocApi* voc;
};

// One query: the call (with the record it sends), what the queue carries.
struct QueryRow {
  const char* name;
  std::function<int(Ext&, std::vector<char>* copied)> call;  // *copied: the bytes the record area carries
  int functionNo;
  std::string text;
  // Given as the numbers 1 and 0, not the characters '1' and '0'. The three rows that ask for open
  // positions or open combinations expect 0, all others 1.
  char isLast;
};

// Calls `method` of an interface with a record `fill` has filled; with
// `copied` the record is the one the message carries (its first `copy`
// bytes, all when 0).
template <typename Api, typename Record, typename Method>
std::function<int(Ext&, std::vector<char>*)> Ask(Api* Ext::*api, Method method, int requestId,
                                                 std::function<void(Record&)> fill, bool copied = false,
                                                 std::size_t copy = 0) {
  // Everything is captured by value, as the returned function runs after Ask has ended. Fill
  // functions that capture by reference stay usable because Run makes the calls before the test
  // body, which owns what they refer to, comes to its end.
  return [=](Ext& e, std::vector<char>* keep) {
    // The braces zero the record, so a field that fill leaves alone is an empty text or a NUL
    // code. Whatever shows up in a request text was therefore set by the row, the session or the
    // query itself.
    Record r{};
    fill(r);
    if (copied) {
      const char* bytes = reinterpret_cast<const char*>(&r);
      // The bytes are taken before the call, so they are what the caller handed over even if the
      // method changed its argument. Without `copied` the vector stays empty.
      keep->assign(bytes, bytes + (copy != 0 ? copy : sizeof(r)));
    }
    // The inner .* picks the interface pointer out of Ext, the outer ->* calls the method on it.
    // The record is a local that ends with this call, while Run reads the queue afterwards, so a
    // queued message must not depend on the caller's record still being there.
    return ((e.*api)->*method)(&r, requestId);
  };
}

struct CosSpi : QuazmereAPI::CQZCosSpi {};
struct OptionSpi : QuazmereAPI::CQZOptionSpi {};
struct VocSpi : QuazmereAPI::CQZVocSpi {};

// Loads the three interfaces over one session in SetUp, then lets each test hand its rows to Run
// or call the interfaces directly. GoogleTest makes a new fixture object for every test, so ext_
// and the callback objects do not carry over.
class ExtQueryTest : public RequestTest {
 protected:
  void SetUp() override {
    RequestTest::SetUp();
    // The conditional-order query is refused with -4 while this is 0, as RefusedLocally shows, so
    // it must be set before the rows run.
    api_->GetSession()->CosRight = 1;
    // Rows 311 to 313 (commission and margin rates) expect this day right after the password
    // although their records do not hold it. The other rows that show 20240105 set it in their
    // record.
    Set(data()->GetTradingDay()->TradingDay, "20240105");
    // The account password the option queries' UA and RA forms send.
    SQZFLoginInfoField login;
    // SetLoginInfo replaces the whole block and joins the request header anew, so the current
    // block is read, changed in one field and put back. A fresh block with only the account
    // password would lose the broker, user and login password the texts expect.
    data()->GetLoginInfo(&login);
    Set(login.AccountPassword, "Acct!pw");
    data()->SetLoginInfo(login);
    // The numbers 0, 1 and 2 select the interface, and static_cast checks nothing at run time, so
    // the number, the callback object and the target type of a line must belong together.
    ext_.cos = static_cast<CQZCosApi*>(api_->LoadExtApi(&cosSpi_, 0));
    ext_.option = static_cast<CQZOptionApi*>(api_->LoadExtApi(&optionSpi_, 1));
    ext_.voc = static_cast<CQZVocApi*>(api_->LoadExtApi(&vocSpi_, 2));
    // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no row is called through a
    // null interface pointer.
    ASSERT_NE(ext_.cos, nullptr);
    ASSERT_NE(ext_.option, nullptr);
    ASSERT_NE(ext_.voc, nullptr);
  }

  // Runs the rows one after another on the same session. Each must return 0, leave the
  // trade-response queue empty and put exactly one message on the query-request queue, which is
  // then compared with what the row expects.
  void Run(const std::vector<QueryRow>& rows) {
    for (const QueryRow& row : rows) {
      SCOPED_TRACE(row.name);
      std::vector<char> copied;
      EXPECT_EQ(row.call(ext_, &copied), 0);
      EXPECT_TRUE(Drain(kQueueTradeRsp).empty()) << "nothing refused";
      const std::vector<SQZFMsgField> queued = Drain(kQueueQueryReq);
      // Fatal because queued[0] is read next. It leaves Run at once, so the rows after such a
      // failure are not tried, whereas a failed EXPECT lets the loop go on.
      ASSERT_EQ(queued.size(), 1u);
      ExpectRequest(queued[0], row.text, row.functionNo, row.isLast, copied);
    }
  }

  CosSpi cosSpi_;
  OptionSpi optionSpi_;
  VocSpi vocSpi_;
  Ext ext_{};
};

using Cos = CQZCosApi;
using Opt = CQZOptionApi;
using Voc = CQZVocApi;

// In these texts R and an empty field are followed by the request id, the function number, the
// broker, other#Desk7, the user and the password, then the query's own fields. No row sets B0042
// or U-login, so where these appear the query does not take that id from the record; RB1, OB1 and
// RI1 show that it does.
TEST_F(ExtQueryTest, ConditionalOrderAndOptionQueries) {
  // Generic, so that one helper serves every record type with these two fields. The values differ
  // from the login's, which lets a text show the source it was built from.
  auto identified = [](auto& r) {
    Set(r.BrokerID, "RB1");
    Set(r.InvestorID, "RI1");
  };
  Run({
      {"conditional orders", Ask<Cos, CQZConditionalOrderActionField>(&Ext::cos, &Cos::ReqQueryConditionalOrder, 201,
                                                                      [&](auto& r) {
                                                                        identified(r);
                                                                        r.ConditionalOrderNo = 55;
                                                                        // The text ends with 55 and one empty field, so this
                                                                        // action code is expected not to be sent.
                                                                        r.ActionCode = '3';
                                                                      }),
       kFnQryConditionalOrder, "R||201|6078|RB1|other#Desk7|RI1|Pw!login|55||", 1},
      {"profit-and-loss orders",
       Ask<Cos, CQZProfitAndLossOrderActionField>(&Ext::cos, &Cos::ReqQueryProfitAndLossOrder, 202,
                                                  [&](auto& r) {
                                                    identified(r);
                                                    r.ProfitAndLossOrderNo = 66;
                                                    Set(r.OrderRef, "OR6");
                                                    // The text carries the exchange by its number, X07,
                                                    // not by the id SHFE. The id is looked up: the
                                                    // margin-rate row that names NOPE gets an empty
                                                    // field instead.
                                                    Set(r.ExchangeID, "SHFE");
                                                    Set(r.InstrumentID, "cu2409");
                                                  }),
       kFnQryProfitAndLossOrder, "R||202|6074|RB1|other#Desk7|RI1|Pw!login|66|OR6|X07|cu2409|", 1},
      {"6256", Ask<Opt, CQZQryOptionFn6256Field>(&Ext::option, &Opt::ReqQryOptionFn6256, 203, [](auto& r) {
         Set(r.BrokerID, "unsent");
         // This query sends the exchange twice, first as the number X07 and then as the id SHFE.
         // The a after it is set by no field of the row, and the broker set above must not appear.
         Set(r.ExchangeID, "SHFE");
       }),
       kFnQryOptionFn6256, "R||203|6256|B0042|other#Desk7|U-login|Pw!login|X07|SHFE|a|", 1},
      {"6258", Ask<Opt, CQZQryOptionFn6258Field>(&Ext::option, &Opt::ReqQryOptionFn6258, 204, [](auto& r) {
         // With SelectText left empty the method sends function 6258, whose text ends at the
         // exchange number. The row sets no investor id, and U-login goes out as the user.
         Set(r.BrokerID, "OB1");
         Set(r.ExchangeID, "SHFE");
       }),
       kFnQryOptionFn6258, "R||204|6258|OB1|other#Desk7|U-login|Pw!login|X07|", 1},
      {"6259", Ask<Opt, CQZQryOptionFn6258Field>(&Ext::option, &Opt::ReqQryOptionFn6258, 205, [](auto& r) {
         Set(r.BrokerID, "OB1");
         Set(r.ExchangeID, "SHFE");
         // A non-empty SelectText turns the same call into function 6259 with the text as one more
         // field. The number changes both on the queue and inside the text.
         Set(r.SelectText, "sel-9");
       }),
       kFnQryOptionFn6259, "R||205|6259|OB1|other#Desk7|U-login|Pw!login|X07|sel-9|", 1},
      {"exercise volume", Ask<Opt, CQZQryExecOrderVolumeField>(&Ext::option, &Opt::ReqQryExecOrderVolume, 206,
                                                                [&](auto& r) {
                                                                  identified(r);
                                                                  Set(r.ExchangeID, "SHFE");
                                                                  Set(r.InstrumentID, "510050C2409");
                                                                  Set(r.UnderlyingID, "510050");
                                                                  r.Direction = '1';
                                                                  // The hedge flag chooses the client code by the rule
                                                                  // of CTraderDataMgr::GetClientID: '3' gives C3hedge
                                                                  // here, '2' gives C2arb in the combination-volume
                                                                  // row and '1' gives C1spec in the next test.
                                                                  r.HedgeFlag = '3';
                                                                }),
       kFnQryExecOrderVolume, "R||206|6253|RB1|other#Desk7|RI1|Pw!login|X07|M-7|510050C2409|C3hedge|1||510050|1|",
       1},
      {"assignments", Ask<Opt, CQZQryStockOptionAssignmentField>(&Ext::option, &Opt::ReqQryStockOptionAssignment,
                                                                  207,
                                                                  [&](auto& r) {
                                                                    identified(r);
                                                                    Set(r.ExchangeID, "SHFE");
                                                                    Set(r.InstrumentID, "510050C2409");
                                                                    r.Direction = '0';
                                                                  }),
       kFnQryStockOptionAssignment, "R||207|6262|RB1|other#Desk7|RI1|Pw!login|X07|510050C2409|0|", 1},
      {"trade level", Ask<Opt, CQZQryInvestorTradeLevelField>(&Ext::option, &Opt::ReqQryInvestorTradeLevel, 208,
                                                               [](auto& r) {
                                                                 // This is the first row to expect Acct!pw, the
                                                                 // account password stored in SetUp, where the rows
                                                                 // before it send the login password.
                                                                 Set(r.BrokerID, "OB1");
                                                                 Set(r.ExchangeID, "SHFE");
                                                                 Set(r.ProductID, "510050");
                                                               }),
       kFnQryInvestorTradeLevel, "R||208|6162|OB1|other#Desk7|U-login|Acct!pw|X07|510050|", 1},
      {"purchase limit T", Ask<Opt, CQZQryOptionLimitField>(&Ext::option, &Opt::ReqQryPurchaseLimitAmtT, 209,
                                                             [&](auto& r) { identified(r), Set(r.ExchangeID, "SHFE"); }),
       kFnQryPurchaseLimitAmtT, "R||209|6161|RB1|other#Desk7|U-login|Acct!pw|X07|", 1},
      {"position limit T", Ask<Opt, CQZQryOptionLimitField>(&Ext::option, &Opt::ReqQryPositionLimitVolT, 210,
                                                             [&](auto& r) { identified(r), Set(r.ExchangeID, "SHFE"); }),
       kFnQryPositionLimitVolT, "R||210|6163|RB1|other#Desk7|U-login|Pw!login|X07|", 1},
      {"purchase limit S", Ask<Opt, CQZQryOptionLimitField>(&Ext::option, &Opt::ReqQryPurchaseLimitAmtS, 211,
                                                             [&](auto& r) { identified(r), Set(r.ExchangeID, "SHFE"); }),
       kFnQryPurchaseLimitAmtS, "R||211|6281|RB1|other#Desk7|U-login|Acct!pw|X07||||", 1},
      {"position limit S", Ask<Opt, CQZQryOptionLimitField>(&Ext::option, &Opt::ReqQryPositionLimitVolS, 212,
                                                             [&](auto& r) { identified(r), Set(r.ExchangeID, "SHFE"); }),
       kFnQryPositionLimitVolS, "R||212|6279|RB1|other#Desk7|U-login|Pw!login|X07|||||||", 1},
      {"historical orders", Ask<Opt, CQZQryHistoryOrderField>(&Ext::option, &Opt::ReqQryHistoryOrder, 213,
                                                               [&](auto& r) {
                                                                 // RI1 is set here but U-login is expected, as in the
                                                                 // limit rows before and the historical trades after:
                                                                 // these queries take the broker from the record and
                                                                 // the user from the login.
                                                                 identified(r);
                                                                 Set(r.InstrumentID, "510050C2409");
                                                                 // Its place stays in the text as the empty field
                                                                 // between the instrument and t-1, but the content
                                                                 // must not be sent.
                                                                 Set(r.ReservedText, "unsent");
                                                                 Set(r.Text1, "t-1");
                                                                 Set(r.StartDate, "20240101");
                                                                 Set(r.EndDate, "20240105");
                                                               }),
       kFnQryHistoryOrder, "R||213|6263|RB1|other#Desk7|U-login|Acct!pw|510050C2409||t-1|20240101|20240105|", 1},
      {"historical trades", Ask<Opt, CQZQryHistoryTradeField>(&Ext::option, &Opt::ReqQryHistoryTrade, 214,
                                                               [&](auto& r) {
                                                                 identified(r);
                                                                 Set(r.InstrumentID, "510050C2409");
                                                                 // The field order differs from the historical
                                                                 // orders: here both dates come before the
                                                                 // instrument, there they close the text.
                                                                 Set(r.StartDate, "20240101");
                                                                 Set(r.EndDate, "20240105");
                                                               }),
       kFnQryHistoryTrade, "R||214|6264|RB1|other#Desk7|U-login|Acct!pw|20240101|20240105|510050C2409|", 1},
      {"historical assignments",
       Ask<Opt, CQZQryStockOptionHistoryAssignmentField>(&Ext::option, &Opt::ReqQryStockOptionHistoryAssignment, 215,
                                                         [&](auto& r) {
                                                           identified(r);
                                                           Set(r.ExchangeID, "SHFE");
                                                           Set(r.InstrumentID, "510050C2409");
                                                           Set(r.UnderlyingID, "510050");
                                                           // Set to '1' like the hedge flag, yet neither goes
                                                           // out as 1: the text holds d, then 0 and C, so both
                                                           // codes are translated on the way. The delivery flag
                                                           // passes unchanged.
                                                           r.OptionType = '1';
                                                           r.HedgeFlag = '1';
                                                           Set(r.StartDate, "20240101");
                                                           r.DeliveryFlag = 'd';
                                                         }),
       kFnQryStockOptionHistoryAssignment,
       "R||215|6266|RB1|other#Desk7|RI1|Acct!pw|X07|d|0|C|510050|510050C2409|20240101|", 1},
      {"delivery details",
       Ask<Opt, CQZQryStockOptionDelivDetailField>(&Ext::option, &Opt::ReqQryStockOptionDelivDetail, 216,
                                                   [&](auto& r) {
                                                     identified(r);
                                                     Set(r.ExchangeID, "SHFE");
                                                     Set(r.InstrumentID, "510050C2409");
                                                     Set(r.UnderlyingID, "510050");
                                                     r.DeliveryFlag = 'e';
                                                   }),
       kFnQryStockOptionDelivDetail, "R||216|6267|RB1|other#Desk7|RI1|Acct!pw|X07|e|510050|510050C2409|", 1},
      {"combination positions",
       Ask<Opt, CQZQryInvestorCombinePositionField>(&Ext::option, &Opt::ReqQryInvestorCombinePosition, 217,
                                                    [&](auto& r) {
                                                      identified(r);
                                                      Set(r.ExchangeID, "SHFE");
                                                      // This query sends the combination code whole, blank
                                                      // and ampersand included. The
                                                      // combination-action-volume query of the next test
                                                      // cuts such a code into its parts.
                                                      Set(r.InstrumentID, "SP a&b");
                                                    }),
       kFnQryInvestorCombinePosition, "R||217|6270|RB1|other#Desk7|RI1|Acct!pw|X07|SP a&b|", 1},
      {"combination volume",
       Ask<Opt, CQZQryCombActionVolumeField>(&Ext::option, &Opt::ReqQryCombActionVolume, 218,
                                             [&](auto& r) {
                                               // These ids travel only in the record area, which is
                                               // why this row asks for the copied bytes; the text
                                               // itself names B0042 and U-login.
                                               identified(r);
                                               Set(r.ExchangeID, "SHFE");
                                               Set(r.CombInstrumentID, "CNSJC");
                                               Set(r.Leg1InstrumentID, "L1");
                                               // Two legs are given, and two empty fields follow L1
                                               // and L2 and again the directions b and s. Unused
                                               // places stay in the text, which keeps ST9 at its
                                               // position.
                                               Set(r.Leg2InstrumentID, "L2");
                                               r.HedgeFlag = '2';
                                               r.CombDirection = '0';
                                               r.Leg1Direction = 'b';
                                               r.Leg2Direction = 's';
                                               r.StrategyKind = 'k';
                                               Set(r.StrategyID, "ST9");
                                             },
                                             true),
       kFnQryCombActionVolume,
       "R||218|6271|B0042|other#Desk7|U-login|Pw!login|X07|M-7|C2arb|CNSJC|L1|L2|||0|2|k|b|s|||ST9|", 1},
  });
}

// Request ids 301 to 325, all through the voc interface. Which ids of the record count differs
// from row to row: some texts carry VB1 and VI1, some VB1 with U-login, some B0042 with VI1, and
// some neither.
TEST_F(ExtQueryTest, FurtherRequestQueries) {
  auto identified = [](auto& r) {
    Set(r.BrokerID, "VB1");
    Set(r.InvestorID, "VI1");
  };
  // The length up to and including HedgeFlag, counted as a single byte: an offset of 60, say,
  // would give 61 bytes. Only this leading part of the margin-rate record is expected in the
  // message.
  const std::size_t marginCopy = offsetof(CQZQryInstrumentMarginRateField, HedgeFlag) + 1;
  Run({
      {"open positions", Ask<Voc, CQZQryInvestorOpenPositionField>(&Ext::voc, &Voc::ReqQueryInvestorOpenPosition, 301,
                                                                    [&](auto& r) {
                                                                      identified(r);
                                                                      // Must not reach the text: after the password comes
                                                                      // a 1 that the row does not set, and nothing else.
                                                                      Set(r.InstrumentID, "unsent");
                                                                    }),
       kFnQryInvestorOpenPosition, "R||301|6035|VB1|other#Desk7|VI1|Pw!login|1|", 0},
      {"open combinations, answered here",
       Ask<Voc, CQZQryInvestorOpenCombinePositionField>(&Ext::voc, &Voc::ReqQueryInvestorOpenCombinePosition, 302,
                                                        [&](auto& r) { identified(r); }),
       kFnQryOpenCombPositions, "302|", 0},
      {"close strategies", Ask<Voc, CQZQryCloseStrategyField>(&Ext::voc, &Voc::ReqQryCloseStrategy, 303,
                                                               [&](auto& r) { identified(r); }),
       kFnQryCloseStrategy, "R||303|6034|B0042|other#Desk7|U-login|Pw!login|", 1},
      {"combination strategies", Ask<Voc, CQZQryCombStrategyField>(&Ext::voc, &Voc::ReqQryCombStrategy, 304,
                                                                    [&](auto& r) {
                                                                      identified(r);
                                                                      r.ProductClass = '1';
                                                                      Set(r.ExchangeID, "SHFE");
                                                                      Set(r.CombinationType, "SP");
                                                                      // The 7 is not passed on; the last field of the text
                                                                      // is a single blank, which is not the same as an
                                                                      // empty field.
                                                                      r.CombinationFlag = '7';
                                                                    }),
       kFnQryCombStrategy, "R||304|6104|B0042|other#Desk7|U-login|Pw!login|1|X07|SP| |", 1},
      {"option combination strategies",
       Ask<Voc, CQZQryOptionCombStrategyField>(&Ext::voc, &Voc::ReqQryOptionCombStrategy, 305,
                                               [&](auto& r) {
                                                 identified(r);
                                                 Set(r.ExchangeID, "SHFE");
                                                 Set(r.CombinationType, "CN");
                                                 r.Code1 = '1';
                                                 // The text ends with 1 and 2, so this '3' goes out
                                                 // translated, not as it was set.
                                                 r.Code2 = '3';
                                               }),
       kFnQryOptionCombStrategy, "R||305|6167|B0042|other#Desk7|U-login|Pw!login|X07|CN|1|2|", 1},
      {"transfer info", Ask<Voc, CQZQryTransferInfoField>(&Ext::voc, &Voc::ReqQryTransferInfo, 306, [](auto& r) {
         Set(r.TransferType, "T2");
         // Currencies are sent as codes: USD as 2 here, and in later rows HKD as 3 and RMB as 1.
         Set(r.CurrencyID, "USD");
       }),
       kFnQryTransferInfo, "R||306|6093|B0042|other#Desk7|U-login|Pw!login|T2|2|", 1},
      {"trading notices", Ask<Voc, CQZQryTradingNoticeField>(&Ext::voc, &Voc::ReqQryQZTradingNotice, 307,
                                                              [&](auto& r) {
                                                                // This query and the product-address one take the
                                                                // investor id from the record but not the broker, so
                                                                // VI1 stands in one text with B0042.
                                                                identified(r);
                                                                r.NoticeFlag = '1';
                                                                Set(r.Text1, "20240101");
                                                                Set(r.Text2, "20240105");
                                                              }),
       kFnQryQZTradingNotice, "R||307|6090|B0042|other#Desk7|VI1|Pw!login| |1|20240101|20240105|", 1},
      {"product address", Ask<Voc, CQZQryUserProductUrlField>(&Ext::voc, &Voc::ReqQryUserProductUrl, 308,
                                                               [&](auto& r) {
                                                                 identified(r);
                                                                 Set(r.UserProductInfo, "prod-8");
                                                               }),
       kFnQryUserProductUrl, "R||308|3001|B0042|other#Desk7|VI1|Pw!login|prod-8|||", 1},
      {"combination action volume",
       Ask<Voc, CQZQryMaxCombActionVolumeField>(&Ext::voc, &Voc::ReqQryMaxCombActionVolume, 309,
                                                [&](auto& r) {
                                                  identified(r);
                                                  Set(r.ExchangeID, "SHFE");
                                                  // The code is cut at the blank and at the ampersand,
                                                  // so SP, cu2409 and cu2410 become three fields of
                                                  // the text. The copied record still holds it in one
                                                  // piece.
                                                  Set(r.InstrumentID, "SP cu2409&cu2410");
                                                  r.HedgeFlag = '1';
                                                  r.Code1 = 'x';
                                                  // Code2 comes before Code1 in the text: y, then 0,
                                                  // an empty field and x. The different letters make a
                                                  // mix-up of the two visible.
                                                  r.Code2 = 'y';
                                                },
                                                true),
       kFnQryMaxCombActionVolume,
       "R||309|6331|B0042|other#Desk7|U-login|Pw!login|X07|M-7|C1spec|SP|cu2409|cu2410|||y|0||x||||", 1},
      {"combination action volume, a plain code",
       Ask<Voc, CQZQryMaxCombActionVolumeField>(&Ext::voc, &Voc::ReqQryMaxCombActionVolume, 310,
                                                [&](auto& r) {
                                                  identified(r);
                                                  Set(r.ExchangeID, "SHFE");
                                                  // Without a blank or ampersand the whole code fills
                                                  // the first field, and the two leg fields hold a
                                                  // single blank each. The rest of the query's fields
                                                  // are the same as in the row before.
                                                  Set(r.InstrumentID, "cu2409");
                                                  r.HedgeFlag = '1';
                                                  r.Code1 = 'x';
                                                  r.Code2 = 'y';
                                                },
                                                true),
       kFnQryMaxCombActionVolume,
       "R||310|6331|B0042|other#Desk7|U-login|Pw!login|X07|M-7|C1spec|cu2409| | |||y|0||x||||", 1},
      {"commission rates", Ask<Voc, CQZQryInstrCommRateField>(&Ext::voc, &Voc::ReqQryQZInstrCommRate, 311,
                                                               [&](auto& r) {
                                                                 identified(r);
                                                                 Set(r.InstrumentID, "cu2409");
                                                                 Set(r.ExchangeID, "SHFE");
                                                               },
                                                               true),
       kFnQryQZInstrCommRate, "R||311|6129|VB1|other#Desk7|VI1|Pw!login|20240105|X07|M-7|cu2409|1|a|", 1},
      {"option commission rates",
       Ask<Voc, CQZQryInstrCommRateField>(&Ext::voc, &Voc::ReqQryQZETFOptionInstrCommRate, 312,
                                          [&](auto& r) {
                                            // The record type and the number 6129 in the text are
                                            // those of the row before. The two rows differ in the
                                            // last field, 1 instead of a, and in the function
                                            // constant expected on the queue.
                                            identified(r);
                                            Set(r.InstrumentID, "510050C2409");
                                            Set(r.ExchangeID, "SHFE");
                                          }),
       kFnQryQZETFOptionInstrCommRate, "R||312|6129|VB1|other#Desk7|VI1|Pw!login|20240105|X07|M-7|510050C2409|1|1|",
       1},
      {"margin rates of an unknown exchange",
       Ask<Voc, CQZQryInstrumentMarginRateField>(&Ext::voc, &Voc::ReqQryQZInstrumentMarginRate, 313,
                                                 [&](auto& r) {
                                                   identified(r);
                                                   Set(r.InstrumentID, "cu2409");
                                                   r.HedgeFlag = '3';
                                                   // An exchange that cannot be found is no ground for
                                                   // refusal: the call still returns 0, and the fields
                                                   // that hold X07 and M-7 in the commission rows are
                                                   // empty, while the instrument keeps its place.
                                                   Set(r.ExchangeID, "NOPE");
                                                 },
                                                 true, marginCopy),
       kFnQryQZInstrumentMarginRate, "R||313|6130|VB1|other#Desk7|VI1|Pw!login|20240105|||cu2409|1|a|", 1},
      {"credit application", Ask<Voc, CQZInputWithdrawCreditApplyField>(&Ext::voc, &Voc::ReqWithdrawCreditApply, 314,
                                                                         [&](auto& r) {
                                                                           identified(r);
                                                                           Set(r.Text1, "uns");
                                                                           // Amounts are printed in fixed notation with six
                                                                           // decimals, so 1500.25 becomes 1500.250000. The text
                                                                           // set above is left out of the request and travels
                                                                           // in the record area only.
                                                                           r.Amount = 1500.25;
                                                                           r.ApplyType = 'p';
                                                                           r.Number1 = 3;
                                                                         },
                                                                         true),
       kFnWithdrawCreditApply, "R||314|6274|VB1|other#Desk7|VI1|Pw!login|1500.250000||p|3||", 1},
      {"credit", Ask<Voc, CQZQryWithdrawCreditField>(&Ext::voc, &Voc::ReqQryWithdrawCredit, 315,
                                                      [&](auto& r) { identified(r); }),
       kFnQryWithdrawCredit, "R||315|6275|VB1|other#Desk7|VI1|Pw!login|||", 1},
      {"credit applications", Ask<Voc, CQZQryWithdrawCreditApplyField>(&Ext::voc, &Voc::ReqQryWithdrawCreditApply,
                                                                        316,
                                                                        [&](auto& r) {
                                                                          identified(r);
                                                                          Set(r.Text1, "20240101");
                                                                          Set(r.Text2, "20240105");
                                                                          // The type may not be left NUL: RefusedLocally does
                                                                          // so and gets 15. In the text it follows the two
                                                                          // dates.
                                                                          r.ApplyType = 'q';
                                                                        }),
       kFnQryWithdrawCreditApply, "R||316|6276|VB1|other#Desk7|VI1|Pw!login|||20240101|20240105|q|", 1},
      {"large withdrawal", Ask<Voc, CQZInputLargeWithdrawApplyField>(&Ext::voc, &Voc::ReqLargeWithdrawApply, 317,
                                                                      [&](auto& r) {
                                                                        identified(r);
                                                                        Set(r.Text1, "20240106");
                                                                        r.ApplyType = 'r';
                                                                        r.Number1 = 4;
                                                                        // The text must hold 2000000.000000; a %g format
                                                                        // would give 2e+06 here.
                                                                        r.Amount = 2e6;
                                                                        // HKD becomes 3, and the login password follows once
                                                                        // more as the last field of the text.
                                                                        Set(r.CurrencyID, "HKD");
                                                                      },
                                                                      true),
       kFnLargeWithdrawApply, "R||317|6277|VB1|other#Desk7|VI1|Pw!login|20240106|r|4|2000000.000000|3|Pw!login|", 1},
      {"large withdrawals", Ask<Voc, CQZQryLargeWithdrawApplyField>(&Ext::voc, &Voc::ReqQryLargeWithdrawApply, 318,
                                                                     [&](auto& r) {
                                                                       identified(r);
                                                                       Set(r.Text1, "20240101");
                                                                       Set(r.Text2, "20240105");
                                                                       r.ApplyType = 's';
                                                                       // Sent ahead of the query's other fields: last-3,
                                                                       // then the type, then the two dates.
                                                                       Set(r.Text3, "last-3");
                                                                     }),
       kFnQryLargeWithdrawApply, "R||318|6278|VB1|other#Desk7|VI1|Pw!login|last-3|s|20240101|20240105|", 1},
      {"option margin", Ask<Voc, CQZQryOptionMarginField>(&Ext::voc, &Voc::ReqQryQZOptionMargin, 319,
                                                           [&](auto& r) {
                                                             identified(r);
                                                             Set(r.InstrumentID, "510050C2409");
                                                             Set(r.ExchangeID, "SHFE");
                                                           }),
       kFnQryQZOptionMargin, "R||319|6018|VB1|other#Desk7|VI1|Pw!login|||X07|1||510050C2409|", 1},
      {"trading parameters", Ask<Voc, CQZQryTradingParamsField>(&Ext::voc, &Voc::ReqQryQZTradingParams, 320,
                                                                 [&](auto& r) { identified(r); }),
       kFnQryQZTradingParams, "R||320|6026|VB1|other#Desk7|VI1|Pw!login|2||EXMGN_ITM|", 1},
      {"trading account", Ask<Voc, CQZQryTradingAccountField>(&Ext::voc, &Voc::ReqQryQZTradingAccount, 321,
                                                               [&](auto& r) {
                                                                 identified(r);
                                                                 // RMB goes out as 1. The broker comes from the
                                                                 // record but the user does not, as in the four
                                                                 // reserved-withdrawal rows that follow.
                                                                 Set(r.CurrencyID, "RMB");
                                                               },
                                                               true),
       kFnQryQZTradingAccount, "R||321|6114|VB1|other#Desk7|U-login|Pw!login|1|", 1},
      {"reserved-withdrawal account",
       Ask<Voc, CQZQryWithdrawReservedAccountField>(&Ext::voc, &Voc::ReqQryWithdrawReservedAccount, 322,
                                                    [&](auto& r) {
                                                      identified(r);
                                                      // Must not be sent: this query uses the login
                                                      // password. The three rows after it put the record's
                                                      // own Fund!pw in the password field.
                                                      Set(r.Password, "unsent");
                                                      // This currency goes out as @ instead of a digit,
                                                      // and the call is still accepted.
                                                      Set(r.CurrencyID, "EUR");
                                                    }),
       kFnQryWithdrawReservedAccount, "R||322|6320|VB1|other#Desk7|U-login|Pw!login|@|", 1},
      {"reserved withdrawal", Ask<Voc, CQZInputWithdrawReservedApplyField>(&Ext::voc, &Voc::ReqWithdrawReservedApply,
                                                                            323,
                                                                            [&](auto& r) {
                                                                              identified(r);
                                                                              Set(r.Password, "Fund!pw");
                                                                              r.Amount = 10.5;
                                                                              Set(r.Text1, "acct-41");
                                                                              Set(r.Text2, "t4");
                                                                              Set(r.CurrencyID, "RMB");
                                                                              // Not part of this text, which ends with the
                                                                              // currency; the number is seen only in the copied
                                                                              // record. The cancel row below does send its number,
                                                                              // 98, right after the password.
                                                                              r.ApplyNo = 99;
                                                                            },
                                                                            true),
       kFnWithdrawReservedApply, "R||323|6317|VB1|other#Desk7|U-login|Fund!pw|10.500000|acct-41|t4|1|", 1},
      {"reserved-withdrawal cancel",
       Ask<Voc, CQZWithdrawReservedCancelField>(&Ext::voc, &Voc::ReqWithdrawReservedCancel, 324,
                                                [&](auto& r) {
                                                  identified(r);
                                                  Set(r.Password, "Fund!pw");
                                                  r.ApplyNo = 98;
                                                },
                                                true),
       kFnWithdrawReservedCancel, "R||324|6318|VB1|other#Desk7|U-login|Fund!pw|98|", 1},
      {"reserved withdrawals", Ask<Voc, CQZQryWithdrawReservedApplyField>(&Ext::voc, &Voc::ReqQryWithdrawReservedApply,
                                                                           325,
                                                                           [&](auto& r) {
                                                                             identified(r);
                                                                             Set(r.Password, "Fund!pw");
                                                                             Set(r.Text1, "20240101");
                                                                             Set(r.Text2, "t-11");
                                                                             r.Number1 = 7;
                                                                             Set(r.CurrencyID, "USD");
                                                                           }),
       kFnQryWithdrawReservedApply, "R||325|6319|VB1|other#Desk7|U-login|Fund!pw|20240101|t-11|7|2|", 1},
  });
}

// The call of row 302 takes another way once SequencedPush is 1. There the text was only "302|";
// here it is a complete request with function 6036 and the record's ids, queued under another
// function constant.
TEST_F(ExtQueryTest, OpenCombinationsWithSequencedPushAskTheBackOffice) {
  SLoginSyncValues sync = data()->GetSyncValues();
  sync.SequencedPush = 1;
  data()->SetSyncValues(sync);
  Run({{"open combinations", Ask<Voc, CQZQryInvestorOpenCombinePositionField>(
                                 &Ext::voc, &Voc::ReqQueryInvestorOpenCombinePosition, 330,
                                 [](auto& r) {
                                   Set(r.BrokerID, "VB1");
                                   Set(r.InvestorID, "VI1");
                                 }),
        kFnQryInvestorOpenCombPosition, "R||330|6036|VB1|other#Desk7|VI1|Pw!login|", 0}});
}

// What every query refuses, each case on a few queries of each interface:
// nothing reaches the query-request queue.
TEST_F(ExtQueryTest, RefusedLocally) {
  CQZConditionalOrderActionField cond{};
  CQZQryOptionFn6256Field fn6256{};
  CQZQryOptionFn6258Field fn6258{};
  CQZQryHistoryOrderField history{};
  CQZQryTransferInfoField transfer{};
  CQZQryInstrumentMarginRateField margin{};
  CQZInputWithdrawReservedApplyField reserved{};
  // The calls are stored and made later, and they capture the records by reference, so each reads
  // its record as it stands at that moment. When the loop below runs them, all records are still
  // zero.
  const std::vector<std::function<int()>> queries = {
      [&] { return ext_.cos->ReqQueryConditionalOrder(&cond, 1); },
      [&] { return ext_.option->ReqQryOptionFn6256(&fn6256, 1); },
      [&] { return ext_.option->ReqQryOptionFn6258(&fn6258, 1); },
      [&] { return ext_.option->ReqQryHistoryOrder(&history, 1); },
      [&] { return ext_.voc->ReqQryTransferInfo(&transfer, 1); },
      [&] { return ext_.voc->ReqQryQZInstrumentMarginRate(&margin, 1); },
      [&] { return ext_.voc->ReqWithdrawReservedApply(&reserved, 1); },
  };
  // Before the login: -7, also the two queries whose contract checks nothing.
  data()->SetConnectState(kSessionFrontFound);
  // The index in the message names the query that failed. -7 is the negated kLocalNotLoggedIn, the
  // form in which PostLocalError returns a code; -6, -4 and -8 below match its other codes in the
  // same way.
  for (std::size_t i = 0; i < queries.size(); ++i) EXPECT_EQ(queries[i](), -7) << i;
  // Back to the logged-in state, as the later refusals must come from the record or the permission
  // and not from the state.
  data()->SetConnectState(kSessionSynchronised);
  EXPECT_TRUE(Drain(kQueueQueryReq).empty());

  // A null record: -6.
  EXPECT_EQ(ext_.cos->ReqQueryProfitAndLossOrder(nullptr, 1), -6);
  EXPECT_EQ(ext_.option->ReqQryOptionFn6256(nullptr, 1), -6);
  EXPECT_EQ(ext_.option->ReqQryOptionFn6258(nullptr, 1), -6);
  EXPECT_EQ(ext_.option->ReqQryExecOrderVolume(nullptr, 1), -6);
  EXPECT_EQ(ext_.option->ReqQryCombActionVolume(nullptr, 1), -6);
  EXPECT_EQ(ext_.voc->ReqQryQZInstrumentMarginRate(nullptr, 1), -6);
  EXPECT_EQ(ext_.voc->ReqQryQZInstrCommRate(nullptr, 1), -6);
  // Refused as well, though the text of the form answered here needs nothing but the request id.
  EXPECT_EQ(ext_.voc->ReqQueryInvestorOpenCombinePosition(nullptr, 1), -6);

  // A text holding "|", or a code the text prints as NUL: 15.
  Set(history.Text1, "a|b");
  // The bar separates the fields, so a|b would be read as two and push every later field one place
  // on. These refusals return a positive 15, unlike the negative codes above.
  EXPECT_EQ(ext_.option->ReqQryHistoryOrder(&history, 1), 15);
  Set(fn6258.SelectText, "x|");
  // A non-empty SelectText chooses the 6259 form, so this shows that the check covers that form
  // too.
  EXPECT_EQ(ext_.option->ReqQryOptionFn6258(&fn6258, 1), 15);
  CQZQryExecOrderVolumeField volume{};
  volume.Direction = '0';  // the hedge flag left NUL
  EXPECT_EQ(ext_.option->ReqQryExecOrderVolume(&volume, 1), 15);
  CQZQryCombActionVolumeField legs{};
  // These three codes are filled in so that the leg alone decides the result. The accepted row
  // shows the other side: its unused legs have no direction and it is queued all the same.
  legs.HedgeFlag = '1';
  legs.CombDirection = '0';
  legs.StrategyKind = 'k';
  Set(legs.Leg1InstrumentID, "L1");  // a used leg without its direction
  EXPECT_EQ(ext_.option->ReqQryCombActionVolume(&legs, 1), 15);
  CQZQryWithdrawCreditApplyField credit{};
  // Everything in this record is zero, so ApplyType would be printed as a NUL. The accepted
  // credit-applications row sets it to 'q'.
  EXPECT_EQ(ext_.voc->ReqQryWithdrawCreditApply(&credit, 1), 15);
  EXPECT_TRUE(Drain(kQueueQueryReq).empty());

  // Without the conditional-order permission: -4.
  api_->GetSession()->CosRight = 0;
  // The permission is read at the time of the call: clearing it takes effect on the interface that
  // SetUp loaded while it was still 1.
  EXPECT_EQ(ext_.cos->ReqQueryConditionalOrder(&cond, 1), -4);
  api_->GetSession()->CosRight = 1;
  // An amount that is not finite: -8.
  reserved.Amount = std::numeric_limits<double>::infinity();
  EXPECT_EQ(ext_.voc->ReqWithdrawReservedApply(&reserved, 1), -8);
  CQZInputLargeWithdrawApplyField large{};
  // With a type in place, the result concerns the amount and not a NUL code.
  large.ApplyType = 'r';
  // Tried besides infinity because a NaN compares false with every number, so a check such as
  // amount > maximum would not catch it.
  large.Amount = std::nan("");
  EXPECT_EQ(ext_.voc->ReqLargeWithdrawApply(&large, 1), -8);
  EXPECT_TRUE(Drain(kQueueQueryReq).empty());
}

}  // namespace
