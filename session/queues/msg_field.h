// SQZFMsgField: the one fixed-size record in which every request, reply,
// local error and push travels between the request methods, the seven
// queues and the worker threads. The same bytes are one record of the
// private flow file, so every offset and the padding are fixed:
//
//   0    InstanceNo       int
//   4    FunctionNo       int    internal function number, or push number
//   8    RequestID        int    caller's id, or the push origin
//   12   IsLast           char
//   13   HasRecord        char
//   14   Text             char[2049]  at most 2048 characters
//   2063 (padding, zero)
//   2064 Record           char[1168]  8-byte aligned: records hold doubles
//   3232 RspInfo          CVarneObluRspInfoField (260)
//   3492 (padding, zero)  -> 3496 bytes
#pragma once
#include <cstddef>

#include "QZTradeApiStruct.h"
#include "session/queues/function_numbers.h"

constexpr int kMsgTextSize = 2049;    // the text line buffer, terminator included
constexpr int kMsgTextMax = 2048;     // characters kept in the text line
constexpr int kMsgRecordSize = 1168;  // the record area
// Characters of a request text the channels send: a longer text would go
// out cut: the extension request methods refuse such a text, the
// query-request thread answers its query with an error.
constexpr std::size_t kRequestTextMax = 1023;

struct SQZFMsgField {
  int InstanceNo;
  int FunctionNo;
  int RequestID;
  char IsLast;
  char HasRecord;
  char Text[kMsgTextSize];
  // Aligned so that it lands at 2064 (its natural place would be 2063),
  // and so that a record with doubles can be read in place.
  alignas(8) char Record[kMsgRecordSize];
  CVarneObluRspInfoField RspInfo;
};
static_assert(offsetof(SQZFMsgField, InstanceNo) == 0, "message record layout");
static_assert(offsetof(SQZFMsgField, FunctionNo) == 4, "message record layout");
static_assert(offsetof(SQZFMsgField, RequestID) == 8, "message record layout");
static_assert(offsetof(SQZFMsgField, IsLast) == 12, "message record layout");
static_assert(offsetof(SQZFMsgField, HasRecord) == 13, "message record layout");
static_assert(offsetof(SQZFMsgField, Text) == 14, "message record layout");
static_assert(offsetof(SQZFMsgField, Record) == 2064, "message record layout");
static_assert(offsetof(SQZFMsgField, RspInfo) == 3232, "message record layout");
static_assert(sizeof(SQZFMsgField) == 3496, "message record is 3496 bytes (also the flow-file record)");

// Queue numbers of the manager's seven message queues.
enum EQZFQueueNo : int {
  kQueueConnect = 0,     // connect requests -> connect thread
  kQueueTradeReq = 1,    // trade requests and logins -> trade-request thread
  kQueueTradeRsp = 2,    // trade replies and local errors -> trade-reply thread
  kQueueQueryReq = 3,    // query requests and follow-ups -> query-request thread
  kQueueQueryRsp = 4,    // query replies and query errors -> query-reply thread
  kQueuePush = 5,        // push records -> push thread
  kQueueFlow = 6,        // flow saves -> flow thread
  kQueueCount = 7,
};

// Waits for a free slot: every producer waits kQueueWaitMs, except the
// login answers and the common local error reply (kQueueShortWaitMs).
// Consumers pop with kQueuePopWaitMs and look at their stop flag between pops.
constexpr int kQueueWaitMs = 3000;
constexpr int kQueueShortWaitMs = 100;
constexpr int kQueuePopWaitMs = 100;

// Request ids of push records (queue 5 and the flow file).
constexpr int kPushFromFlowFile = 2000;  // replayed from the private flow file
constexpr int kPushLocal = 2001;         // made locally
constexpr int kPushServer = 2002;        // pushed by the back office
constexpr int kPushDisconnect = 0;       // the disconnect record of the status callback

