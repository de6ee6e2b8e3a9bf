// The request-record builder that every request method uses. Building is
// kept apart from queueing, so a request can be checked byte for byte
// without any worker thread.
#pragma once
#include <cstddef>
#include <cstring>

#include "runtime/platform/cformat.h"
#include "session/queues/msg_field.h"

// The error block of a record that no reply or local error has touched yet:
// ErrorID 0, ErrorMsg "正确", the rest zero.
const CVarneObluRspInfoField& RightRspInfo();

// Makes `out` a new request record:
//   1. the whole record zeroed;
//   2. instance number, internal function number and the caller's request id;
//   3. the caller's record copied into the record area, zeros after it
//      (a null record leaves the area zero);
//   4. the error block set to RightRspInfo();
//   5. the request text printed into the text line with the bounded print:
//      a longer text is cut to 2048 characters and terminated.
// False (the record still built, its area holding the first 1168 bytes)
// when recordSize exceeds the record area; no interface record does.
bool BuildRequestRecord(SQZFMsgField& out, int instanceNo, int functionNo, int requestId,
                        const void* record, std::size_t recordSize, const char* format, ...)
    QZ_PRINTF_LIKE(7, 8);

// Step 5 alone: prints the text line of an already built record.
void FormatRequestText(SQZFMsgField& out, const char* format, ...)
    QZ_PRINTF_LIKE(2, 3);

// The caller's request record as it travels in a message's record area.
template <typename Record>
Record CallerRecord(const SQZFMsgField& message) {
  static_assert(sizeof(Record) <= kMsgRecordSize, "request record fits the message");
  Record record;
  std::memcpy(&record, message.Record, sizeof(record));
  return record;
}
