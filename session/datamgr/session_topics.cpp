/*
 * Gives the topic files their view of one session by forwarding to its data manager. TopicValues
 * gathers the session's values into one copy; SaveDeliveredRecords waits for earlier records to
 * reach the flow file before a replay reads it.
 */
#include "session/datamgr/session_topics.h"

#include <cstring>

#include "comm/comm_wrappers.h"
#include "runtime/api_log.h"
#include "runtime/platform/memory.h"
#include "session/callbacks/release_drain.h"
#include "session/datamgr/instrument_record_load.h"
#include "session/datamgr/trader_data_mgr.h"

CSessionTopics::CSessionTopics(CTraderDataMgr& dm)
    : dm_(dm), files_(*this, *dm.GetTradeFlowTable(), *dm.GetUnTradeFlowTable(), dm.GetFlowPath()) {}

STopicValues CSessionTopics::TopicValues() {
  STopicValues values;
  values.InstanceNo = dm_.GetSession()->InstanceNo;
  // Each getter locks for itself, so the values agree within a group but are no single snapshot.
  const SLoginSyncValues sync = dm_.GetSyncValues();
  values.SystemMode = sync.SystemMode;
  values.SequencedPush = sync.SequencedPush;
  CTraderDataMgr::SLoginValues result = dm_.GetLoginValues();
  values.InsCacheNo = result.InsCacheNo;
  values.InsCacheTag = std::move(result.InsCacheTag);
  values.LoginText = std::move(result.LoginText);
  values.PrivateResumeType = dm_.GetResumeType(1);
  const SQZFLoginTimeField times = dm_.GetLoginTimes();
  // The bound covers a day that fills all nine bytes without a terminator.
  values.TradingDay = std::string(times.TradingDay, strnlen(times.TradingDay, sizeof(times.TradingDay)));
  SQZFLoginInfoField login;
  dm_.GetLoginInfo(&login);
  values.UserID = login.UserID;
  values.RequestHeader = login.RequestHeader;
  // The copy held both passwords and was needed for two texts only.
  qz::platform::SecureZero(&login, sizeof(login));
  return values;
}

bool CSessionTopics::PushMessage(int queue, const SQZFMsgField& record, int waitMs) {
  return dm_.GetQueues() != nullptr && dm_.GetQueues()->Push(queue, record, waitMs);
}

void CSessionTopics::LoadInstrumentRecord(const SQZFMsgField& record) { ::LoadInstrumentRecord(dm_, record); }

void CSessionTopics::ClearTradeTables() { dm_.ClearTradeTables(); }

int CSessionTopics::SendTradeRequest(const char* request, char* reply) {
  return dm_.Channel().Send(dm_.GetSession()->ChannelNo, request, reply);
}

void CSessionTopics::SaveDeliveredRecords() {
  constexpr int kWaitMs = 5000;
  CReleaseDrain& drain = dm_.GetReleaseDrain();
  const int instanceNo = dm_.GetSession()->InstanceNo;
  // The dispatch comes first: it queues its record after its callback, so a marker sent earlier
  // could overtake that record. While it stays busy no marker is sent.
  const bool idle = drain.WaitDispatchIdle(kWaitMs);
  if (!idle || dm_.GetQueues() == nullptr || !WaitFlowSaved(drain, *dm_.GetQueues(), instanceNo, kWaitMs)) {
    ApiLog().Write(1, "instance %d: the previous session's records were not all saved within %d ms; the replay "
                   "may miss some", instanceNo, kWaitMs);
  }
}
