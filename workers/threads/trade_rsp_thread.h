// The trade-reply thread: the one consumer of queue 2. Each answered trade
// request (and each local error) reaches the program through the response
// callback of its function number, followed by its trace line. Accepted
// inserts and actions are not answered by a response: their answer is
// rewritten into a local push line for the push thread, unless the session
// has sequenced push, where the back office's own push does that.
#pragma once
#include <map>

#include "workers/threads/worker_thread.h"

class CTraderRspTradeThread : public CTraderQueueThread {
 public:
  explicit CTraderRspTradeThread(CWorkerHost* host);

  // One record of queue 2: found instance, handler by function number;
  // records of unknown instances or functions are dropped. Public so that
  // the handlers can be driven without the queue.
  void Handle(SQZFMsgField& record) override;

  // What a handler works on: copies of the message's outcome. Handled
  // inside the instance's callback gate; the callback object is read from
  // the session at each call.
  struct Reply {
    SQZFMsgField& record;
    CWorkerSession& session;
    CTraderDataMgr& dm;
    CVarneObluRspInfoField info;
    int requestId;
    bool isLast;
    ITraceSink& trace;  // the call trace, written after each callback
    bool ok() const { return info.ErrorID == 0; }
  };

 private:
  using Handler = void (CTraderRspTradeThread::*)(Reply&);

  void OnLogin(Reply& r);
  void OnUserPasswordUpdate(Reply& r);
  void OnAccountPasswordUpdate(Reply& r);
  void OnOrderInsert(Reply& r);
  void OnCombOrderInsert(Reply& r);
  void OnOrderAction(Reply& r);
  void OnCombOrderAction(Reply& r);
  void OnExecOrderInsert(Reply& r);
  void OnLockInsert(Reply& r);
  void OnExecOrderAction(Reply& r);
  void OnForQuoteInsert(Reply& r);
  void OnQuoteInsert(Reply& r);
  void OnQuoteAction(Reply& r);
  void OnCombActionInsert(Reply& r);
  void OnBankTransfer(Reply& r);
  void OnBulkCancel(Reply& r);  // workers/threads/bulk_cancel_reply.cpp
  // The answers of the extension interfaces (workers/threads/ext_reply.cpp).
  void OnOptionCombActionInsert(Reply& r);  // 6269
  void OnThreeLegOrderInsert(Reply& r);     // 6170
  void OnCondOrder(Reply& r);               // 6077, 6079, 6081
  void OnCondAction(Reply& r);              // 6080, 6083
  void OnProfitLoss(Reply& r);              // 6073, 6075
  void OnProfitLossRemove(Reply& r);        // 6076
  void OnAutoExecAction(Reply& r);          // 6268
  void OnPositionLimitUpdate(Reply& r);     // 6280
  void OnPurchaseLimitUpdate(Reply& r);     // 6282
  void OnLogout(Reply& r);
  void OnSettlementConfirm(Reply& r);

  // Queues the local push of an accepted insert or action; nothing with
  // sequenced push.
  void PostLocalPush(Reply& r, int pushNo, const char* ref);

  // Filled once by the constructor, read only afterwards.
  std::map<int, Handler> handlers_;
};
