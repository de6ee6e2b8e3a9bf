// The trade-reply thread. Only the login answer's handler is built so far.
#include <cstdlib>
#include <cstring>

#include "comm/slist.h"
#include "runtime/text_utils.h"
#include "workers/queue_post.h"
#include "workers/worker_thread.h"

namespace {

// The login answer record from the answer line and the session's blocks.
void BuildLoginAnswer(CTraderDataMgr& dm, const SQZFMsgField& record, CVarneObluRspUserLoginField* out) {
  // Fields not assigned below reach the program as zeros, since the caller passes an uninitialised
  // struct.
  std::memset(out, 0, sizeof(*out));
  CSList answer;
  answer.Parse(record.Text);
  SQZFLoginInfoField login;
  dm.GetLoginInfo(&login);
  const SQZFLoginTimeField& times = *dm.GetTradingDay();
  SafeStrCopy(out->TradingDay, times.TradingDay, 8);
  SafeStrCopy(out->LoginTime, times.LoginTime, 8);
  SafeStrCopy(out->BrokerID, login.BrokerID, sizeof(out->BrokerID) - 1);
  SafeStrCopy(out->UserID, login.UserID, sizeof(out->UserID) - 1);
  SafeStrCopy(out->SystemName, answer.GetAt(23), 40);
  out->FrontID = dm.GetSession()->FrontID;
  // Text that does not start with a number gives session 0, as atoi reports no error.
  out->SessionID = std::atoi(answer.GetAt(41));
  // A constant, not read from the answer: every successful login reports "1".
  SafeStrCopy(out->MaxOrderRef, "1", sizeof(out->MaxOrderRef) - 1);
  SafeStrCopy(out->ShfeTime, times.SHFETime, 8);
  SafeStrCopy(out->DceTime, times.DCETime, 8);
  SafeStrCopy(out->CzceTime, times.CZCETime, 8);
  SafeStrCopy(out->CffexTime, times.FFEXTime, 8);
  SafeStrCopy(out->IneTime, times.INETime, 8);
  // The local copy of the login data is wiped before the stack is reused; a plain memset here
  // could be optimised away as a dead store.
  explicit_bzero(&login, sizeof(login));
}

}  // namespace

void CTraderRspTradeThread::Handle(SQZFMsgField& record) {
  if (record.FunctionNo != kFnLogin && record.FunctionNo != kFnExtLogin) return;
  // Held until the end of the method, so the instance outlives the callback even if the program
  // releases it there.
  std::shared_ptr<CWorkerSession> session = host()->FindSession(record.InstanceNo);
  CTraderDataMgr* dm = session != nullptr ? session->GetDataMgr() : nullptr;
  if (dm == nullptr) return;
  QuazmereAPI::CVarneObluTraderSpi* spi = session->GetTraderSpi();
  if (spi == nullptr) return;
  // The callback gets a pointer to this copy, so whatever the program writes there leaves the
  // record unchanged.
  CVarneObluRspInfoField info = record.RspInfo;
  if (info.ErrorID != 0) {
    RunCallback("OnRspUserLogin", [&] { spi->OnRspUserLogin(nullptr, &info, record.RequestID, true); });
    return;
  }
  // Lives on this stack frame, so the program must copy what it wants to keep before its callback
  // returns.
  CVarneObluRspUserLoginField answer;
  BuildLoginAnswer(*dm, record, &answer);
  RunCallback("OnRspUserLogin", [&] { spi->OnRspUserLogin(&answer, &info, record.RequestID, true); });
}
