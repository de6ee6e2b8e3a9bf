// What the trade channel's second login and the query channel's secure
// login share: the error block of a secure login that did not pass, and the
// session's one start of the secure-login component.
#pragma once
#include "session/datamgr/trader_data_mgr.h"
#include "session/queues/msg_field.h"

// The error block (zeroed first) of a secure login whose result is not a
// success, or whose answer is not "Y". reply is what the component wrote:
// for its own failures (-1 a communication error, -2 any other) a plain
// text, which becomes the text under that code; otherwise the back office's
// answer line, whose fields 4 and 5 give code and text, a code 0 there
// (which would read as success) becoming 1.
void SetSecureError(SQZFMsgField& record, int result, const char* reply);

// Starts the secure-login component for the session, once: later calls do
// nothing (Release ends the session's use of it).
void StartSecureComponent(CTraderDataMgr& dm);
