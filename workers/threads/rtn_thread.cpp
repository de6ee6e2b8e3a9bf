/*
 * Passes each pushed record to the push dispatcher, dropping it when its session has gone.
 */
#include "workers/threads/rtn_thread.h"

#include "workers/push/push_dispatch.h"

void CTraderRtnThread::Handle(SQZFMsgField& record) {
  std::shared_ptr<CWorkerSession> session = host()->FindSession(record.InstanceNo);
  if (session == nullptr || session->GetDataMgr() == nullptr) return;
  DispatchPush(*host(), *session, record);
}
