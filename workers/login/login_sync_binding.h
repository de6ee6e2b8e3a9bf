#pragma once
// The login loaders bound to one session's data manager: where their context
// comes from, and where what they found goes.
#include "comm/trade_channel.h"
#include "session/datamgr/trader_data_mgr.h"
#include "workers/core/answer_line.h"
#include "workers/login/login_loaders.h"

// Fills `ctx` for a login of the session of `mgr`: the login block's header
// and broker, the instance number, the session values and login times as
// they stand, the four reference tables, the instruments-loaded flag and the
// flow queue (6) that takes the change records to the instrument cache. The
// instrument cache's reset (ResetInstrumentCache) belongs to the topic files
// and is left to the caller.
void BindLoginSync(CTraderDataMgr& mgr, SyncSend send, SLoginSyncContext* ctx);

// Copies the session values (SystemMode, FrontID, SequencedPush, SyncBy6250)
// into the session block and the times into the login-time block. The login
// chain calls it after each loader, before anything reads them back.
void StoreLoginSync(CTraderDataMgr& mgr, const SLoginSyncContext& ctx);

// A synchronous request on `channel` through `comm`; an answer buffer
// smaller than the largest reply is refused (kAnswerEmpty) rather than
// overrun. comm outlives the result.
SyncSend ChannelSend(ITradeChannel& comm, int channel);
