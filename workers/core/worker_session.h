// CWorkerSession: what a worker thread needs of one trader instance. The
// instance (api/) implements it; a worker reaches it only through the
// host's lookups and holds it by shared_ptr while it works on it.
//
// Calls into the program's trader callback object go through the
// instance's callback gate, and only through CallTrader (CallProgram,
// session/callbacks/program_call.h), so that none runs once Release has
// returned and none throws into a worker. A worker also holds a
// CSessionCallbacks for the instance around each record it handles, and
// handles nothing when the pass is refused; the push dispatch holds one
// around every push handler, the trade-reply and connect threads their own.
#pragma once
#include <utility>

#include "QZTradeApi.h"
#include "session/callbacks/callback_gate.h"
#include "session/callbacks/program_call.h"
#include "session/datamgr/session_field.h"
#include "session/datamgr/trader_data_mgr.h"

class CWorkerSession {
 public:
  virtual ~CWorkerSession() = default;
  virtual int GetInstanceNo() const = 0;
  virtual int GetChannelNo() const = 0;
  virtual CTraderDataMgr* GetDataMgr() = 0;

  // Calls the program's trader callback: call(spi) inside the instance's
  // gate unless the release has begun or no object is registered, then
  // trace() (see CallProgram). False when the gate refused.
  template <typename Call, typename Trace>
  bool CallTrader(const char* name, Call&& call, Trace&& trace) {
    return CallProgram(CallbackGate(), [this] { return RegisteredTraderSpi(); }, name, std::forward<Call>(call),
                       std::forward<Trace>(trace));
  }
  template <typename Call>
  bool CallTrader(const char* name, Call&& call) {
    return CallTrader(name, std::forward<Call>(call), NoTrace);
  }
  // The instance's callback gate, null without a data manager.
  CCallbackGate* CallbackGate() {
    CTraderDataMgr* dm = GetDataMgr();
    return dm != nullptr ? &dm->GetReleaseDrain().Callbacks() : nullptr;
  }

 protected:
  // The callback object as registered, null while none is.
  virtual QuazmereAPI::CVarneObluTraderSpi* RegisteredTraderSpi() const = 0;
};

// A worker's pass through the instance's callback gate for one record.
class CSessionCallbacks : public CCallbackPass {
 public:
  explicit CSessionCallbacks(CWorkerSession& session) : CCallbackPass(session.CallbackGate()) {}
};
