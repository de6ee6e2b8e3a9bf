// CWorkerSession: what a worker thread needs of one trader instance. The
// instance (api/) implements it; a worker reaches it only through the
// host's lookups and holds it by shared_ptr while it works on it.
//
// Calls into the program's callback objects (the trader's and those of the
// three extension interfaces) go through the instance's callback gate, and
// only through CallTrader, CallCos, CallOption and CallVoc (CallProgram,
// session/callbacks/program_call.h), so that none runs once Release has
// returned and none throws into a worker. A worker also holds a
// CSessionCallbacks for the instance around each record it handles, and
// handles nothing when the pass is refused; the push dispatch holds one
// around every push handler, the trade-reply and connect threads their own.
#pragma once
#include <utility>

#include "QZCosApi.h"
#include "QZOptionApi.h"
#include "QZTradeApi.h"
#include "QZVocApi.h"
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
  // Prints the request text of a query the program queued without one
  // (the query methods leave it to the moment the query is sent, so that it
  // carries the login block and tables of the synchronised session). False
  // when the record is no query of the instance's interface. The default
  // leaves the record as it is.
  virtual bool BuildQueryText(SQZFMsgField& /*record*/) { return true; }
  // The same for the callback object of the interface Spi (the trader's,
  // CQZCosSpi, CQZOptionSpi or CQZVocSpi), and its short forms.
  template <typename Spi, typename Call, typename Trace>
  bool CallCallback(const char* name, Call&& call, Trace&& trace) {
    return CallProgram(CallbackGate(), [this] { return Registered(static_cast<Spi*>(nullptr)); }, name,
                       std::forward<Call>(call), std::forward<Trace>(trace));
  }
  template <typename Call, typename Trace = void (*)()>
  bool CallCos(const char* name, Call&& call, Trace&& trace = NoTrace) {
    return CallCallback<QuazmereAPI::CQZCosSpi>(name, std::forward<Call>(call), std::forward<Trace>(trace));
  }
  template <typename Call, typename Trace = void (*)()>
  bool CallOption(const char* name, Call&& call, Trace&& trace = NoTrace) {
    return CallCallback<QuazmereAPI::CQZOptionSpi>(name, std::forward<Call>(call), std::forward<Trace>(trace));
  }
  template <typename Call, typename Trace = void (*)()>
  bool CallVoc(const char* name, Call&& call, Trace&& trace = NoTrace) {
    return CallCallback<QuazmereAPI::CQZVocSpi>(name, std::forward<Call>(call), std::forward<Trace>(trace));
  }
  // Whether a callback object of the interface Spi is registered: work done
  // only for that object is skipped without one. Calls go through the
  // gate all the same.
  template <typename Spi>
  bool IsRegistered() const {
    return Registered(static_cast<Spi*>(nullptr)) != nullptr;
  }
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
  // The registered object of an interface, chosen by its type.
  QuazmereAPI::CVarneObluTraderSpi* Registered(QuazmereAPI::CVarneObluTraderSpi*) const {
    return RegisteredTraderSpi();
  }
  QuazmereAPI::CQZCosSpi* Registered(QuazmereAPI::CQZCosSpi*) const { return RegisteredCosSpi(); }
  QuazmereAPI::CQZOptionSpi* Registered(QuazmereAPI::CQZOptionSpi*) const { return RegisteredOptionSpi(); }
  QuazmereAPI::CQZVocSpi* Registered(QuazmereAPI::CQZVocSpi*) const { return RegisteredVocSpi(); }
};

// A worker's pass through the instance's callback gate for one record.
class CSessionCallbacks : public CCallbackPass {
 public:
  explicit CSessionCallbacks(CWorkerSession& session) : CCallbackPass(session.CallbackGate()) {}
};
