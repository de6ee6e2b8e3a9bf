// Golden request texts of the extension interfaces' trade-queue operations
// (conditional and profit-and-loss orders, option limits, automatic
// exercise, option combinations, three-leg orders, the bulk cancel, the
// second login), read off the trade-request queue with their function
// number, is-last flag, record area and error block; then their refusals.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "QZCosApi.h"
#include "QZOptionApi.h"
#include "QZVocApi.h"
#include "api/request_text.h"
#include "comm/slist.h"
#include "session/fields/field_utils.h"
#include "session/queues/request_record.h"
#include "tests/api/request_fixture.h"

namespace {

using QuazmereAPI::CQZCosApi;
using QuazmereAPI::CQZOptionApi;
using QuazmereAPI::CQZVocApi;

// The session keys of RequestTest.
constexpr int kFront = 17;
constexpr int kSession = 2301;

struct CosSpi : QuazmereAPI::CQZCosSpi {};
struct OptionSpi : QuazmereAPI::CQZOptionSpi {};
struct VocSpi : QuazmereAPI::CQZVocSpi {};

struct Ext {
  CQZCosApi* cos;
  CQZOptionApi* option;
  CQZVocApi* voc;
  CTraderApiImpl* api;
};

template <typename Record>
void Keep(const Record& r, std::vector<char>* out) {
  out->assign(reinterpret_cast<const char*>(&r), reinterpret_cast<const char*>(&r) + sizeof(r));
}

CQZInputConditionalOrderField CondOrder(char triggerKind) {
  CQZInputConditionalOrderField r{};
  Set(r.BrokerID, "CB1");
  Set(r.InvestorID, "CI1");
  Set(r.InstrumentID, "cu2409");
  Set(r.ExchangeID, "SHFE");
  Set(r.ReservedText, "rsv");
  r.Direction = '0';
  r.OpenCloseFlag = '3';
  r.HedgeFlag = '3';
  r.Volume = 3;
  r.OrderPrice = 4100.5;
  r.PriceCondition = '2';
  r.TriggerKind = triggerKind;
  r.TriggerPrice = 4090.25;
  r.ConditionalOrderNo = 77;
  r.ValidDays = 2;
  r.ValidityKind = '1';
  Set(r.StartTime, "09:00:00");
  Set(r.EndTime, "15:00:00");
  Set(r.CurrencyID, triggerKind == '0' ? "RMB" : "USD");
  return r;
}

CQZConditionalOrderActionField CondAction() {
  CQZConditionalOrderActionField r{};
  Set(r.BrokerID, "AB1");
  Set(r.InvestorID, "AI1");
  r.ConditionalOrderNo = 55;
  r.ActionCode = '3';
  return r;
}

CQZInputProfitAndLossOrderField PLOrder() {
  CQZInputProfitAndLossOrderField r{};
  Set(r.BrokerID, "PB1");
  Set(r.InvestorID, "PI1");
  Set(r.OrderRef, "250");
  r.StopLossPrice = 10.5;
  r.TakeProfitPrice = 12.25;
  r.PriceCondition = '1';
  r.SpreadPrice = 0.5;
  Set(r.ExchangeID, "SHFE");
  Set(r.ExchangeOrderID, "EX55");
  r.Direction = '1';
  r.OpenCloseFlag = '0';
  r.TriggerPrice = 11;
  r.Volume = 2;
  Set(r.CurrencyID, "HKD");
  Set(r.InstrumentID, "cu2409");
  r.TriggerKind = '1';
  return r;
}

CQZModifyProfitAndLossOrderField PLModify() {
  CQZModifyProfitAndLossOrderField r{};
  Set(r.BrokerID, "PB2");
  Set(r.InvestorID, "PI2");
  r.ProfitAndLossOrderNo = 66;
  r.StopLossPrice = 9.5;
  r.TakeProfitPrice = 13;
  r.PriceCondition = '2';
  r.SpreadPrice = 0.25;
  r.Direction = '0';
  r.OpenCloseFlag = '1';
  r.TriggerPrice = 10;
  r.Volume = 4;
  r.TriggerKind = '0';
  return r;
}

CQZInputOptionCombActionField OptionComb(const char* ref) {
  CQZInputOptionCombActionField r{};
  Set(r.BrokerID, "OB4");
  Set(r.InvestorID, "OI4");
  Set(r.CombInstrumentID, "CNSJC");
  Set(r.Leg1InstrumentID, "10001");
  Set(r.Leg2InstrumentID, "10002");
  Set(r.OrderRef, ref);
  Set(r.ReservedText, "notsent");
  r.Leg1Direction = '0';
  r.Leg2Direction = '1';
  r.CombDirection = '0';
  r.Volume = 2;
  r.StrategyKind = 'S';
  r.HedgeFlag = '1';
  Set(r.ExchangeID, "SHFE");
  Set(r.StrategyID, "STR1");
  return r;
}

CQZInputThreeLegOrderField ThreeLeg(const char* r1, const char* r2, const char* r3) {
  CQZInputThreeLegOrderField r{};
  Set(r.BrokerID, "TB1");
  Set(r.InvestorID, "TI1");
  Set(r.RelatedOrderRef, "300");
  r.RelatedFrontID = kFront;
  r.RelatedSessionID = kSession;
  Set(r.ExchangeID, "SHFE");
  Set(r.UnderlyingID, "510050");
  Set(r.LegInstrumentID, "510050C2409");
  r.LimitPrice = 0.125;
  r.StopPrice = 0.1;
  Set(r.OrderRef1, r1);
  Set(r.OrderRef2, r2);
  Set(r.OrderRef3, r3);
  Set(r.StrategyID, "TLS");
  return r;
}

CQZBulkCancelOrderField Bulk(char kind, std::vector<std::string> refs) {
  CQZBulkCancelOrderField r{};
  Set(r.BrokerID, "BB1");
  Set(r.InvestorID, "BI1");
  Set(r.UserID, "BU1");
  r.CancelKind = kind;
  r.nCount = static_cast<int>(refs.size());
  for (std::size_t i = 0; i < refs.size() && i < 20; ++i) {
    Set(r.OrderKeys[i].OrderRef, refs[i].c_str());
    r.OrderKeys[i].FrontID = 1;
    r.OrderKeys[i].SessionID = 7;
    Set(r.OrderKeys[i].ExchangeID, "SHFE");
    Set(r.OrderKeys[i].Text1, "unsent");
  }
  return r;
}

CQZEMailLoginField EMailLogin() {
  CQZEMailLoginField r{};
  Set(r.BrokerID, "EB");
  Set(r.EMailUser, "a@b.c");
  Set(r.Password, "EPw");
  Set(r.Text1, "t1");
  Set(r.Text2, "t2");
  Set(r.MacAddress, "AA-BB");
  Set(r.ClientIpAddress, "10.0.0.9");
  return r;
}

class ExtRequestTest : public RequestTest {
 protected:
  void SetUp() override {
    RequestTest::SetUp();
    api_->GetSession()->CosRight = 1;
    ext_.api = api_;
    ext_.cos = static_cast<CQZCosApi*>(api_->LoadExtApi(&cosSpi_, 0));
    ext_.option = static_cast<CQZOptionApi*>(api_->LoadExtApi(&optionSpi_, 1));
    ext_.voc = static_cast<CQZVocApi*>(api_->LoadExtApi(&vocSpi_, 2));
    ASSERT_NE(ext_.cos, nullptr);
    ASSERT_NE(ext_.option, nullptr);
    ASSERT_NE(ext_.voc, nullptr);
    // The orders a three-leg insert and a bulk cancel name; the last is
    // known by reference but has no local number yet.
    AddOrder("300", kFrontId, kSessionId, "EX55", "BUx", "LOC12");
    AddOrder("301", 5, 6, "SYS9", "BUy", "LOC34");
    AddOrder("302", 1, 7, "", "", "");
  }

  // Resets what a row may have changed.
  void Fresh(int state) {
    SetLoginBlock("Pw!login");
    ResetOrderRef("100");
    api_->GetSession()->CosRight = 1;
    data()->SetConnectState(state);
  }

  CosSpi cosSpi_;
  OptionSpi optionSpi_;
  VocSpi vocSpi_;
  Ext ext_{};
};

struct GoldenRow {
  const char* name;
  int state;
  std::function<int(Ext&, std::vector<char>* record)> call;  // *record: the bytes the queue carries
  int functionNo;
  std::string text;
  char isLast;
};

TEST_F(ExtRequestTest, EveryTradeQueueFormat) {
  const std::string hash = std::to_string(qz::req::HostProgramHash());
  const std::string channel = std::to_string(api_->GetChannelNo());
  const std::vector<GoldenRow> rows = {
      {"conditional order, trigger kind 0", kSessionSynchronised,
       [](Ext& e, std::vector<char>* keep) {
         auto r = CondOrder('0');
         Keep(r, keep);
         return e.cos->ReqInitInsertConditionalOrder(&r, 31);
       },
       6077,
       "R||31|6077|CB1|other#Desk7|CI1|Pw!login|cu2409|X07|M-7|C3hedge|0|2|1|3|4100.500000|2|999999|"
       "4090.250000||||||0|2|1|09:00:00|15:00:00|1|",
       1},
      {"conditional order, trigger kind 1", kSessionSynchronised,
       [](Ext& e, std::vector<char>* keep) {
         auto r = CondOrder('1');
         Keep(r, keep);
         return e.cos->ReqInitInsertConditionalOrder(&r, 32);
       },
       6077,
       "R||32|6077|CB1|other#Desk7|CI1|Pw!login|cu2409|X07|M-7|C3hedge|0|2|1|3|4100.500000|2|4090.250000|0|"
       "|||||0|2|1|09:00:00|15:00:00|2|",
       1},
      {"conditional order modify, trigger kind 0", kSessionSynchronised,
       [](Ext& e, std::vector<char>*) {
         auto r = CondOrder('0');
         return e.cos->ReqModifyConditionalOrder(&r, 33);
       },
       6079,
       "R||33|6079|CB1|other#Desk7|CI1|Pw!login|cu2409|X07|M-7|C3hedge|0|2|1|3|4100.500000|2|999999|"
       "4090.250000||||||77|2|1|09:00:00|15:00:00|",
       0},
      {"conditional order modify, trigger kind 1", kSessionSynchronised,
       [](Ext& e, std::vector<char>*) {
         auto r = CondOrder('1');
         return e.cos->ReqModifyConditionalOrder(&r, 34);
       },
       6079,
       "R||34|6079|CB1|other#Desk7|CI1|Pw!login|cu2409|X07|M-7|C3hedge|0|2|1|3|4100.500000|2|4090.250000|0|"
       "|||||77|2|1|09:00:00|15:00:00|",
       0},
      {"conditional order remove", kSessionSynchronised,
       [](Ext& e, std::vector<char>*) {
         auto r = CondAction();
         return e.cos->ReqRemoveConditionalOrder(&r, 35);
       },
       6080, "R||35|6080|AB1|other#Desk7|AI1|Pw!login|55|", 0},
      {"conditional order state change", kSessionSynchronised,
       [](Ext& e, std::vector<char>*) {
         auto r = CondAction();
         return e.cos->ReqStateAlterConditionalOrder(&r, 36);
       },
       6081, "R||36|6081|AB1|other#Desk7|AI1|Pw!login|55|3|", 0},
      {"conditional order select", kSessionSynchronised,
       [](Ext& e, std::vector<char>*) {
         auto r = CondAction();
         return e.cos->ReqSelectConditionalOrder(&r, 37);
       },
       6083, "R||37|6083|AB1|other#Desk7|AI1|Pw!login|55||3|", 0},
      {"profit-and-loss insert", kSessionSynchronised,
       [](Ext& e, std::vector<char>*) {
         auto r = PLOrder();
         return e.cos->ReqInsertProfitAndLossOrder(&r, 38);
       },
       6073,
       "R||38|6073|PB1|other#Desk7|PI1|Pw!login|250|10.500000|12.250000|1|0.500000||X07|EX55|1|0|2|"
       "11.000000|||||||||||3|cu2409|1|",
       0},
      {"profit-and-loss modify", kSessionSynchronised,
       [](Ext& e, std::vector<char>*) {
         auto r = PLModify();
         return e.cos->ReqModifyProfitAndLossOrder(&r, 39);
       },
       6075, "R||39|6075|PB2|other#Desk7|PI2|Pw!login|66|9.500000|13.000000|2|0.250000|0|1|4|10.000000|0|", 0},
      {"profit-and-loss remove", kSessionSynchronised,
       [](Ext& e, std::vector<char>*) {
         CQZProfitAndLossOrderActionField r{};
         Set(r.BrokerID, "PB3");
         Set(r.InvestorID, "PI3");
         r.ProfitAndLossOrderNo = 67;
         Set(r.OrderRef, "251");
         Set(r.ExchangeID, "SHFE");
         Set(r.InstrumentID, "cu2410");
         return e.cos->ReqRemoveProfitAndLossOrder(&r, 40);
       },
       6076, "R||40|6076|PB3|other#Desk7|PI3|Pw!login|67|251|X07|cu2410|", 0},
      {"purchase limit, no account password yet", kSessionSynchronised,
       [](Ext& e, std::vector<char>* keep) {
         CQZPurchaseLimitAmtUpdateField r{};
         Set(r.BrokerID, "OB1");
         Set(r.InvestorID, "OI1");
         Set(r.ExchangeID, "SHFE");
         r.PurchaseLimitAmount = 50000.5;
         Keep(r, keep);
         return e.option->ReqPurchaseLimitAmtUpdate(&r, 41);
       },
       6282, "R||41|6282|OB1|other#Desk7|OI1||X07||50000.500000|||", 0},
      {"position limit, with the account password", kSessionSynchronised,
       [](Ext& e, std::vector<char>* keep) {
         e.api->GetDataMgr()->SetAccountPassword("AcPw9");
         CQZPositionLimitVolUpdateField r{};
         Set(r.BrokerID, "OB2");
         Set(r.InvestorID, "OI2");
         Set(r.ExchangeID, "SHFE");
         Set(r.InstrumentID, "510050C2409");
         r.LimitKind = '1';
         r.LimitDirection = '0';
         r.PositionLimitVolume = 300;
         Keep(r, keep);
         return e.option->ReqPositionLimitVolUpdate(&r, 42);
       },
       6280, "R||42|6280|OB2|other#Desk7|OI2|AcPw9|X07||1|510050C2409|0|300|||", 0},
      {"automatic exercise", kSessionSynchronised,
       [](Ext& e, std::vector<char>*) {
         CQZAutoExecOrderActionField r{};
         Set(r.BrokerID, "OB3");
         Set(r.InvestorID, "OI3");
         r.AutoExecFlag = 1;
         return e.option->ReqAutoExecOrderAction(&r, 43);
       },
       6268, "R||43|6268|OB3|other#Desk7|OI3||1|", 0},
      {"option combination, two legs, library's reference", kSessionSynchronised,
       [](Ext& e, std::vector<char>* keep) {
         auto r = OptionComb("");
         Keep(r, keep);
         return e.option->ReqOptionCombActionInsert(&r, 44);
       },
       // The unused legs' NUL directions go as empty fields.
       6269,
       "R||44|6269|OB4|other#Desk7|OI4|Pw!login|X07|M-7|CNSJC|10001|10002|||S|0|C1spec|2|||||0|Desk7|44|"
       "17#2301#101||||0|1|||STR1|",
       1},
      {"three-leg order, library's references, related order by reference", kSessionSynchronised,
       [](Ext& e, std::vector<char>* keep) {
         auto r = ThreeLeg("", "", "");
         Keep(r, keep);
         return e.option->ReqThreeLegOrderInsert(&r, 45);
       },
       6170,
       "R||45|6170|B0042|other#Desk7|TI1|Pw!login||C1spec|X07|M-7|510050C2409|||0.125000|||0.100000|||TLS|||"
       "EX55|||||a|||Desk7|45|17#2301#101|17#2301#102|17#2301#103|LOC12|510050|||||",
       1},
      {"three-leg order, caller's references, related order by exchange number", kSessionSynchronised,
       [](Ext& e, std::vector<char>* keep) {
         auto r = ThreeLeg("200", "201", "202");
         Set(r.InvestorID, "TI2");
         r.RelatedFrontID = 0;
         Set(r.UnderlyingID, "SYS9");
         Set(r.LegInstrumentID, "leg2");
         r.LimitPrice = 1;
         r.StopPrice = 2;
         Set(r.StrategyID, "TLS2");
         Keep(r, keep);
         return e.option->ReqThreeLegOrderInsert(&r, 46);
       },
       6170,
       "R||46|6170|B0042|other#Desk7|TI2|Pw!login||C1spec|X07|M-7|leg2|||1.000000|||2.000000|||TLS2|||SYS9|||||a"
       "|||Desk7|46|17#2301#200|17#2301#201|17#2301#202|LOC34|SYS9|||||",
       1},
      {"bulk cancel of combinations, two unknown orders", kSessionSynchronised,
       [](Ext& e, std::vector<char>* keep) {
         auto r = Bulk('1', {"11", "12"});
         Keep(r, keep);
         return e.voc->ReqBulkCancelOrder(&r, 47);
       },
       6132, "R||47|6132|BB1|other#Desk7|BI1|Pw!login|2301||11,1,7;12,1,7;|", 0},
      {"bulk cancel of seven orders: a known one, one without local number", kSessionSynchronised,
       [](Ext& e, std::vector<char>* keep) {
         auto r = Bulk('0', {"300", "302", "22", "23", "24", "25", "26"});
         r.OrderKeys[0].FrontID = kFrontId;
         r.OrderKeys[0].SessionID = kSessionId;
         Keep(r, keep);
         return e.voc->ReqBulkCancelOrder(&r, 48);
       },
       6131,
       "R||48|6131|BB1|other#Desk7|BI1|Pw!login|2301||X07,BUx,LOC12;302,1,7;22,1,7;23,1,7;24,1,7;|25,1,7;"
       "26,1,7;|",
       0},
      {"bulk cancel of exactly five orders", kSessionSynchronised,
       [](Ext& e, std::vector<char>* keep) {
         auto r = Bulk('0', {"31", "32", "33", "34", "35"});
         Keep(r, keep);
         return e.voc->ReqBulkCancelOrder(&r, 49);
       },
       6131, "R||49|6131|BB1|other#Desk7|BI1|Pw!login|2301||31,1,7;32,1,7;33,1,7;34,1,7;35,1,7;|", 0},
      {"second login after a logout", kSessionLoggedOut,
       [](Ext& e, std::vector<char>* keep) {
         auto r = EMailLogin();
         Keep(r, keep);
         return e.voc->ReqQZEMailLogin(&r, 50);
       },
       60111, "R|AA-BB|50|6011|B0042||||10.0.0.9|1|1||20091204|2.4.10331.0||||||||||a@b.c@" + channel + "@" + hash + "|",
       1},
  };

  for (const GoldenRow& row : rows) {
    SCOPED_TRACE(row.name);
    Fresh(row.state);
    std::vector<char> caller;
    EXPECT_EQ(row.call(ext_, &caller), 0);

    ExpectOneQueued(row.text, row.functionNo, row.isLast, caller);
  }
}

struct RefusalRow {
  const char* name;
  int state;
  std::function<int(Ext&)> call;
  int result;
  // The local answer on the trade-reply queue; functionNo 0: none.
  int functionNo;
  int code;
  std::string errorMsg;
};

const std::string kBadRef = "Quazmere平台:报单引用字段错误";
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST_F(ExtRequestTest, RefusedLocally) {
  const std::vector<RefusalRow> rows = {
      // Conditional orders: null, state, permission, price, in each one's order.
      {"null conditional order", kSessionSynchronised,
       [](Ext& e) { return e.cos->ReqInitInsertConditionalOrder(nullptr, 1); }, -6, 6077, 6,
       "接口ReqInitInsertConditionalOrder入参为空!"},
      {"conditional order before synchronisation", kSessionFrontFound,
       [](Ext& e) {
         auto r = CondOrder('0');
         return e.cos->ReqInitInsertConditionalOrder(&r, 2);
       },
       -7, 6077, 7, "客户尚未登陆!"},
      {"conditional order insert: permission before price", kSessionSynchronised,
       [](Ext& e) {
         e.api->GetSession()->CosRight = 0;
         auto r = CondOrder('0');
         r.OrderPrice = 0;
         return e.cos->ReqInitInsertConditionalOrder(&r, 3);
       },
       -4, 6077, 4, "客户无权限!"},
      {"conditional order modify: price before permission", kSessionSynchronised,
       [](Ext& e) {
         e.api->GetSession()->CosRight = 0;
         auto r = CondOrder('0');
         r.OrderPrice = 0;
         return e.cos->ReqModifyConditionalOrder(&r, 4);
       },
       -8, 6079, 8, "接口ReqModifyConditionalOrder 报价非法!"},
      {"conditional order at the largest double", kSessionSynchronised,
       [](Ext& e) {
         auto r = CondOrder('0');
         r.OrderPrice = DBL_MAX;
         return e.cos->ReqInitInsertConditionalOrder(&r, 5);
       },
       -8, 6077, 8, "接口ReqInitInsertConditionalOrder 报价非法!"},
      {"conditional order at NaN", kSessionSynchronised,
       [](Ext& e) {
         auto r = CondOrder('0');
         r.OrderPrice = kNaN;
         return e.cos->ReqInitInsertConditionalOrder(&r, 6);
       },
       -8, 6077, 8, "接口ReqInitInsertConditionalOrder 报价非法!"},
      {"conditional order at infinity", kSessionSynchronised,
       [](Ext& e) {
         auto r = CondOrder('1');
         r.OrderPrice = kInf;
         return e.cos->ReqModifyConditionalOrder(&r, 7);
       },
       -8, 6079, 8, "接口ReqModifyConditionalOrder 报价非法!"},
      {"conditional order with a trigger price that is no number", kSessionSynchronised,
       [](Ext& e) {
         auto r = CondOrder('1');
         r.TriggerPrice = -kInf;
         return e.cos->ReqInitInsertConditionalOrder(&r, 8);
       },
       -8, 6077, 8, "接口ReqInitInsertConditionalOrder 报价非法!"},
      {"conditional order with neither trigger kind", kSessionSynchronised,
       [](Ext& e) {
         auto r = CondOrder('2');
         return e.cos->ReqInitInsertConditionalOrder(&r, 9);
       },
       15, 0, 0, ""},
      {"conditional order instrument holding a bar", kSessionSynchronised,
       [](Ext& e) {
         auto r = CondOrder('0');
         Set(r.InstrumentID, "cu|2409");
         return e.cos->ReqInitInsertConditionalOrder(&r, 10);
       },
       15, 0, 0, ""},
      {"conditional action without permission", kSessionSynchronised,
       [](Ext& e) {
         e.api->GetSession()->CosRight = 0;
         auto r = CondAction();
         return e.cos->ReqRemoveConditionalOrder(&r, 11);
       },
       -4, 6080, 4, "客户无权限!"},
      {"conditional state change with a NUL action code", kSessionSynchronised,
       [](Ext& e) {
         auto r = CondAction();
         r.ActionCode = '\0';
         return e.cos->ReqStateAlterConditionalOrder(&r, 12);
       },
       15, 0, 0, ""},
      {"profit-and-loss insert with NaN stop price", kSessionSynchronised,
       [](Ext& e) {
         auto r = PLOrder();
         r.StopLossPrice = kNaN;
         return e.cos->ReqInsertProfitAndLossOrder(&r, 13);
       },
       -8, 6073, 8, "接口ReqInsertProfitAndLossOrder 报价非法!"},
      {"profit-and-loss insert whose text would be cut", kSessionSynchronised,
       [](Ext& e) {
         auto r = PLOrder();
         r.StopLossPrice = r.TakeProfitPrice = r.SpreadPrice = r.TriggerPrice = 1e300;
         return e.cos->ReqInsertProfitAndLossOrder(&r, 14);
       },
       -8, 6073, 8, "接口ReqInsertProfitAndLossOrder 报价非法!"},
      {"profit-and-loss modify with infinite spread", kSessionSynchronised,
       [](Ext& e) {
         auto r = PLModify();
         r.SpreadPrice = kInf;
         return e.cos->ReqModifyProfitAndLossOrder(&r, 15);
       },
       -8, 6075, 8, "接口ReqModifyProfitAndLossOrder 报价非法!"},
      {"profit-and-loss remove before synchronisation", kSessionLoggedOut,
       [](Ext& e) {
         CQZProfitAndLossOrderActionField r{};
         return e.cos->ReqRemoveProfitAndLossOrder(&r, 16);
       },
       -7, 6076, 7, "客户尚未登陆!"},
      // Options.
      {"null position limit names its own operation", kSessionSynchronised,
       [](Ext& e) { return e.option->ReqPositionLimitVolUpdate(nullptr, 17); }, -6, 6280, 6,
       "接口ReqPositionLimitVolUpdate入参为空!"},
      {"purchase limit before synchronisation", kSessionFrontFound,
       [](Ext& e) {
         CQZPurchaseLimitAmtUpdateField r{};
         return e.option->ReqPurchaseLimitAmtUpdate(&r, 18);
       },
       -7, 6282, 7, "客户尚未登陆!"},
      {"purchase limit of NaN", kSessionSynchronised,
       [](Ext& e) {
         CQZPurchaseLimitAmtUpdateField r{};
         r.PurchaseLimitAmount = kNaN;
         return e.option->ReqPurchaseLimitAmtUpdate(&r, 19);
       },
       -8, 6282, 8, "接口ReqPurchaseLimitAmtUpdate 报价非法!"},
      {"null automatic exercise", kSessionSynchronised,
       [](Ext& e) { return e.option->ReqAutoExecOrderAction(nullptr, 20); }, -6, 6268, 6,
       "接口ReqAutoExecOrderAction入参为空!"},
      {"null option combination", kSessionSynchronised,
       [](Ext& e) { return e.option->ReqOptionCombActionInsert(nullptr, 21); }, -6, 6269, 6,
       "接口ReqOptionCombActionInsert入参为空!"},
      {"option combination before synchronisation", kSessionFrontFound,
       [](Ext& e) {
         auto r = OptionComb("");
         return e.option->ReqOptionCombActionInsert(&r, 22);
       },
       -7, 6269, 7, "客户尚未登陆!"},
      {"option combination with a low reference", kSessionSynchronised,
       [](Ext& e) {
         auto r = OptionComb("50");
         return e.option->ReqOptionCombActionInsert(&r, 23);
       },
       0, 6269, 15, kBadRef},
      {"option combination with a used leg without direction", kSessionSynchronised,
       [](Ext& e) {
         auto r = OptionComb("");
         r.Leg2Direction = '\0';
         return e.option->ReqOptionCombActionInsert(&r, 24);
       },
       15, 0, 0, ""},
      {"null three-leg order", kSessionSynchronised,
       [](Ext& e) { return e.option->ReqThreeLegOrderInsert(nullptr, 25); }, -6, 6170, 6,
       "接口ReqThreeLegOrderInsert入参为空!"},
      {"three-leg order before synchronisation", kSessionDisconnected,
       [](Ext& e) {
         auto r = ThreeLeg("", "", "");
         return e.option->ReqThreeLegOrderInsert(&r, 26);
       },
       -7, 6170, 7, "客户尚未登陆!"},
      {"three-leg order with two equal references", kSessionSynchronised,
       [](Ext& e) {
         auto r = ThreeLeg("200", "200", "201");
         return e.option->ReqThreeLegOrderInsert(&r, 27);
       },
       0, 6170, 15, kBadRef},
      {"three-leg order with an infinite stop price", kSessionSynchronised,
       [](Ext& e) {
         auto r = ThreeLeg("", "", "");
         r.StopPrice = kInf;
         return e.option->ReqThreeLegOrderInsert(&r, 28);
       },
       -8, 6170, 8, "接口ReqThreeLegOrderInsert 报价非法!"},
      // The bulk cancel: every refusal but 15 reaches its callback.
      {"null bulk cancel", kSessionSynchronised, [](Ext& e) { return e.voc->ReqBulkCancelOrder(nullptr, 29); },
       -6, 6131, 6, "接口ReqBulkCancelOrder入参为空!"},
      {"bulk cancel of no order", kSessionSynchronised,
       [](Ext& e) {
         auto r = Bulk('1', {});
         return e.voc->ReqBulkCancelOrder(&r, 30);
       },
       -6, 6132, 6, "接口ReqBulkCancelOrder入参为空!"},
      {"bulk cancel of 21 orders", kSessionSynchronised,
       [](Ext& e) {
         auto r = Bulk('0', std::vector<std::string>(20, "41"));
         r.nCount = 21;
         return e.voc->ReqBulkCancelOrder(&r, 31);
       },
       -6, 6131, 6, "接口ReqBulkCancelOrder入参为空!"},
      {"bulk cancel whose first key has no reference", kSessionSynchronised,
       [](Ext& e) {
         auto r = Bulk('0', {"", "42"});
         return e.voc->ReqBulkCancelOrder(&r, 32);
       },
       -6, 6131, 6, "接口ReqBulkCancelOrder入参为空!"},
      {"bulk cancel before synchronisation", kSessionFrontFound,
       [](Ext& e) {
         auto r = Bulk('0', {"43"});
         return e.voc->ReqBulkCancelOrder(&r, 33);
       },
       -7, 6131, 7, "客户尚未登陆!"},
      {"bulk cancel key reference holding a comma", kSessionSynchronised,
       [](Ext& e) {
         auto r = Bulk('0', {"44", "4,5"});
         return e.voc->ReqBulkCancelOrder(&r, 34);
       },
       15, 0, 0, ""},
      {"bulk cancel key exchange holding a semicolon", kSessionSynchronised,
       [](Ext& e) {
         auto r = Bulk('0', {"46"});
         Set(r.OrderKeys[0].ExchangeID, "SH;FE");
         return e.voc->ReqBulkCancelOrder(&r, 35);
       },
       15, 0, 0, ""},
      {"bulk cancel user holding a bar", kSessionSynchronised,
       [](Ext& e) {
         auto r = Bulk('0', {"47"});
         Set(r.UserID, "B|U");
         return e.voc->ReqBulkCancelOrder(&r, 36);
       },
       15, 0, 0, ""},
      // The second login.
      {"null second login", kSessionFrontFound, [](Ext& e) { return e.voc->ReqQZEMailLogin(nullptr, 37); }, -6,
       60111, 6, "接口ReqQZEMailLogin入参为空!"},
      {"second login while logged in", kSessionSynchronised,
       [](Ext& e) {
         auto r = EMailLogin();
         return e.voc->ReqQZEMailLogin(&r, 38);
       },
       -1, 0, 0, ""},
      {"second login before a front is found", kSessionInitialised,
       [](Ext& e) {
         auto r = EMailLogin();
         return e.voc->ReqQZEMailLogin(&r, 39);
       },
       -1, 0, 0, ""},
      {"second login user holding a bar", kSessionFrontFound,
       [](Ext& e) {
         auto r = EMailLogin();
         Set(r.EMailUser, "a|b");
         return e.voc->ReqQZEMailLogin(&r, 40);
       },
       15, 0, 0, ""},
      // The queries refuse as the others do (their texts: ext_query_golden_test.cpp).
      {"conditional-order query before synchronisation", kSessionFrontFound,
       [](Ext& e) {
         auto r = CondAction();
         return e.cos->ReqQueryConditionalOrder(&r, 41);
       },
       -7, 6078, 7, "客户尚未登陆!"},
      {"option limit query before synchronisation", kSessionFrontFound,
       [](Ext& e) {
         CQZQryOptionLimitField r{};
         return e.option->ReqQryPurchaseLimitAmtT(&r, 42);
       },
       -7, 6161, 7, "客户尚未登陆!"},
      {"close-strategy query before synchronisation", kSessionFrontFound,
       [](Ext& e) {
         CQZQryCloseStrategyField r{};
         return e.voc->ReqQryCloseStrategy(&r, 43);
       },
       -7, 6034, 7, "客户尚未登陆!"},
  };

  for (const RefusalRow& row : rows) {
    SCOPED_TRACE(row.name);
    Fresh(row.state);
    EXPECT_EQ(row.call(ext_), row.result);
    EXPECT_TRUE(Drain(kQueueTradeReq).empty()) << "nothing is sent";
    const std::vector<SQZFMsgField> answered = Drain(kQueueTradeRsp);
    if (row.functionNo == 0) {
      EXPECT_TRUE(answered.empty());
      continue;
    }
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_EQ(answered[0].FunctionNo, row.functionNo);
    EXPECT_EQ(answered[0].RspInfo.ErrorID, row.code);
    EXPECT_EQ(ErrorMsg(answered[0]), row.errorMsg);
    EXPECT_EQ(answered[0].IsLast, 1) << "a refusal is the last answer of its request";
  }
}

TEST_F(ExtRequestTest, SmallestPriceIsAccepted) {
  auto order = CondOrder('0');
  order.OrderPrice = 0.00001;
  EXPECT_EQ(ext_.cos->ReqInitInsertConditionalOrder(&order, 1), 0);
  auto pl = PLOrder();
  pl.StopLossPrice = 0.00001;
  EXPECT_EQ(ext_.cos->ReqInsertProfitAndLossOrder(&pl, 2), 0);
  EXPECT_EQ(Drain(kQueueTradeReq).size(), 2u);
}

TEST_F(ExtRequestTest, LoadExtApiMakesAnObjectPerCallAndRefusesTheRest) {
  CosSpi second;
  EXPECT_EQ(api_->LoadExtApi(nullptr, 0), nullptr);
  EXPECT_EQ(api_->LoadExtApi(&second, 3), nullptr);
  EXPECT_EQ(api_->LoadExtApi(&second, -1), nullptr);
  EXPECT_EQ(api_->RegisteredCosSpi(), &cosSpi_) << "a refused call stores nothing";
  auto* again = static_cast<CQZCosApi*>(api_->LoadExtApi(&second, 0));
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, ext_.cos);
  EXPECT_EQ(api_->RegisteredCosSpi(), &second);
  // The earlier object stays usable.
  auto order = CondOrder('0');
  EXPECT_EQ(ext_.cos->ReqInitInsertConditionalOrder(&order, 1), 0);
  EXPECT_EQ(again->ReqInitInsertConditionalOrder(&order, 2), 0);
  EXPECT_EQ(Drain(kQueueTradeReq).size(), 2u);
}

// Concurrent three-leg and combination inserts that leave their references
// to the library: every reference is given out once, and each three-leg
// order's three are consecutive.
TEST_F(ExtRequestTest, LibraryReferencesUnderConcurrentInsertsAreConsecutiveAndUnique) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 60;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, t] {
      for (int i = 0; i < kPerThread; ++i) {
        if ((i + t) % 3 == 0) {
          auto comb = OptionComb("");
          EXPECT_EQ(ext_.option->ReqOptionCombActionInsert(&comb, i), 0);
        } else {
          auto leg = ThreeLeg("", "", "");
          EXPECT_EQ(ext_.option->ReqThreeLegOrderInsert(&leg, i), 0);
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  std::set<long long> seen;
  const std::vector<SQZFMsgField> queued = Drain(kQueueTradeReq);
  ASSERT_EQ(queued.size(), static_cast<std::size_t>(kThreads * kPerThread));
  auto refOf = [](const std::string& triple) { return std::stoll(triple.substr(triple.rfind('#') + 1)); };
  for (const SQZFMsgField& record : queued) {
    CSList fields;
    fields.Parse(record.Text);
    if (record.FunctionNo == 6170) {
      const long long first = refOf(fields.GetAt(34));
      EXPECT_EQ(refOf(fields.GetAt(35)), first + 1);
      EXPECT_EQ(refOf(fields.GetAt(36)), first + 2);
      for (int k = 0; k < 3; ++k) EXPECT_TRUE(seen.insert(first + k).second);
    } else {
      EXPECT_TRUE(seen.insert(refOf(fields.GetAt(26))).second);
    }
  }
  // Nothing skipped: the references run from 101 without a gap.
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(*seen.begin(), 101);
  EXPECT_EQ(*seen.rbegin(), 100 + static_cast<long long>(seen.size()));
}

}  // namespace
