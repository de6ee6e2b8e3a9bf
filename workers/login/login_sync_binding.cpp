#include "workers/login/login_sync_binding.h"

#include <cstring>
#include <utility>

#include "session/queues/queue_post.h"


void BindLoginSync(CTraderDataMgr& mgr, SyncSend send, SLoginSyncContext* ctx) {
  ctx->Send = std::move(send);
  char header[sizeof(SQZFLoginInfoField::RequestHeader)];
  mgr.GetRequestHeader(header, sizeof header);
  ctx->WipeSecrets();
  ctx->RequestHeader = header;
  std::memset(header, 0, sizeof header);
  SQZFLoginInfoField login;
  mgr.GetLoginInfo(&login);
  ctx->BrokerID = login.BrokerID;
  std::memset(&login, 0, sizeof login);  // the copy held the passwords

  ctx->InstanceNo = mgr.GetSession()->InstanceNo;
  ctx->Values = mgr.GetSyncValues();
  ctx->Times = mgr.GetLoginTimes();

  ctx->Exchanges = mgr.GetExchangeTable();
  ctx->Instruments = mgr.GetInstrumentTable();
  ctx->TradingCodes = mgr.GetTradingCodeTable();
  ctx->Accounts = mgr.GetAccountTable();
  CTraderDataMgr* owner = &mgr;
  ctx->SetInstrumentsLoaded = [owner](bool loaded) { owner->SetInstrumentsLoaded(loaded); };
  ctx->SaveInstrumentRecord = [owner](const SQZFMsgField& record) {
    // A full flow queue loses the record for the cache only; the table has it.
    if (owner->GetQueues() != nullptr) {
      PostRecord(owner->GetQueues()->Get(kQueueFlow), kQueueFlow, record, kQueueWaitMs, "instrument cache");
    }
  };
  // LoadInstrumentRecord (session/datamgr/instrument_record_load.h) is the same
  // store-and-save for records that do not come through the loaders.
}

void StoreLoginSync(CTraderDataMgr& mgr, const SLoginSyncContext& ctx) {
  // The push thread reads these while a re-login runs: through the data
  // manager's locked and atomic setters only.
  mgr.SetSyncValues(ctx.Values);
  mgr.SetLoginTimes(ctx.Times);
}

SyncSend ChannelSend(ITradeChannel& comm, int channel) {
  ITradeChannel* library = &comm;
  return [library, channel](const char* request, char* answer, int size) {
    return size >= kCommReplySize ? library->Send(channel, request, answer) : kAnswerEmpty;
  };
}
