#pragma once
// One instrument change record into a session: the data manager's side of
// the instrument cache.
#include "session/queues/msg_field.h"
#include "session/datamgr/trader_data_mgr.h"

// Request id of a change record read back from the instrument cache; such a
// record is not written to the cache again.
constexpr int kInstrumentFromCache = 2000;
// Request id of a change record fresh from the back office.
constexpr int kInstrumentFromBackOffice = 2001;

// Stores the change record carried in the message's text into the session's
// instrument table (or removes the instrument it names), then, unless it
// came from the cache, pushes the message to the flow queue (6, 3000 ms) so
// that the flow thread writes it to the instrument cache.
void LoadInstrumentRecord(CTraderDataMgr& mgr, const SQZFMsgField& message);
