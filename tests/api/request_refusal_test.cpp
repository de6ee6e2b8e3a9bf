// Requests refused before anything is sent: a null record, the wrong
// session state, a "|" in a text field or a code that would print as NUL, a
// refused order reference, and the operations the library does not provide.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/api/request_fixture.h"

namespace {

struct RefusalRow {
  const char* name;
  int state;
  std::function<int(CTraderApiImpl*)> call;
  int result;
  // The local error expected on the trade-reply queue; functionNo 0 with
  // code 0 means nothing reaches it.
  bool answered;
  int functionNo;
  int code;
  std::string text;      // the record's text line
  std::string errorMsg;  // the error block's text
  char isLast;
};

CVarneObluInputOrderField Order() {
  CVarneObluInputOrderField r{};
  Set(r.BrokerID, "OB1");
  Set(r.InvestorID, "INV9");
  Set(r.InstrumentID, "cu2409");
  Set(r.OrderRef, "250");
  r.PriceType = '2';
  r.Direction = '1';
  Set(r.OpenCloseFlags, "0");
  Set(r.HedgeFlags, "1");
  r.Volume = 1;
  r.ValidityType = '3';
  r.FillCondition = '1';
  Set(r.ExchangeID, "SHFE");
  return r;
}

CVarneObluInputExecOrderField ExecOrder() {
  CVarneObluInputExecOrderField r{};
  Set(r.BrokerID, "EB1");
  Set(r.InvestorID, "EI1");
  Set(r.InstrumentID, "m2409-C-3000");
  Set(r.ExecOrderRef, "400");
  r.Volume = 1;
  r.HedgeFlag = '1';
  r.PositionDirection = '2';
  r.ExerciseFlag = '2';
  r.SecondExerciseFlag = '0';
  r.ActionType = '1';
  Set(r.ExchangeID, "SHFE");
  return r;
}

CVarneObluReqUserLoginField Login() {
  CVarneObluReqUserLoginField r{};
  Set(r.BrokerID, "LBK");
  Set(r.UserID, "LUSR");
  Set(r.Password, "SecretA");
  return r;
}

const std::string kBadRef = "Quazmere平台:报单引用字段错误";

using RequestRefusalTest = RequestTest;

TEST_F(RequestRefusalTest, RefusedLocally) {
  const std::vector<RefusalRow> rows = {
      // Null records: the common local error 6.
      {"null order", kSessionSynchronised, [](CTraderApiImpl* a) { return a->ReqOrderInsert(nullptr, 1); },
       -6, true, 6021, 6, "接口ReqOrderInsert入参为空!", "接口ReqOrderInsert入参为空!", 0},
      {"null exercise order", kSessionSynchronised,
       [](CTraderApiImpl* a) { return a->ReqExecOrderInsert(nullptr, 2); }, -6, true, 62511, 6,
       "接口ReqExecOrderInsert入参为空!", "接口ReqExecOrderInsert入参为空!", 1},
      {"null login", kSessionFrontFound, [](CTraderApiImpl* a) { return a->ReqUserLogin(nullptr, 3); },
       -6, true, 6011, 6, "接口ReqUserLogin入参为空!", "接口ReqUserLogin入参为空!", 1},
      {"null lock", kSessionSynchronised, [](CTraderApiImpl* a) { return a->ReqLockInsert(nullptr, 4); },
       -6, true, 62513, 6, "接口ReqLockInsert入参为空!", "接口ReqLockInsert入参为空!", 0},
      // Session state.
      {"exercise order before synchronisation", kSessionFrontFound,
       [](CTraderApiImpl* a) {
         auto r = ExecOrder();
         return a->ReqExecOrderInsert(&r, 5);
       },
       -7, true, 62511, 7, "客户尚未登陆!", "客户尚未登陆!", 1},
      {"exercise action after logout", kSessionLoggedOut,
       [](CTraderApiImpl* a) {
         CVarneObluInputExecOrderActionField r{};
         Set(r.ExecOrderRef, "1");
         return a->ReqExecOrderAction(&r, 6);
       },
       -7, true, 6252, 7, "客户尚未登陆!", "客户尚未登陆!", 0},
      {"login while logged in", kSessionSynchronised,
       [](CTraderApiImpl* a) {
         auto r = Login();
         return a->ReqUserLogin(&r, 7);
       },
       -1, false, 0, 0, "", "", 0},
      {"login before a front is found", kSessionInitialised,
       [](CTraderApiImpl* a) {
         auto r = Login();
         return a->ReqUserLogin(&r, 8);
       },
       -1, false, 0, 0, "", "", 0},
      {"login after a disconnection", kSessionDisconnected,
       [](CTraderApiImpl* a) {
         auto r = Login();
         return a->ReqUserLogin(&r, 9);
       },
       -1, false, 0, 0, "", "", 0},
      // Separators and NUL codes: 15, nothing sent, whatever the state.
      {"login user holding a bar", kSessionSynchronised,
       [](CTraderApiImpl* a) {
         auto r = Login();
         Set(r.UserID, "LU|SR");
         return a->ReqUserLogin(&r, 10);
       },
       15, false, 0, 0, "", "", 0},
      {"order business unit holding a bar", kSessionSynchronised,
       [](CTraderApiImpl* a) {
         auto r = Order();
         Set(r.BusinessUnit, "a|b");
         return a->ReqOrderInsert(&r, 11);
       },
       15, false, 0, 0, "", "", 0},
      {"order direction NUL", kSessionSynchronised,
       [](CTraderApiImpl* a) {
         auto r = Order();
         r.Direction = '\0';
         return a->ReqOrderInsert(&r, 12);
       },
       15, false, 0, 0, "", "", 0},
      {"order hedge code without a back-office code", kSessionSynchronised,
       [](CTraderApiImpl* a) {
         auto r = Order();
         Set(r.HedgeFlags, " ");  // converts to NUL
         return a->ReqOrderInsert(&r, 13);
       },
       15, false, 0, 0, "", "", 0},
      {"exercise action type NUL", kSessionSynchronised,
       [](CTraderApiImpl* a) {
         auto r = ExecOrder();
         r.ActionType = '\0';
         return a->ReqExecOrderInsert(&r, 14);
       },
       15, false, 0, 0, "", "", 0},
      {"lock type NUL", kSessionSynchronised,
       [](CTraderApiImpl* a) {
         CVarneObluInputLockField r{};
         Set(r.LockRef, "800");
         return a->ReqLockInsert(&r, 15);
       },
       15, false, 0, 0, "", "", 0},
      {"password change holding a bar", kSessionSynchronised,
       [](CTraderApiImpl* a) {
         CVarneObluUserPasswordUpdateField r{};
         Set(r.NewPassword, "new|pw");
         return a->ReqUserPasswordUpdate(&r, 16);
       },
       15, false, 0, 0, "", "", 0},
      {"quote action instrument holding a bar", kSessionSynchronised,
       [](CTraderApiImpl* a) {
         CVarneObluInputQuoteActionField r{};
         Set(r.InstrumentID, "IO|1");
         return a->ReqQuoteAction(&r, 17);
       },
       15, false, 0, 0, "", "", 0},
      // Refused references: code 15 on the reply queue, the method returns 0.
      {"order reference below the session's", kSessionSynchronised,
       [](CTraderApiImpl* a) {
         auto r = Order();
         Set(r.OrderRef, "50");
         return a->ReqOrderInsert(&r, 18);
       },
       0, true, 6021, 15, "", kBadRef, 0},
      {"combination order reference below the session's", kSessionSynchronised,
       [](CTraderApiImpl* a) {
         auto r = Order();
         Set(r.InstrumentID, "SP a&b");
         Set(r.OrderRef, "100");
         return a->ReqOrderInsert(&r, 19);
       },
       0, true, 6101, 15, "", kBadRef, 0},
      {"quote with two equal references", kSessionSynchronised,
       [](CTraderApiImpl* a) {
         CVarneObluInputQuoteField r{};
         Set(r.QuoteRef, "600");
         Set(r.BidOrderRef, "601");
         Set(r.AskOrderRef, "601");
         r.AskOpenCloseFlag = '0';
         r.BidOpenCloseFlag = '0';
         r.BidHedgeFlag = '1';
         return a->ReqQuoteInsert(&r, 20);
       },
       0, true, 6164, 15, "", kBadRef, 0},
      {"exercise order reference below the session's", kSessionSynchronised,
       [](CTraderApiImpl* a) {
         auto r = ExecOrder();
         Set(r.ExecOrderRef, "99");
         return a->ReqExecOrderInsert(&r, 21);
       },
       0, true, 62511, 15, "", kBadRef, 1},
      {"combination action reference below the session's", kSessionSynchronised,
       [](CTraderApiImpl* a) {
         CVarneObluInputCombActionField r{};
         Set(r.CombActionRef, "7");
         r.Direction = '0';
         r.CombDirection = '0';
         r.HedgeFlag = '1';
         return a->ReqCombActionInsert(&r, 22);
       },
       0, true, 6330, 15, "", kBadRef, 0},
      // Not provided.
      {"authentication", kSessionSynchronised,
       [](CTraderApiImpl* a) { return a->ReqAuthenticate(nullptr, 23); }, -5, true, 0, 5,
       "接口ReqAuthenticate尚未实现!", "接口ReqAuthenticate尚未实现!", 1},
      {"empty slot", kSessionSynchronised, [](CTraderApiImpl* a) { return a->ReqReserved21(nullptr, 24); },
       -1, false, 0, 0, "", "", 0},
  };

  for (const RefusalRow& row : rows) {
    SCOPED_TRACE(row.name);
    ResetOrderRef("100");
    data()->SetConnectState(row.state);
    EXPECT_EQ(row.call(api_), row.result);
    EXPECT_TRUE(Drain(kQueueTradeReq).empty()) << "nothing is sent";
    EXPECT_EQ(data()->GetMaxOrderRef(), "100") << "a refusal uses no reference";
    const std::vector<SQZFMsgField> answers = Drain(kQueueTradeRsp);
    if (!row.answered) {
      EXPECT_TRUE(answers.empty());
      continue;
    }
    ASSERT_EQ(answers.size(), 1u);
    const SQZFMsgField& answer = answers[0];
    EXPECT_EQ(answer.InstanceNo, api_->GetInstanceNo());
    EXPECT_EQ(answer.FunctionNo, row.functionNo);
    EXPECT_EQ(answer.RspInfo.ErrorID, row.code);
    EXPECT_EQ(Text(answer), row.text);
    EXPECT_EQ(ErrorMsg(answer), row.errorMsg);
    EXPECT_EQ(answer.IsLast, row.isLast);
  }
}

}  // namespace
