#include "workers/threads/query_rsp_thread.h"

#include "runtime/api_log.h"

namespace {

// An answer for an extension interface's callback object, which this build
// does not reach yet.
void LogExtensionAnswer(CQueryAnswer& a) {
  ApiLog().Write(1, "[%d]answer of function %d for an extension interface not delivered: %d %s",
                 a.Message().InstanceNo, a.Message().FunctionNo, a.Info().ErrorID, a.Info().ErrorMsg);
}

}  // namespace

CTraderRspQryThread::CTraderRspQryThread(CWorkerHost* host)
    : CTraderQueueThread("CTraderRspQryThread", host, kQueueQueryRsp) {
  for (int fn : kFnExtensionQueryAnswers) handlers_[fn] = &LogExtensionAnswer;
  for (const auto& answers : {OrderAnswers(), AccountAnswers(), BankAnswers(), OtherAnswers()}) {
    for (const SQueryAnswerEntry& entry : answers) handlers_[entry.function] = entry.handler;
  }
}

void CTraderRspQryThread::Handle(SQZFMsgField& record) {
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
