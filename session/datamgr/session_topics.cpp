#include "session/datamgr/session_topics.h"

#include <cstring>
#include <string.h>  // explicit_bzero

#include "comm/comm_wrappers.h"
#include "runtime/api_log.h"
#include "session/callbacks/release_drain.h"
#include "session/datamgr/instrument_record_load.h"
#include "session/datamgr/trader_data_mgr.h"

CSessionTopics::CSessionTopics(CTraderDataMgr& dm)
    : dm_(dm), files_(*this, *dm.GetTradeFlowTable(), *dm.GetUnTradeFlowTable(), dm.GetFlowPath()) {}

STopicValues CSessionTopics::TopicValues() {
  STopicValues values;
  const SQZFSessionField* session = dm_.GetSession();
  values.InstanceNo = session->InstanceNo;
  values.SystemMode = session->SystemMode;
  values.SequencedPush = session->SequencedPush;
  values.InsCacheNo = session->InsCacheNo;
  values.PrivateResumeType = dm_.GetResumeType(1);
  values.InsCacheTag = std::string(session->InsCacheTag, strnlen(session->InsCacheTag, sizeof(session->InsCacheTag)));
  values.LoginText = std::string(session->LoginText, strnlen(session->LoginText, sizeof(session->LoginText)));
  const SQZFLoginTimeField* times = dm_.GetTradingDay();
  values.TradingDay = std::string(times->TradingDay, strnlen(times->TradingDay, sizeof(times->TradingDay)));
  SQZFLoginInfoField login;
  dm_.GetLoginInfo(&login);
  values.UserID = login.UserID;
  values.RequestHeader = login.RequestHeader;
  explicit_bzero(&login, sizeof(login));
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
  const bool idle = drain.WaitDispatchIdle(kWaitMs);
  if (!idle || dm_.GetQueues() == nullptr || !WaitFlowSaved(drain, *dm_.GetQueues(), instanceNo, kWaitMs)) {
    ApiLog().Write(1, "instance %d: the previous session's records were not all saved within %d ms; the replay "
                   "may miss some", instanceNo, kWaitMs);
  }
}
