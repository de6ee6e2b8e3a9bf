// A password canary through every request method: it must show in no log
// or trace line and in no record area on the queues (the flow files store
// record areas). Only the request texts on the trade-request queue carry the
// password, to the trade channel, as the back office requires.
#include <cstring>
#include <string>
#include <vector>

#include "tests/api/request_fixture.h"

namespace {

// Drives one API object through logins, logout, password changes and trading requests while the
// login block, and the password fields where a record has them, hold the canary. Only afterwards
// are the queues drained and the log read back, so a single search covers what all the calls left
// behind. The return codes are checked on the way, because a call that stopped too early would
// leave nothing to search. The final flags prove that the log did receive lines from these calls.
const char kCanary[] = "CANARY-77";

// Builds the string from the full array size instead of stopping at the first NUL, so a canary
// left behind a terminator, for example after a shorter text was copied over it, is found as well.
bool Holds(const char* bytes, std::size_t size) {
  return std::string(bytes, size).find(kCanary) != std::string::npos;
}

using RequestSecretTest = RequestTest;

TEST_F(RequestSecretTest, PasswordsReachNoLogAndNoRecordArea) {
  SetLoginBlock(kCanary);
  CVarneObluReqUserLoginField login{};
  Set(login.BrokerID, "LBK");
  Set(login.UserID, "LUSR");
  Set(login.Password, kCanary);
  Set(login.OneTimePassword, kCanary);
  Set(login.ApiProductInfo, "1x");

  data()->SetConnectState(kSessionFrontFound);
  EXPECT_EQ(api_->ReqUserLogin(&login, 1), 0);
  Set(login.OneTimePassword, "");
  data()->SetConnectState(kSessionLoggedOut);
  EXPECT_EQ(api_->ReqUserLogin(&login, 2), 0);
  EXPECT_EQ(api_->ReqUserLogin(&login, 3), 0);
  data()->SetConnectState(kSessionSynchronised);
  EXPECT_EQ(api_->ReqUserLogin(&login, 4), -1);  // refused with a logged message
  // The bar is the separator of the request texts. The session is still synchronised and only
  // UserID has changed since the call that got -1, so 15 shows that the field check comes before
  // the state check.
  Set(login.UserID, "L|USR");
  EXPECT_EQ(api_->ReqUserLogin(&login, 5), 15);
  // Puts the canary back, so that the requests below start from a login block that holds it,
  // whatever the logins above left there.
  SetLoginBlock(kCanary);

  CVarneObluUserLogoutField logout{};
  Set(logout.BrokerID, "OBK");
  EXPECT_EQ(api_->ReqUserLogout(&logout, 6), 0);
  CVarneObluUserPasswordUpdateField user{};
  Set(user.OldPassword, kCanary);
  Set(user.NewPassword, kCanary);
  EXPECT_EQ(api_->ReqUserPasswordUpdate(&user, 7), 0);
  CVarneObluTradingAccountPasswordUpdateField account{};
  Set(account.OldPassword, kCanary);
  Set(account.NewPassword, kCanary);
  EXPECT_EQ(api_->ReqTradingAccountPasswordUpdate(&account, 8), 0);

  CVarneObluInputOrderField order{};
  Set(order.InstrumentID, "cu2409");
  order.Direction = '0';
  Set(order.OpenCloseFlags, "0");
  Set(order.HedgeFlags, "1");
  order.PriceType = '2';
  order.ValidityType = '3';
  EXPECT_EQ(api_->ReqOrderInsert(&order, 9), 0);
  Set(order.OrderRef, "1");  // refused: goes to the reply queue
  // The refused insert returns 0 just like the accepted one, so the return value alone cannot tell
  // them apart.
  EXPECT_EQ(api_->ReqOrderInsert(&order, 10), 0);
  CVarneObluInputOrderActionField action{};
  EXPECT_EQ(api_->ReqOrderAction(&action, 11), 0);
  CVarneObluQueryMaxOrderVolumeField maxVolume{};
  maxVolume.Direction = '0';
  maxVolume.HedgeFlag = '1';
  EXPECT_EQ(api_->ReqQueryMaxOrderVolume(&maxVolume, 12), 0);
  CVarneObluSettlementInfoConfirmField confirm{};
  EXPECT_EQ(api_->ReqSettlementInfoConfirm(&confirm, 13), 0);
  CVarneObluInputExecOrderField exec{};
  exec.PositionDirection = '2';
  exec.HedgeFlag = '1';
  exec.ExerciseFlag = '2';
  exec.SecondExerciseFlag = '0';
  exec.ActionType = '1';
  EXPECT_EQ(api_->ReqExecOrderInsert(&exec, 14), 0);
  CVarneObluInputExecOrderActionField execAction{};
  EXPECT_EQ(api_->ReqExecOrderAction(&execAction, 15), 0);
  CVarneObluInputForQuoteField forQuote{};
  EXPECT_EQ(api_->ReqForQuoteInsert(&forQuote, 16), 0);
  CVarneObluInputQuoteField quote{};
  quote.AskOpenCloseFlag = '0';
  quote.BidOpenCloseFlag = '0';
  quote.BidHedgeFlag = '1';
  EXPECT_EQ(api_->ReqQuoteInsert(&quote, 17), 0);
  CVarneObluInputQuoteActionField quoteAction{};
  EXPECT_EQ(api_->ReqQuoteAction(&quoteAction, 18), 0);
  CVarneObluInputLockField lock{};
  lock.LockType = '1';
  EXPECT_EQ(api_->ReqLockInsert(&lock, 19), 0);
  CVarneObluInputCombActionField comb{};
  comb.Direction = '0';
  comb.CombDirection = '0';
  comb.HedgeFlag = '1';
  EXPECT_EQ(api_->ReqCombActionInsert(&comb, 20), 0);
  EXPECT_EQ(api_->ReqAuthenticate(nullptr, 21), -5);
  EXPECT_EQ(api_->ReqUserPasswordUpdate(nullptr, 22), -6);

  for (int queueNo = 0; queueNo < kQueueCount; ++queueNo) {
    for (const SQZFMsgField& record : Drain(queueNo)) {
      SCOPED_TRACE("queue " + std::to_string(queueNo) + " function " +
                   std::to_string(record.FunctionNo));
      if (queueNo != kQueueTradeReq) {
        EXPECT_FALSE(Holds(record.Text, sizeof(record.Text)));
      }
      EXPECT_FALSE(Holds(record.RspInfo.ErrorMsg, sizeof(record.RspInfo.ErrorMsg)));
      // A password change keeps the caller's record: its answer stores the
      // new password in the login block and hands the record back.
      if (record.FunctionNo == kFnUserPasswordUpdate ||
          record.FunctionNo == kFnAccountPasswordUpdate) {
        // Skips only the record area: the text and error message of a password change have already
        // been checked above.
        continue;
      }
      EXPECT_FALSE(Holds(record.Record, sizeof(record.Record)));
    }
  }

  const std::vector<std::string> lines = LogLines();
  // A search through an empty log would pass, so these two flags record that the expected trace
  // line and refusal text were seen.
  bool loginTraced = false;
  bool refusalLogged = false;
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find(kCanary), std::string::npos) << line;
    loginTraced = loginTraced || line.find("CTraderLog::ReqUserLogin_Log") != std::string::npos;
    // The text says that the session is already logged in and need not log in again; it belongs to
    // request 4, which returned -1.
    refusalLogged = refusalLogged || line.find("现状态为已登录，无需再次登录") != std::string::npos;
  }
  EXPECT_TRUE(loginTraced) << "the trace was written, so the check above means something";
  EXPECT_TRUE(refusalLogged);
}

}  // namespace
