// The trade-request thread: the one consumer of queue 1. For each record it
// sends the request on the instance's trade channel and puts the answer on
// queue 2 for the trade-reply thread. The login (6011) runs the whole login
// chain here: open and log in the trade channel, synchronise the session's
// reference data, replay or reset the private flow and subscribe; only
// when every step passed is the session synchronised (state 4).
//
// A failing step of the chain answers with code 1 and
// kNotSynchronisedText followed by the step's name, and state 3.
#pragma once
#include <map>
#include <vector>

#include "workers/core/answer_line.h"
#include "workers/threads/worker_thread.h"

extern const char kNotSynchronisedText[];

class CTraderReqTradeThread : public CTraderQueueThread {
 public:
  explicit CTraderReqTradeThread(CWorkerHost* host);

 protected:
  void Handle(SQZFMsgField& record) override;

 private:
  using Handler = void (CTraderReqTradeThread::*)(CWorkerSession&, SQZFMsgField&, int channel);

  void SendDefault(CWorkerSession& session, SQZFMsgField& record, int channel);
  void SendCondOrder(CWorkerSession& session, SQZFMsgField& record, int channel);
  void SendBulkCancel(CWorkerSession& session, SQZFMsgField& record, int channel);
  void Login(CWorkerSession& session, SQZFMsgField& record, int channel);
  // The second login (60111) through the secure-login component
  // (workers/threads/secure_login.cpp).
  void SecureLogin(CWorkerSession& session, SQZFMsgField& record, int channel);
  // The catch-up queries of the topic step (workers/catchup/catchup_handlers.h).
  void CatchUp(CWorkerSession& session, SQZFMsgField& record, int channel);

  // Sends the record's text (1023 characters at most) and leaves the
  // answer in the record's text (2048 characters at most). The send's code.
  int Exchange(SQZFMsgField& record, int channel);
  // The synchronisation after a login answered "Y": true when every step
  // passed; else the record's error block names the failing step.
  bool Synchronise(CTraderDataMgr& dm, SQZFMsgField& record, const CAnswerLine& answer, int channel);
  // Puts the login answer on queue 2. When the queue stays full the answer
  // waits for room (logged once) rather than being lost; should the thread
  // be stopped first, a synchronised session goes back to state 3.
  void PostLoginAnswer(CTraderDataMgr& dm, const SQZFMsgField& record);
  void PostAnswer(const SQZFMsgField& record);

  std::map<int, Handler> handlers_;  // constant after construction
  // The answer buffer of every exchange, made once (used by this thread only).
  std::vector<char> reply_ = std::vector<char>(kCommReplySize, '\0');
};
