/*
 * Passes each push record to DispatchPush, dropping it when its session or data manager is gone.
 */
#include "workers/rtn_thread.h"

#include "workers/push_dispatch.h"

void CTraderRtnThread::Handle(SQZFMsgField& record) {
  std::shared_ptr<CWorkerSession> session = host()->FindSession(record.InstanceNo);
  if (session == nullptr || session->GetDataMgr() == nullptr) return;
  DispatchPush(*host(), *session, record);
}
