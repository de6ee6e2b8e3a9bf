#include "workers/login/login_sync_binding.h"

#include <cstring>
#include <utility>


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

  const SQZFSessionField* session = mgr.GetSession();
  ctx->InstanceNo = session->InstanceNo;
  ctx->Values.SystemMode = session->SystemMode;
  ctx->Values.FrontID = session->FrontID;
  ctx->Values.SequencedPush = session->SequencedPush;
  ctx->Values.SyncBy6250 = session->SyncBy6250;
  ctx->Times = *mgr.GetTradingDay();

  ctx->Exchanges = mgr.GetExchangeTable();
  ctx->Instruments = mgr.GetInstrumentTable();
  ctx->TradingCodes = mgr.GetTradingCodeTable();
  ctx->Accounts = mgr.GetAccountTable();
  CTraderDataMgr* owner = &mgr;
  ctx->SetInstrumentsLoaded = [owner](bool loaded) { owner->SetInstrumentsLoaded(loaded); };
  ctx->SaveInstrumentRecord = [owner](const SQZFMsgField& record) {
    // A full flow queue loses the record for the cache only; the table has it.
    if (owner->GetQueues() != nullptr) owner->GetQueues()->Push(kQueueFlow, record, kQueueWaitMs);
  };
  // LoadInstrumentRecord (session/datamgr/instrument_record_load.h) is the same
  // store-and-save for records that do not come through the loaders.
}

void StoreLoginSync(CTraderDataMgr& mgr, const SLoginSyncContext& ctx) {
  SQZFSessionField* session = mgr.GetSession();
  session->SystemMode = ctx.Values.SystemMode;
  session->FrontID = ctx.Values.FrontID;
  session->SequencedPush = ctx.Values.SequencedPush;
  session->SyncBy6250 = ctx.Values.SyncBy6250;
  *mgr.GetTradingDay() = ctx.Times;
}

SyncSend ChannelSend(ITradeChannel& comm, int channel) {
  ITradeChannel* library = &comm;
  return [library, channel](const char* request, char* answer, int size) {
    return size >= kCommReplySize ? library->Send(channel, request, answer) : kAnswerEmpty;
  };
}
