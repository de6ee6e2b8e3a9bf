// Golden request texts: one row per request format, each read straight off
// the trade-request queue with its function number, the bytes of the caller's
// record in the record area, the error block and the return value.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "runtime/platform/files.h"
#include "session/fields/field_utils.h"
#include "session/queues/request_record.h"
#include "tests/api/request_fixture.h"

namespace {

// The host hash the login texts end with: the hash of the program's path.
std::string HostHash() {
  return std::to_string(BKDRHash(qz::platform::FilesProgramPath().substr(0, 260).c_str()));
}

CVarneObluReqUserLoginField LoginRecord(const char* oneTimePassword) {
  CVarneObluReqUserLoginField r{};
  Set(r.TradingDay, "20240105");
  Set(r.BrokerID, "LBK");
  Set(r.UserID, "LUSR");
  Set(r.Password, "SecretA");
  Set(r.UserProductInfo, "Prod1");
  Set(r.ApiProductInfo, "3pi");
  Set(r.ProtocolInfo, "Proto");
  Set(r.MacAddress, "AA-BB");
  Set(r.OneTimePassword, oneTimePassword);
  Set(r.ClientIpAddress, "10.0.0.8");
  return r;
}

CVarneObluInputOrderField PlainOrder() {
  CVarneObluInputOrderField r{};
  Set(r.BrokerID, "OB1");
  Set(r.InvestorID, "INV9");
  Set(r.InstrumentID, "cu2409");
  Set(r.OrderRef, "250");
  Set(r.UserID, "OU1");
  r.PriceType = '2';
  r.Direction = '1';
  Set(r.OpenCloseFlags, "3x");
  Set(r.HedgeFlags, "3y");
  r.LimitPrice = 4321.5;
  r.Volume = 6;
  r.ValidityType = '1';
  Set(r.ValidUntilDate, "20240607");
  r.FillCondition = '2';
  r.MinFillVolume = 4;
  r.TriggerCondition = '3';
  r.TriggerPrice = 4300.25;
  r.ForcedCloseReason = '0';
  r.AutoSuspend = 1;
  Set(r.BusinessUnit, "BU5");
  r.RequestID = 77;
  r.UserForcedClose = 1;
  r.SwapOrder = 1;
  Set(r.ExchangeID, "SHFE");
  return r;
}

CVarneObluInputOrderField CombinationOrder() {
  CVarneObluInputOrderField r = PlainOrder();
  Set(r.BrokerID, "OB2");
  Set(r.InvestorID, "INV8");
  Set(r.InstrumentID, "SPD cu2409&cu2410");
  Set(r.OrderRef, "");  // the library assigns the next reference
  r.PriceType = '1';
  r.Direction = '0';
  Set(r.OpenCloseFlags, "1");
  Set(r.HedgeFlags, "2");
  r.LimitPrice = 3999;
  r.Volume = 8;
  r.ValidityType = '3';
  r.FillCondition = '1';
  r.TriggerCondition = '2';
  r.RequestID = 78;
  r.UserForcedClose = 1;
  r.SwapOrder = 0;
  return r;
}

CVarneObluInputOrderActionField OrderAction(const char* broker, const char* investor,
                                           const char* ref, int front, int session,
                                           const char* sysId) {
  CVarneObluInputOrderActionField r{};
  Set(r.BrokerID, broker);
  Set(r.InvestorID, investor);
  r.OrderActionRef = 5;
  Set(r.OrderRef, ref);
  r.RequestID = 9;
  r.FrontID = front;
  r.SessionID = session;
  Set(r.ExchangeID, "SHFE");
  Set(r.ExchangeOrderID, sysId);
  r.ActionFlag = '0';
  r.LimitPrice = 12.5;
  r.VolumeChange = 3;
  Set(r.UserID, "AU1");
  Set(r.InstrumentID, "cu2411");
  return r;
}

struct GoldenRow {
  const char* name;
  int state;                 // session state before the call
  std::function<int(CTraderApiImpl*, std::vector<char>* record)> call;  // fills *record with the caller's bytes
  int functionNo;
  std::string text;
  char isLast;
  // The caller's record as the queue is to carry it, when it differs.
  std::function<void(std::vector<char>*)> expectedRecord;
};

template <typename Record>
void Keep(const Record& r, std::vector<char>* out) {
  out->assign(reinterpret_cast<const char*>(&r), reinterpret_cast<const char*>(&r) + sizeof(r));
}

class RequestGoldenTest : public RequestTest {
 protected:
  void SetUp() override {
    RequestTest::SetUp();
    // Rows that look orders, exercise orders and quotes up.
    AddOrder("300", kFrontId, kSessionId, "EX55", "BUx", "LOC12", '0');
    AddOrder("301", 5, 6, "SYS9", "BUy", "LOC34", '1');
    CVarneObluExecOrderField exec{};
    Set(exec.ExecOrderRef, "401");
    exec.FrontID = kFrontId;
    exec.SessionID = kSessionId;
    Set(exec.ExchangeID, "SHFE");
    Set(exec.ExecOrderLocalID, "ELOC1");
    Set(exec.BusinessUnit, "EBU2");
    ASSERT_TRUE(data()->GetExecOrderTable()->AddOrUpdate(exec));
    CVarneObluQuoteField quote{};
    Set(quote.QuoteRef, "700");
    quote.FrontID = 3;
    quote.SessionID = 4;
    Set(quote.ExchangeID, "SHFE");
    Set(quote.ExchangeQuoteID, "QS1");
    Set(quote.QuoteLocalID, "QLOC");
    Set(quote.BusinessUnit, "QBU9");
    ASSERT_TRUE(data()->GetQuoteTable()->AddOrUpdate(quote));
  }
};

TEST_F(RequestGoldenTest, EveryRequestFormat) {
  const std::string hash = HostHash();
  const std::vector<GoldenRow> rows = {
      {"login", kSessionFrontFound,
       [](CTraderApiImpl* api, std::vector<char>* keep) {
         auto r = LoginRecord("");
         Keep(r, keep);
         return api->ReqUserLogin(&r, 1);
       },
       6011,
       "R|AA-BB|1|6011|LBK|other#Prod1|LUSR|SecretA|10.0.0.8|1|1|||2.4.10331.0||||||||||LUSR@1@" +
           hash + "|",
       1,
       [](std::vector<char>* r) {
         // The record area carries no password.
         auto* login = reinterpret_cast<CVarneObluReqUserLoginField*>(r->data());
         std::memset(login->Password, 0, sizeof(login->Password));
         std::memset(login->OneTimePassword, 0, sizeof(login->OneTimePassword));
       }},
      {"login with a one-time password", kSessionLoggedOut,
       [](CTraderApiImpl* api, std::vector<char>* keep) {
         auto r = LoginRecord("OTP55");
         Keep(r, keep);
         return api->ReqUserLogin(&r, 2);
       },
       6011,
       "R|AA-BB|2|6011|LBK|other#Prod1|LUSR|SecretA|10.0.0.8|1|1|3||2.4.10331.0|2|3pi|||OTP55|Proto||"
       "QZCA||LUSR@1@" +
           hash + "|",
       1,
       [](std::vector<char>* r) {
         auto* login = reinterpret_cast<CVarneObluReqUserLoginField*>(r->data());
         std::memset(login->Password, 0, sizeof(login->Password));
         std::memset(login->OneTimePassword, 0, sizeof(login->OneTimePassword));
       }},
      {"logout", kSessionSynchronised,
       [](CTraderApiImpl* api, std::vector<char>* keep) {
         CVarneObluUserLogoutField r{};
         Set(r.BrokerID, "OBK");
         Set(r.UserID, "OUSR");
         Keep(r, keep);
         return api->ReqUserLogout(&r, 3);
       },
       6061, "R||3|6061|OBK|other#Desk7|OUSR|Pw!login|", 0, nullptr},
      {"user password change", kSessionSynchronised,
       [](CTraderApiImpl* api, std::vector<char>* keep) {
         CVarneObluUserPasswordUpdateField r{};
         Set(r.BrokerID, "PBK");
         Set(r.UserID, "PUSR");
         Set(r.OldPassword, "OldPw1");
         Set(r.NewPassword, "NewPw2");
         Keep(r, keep);
         return api->ReqUserPasswordUpdate(&r, 4);
       },
       60231, "R||4|6023|PBK|other#Desk7|PUSR|OldPw1|NewPw2|1|", 0, nullptr},
      {"account password change", kSessionSynchronised,
       [](CTraderApiImpl* api, std::vector<char>* keep) {
         CVarneObluTradingAccountPasswordUpdateField r{};
         Set(r.BrokerID, "ABK");
         Set(r.AccountID, "ACC1");
         Set(r.OldPassword, "OldAc");
         Set(r.NewPassword, "NewAc");
         Set(r.ReservedText, "rsv");
         Keep(r, keep);
         return api->ReqTradingAccountPasswordUpdate(&r, 5);
       },
       60232, "R||5|6023|ABK|other#Desk7|ACC1|OldAc|NewAc|2|", 0, nullptr},
      {"order insert", kSessionSynchronised,
       [](CTraderApiImpl* api, std::vector<char>* keep) {
         auto r = PlainOrder();
         Keep(r, keep);
         return api->ReqOrderInsert(&r, 11);
       },
       // Limit price with trigger '3': field 17 "6"; fill '2': field 18 "2"
       // and the minimum volume at the end.
       6021,
       "R||11|6021|OB1|other#Desk7|INV9|Pw!login|X07|cu2409|1|2|1|6|4321.500000|C3hedge|M-7|6|2|"
       "4300.250000|Desk7|77|17#2301#250|A|1||2||4|",
       0, nullptr},
      {"combination order insert", kSessionSynchronised,
       [](CTraderApiImpl* api, std::vector<char>* keep) {
         auto r = CombinationOrder();
         Keep(r, keep);
         return api->ReqOrderInsert(&r, 12);
       },
       // Market, validity '3', fill '1' gives "7"/"0"; the trigger '2' then
       // overrides field 17 with "3". Fill '1': minimum volume 0.
       6101,
       "R||12|6101|OB2|other#Desk7|INV8|Pw!login|C2arb|X07|M-7|1|2|1|8|3999.000000|SPD|3|0|0|0|1|2|"
       "cu2409|cu2410|||Desk7|78|17#2301#101|J|||||0|",
       0, nullptr},
      {"order action", kSessionSynchronised,
       [](CTraderApiImpl* api, std::vector<char>* keep) {
         auto r = OrderAction("AB1", "AI1", "300", kFrontId, kSessionId, "EX55");
         Keep(r, keep);
         return api->ReqOrderAction(&r, 13);
       },
       6022, "R||13|6022|AB1|other#Desk7|AI1|Pw!login|X07|cu2411|||||12.500000|LOC12|3||M-7|BUx|", 0,
       nullptr},
      {"combination order action", kSessionSynchronised,
       [](CTraderApiImpl* api, std::vector<char>* keep) {
         auto r = OrderAction("AB2", "AI2", "", 0, 0, "SYS9");
         Keep(r, keep);
         return api->ReqOrderAction(&r, 14);
       },
       6102, "R||14|6102|AB2|other#Desk7|AI2|Pw!login|M-7|BUy|LOC34|2|", 0,
       [](std::vector<char>* r) {
         // Found by its exchange number: the queued copy names the order.
         auto* action = reinterpret_cast<CVarneObluInputOrderActionField*>(r->data());
         action->FrontID = 5;
         action->SessionID = 6;
         Set(action->OrderRef, "301");
       }},
      {"settlement confirmation", kSessionSynchronised,
       [](CTraderApiImpl* api, std::vector<char>* keep) {
         CVarneObluSettlementInfoConfirmField r{};
         Set(r.BrokerID, "SB1");
         Set(r.InvestorID, "SI1");
         Set(r.ConfirmDate, "20240108");
         Set(r.ConfirmTime, "08:30:00");
         Keep(r, keep);
         return api->ReqSettlementInfoConfirm(&r, 18);
       },
       6071, "R||18|6071|SB1|other#Desk7|SI1|Pw!login|", 0, nullptr},
      {"exercise order insert", kSessionSynchronised,
       [](CTraderApiImpl* api, std::vector<char>* keep) {
         CVarneObluInputExecOrderField r{};
         Set(r.BrokerID, "EB1");
         Set(r.InvestorID, "EI1");
         Set(r.InstrumentID, "m2409-C-3000");
         Set(r.ExecOrderRef, "400");
         Set(r.UserID, "EU1");
         r.Volume = 3;
         r.RequestID = 55;
         Set(r.BusinessUnit, "EBU");
         r.OpenCloseFlag = '1';
         r.HedgeFlag = '1';
         r.PositionDirection = '2';
         r.ExerciseFlag = '2';
         r.SecondExerciseFlag = '0';
         r.ActionType = '5';
         Set(r.ExchangeID, "SHFE");
         Keep(r, keep);
         return api->ReqExecOrderInsert(&r, 19);
       },
       62511,
       "R||19|6251|EB1|other#Desk7|EI1|Pw!login|X07|m2409-C-3000|2|0|3|C1spec|M-7|Desk7|55|"
       "17#2301#400|||1||0|1|5|",
       1, nullptr},
      {"exercise order action", kSessionSynchronised,
       [](CTraderApiImpl* api, std::vector<char>* keep) {
         CVarneObluInputExecOrderActionField r{};
         Set(r.BrokerID, "EB2");
         Set(r.InvestorID, "EI2");
         r.ExecOrderActionRef = 8;
         Set(r.ExecOrderRef, "401");
         r.RequestID = 56;
         r.FrontID = kFrontId;
         r.SessionID = kSessionId;
         Set(r.ExchangeID, "SHFE");
         Set(r.ExchangeExecOrderID, "EXE1");
         r.ActionFlag = '0';
         Set(r.UserID, "EU2");
         Set(r.InstrumentID, "m2409-P-2900");
         Keep(r, keep);
         return api->ReqExecOrderAction(&r, 20);
       },
       6252, "R||20|6252|EB2|other#Desk7|EI2|Pw!login|X07|ELOC1|M-7|EBU2|", 0, nullptr},
      {"request for quote", kSessionSynchronised,
       [](CTraderApiImpl* api, std::vector<char>* keep) {
         CVarneObluInputForQuoteField r{};
         Set(r.BrokerID, "FB1");
         Set(r.InvestorID, "FI1");
         Set(r.InstrumentID, "IO2409");
         Set(r.ForQuoteRef, "500");
         Set(r.UserID, "FU1");
         Set(r.ExchangeID, "SHFE");
         Keep(r, keep);
         return api->ReqForQuoteInsert(&r, 21);
       },
       // The login block's broker, not the record's.
       6254, "R||21|6254|B0042|other#Desk7|FI1|Pw!login|X07|IO2409|C1spec|M-7|Desk7|21|17#2301#500||2301||",
       0, nullptr},
      {"quote insert", kSessionSynchronised,
       [](CTraderApiImpl* api, std::vector<char>* keep) {
         CVarneObluInputQuoteField r{};
         Set(r.BrokerID, "QB7");
         Set(r.InvestorID, "QI7");
         Set(r.InstrumentID, "IO2410");
         Set(r.QuoteRef, "600");
         Set(r.UserID, "QU7");
         r.AskPrice = 10.25;
         r.BidPrice = 10.5;
         r.AskVolume = 4;
         r.BidVolume = 5;
         r.RequestID = 66;
         Set(r.BusinessUnit, "QBU");
         r.AskOpenCloseFlag = '3';
         r.BidOpenCloseFlag = '0';
         r.AskHedgeFlag = '1';
         r.BidHedgeFlag = '3';
         Set(r.AskOrderRef, "602");
         Set(r.BidOrderRef, "601");
         Set(r.ForQuoteNumber, "FQ77");
         Set(r.ExchangeID, "SHFE");
         Keep(r, keep);
         return api->ReqQuoteInsert(&r, 22);
       },
       6164,
       "R||22|6164|B0042|other#Desk7|QI7|Pw!login|X07|M-7|C3hedge|IO2410|1|0|10.500000|5|2|10.250000|"
       "4||FQ77||Desk7|22|17#2301#600|17#2301#601|17#2301#602|",
       0, nullptr},
      {"quote action", kSessionSynchronised,
       [](CTraderApiImpl* api, std::vector<char>* keep) {
         CVarneObluInputQuoteActionField r{};
         Set(r.BrokerID, "QAB");
         Set(r.InvestorID, "QAI");
         r.QuoteActionRef = 2;
         r.RequestID = 67;
         Set(r.ExchangeID, "SHFE");
         Set(r.ExchangeQuoteID, "QS1");
         r.ActionFlag = '0';
         Set(r.UserID, "QAU");
         Set(r.InstrumentID, "IO2411");
         Keep(r, keep);
         return api->ReqQuoteAction(&r, 23);
       },
       6165, "R||23|6165|B0042|other#Desk7|QAI|Pw!login|X07|M-7|QLOC|QBU9|", 0, nullptr},
      {"lock insert", kSessionSynchronised,
       [](CTraderApiImpl* api, std::vector<char>* keep) {
         CVarneObluInputLockField r{};
         Set(r.BrokerID, "LB1");
         Set(r.InvestorID, "LI1");
         Set(r.InstrumentID, "510050");
         Set(r.LockRef, "800");
         Set(r.UserID, "LU1");
         r.Volume = 7;
         r.RequestID = 88;
         Set(r.BusinessUnit, "LBU");
         r.LockType = '2';
         Set(r.ExchangeID, "SHFE");
         Keep(r, keep);
         return api->ReqLockInsert(&r, 24);
       },
       62513, "R||24|6251|LB1|other#Desk7|LI1|Pw!login|X07||4||7|C1spec|M-7|Desk7|88|17#2301#800|||1|510050|",
       0, nullptr},
      {"combination action insert", kSessionSynchronised,
       [](CTraderApiImpl* api, std::vector<char>* keep) {
         CVarneObluInputCombActionField r{};
         Set(r.BrokerID, "CB1");
         Set(r.InvestorID, "CI1");
         Set(r.InstrumentID, "STG m1&m2");
         Set(r.CombActionRef, "900");
         Set(r.UserID, "CU1");
         r.Direction = '1';
         r.Volume = 9;
         r.CombDirection = '0';
         r.HedgeFlag = '3';
         Set(r.ExchangeID, "SHFE");
         Keep(r, keep);
         return api->ReqCombActionInsert(&r, 25);
       },
       6330,
       "R||25|6330|CB1|other#Desk7|CI1|Pw!login|X07|C3hedge|STG|m1|m2|||0|1|M-7|9||||||Desk7|25|"
       "17#2301#900||||||||||1|",
       0, nullptr},
  };

  for (const GoldenRow& row : rows) {
    SCOPED_TRACE(row.name);
    SetLoginBlock("Pw!login");
    ResetOrderRef("100");
    data()->SetConnectState(row.state);
    std::vector<char> caller;
    EXPECT_EQ(row.call(api_, &caller), 0);

    if (row.expectedRecord) row.expectedRecord(&caller);
    ExpectOneQueued(row.text, row.functionNo, row.isLast, caller);
  }
}

TEST_F(RequestGoldenTest, LoginKeepsItsBlockForLaterHeaders) {
  // An empty product gives "other#" in the login text but "other#QZF" in
  // the block that every later request header is made of.
  data()->SetConnectState(kSessionFrontFound);
  CVarneObluReqUserLoginField login = LoginRecord("");
  Set(login.UserProductInfo, "");
  ASSERT_EQ(api_->ReqUserLogin(&login, 31), 0);
  const std::vector<SQZFMsgField> queued = Drain(kQueueTradeReq);
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(Text(queued[0]).substr(0, 30), "R|AA-BB|31|6011|LBK|other#|LUS");

  char header[129];
  data()->GetRequestHeader(header, sizeof(header));
  EXPECT_STREQ(header, "LBK|other#QZF|LUSR|SecretA");

  data()->SetConnectState(kSessionSynchronised);
  CVarneObluSettlementInfoConfirmField confirm{};
  Set(confirm.BrokerID, "LBK");
  Set(confirm.InvestorID, "LUSR");
  ASSERT_EQ(api_->ReqSettlementInfoConfirm(&confirm, 32), 0);
  const std::vector<SQZFMsgField> next = Drain(kQueueTradeReq);
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(Text(next[0]), "R||32|6071|LBK|other#QZF|LUSR|SecretA|");
}

TEST_F(RequestGoldenTest, UnterminatedCallerTextsStayWithinTheirFields) {
  CVarneObluInputOrderField order = PlainOrder();
  std::memset(order.BrokerID, 'b', sizeof(order.BrokerID));
  std::memset(order.InvestorID, 'i', sizeof(order.InvestorID));
  std::memset(order.InstrumentID, 'n', sizeof(order.InstrumentID));
  std::memset(order.OrderRef, '9', sizeof(order.OrderRef));  // 13 nines: refused, see below
  ASSERT_EQ(api_->ReqOrderInsert(&order, 41), 0);
  // A 13-digit reference does not fit the session's reference: refused
  // without reading past the field.
  const std::vector<SQZFMsgField> refused = Drain(kQueueTradeRsp);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].RspInfo.ErrorID, 15);

  Set(order.OrderRef, "250");
  ASSERT_EQ(api_->ReqOrderInsert(&order, 42), 0);
  const std::vector<SQZFMsgField> queued = Drain(kQueueTradeReq);
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(Text(queued[0]), "R||42|6021|" + std::string(11, 'b') + "|other#Desk7|" +
                                 std::string(16, 'i') + "|Pw!login|X07|" + std::string(81, 'n') +
                                 "|1|2|1|6|4321.500000|C3hedge|M-7|6|2|4300.250000|Desk7|77|"
                                 "17#2301#250|A|1||2||4|");
}

}  // namespace
