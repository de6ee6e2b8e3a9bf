#include "session/datamgr/instrument_record_load.h"

#include "session/queues/queue_post.h"
#include "session/tables/instrument_rows.h"

void LoadInstrumentRecord(CTraderDataMgr& mgr, const SQZFMsgField& message) {
  LoadInstrumentMessage(message, *mgr.GetExchangeTable(), *mgr.GetInstrumentTable());
  if (message.RequestID == kInstrumentFromCache || mgr.GetQueues() == nullptr) return;
  // A full flow queue loses the record for the cache only; the table has it.
  PostRecord(mgr.GetQueues()->Get(kQueueFlow), kQueueFlow, message, kQueueWaitMs, "instrument cache");
}
