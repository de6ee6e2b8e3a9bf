/*
 * Sends each queued record, by its function number, to the release drain or to one or two topic
 * saves.
 */
#include "workers/threads/flow_thread.h"

void CQZFFlowThread::Handle(SQZFMsgField& record) {
  std::shared_ptr<CWorkerSession> session = host()->FindSession(record.InstanceNo);
  CTraderDataMgr* dm = session != nullptr ? session->GetDataMgr() : nullptr;
  if (dm == nullptr) return;  // released meanwhile
  if (record.FunctionNo == kFnFlowMarker) {
    dm->GetReleaseDrain().MarkerReached(record.RequestID);  // what came before it is saved
    return;
  }
  ISessionSteps& steps = host()->Steps();
  // The last argument picks the file: false the private flow, true the instrument cache.
  if (record.FunctionNo != kFnInstrumentChanges) steps.SaveTopicRecord(*dm, record, false);
  if (record.FunctionNo == kFnInstrumentChanges || IsLoginFunction(record.FunctionNo)) {
    steps.SaveTopicRecord(*dm, record, true);
  }
}
