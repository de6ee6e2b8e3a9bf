#include "workers/flow_thread.h"

#include "runtime/api_log.h"

void CQZFFlowThread::Handle(SQZFMsgField& record) {
  DropGone();
  std::shared_ptr<CWorkerSession> session = host()->FindSession(record.InstanceNo);
  CTraderDataMgr* dm = session != nullptr ? session->GetDataMgr() : nullptr;
  if (dm == nullptr) return;  // released meanwhile
  ISessionSteps& steps = host()->Steps();

  if (record.FunctionNo == kFnInstrumentRow) {
    steps.SaveTopicRecord(*dm, record, true);
    return;
  }
  auto found = held_.find(record.InstanceNo);
  if (record.FunctionNo == kFnLogin) {
    // The login answer opens a new private flow: it is saved first, then
    // what waited for the file. It is never held itself - the topic step
    // queues it again once the file is open.
    if (steps.SaveTopicRecord(*dm, record, false) == ETopicSave::kSaved && found != held_.end()) {
      if (SaveHeld(*dm, found->second)) held_.erase(found);
    }
    steps.SaveTopicRecord(*dm, record, true);
    return;
  }
  if (found != held_.end()) {
    if (!SaveHeld(*dm, found->second)) {
      Hold(found->second, record);
      return;
    }
    held_.erase(found);
  }
  if (steps.SaveTopicRecord(*dm, record, false) == ETopicSave::kNotReady) Hold(held_[record.InstanceNo], record);
}

bool CQZFFlowThread::SaveHeld(CTraderDataMgr& dm, std::deque<SQZFMsgField>& held) {
  while (!held.empty()) {
    if (host()->Steps().SaveTopicRecord(dm, held.front(), false) == ETopicSave::kNotReady) return false;
    held.pop_front();  // saved, or refused and logged by the saver
  }
  return true;
}

void CQZFFlowThread::Hold(std::deque<SQZFMsgField>& held, const SQZFMsgField& record) {
  if (held.size() >= kMaxHeldRecords) {
    ApiLog().Write(1, "private flow file not open: record of function %d (instance %d) dropped, %zu held",
                   record.FunctionNo, record.InstanceNo, held.size());
    return;
  }
  held.push_back(record);
}

void CQZFFlowThread::DropGone() {
  for (auto it = held_.begin(); it != held_.end();) {
    if (host()->FindSession(it->first) != nullptr) {
      ++it;
      continue;
    }
    ApiLog().Write(1, "instance %d released: %zu records never reached its private flow file", it->first,
                   it->second.size());
    it = held_.erase(it);
  }
}
