// The instrument load of a session, one rule for the login chain and for
// the load a session synchronised by the one-answer query makes on its query
// channel before its first instrument, market-data or position query.
//
// The rule: the instrument-change query (6218) speaks only for instruments
// the login read back from the instrument cache. When it reports changes
// (or could not be sent), or when the cache was not read, the table is
// cleared and everything is loaded (the full path). Otherwise the cached
// instruments stand and only the combinations (6105) and products (6168)
// are loaded afresh (the cache path), after which the session counts as
// loaded. Which path was taken is stored with the session
// (CTraderDataMgr::IsInstrumentCacheRead tells later loads whether the
// table holds cached instruments).
#pragma once
#include "session/datamgr/trader_data_mgr.h"
#include "workers/core/session_steps.h"

struct SInstrumentLoad {
  enum EStep { kNone, kAll, kCombinations, kProducts };
  EStep failed = kNone;  // the step that failed, kNone when all passed
  int code = 0;          // its result
  bool fullPath = false;
  bool ok() const { return failed == kNone; }
};

// Runs the load on `channel` (trade or query channel of the session).
SInstrumentLoad LoadInstruments(ISessionSteps& steps, CTraderDataMgr& dm, int channel);
