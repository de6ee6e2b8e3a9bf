// CWorkerSession: what a worker thread needs of one trader instance. The
// instance (api/) implements it; a worker reaches it only through the
// host's lookups and holds it by shared_ptr while it works on it.
#pragma once
#include "QZTradeApi.h"
#include "session/session_field.h"
#include "session/trader_data_mgr.h"

class CWorkerSession {
 public:
  virtual ~CWorkerSession() = default;
  virtual int GetInstanceNo() const = 0;
  virtual int GetChannelNo() const = 0;
  virtual CTraderDataMgr* GetDataMgr() = 0;
  // The program's trader callback, null while none is registered.
  virtual QuazmereAPI::CVarneObluTraderSpi* GetTraderSpi() const = 0;
};
