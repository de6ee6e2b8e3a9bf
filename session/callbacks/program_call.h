// CallProgram: the one way any thread of the library calls one of the
// program's callback objects - the trader callback now, the extension
// interfaces' callback objects once those are built.
//
//   CallProgram(gate, [&] { return registeredSpi; }, "OnRtnOrder",
//               [&](Spi& spi) { spi.OnRtnOrder(&copy); },
//               [&] { trace.OnRtnOrder_Log(&copy); });
//
// In this order: the instance's callback gate is entered (refused once the
// release has begun: nothing is called and nothing traced, and false comes
// back); the callback object is read inside the gate, so that the program
// may delete it as soon as Release has returned (null: none registered, the
// call is left out); the call runs guarded - an exception it throws is
// caught and logged with the callback's name, and the thread goes on; then
// the trace line is written, also when no object is registered. Each call
// enters anew, so a release made from inside one callback leaves every
// later one out.
#pragma once
#include <exception>
#include <utility>

#include "session/callbacks/callback_gate.h"

// Logs a callback's exception (level 1) with the callback's name.
void LogCallbackException(const char* name, const char* what);

// Runs `call`; an exception it throws is caught and logged with `name`.
template <typename Call>
void RunGuarded(const char* name, Call&& call) {
  try {
    call();
  } catch (const std::exception& e) {
    LogCallbackException(name, e.what());
  } catch (...) {
    LogCallbackException(name, "unknown exception");
  }
}

// A trace that writes nothing, for callbacks without a trace line.
inline void NoTrace() {}

template <typename GetObject, typename Call, typename Trace>
bool CallProgram(CCallbackGate* gate, GetObject&& getObject, const char* name, Call&& call, Trace&& trace) {
  CCallbackPass pass(gate);
  if (!pass) return false;
  if (auto* object = getObject()) RunGuarded(name, [&] { call(*object); });
  trace();
  return true;
}
