// SQZFMsgField: the one fixed-size record in which every request, reply,
// local error and push travels through the library's queues, and in which
// the flow files store them. Its layout is the flow files' record layout, so
// every offset below is fixed.
//
//   offset  size  field
//        0     4  InstanceNo     the session the record belongs to
//        4     4  FunctionNo     internal function number; for pushes the push number
//        8     4  RequestID      the caller's request id; for pushes the origin
//       12     1  IsLast         1 on the last record of a reply
//       13     1  HasRecord      1 when the reply carries a record
//       14  2049  Text           request text, answer line, push line or error text
//     2063     1  (zero)
//     2064  1168  Record         the caller's request record, or a reply/push record
//     3232   260  RspInfo        error block
//     3492     4  (zero)
#pragma once

#include <cstddef>

#include "QZTradeApiStruct.h"

struct SQZFMsgField {
  int InstanceNo;
  int FunctionNo;
  int RequestID;
  char IsLast;
  char HasRecord;
  char Text[2049];  // at most 2048 characters, terminated
  alignas(8) char Record[1168];  // 8-aligned: records hold doubles
  CVarneObluRspInfoField RspInfo;
};
static_assert(offsetof(SQZFMsgField, Text) == 14, "message text offset");
static_assert(offsetof(SQZFMsgField, Record) == 2064, "message record-area offset");
static_assert(offsetof(SQZFMsgField, RspInfo) == 3232, "message error-block offset");
static_assert(sizeof(SQZFMsgField) == 3496, "message record size");
