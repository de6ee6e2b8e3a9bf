/*
 * Turns answers from the trade-reply queue into callbacks of the program. Handle finds the
 * session, opens the callback pass and gives a Reply to the handler of the function number. A
 * refused order request goes back as the caller's own record with the error block, while an
 * accepted one becomes, through PostLocalPush, a record for the push queue unless the push is
 * sequenced. Logins, password changes and bank transfers build an answer record instead. Logout
 * and settlement confirmation change the session's state before the callback.
 */
#include "workers/threads/trade_rsp_thread.h"

#include <cstdlib>
#include <cstring>

#include "comm/slist.h"
#include "runtime/platform/memory.h"
#include "runtime/api_log.h"
#include "runtime/text_utils.h"
#include "session/dicts/dict_mgr.h"
#include "session/fields/answer_numbers.h"
#include "session/queues/queue_post.h"
#include "workers/core/login_answer.h"
#include "workers/push/local_push_line.h"
#include "workers/threads/reply_respond.h"

namespace {

using QuazmereAPI::CVarneObluTraderSpi;

// The login answer record from the answer line and the session's blocks.
void BuildLoginAnswer(CTraderDataMgr& dm, const SQZFMsgField& record, CVarneObluRspUserLoginField* out) {
  // Cleared first because the record has several sources: the answer line gives the system name
  // and session number, the session's own data the day, times, identifiers and front number. A
  // field that none of them fills reaches the program as zero.
  std::memset(out, 0, sizeof(*out));
  CSList answer;
  answer.Parse(record.Text);
  SQZFLoginInfoField login;
  dm.GetLoginInfo(&login);
  const SQZFLoginTimeField times = dm.GetLoginTimes();
  SafeStrCopy(out->TradingDay, times.TradingDay, 8);
  SafeStrCopy(out->LoginTime, times.LoginTime, 8);
  SafeStrCopy(out->BrokerID, login.BrokerID, sizeof(out->BrokerID) - 1);
  SafeStrCopy(out->UserID, login.UserID, sizeof(out->UserID) - 1);
  SafeStrCopy(out->SystemName, answer.GetAt(kLoginFieldSystemName), 40);
  out->FrontID = dm.GetSyncValues().FrontID;
  out->SessionID = AnswerInt(answer.GetAt(kLoginFieldSessionID));
  SafeStrCopy(out->MaxOrderRef, "1", sizeof(out->MaxOrderRef) - 1);
  SafeStrCopy(out->ShfeTime, times.SHFETime, 8);
  SafeStrCopy(out->DceTime, times.DCETime, 8);
  SafeStrCopy(out->CzceTime, times.CZCETime, 8);
  SafeStrCopy(out->CffexTime, times.FFEXTime, 8);
  SafeStrCopy(out->IneTime, times.INETime, 8);
  // The login block was fetched whole for two identifiers; wiping the local copy keeps the rest of
  // it off the stack.
  qz::platform::SecureZero(&login, sizeof(login));
}

}  // namespace

CTraderRspTradeThread::CTraderRspTradeThread(CWorkerHost* host)
    : CTraderQueueThread("CTraderRspTradeThread", host, kQueueTradeRsp) {
  // Assigning the list replaces the whole map, so the single entries further down must come after
  // it. Where functions share a handler that has to tell them apart, it reads the function number
  // from the record, as OnBankTransfer does.
  handlers_ = {
      {kFnLogin, &CTraderRspTradeThread::OnLogin},
      {kFnExtLogin, &CTraderRspTradeThread::OnLogin},
      {kFnUserPasswordUpdate, &CTraderRspTradeThread::OnUserPasswordUpdate},
      {kFnAccountPasswordUpdate, &CTraderRspTradeThread::OnAccountPasswordUpdate},
      {kFnOrderInsert, &CTraderRspTradeThread::OnOrderInsert},
      {kFnCombOrderInsert, &CTraderRspTradeThread::OnCombOrderInsert},
      {kFnOrderAction, &CTraderRspTradeThread::OnOrderAction},
      {kFnCombOrderAction, &CTraderRspTradeThread::OnCombOrderAction},
      {kFnExecOrderInsert, &CTraderRspTradeThread::OnExecOrderInsert},
      {kFnLockInsert, &CTraderRspTradeThread::OnLockInsert},
      {kFnExecOrderAction, &CTraderRspTradeThread::OnExecOrderAction},
      {kFnForQuoteInsert, &CTraderRspTradeThread::OnForQuoteInsert},
      {kFnQuoteInsert, &CTraderRspTradeThread::OnQuoteInsert},
      {kFnQuoteAction, &CTraderRspTradeThread::OnQuoteAction},
      {kFnCombActionInsert, &CTraderRspTradeThread::OnCombActionInsert},
      {kFnBankToFuture, &CTraderRspTradeThread::OnBankTransfer},
      {kFnFutureToBank, &CTraderRspTradeThread::OnBankTransfer},
      {kFnBulkCancel, &CTraderRspTradeThread::OnBulkCancel},
      {kFnCombBulkCancel, &CTraderRspTradeThread::OnBulkCancel},
      {kFnOptionCombActionInsert, &CTraderRspTradeThread::OnOptionCombActionInsert},
      {kFnLogout, &CTraderRspTradeThread::OnLogout},
      {kFnSettlementConfirm, &CTraderRspTradeThread::OnSettlementConfirm},
  };
  handlers_[kFnThreeLegOrderInsert] = &CTraderRspTradeThread::OnThreeLegOrderInsert;
  for (int fn : {kFnCondOrderInsert, kFnCondOrderModify, kFnCondOrderStateAlter}) {
    handlers_[fn] = &CTraderRspTradeThread::OnCondOrder;
  }
  handlers_[kFnCondOrderRemove] = &CTraderRspTradeThread::OnCondAction;
  handlers_[kFnCondOrderSelect] = &CTraderRspTradeThread::OnCondAction;
  handlers_[kFnProfitLossInsert] = &CTraderRspTradeThread::OnProfitLoss;
  handlers_[kFnProfitLossModify] = &CTraderRspTradeThread::OnProfitLoss;
  handlers_[kFnProfitLossRemove] = &CTraderRspTradeThread::OnProfitLossRemove;
  handlers_[kFnAutoExecOrderAction] = &CTraderRspTradeThread::OnAutoExecAction;
  handlers_[kFnPositionLimitUpdate] = &CTraderRspTradeThread::OnPositionLimitUpdate;
  handlers_[kFnPurchaseLimitUpdate] = &CTraderRspTradeThread::OnPurchaseLimitUpdate;
}

void CTraderRspTradeThread::Handle(SQZFMsgField& record) {
  std::shared_ptr<CWorkerSession> session = host()->FindSession(record.InstanceNo);
  CTraderDataMgr* dm = session != nullptr ? session->GetDataMgr() : nullptr;
  if (dm == nullptr) return;
  // Query methods' local errors also end here: no handler, dropped.
  auto found = handlers_.find(record.FunctionNo);
  if (found == handlers_.end()) return;
  // The handler's callbacks run inside this pass (see CWorkerSession).
  CSessionCallbacks callbacks(*session);
  if (!callbacks) return;  // the release has begun
  Reply reply{record, *session, *dm, record.RspInfo, record.RequestID,
              record.IsLast != 0, host()->Trace()};
  // The text travelled through the queue as a plain char array; it is terminated here once, before
  // a handler passes it to the program.
  reply.info.ErrorMsg[sizeof(reply.info.ErrorMsg) - 1] = '\0';
  (this->*found->second)(reply);
}

// Makes the push that a session without sequenced push needs for an accepted request. The line is
// built from the answer's fields, the user and ref, which is empty for inserts and names the
// target for actions.
void CTraderRspTradeThread::PostLocalPush(Reply& r, int pushNo, const char* ref) {
  if (r.dm.IsSequencedPush()) return;
  CSList answer;
  answer.Parse(r.record.Text);
  SQZFLoginInfoField login;
  r.dm.GetLoginInfo(&login);
  const std::string line = BuildLocalPushLine(pushNo, answer, login.UserID, ref);
  qz::platform::SecureZero(&login, sizeof(login));
  // From here on the record serves as a push and no longer as the answer: a handler must take its
  // copy of the request before calling this method, as the action handlers do.
  MakeLocalPush(r.record, pushNo, line);
  PostRecord(host()->GetQueue(kQueuePush), kQueuePush, r.record, kQueueWaitMs, "trade reply");
}

// Serves the plain and the second login. A refused login gives the program a null record beside
// the error block; the login record is built only for one that passed.
void CTraderRspTradeThread::OnLogin(Reply& r) {
  r.isLast = true;
  if (!r.ok()) {
    Respond<CVarneObluRspUserLoginField>(r, "OnRspUserLogin", nullptr, &CVarneObluTraderSpi::OnRspUserLogin,
                                         &ITraceSink::OnRspUserLogin_Log);
    return;
  }
  CVarneObluRspUserLoginField answer;
  BuildLoginAnswer(r.dm, r.record, &answer);
  Respond(r, "OnRspUserLogin", &answer, &CVarneObluTraderSpi::OnRspUserLogin, &ITraceSink::OnRspUserLogin_Log);
}

// The answer line supplies no field of the record given to the program: the identifiers come from
// the session and both passwords from the caller's request, cut to 40 characters.
void CTraderRspTradeThread::OnUserPasswordUpdate(Reply& r) {
  r.isLast = true;
  if (!r.ok()) {
    Respond<CVarneObluUserPasswordUpdateField>(r, "OnRspUserPasswordUpdate", nullptr,
                                               &CVarneObluTraderSpi::OnRspUserPasswordUpdate,
                                               &ITraceSink::OnRspUserPasswordUpdate_Log);
    return;
  }
  auto request = CallerRecord<CVarneObluUserPasswordUpdateField>(r.record);
  CVarneObluUserPasswordUpdateField answer;
  std::memset(&answer, 0, sizeof(answer));
  SQZFLoginInfoField login;
  r.dm.GetLoginInfo(&login);
  SafeStrCopy(answer.BrokerID, login.BrokerID, sizeof(answer.BrokerID) - 1);
  SafeStrCopy(answer.UserID, login.UserID, sizeof(answer.UserID) - 1);
  qz::platform::SecureZero(&login, sizeof(login));
  SafeStrCopy(answer.OldPassword, request.OldPassword, 40);
  SafeStrCopy(answer.NewPassword, request.NewPassword, 40);
  // Reached only after an accepted change, so a refusal leaves the session's stored password as it
  // was.
  r.dm.UpdateLoginPassword(answer.NewPassword);
  Respond(r, "OnRspUserPasswordUpdate", &answer, &CVarneObluTraderSpi::OnRspUserPasswordUpdate,
          &ITraceSink::OnRspUserPasswordUpdate_Log);
  // Wiped only after Respond, which still reads the answer through its pointer; both records hold
  // the old and the new password.
  qz::platform::SecureZero(&request, sizeof(request));
  qz::platform::SecureZero(&answer, sizeof(answer));
}

// Works like OnUserPasswordUpdate with two differences: the login's user goes into AccountID, and
// the new password is stored as the session's account password, leaving the login password alone.
void CTraderRspTradeThread::OnAccountPasswordUpdate(Reply& r) {
  r.isLast = true;
  if (!r.ok()) {
    Respond<CVarneObluTradingAccountPasswordUpdateField>(
        r, "OnRspTradingAccountPasswordUpdate", nullptr, &CVarneObluTraderSpi::OnRspTradingAccountPasswordUpdate,
        &ITraceSink::OnRspTradingAccountPasswordUpdate_Log);
    return;
  }
  auto request = CallerRecord<CVarneObluTradingAccountPasswordUpdateField>(r.record);
  CVarneObluTradingAccountPasswordUpdateField answer;
  std::memset(&answer, 0, sizeof(answer));
  SQZFLoginInfoField login;
  r.dm.GetLoginInfo(&login);
  SafeStrCopy(answer.BrokerID, login.BrokerID, sizeof(answer.BrokerID) - 1);
  SafeStrCopy(answer.AccountID, login.UserID, sizeof(answer.AccountID) - 1);
  qz::platform::SecureZero(&login, sizeof(login));
  SafeStrCopy(answer.OldPassword, request.OldPassword, 40);
  SafeStrCopy(answer.NewPassword, request.NewPassword, 40);
  r.dm.SetAccountPassword(answer.NewPassword);
  Respond(r, "OnRspTradingAccountPasswordUpdate", &answer,
          &CVarneObluTraderSpi::OnRspTradingAccountPasswordUpdate,
          &ITraceSink::OnRspTradingAccountPasswordUpdate_Log);
  qz::platform::SecureZero(&request, sizeof(request));
  qz::platform::SecureZero(&answer, sizeof(answer));
}

// An accepted insert makes no OnRspOrderInsert: the program learns of the order through a push.
// Under sequenced push PostLocalPush returns at once, so the accepted answer simply ends here.
void CTraderRspTradeThread::OnOrderInsert(Reply& r) {
  if (r.ok()) return PostLocalPush(r, kPushOrder, "");
  auto request = CallerRecord<CVarneObluInputOrderField>(r.record);
  r.isLast = true;
  Respond(r, "OnRspOrderInsert", &request, &CVarneObluTraderSpi::OnRspOrderInsert,
          &ITraceSink::OnRspOrderInsert_Log);
}

void CTraderRspTradeThread::OnCombOrderInsert(Reply& r) {
  if (r.ok()) return PostLocalPush(r, kPushCombOrder, "");
  auto request = CallerRecord<CVarneObluInputOrderField>(r.record);
  r.isLast = true;
  Respond(r, "OnRspOrderInsert", &request, &CVarneObluTraderSpi::OnRspOrderInsert,
          &ITraceSink::OnRspOrderInsert_Log);
}

// The request is read before the test because both outcomes need it: an accepted action names its
// target by front, session and order reference, a refused one is returned to the program.
void CTraderRspTradeThread::OnOrderAction(Reply& r) {
  auto request = CallerRecord<CVarneObluInputOrderActionField>(r.record);
  if (r.ok()) {
    // The temporary string behind c_str() lives until PostLocalPush has returned, so the pointer
    // must not be kept beyond that call.
    return PostLocalPush(r, kPushOrderAction,
                         MakeActionRef(request.FrontID, request.SessionID, request.OrderRef, sizeof(request.OrderRef))
                             .c_str());
  }
  r.isLast = true;
  Respond(r, "OnRspOrderAction", &request, &CVarneObluTraderSpi::OnRspOrderAction,
          &ITraceSink::OnRspOrderAction_Log);
}

// Takes the same path as OnOrderAction with its own push number; a refusal arrives in the same
// OnRspOrderAction.
void CTraderRspTradeThread::OnCombOrderAction(Reply& r) {
  auto request = CallerRecord<CVarneObluInputOrderActionField>(r.record);
  if (r.ok()) {
    return PostLocalPush(r, kPushCombOrderAction,
                         MakeActionRef(request.FrontID, request.SessionID, request.OrderRef, sizeof(request.OrderRef))
                             .c_str());
  }
  r.isLast = true;
  Respond(r, "OnRspOrderAction", &request, &CVarneObluTraderSpi::OnRspOrderAction,
          &ITraceSink::OnRspOrderAction_Log);
}

void CTraderRspTradeThread::OnExecOrderInsert(Reply& r) {
  if (r.ok()) return PostLocalPush(r, kPushExecOrder, "");
  auto request = CallerRecord<CVarneObluInputExecOrderField>(r.record);
  r.isLast = true;
  Respond(r, "OnRspExecOrderInsert", &request, &CVarneObluTraderSpi::OnRspExecOrderInsert,
          &ITraceSink::OnRspExecOrderInsert_Log);
}

// An accepted request is pushed under kPushExecOrder, the number OnExecOrderInsert uses too; only
// the refusal has a callback of its own.
void CTraderRspTradeThread::OnLockInsert(Reply& r) {
  if (r.ok()) return PostLocalPush(r, kPushExecOrder, "");
  auto request = CallerRecord<CVarneObluInputLockField>(r.record);
  r.isLast = true;
  Respond(r, "OnRspLockInsert", &request, &CVarneObluTraderSpi::OnRspLockInsert,
          &ITraceSink::OnRspLockInsert_Log);
}

// The target is named by ExecOrderRef instead of OrderRef, again together with front and session.
void CTraderRspTradeThread::OnExecOrderAction(Reply& r) {
  auto request = CallerRecord<CVarneObluInputExecOrderActionField>(r.record);
  if (r.ok()) {
    return PostLocalPush(r, kPushExecOrderAction,
                         MakeActionRef(request.FrontID, request.SessionID, request.ExecOrderRef,
                                       sizeof(request.ExecOrderRef)).c_str());
  }
  r.isLast = true;
  Respond(r, "OnRspExecOrderAction", &request, &CVarneObluTraderSpi::OnRspExecOrderAction,
          &ITraceSink::OnRspExecOrderAction_Log);
}

// No local push is made here, so accepted and refused answers both go to the program through this
// callback, with the error block telling them apart.
void CTraderRspTradeThread::OnForQuoteInsert(Reply& r) {
  auto request = CallerRecord<CVarneObluInputForQuoteField>(r.record);
  r.isLast = true;
  Respond(r, "OnRspForQuoteInsert", &request, &CVarneObluTraderSpi::OnRspForQuoteInsert,
          &ITraceSink::OnRspForQuoteInsert_Log);
}

// An accepted quote ends here with neither a callback nor a local push.
void CTraderRspTradeThread::OnQuoteInsert(Reply& r) {
  if (r.ok()) return;
  auto request = CallerRecord<CVarneObluInputQuoteField>(r.record);
  r.isLast = true;
  Respond(r, "OnRspQuoteInsert", &request, &CVarneObluTraderSpi::OnRspQuoteInsert,
          &ITraceSink::OnRspQuoteInsert_Log);
}

void CTraderRspTradeThread::OnQuoteAction(Reply& r) {
  if (r.ok()) return;
  auto request = CallerRecord<CVarneObluInputQuoteActionField>(r.record);
  CSList answer;
  answer.Parse(r.record.Text);
  // The one field not returned as the caller gave it: field 40 of the refusal's answer line, cut
  // to 20 characters, overwrites it.
  SafeStrCopy(request.ExchangeQuoteID, answer.GetAt(40), 20);
  r.isLast = true;
  Respond(r, "OnRspQuoteAction", &request, &CVarneObluTraderSpi::OnRspQuoteAction,
          &ITraceSink::OnRspQuoteAction_Log);
}

void CTraderRspTradeThread::OnCombActionInsert(Reply& r) {
  if (r.ok()) return PostLocalPush(r, kPushCombAction, "");
  auto request = CallerRecord<CVarneObluInputCombActionField>(r.record);
  r.isLast = true;
  RespondOn<CVarneObluTraderSpi>(r, "OnRspCombActionInsert", &request,
            &CVarneObluTraderSpi::OnRspCombActionInsert);
}

// One handler for both directions: the function number picks the callback, the trace function, the
// trade code and two code fields. A refused transfer returns the caller's record as it was; an
// accepted one is built anew from the answer.
void CTraderRspTradeThread::OnBankTransfer(Reply& r) {
  const bool toFuture = r.record.FunctionNo == kFnBankToFuture;
  auto callback = toFuture ? &CVarneObluTraderSpi::OnRspFromBankToFutureByFuture
                           : &CVarneObluTraderSpi::OnRspFromFutureToBankByFuture;
  auto trace = toFuture ? &ITraceSink::OnRspFromBankToFutureByFuture_Log
                        : &ITraceSink::OnRspFromFutureToBankByFuture_Log;
  r.isLast = true;
  auto transfer = CallerRecord<CVarneObluBankTransferField>(r.record);
  if (r.ok()) {
    CSList f;
    f.Parse(r.record.Text);
    // Drops the caller's values, so that the record shows what was answered and a field not set
    // below is zero.
    std::memset(&transfer, 0, sizeof(transfer));
    SafeStrCopy(transfer.TradeCode, toFuture ? "202001" : "202002", 6);
    SafeStrCopy(transfer.BankID, f.GetAt(7), 3);
    SQZFLoginInfoField login;
    r.dm.GetLoginInfo(&login);
    SafeStrCopy(transfer.BrokerID, login.BrokerID, sizeof(transfer.BrokerID) - 1);
    qz::platform::SecureZero(&login, sizeof(login));
    SafeStrCopy(transfer.TradingDay, r.dm.GetLoginTimes().TradingDay, 8);
    SafeStrCopy(transfer.Text2, f.GetAt(9), 8);
    // The bank serial: the answer's text without its 8-character date head.
    const char* serial = f.GetAt(5);
    // A 14-character text ending in 778899 becomes 778899; one of 8 characters or fewer is kept
    // whole.
    if (std::strlen(serial) > 8) serial += 8;
    SafeStrCopy(transfer.Text3, serial, 12);
    // Read from the copy, so number and text agree even when a longer serial was cut to 12
    // characters.
    transfer.Number1 = AnswerInt(transfer.Text3);
    SafeStrCopy(transfer.BankAccount, f.GetAt(8), 40);
    SafeStrCopy(transfer.AccountID, f.GetAt(4), 15);
    transfer.Number3 = transfer.Number1;
    SafeStrCopy(transfer.CurrencyID, CQZFApiDictMgr::ConvertString(f.GetAt(15), ETextMap::kCurrencyToApi), 3);
    transfer.Amount1 = AnswerDouble(f.GetAt(11));
    SafeStrCopy(transfer.Text8, f.GetAt(10), 35);
    // This code and Code10 are set for bank to future only; in the other direction they keep the
    // zero byte from the clearing.
    if (toFuture) transfer.Code6 = '1';
    transfer.RequestID = r.requestId;
    if (toFuture) transfer.Code10 = '0';
  }
  Respond(r, toFuture ? "OnRspFromBankToFutureByFuture" : "OnRspFromFutureToBankByFuture", &transfer, callback,
          trace);
  qz::platform::SecureZero(&transfer, sizeof(transfer));
}

void CTraderRspTradeThread::OnLogout(Reply& r) {
  // Whatever the answer says: the session ends here.
  const int channel = r.session.GetChannelNo();
  host()->Channel().Close(channel);
  // The session's two channel numbers add up to kQueryChannelBase, so the query channel follows
  // from the trade channel: trade channel 2 goes with kQueryChannelBase - 2.
  host()->Channel().Close(kQueryChannelBase - channel);
  // Set before the callback, so that a program acting from within OnRspUserLogout meets a session
  // already logged out.
  r.dm.SetConnectState(kSessionLoggedOut);
  auto request = CallerRecord<CVarneObluUserLogoutField>(r.record);
  Respond(r, "OnRspUserLogout", &request, &CVarneObluTraderSpi::OnRspUserLogout,
          &ITraceSink::OnRspUserLogout_Log);
}

void CTraderRspTradeThread::OnSettlementConfirm(Reply& r) {
  // Only a confirmation the back office accepted marks the settlement as
  // confirmed: a refused one must not let the program trade as if it were.
  if (r.ok()) r.dm.SetSettlementConfirmed(true);
  // The caller's record goes back for both outcomes; after a refusal the confirmed flag keeps its
  // earlier value.
  auto request = CallerRecord<CVarneObluSettlementInfoConfirmField>(r.record);
  Respond(r, "OnRspSettlementInfoConfirm", &request, &CVarneObluTraderSpi::OnRspSettlementInfoConfirm,
          &ITraceSink::OnRspSettlementInfoConfirm_Log);
}
