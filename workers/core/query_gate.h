// IQueryChannelGate: the door of the query-request thread to an instance's
// query channel (511 - n). Before a query goes out the thread asks the gate,
// which logs the channel in on the first query after the session became
// synchronised. The process-wide manager keeps the gate (it knows the
// fronts and the library); the thread sees only this.
#pragma once
#include "session/queues/msg_field.h"

// What the gate says of one query record.
enum class EQueryGate : int {
  kOpen,      // the query channel is logged in: send the query
  kWait,      // the session is not synchronised yet: hold the query back
  kAnswered,  // the channel could not be logged in: the record went to the
              // query-reply queue with the error; nothing more to do
  kGone,      // the instance is gone: drop the record
};

class IQueryChannelGate {
 public:
  virtual ~IQueryChannelGate() = default;
  // Called on the query-request thread for every query record.
  virtual EQueryGate Pass(SQZFMsgField& record) = 0;
};
