// CWorkerSession: what a worker thread needs of one trader instance. The
// instance (api/) implements it; a worker reaches it only through the
// host's lookups and holds it by shared_ptr while it works on it.
//
// Calls into the program's trader callback object go through the
// instance's callback gate (CCallbackGate), so that none runs once Release
// has returned: a worker holds a CSessionCallbacks for the instance from
// before it reads GetTraderSpi until its last callback of the record has
// returned, and calls nothing when the pass is refused. The push dispatch
// holds one around every push handler, so a handler (workers/push/push_*.cpp)
// simply calls GetTraderSpi; the trade-reply and connect threads hold their
// own. A new worker path that calls the program must do the same.
#pragma once
#include "QZCosApi.h"
#include "QZOptionApi.h"
#include "QZTradeApi.h"
#include "QZVocApi.h"
#include "session/callbacks/callback_gate.h"
#include "session/datamgr/session_field.h"
#include "session/datamgr/trader_data_mgr.h"

class CWorkerSession {
 public:
  virtual ~CWorkerSession() = default;
  virtual int GetInstanceNo() const = 0;
  virtual int GetChannelNo() const = 0;
  virtual CTraderDataMgr* GetDataMgr() = 0;

  // The program's trader callback; null while none is registered and once
  // the instance's release has begun (also on the thread that released it
  // from inside a callback, whose further callbacks of the record are so
  // left out).
  QuazmereAPI::CVarneObluTraderSpi* GetTraderSpi() { return Open() ? RegisteredTraderSpi() : nullptr; }
  // The callback objects of the extension interfaces, gated the same way:
  // null while none is registered and once the release has begun.
  QuazmereAPI::CQZCosSpi* GetCosSpi() { return Open() ? RegisteredCosSpi() : nullptr; }
  QuazmereAPI::CQZOptionSpi* GetOptionSpi() { return Open() ? RegisteredOptionSpi() : nullptr; }
  QuazmereAPI::CQZVocSpi* GetVocSpi() { return Open() ? RegisteredVocSpi() : nullptr; }
  // The instance's callback gate, null without a data manager.
  CCallbackGate* CallbackGate() {
    CTraderDataMgr* dm = GetDataMgr();
    return dm != nullptr ? &dm->GetReleaseDrain().Callbacks() : nullptr;
  }

 protected:
  // The callback object as registered, null while none is.
  virtual QuazmereAPI::CVarneObluTraderSpi* RegisteredTraderSpi() const = 0;
  // Those of the extension interfaces; a session without them has none.
  virtual QuazmereAPI::CQZCosSpi* RegisteredCosSpi() const { return nullptr; }
  virtual QuazmereAPI::CQZOptionSpi* RegisteredOptionSpi() const { return nullptr; }
  virtual QuazmereAPI::CQZVocSpi* RegisteredVocSpi() const { return nullptr; }

 private:
  bool Open() {
    CCallbackGate* gate = CallbackGate();
    return gate != nullptr && !gate->IsClosed();
  }
};

// A worker's pass through the instance's callback gate for one record.
class CSessionCallbacks : public CCallbackPass {
 public:
  explicit CSessionCallbacks(CWorkerSession& session) : CCallbackPass(session.CallbackGate()) {}
};
