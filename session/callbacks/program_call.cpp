/*
 * Logs a caught callback exception; a null text prints as empty.
 */
#include "session/callbacks/program_call.h"

#include "runtime/api_log.h"

void LogCallbackException(const char* name, const char* what) {
  ApiLog().Write(1, "callback %s threw: %s; the worker goes on", name, what != nullptr ? what : "");
}
