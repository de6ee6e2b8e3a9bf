// The request texts of the trader queries.
//
// A query method checks its caller's record and queues it with an empty
// text line; the text is printed here when the query-request thread is about
// to send it, after the query channel's gate has let it through. So a query
// made before the login (which waits for the session to be synchronised)
// carries the login block and the exchange numbers of the session it is sent
// in, never the empty ones of the moment it was made.
//
// Every text follows the common request-text rules (the request id in field
// 2, the back-office function number in field 3, the header in fields 4 to
// 7). A code character the caller left unset (NUL or a blank) is printed as
// an empty field, so that it never cuts the text short.
#pragma once
#include "session/queues/msg_field.h"

class CTraderDataMgr;

namespace qz::req {

// Prints the text line of a queued query from the caller's record in its
// record area, its internal function number and its request id, with the
// session's login block and tables as they are now. False (text left empty)
// for a function number that is no query of the trader interface.
bool BuildQueryText(CTraderDataMgr& data, SQZFMsgField& record);

}  // namespace qz::req
