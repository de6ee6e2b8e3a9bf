#pragma once
// The back office's synchronous answers, as every worker reads them.
//
// An answer line is a "|" line, fields counted from 0:
//   0 "A"; 1, 2 echo the request; 3 the status ("Y" success, "N" failure);
//   4 with "N" the error code, with "Y" for a query the number of records
//     that can be fetched; 5 with "N" the error text; 6 and on values of the
//     function.
// After a "Y" answer with a count above 0 the records are fetched one by one,
// each with a further synchronous request on the same channel; every fetched
// line carries its data from field 3 on.
#include <functional>

#include "comm/slist.h"
#include "comm/comm_wrappers.h"
#include "session/fields/answer_numbers.h"

// A synchronous request on one channel: sends `request`, waits for the
// answer and writes it, terminated, into `answer` (`size` bytes). Returns 0,
// or the negative code of the failed send.
using SyncSend = std::function<int(const char* request, char* answer, int size)>;

// Codes of our own for answers that say nothing usable, so that a broken
// answer is never taken for success.
constexpr int kAnswerWithoutCode = -4001;  // not "Y", and field 4 gives no error code
constexpr int kAnswerEmpty = -4002;        // the send succeeded but nothing came back

class CAnswerLine {
 public:
  // Splits `line` (null reads as the empty answer).
  explicit CAnswerLine(const char* line);

  // The field's text; "" for a field that is empty, blank or absent.
  const char* Field(int index) const;
  int IntField(int index) const { return AnswerInt(Field(index)); }
  int FieldCount() const { return fields_.GetCount(); }

  bool IsEmpty() const { return empty_; }
  bool IsYes() const;  // field 3 is "Y"
  bool IsNo() const;   // field 3 is "N"
  // The records to fetch: field 4 of a "Y" answer, never below 0; 0 for
  // any other answer.
  int Count() const;
  // The code a caller returns for an answer that is not "Y": field 4 as an
  // integer, or kAnswerEmpty / kAnswerWithoutCode when that would read as 0.
  int FailureCode() const;
  // The code of an answer that is no success: FailureCode for "N";
  // kAnswerEmpty or kAnswerWithoutCode for an answer that says neither "Y"
  // nor "N" (its field 4 is no error code then).
  int RefusalCode() const { return IsNo() ? FailureCode() : (empty_ ? kAnswerEmpty : kAnswerWithoutCode); }
  const char* ErrorText() const { return Field(5); }
  // The split line itself (empty fields hold " ").
  const CSList& Fields() const { return fields_; }

 private:
  CSList fields_;
  bool empty_ = true;
};

// Fetches `count` records with `fetchText`, one synchronous request each,
// and hands every record line (as received, and split) to `onRecord` with
// its position from 0.
// Stops at the first fetch that fails (its code is returned), comes back
// empty (kAnswerEmpty) or is refused ("N" with a nonzero code in field 4:
// that code); the records delivered before stay delivered.
// Returns 0 when every record was fetched.
int FetchRecords(const SyncSend& send, const char* fetchText, int count,
                 const std::function<void(const char* line, const CAnswerLine& record, int index)>& onRecord);
