#include "session/datamgr/instrument_record_load.h"

#include "session/tables/instrument_rows.h"

void LoadInstrumentRecord(CTraderDataMgr& mgr, const SQZFMsgField& message) {
  LoadInstrumentMessage(message, *mgr.GetExchangeTable(), *mgr.GetInstrumentTable());
  if (message.RequestID == kInstrumentFromCache || mgr.GetQueues() == nullptr) return;
  mgr.GetQueues()->Push(kQueueFlow, message, kQueueWaitMs);
}
