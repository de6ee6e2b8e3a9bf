/*
 * Looks up a reply record's session and handler, then runs the handler inside the session's
 * callback scope.
 */
#include "workers/threads/query_rsp_thread.h"

CTraderRspQryThread::CTraderRspQryThread(CWorkerHost* host)
    : CTraderQueueThread("CTraderRspQryThread", host, kQueueQueryRsp) {
  for (const auto& answers : {OrderAnswers(), AccountAnswers(), BankAnswers(), OtherAnswers(), OptionAnswers(),
                              VocAnswers()}) {
    // Assignment overwrites, so if two tables list one function number, the later table's handler
    // wins.
    for (const SQueryAnswerEntry& entry : answers) handlers_[entry.function] = entry.handler;
  }
}

void CTraderRspQryThread::Handle(SQZFMsgField& record) {
  // This shared pointer keeps the session alive until the handler returns, as the answer refers to
  // it.
  std::shared_ptr<CWorkerSession> session = host()->FindSession(record.InstanceNo);
  CTraderDataMgr* dm = session != nullptr ? session->GetDataMgr() : nullptr;
  if (dm == nullptr) return;
  auto found = handlers_.find(record.FunctionNo);
  if (found == handlers_.end()) return;
  // The handler's callbacks run inside this pass (see CWorkerSession).
  CSessionCallbacks callbacks(*session);
  if (!callbacks) return;  // the release has begun
  CQueryAnswer answer(*host(), *session, *dm, record);
  found->second(answer);
}
