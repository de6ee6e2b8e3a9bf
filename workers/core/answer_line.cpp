#include "workers/core/answer_line.h"

#include <cstring>
#include <memory>

CAnswerLine::CAnswerLine(const char* line) {
  empty_ = line == nullptr || *line == '\0';
  fields_.Parse(line);
}

const char* CAnswerLine::Field(int index) const {
  const char* text = fields_.GetAt(index);
  return std::strcmp(text, " ") == 0 ? "" : text;
}

bool CAnswerLine::IsYes() const { return std::strcmp(Field(3), "Y") == 0; }
bool CAnswerLine::IsNo() const { return std::strcmp(Field(3), "N") == 0; }

int CAnswerLine::Count() const {
  if (!IsYes()) return 0;
  const int count = IntField(4);
  return count > 0 ? count : 0;
}

int CAnswerLine::FailureCode() const {
  if (empty_) return kAnswerEmpty;
  const int code = IntField(4);
  return code != 0 ? code : kAnswerWithoutCode;
}

int FetchRecords(const SyncSend& send, const char* fetchText, int count,
                 const std::function<void(const char* line, const CAnswerLine& record, int index)>& onRecord) {
  if (count <= 0) return 0;
  std::unique_ptr<char[]> answer(new char[kCommReplySize]);
  for (int i = 0; i < count; ++i) {
    answer[0] = '\0';
    const int rc = send(fetchText, answer.get(), kCommReplySize);
    if (rc != 0) return rc;
    answer[kCommReplySize - 1] = '\0';
    if (answer[0] == '\0') return kAnswerEmpty;
    const CAnswerLine record(answer.get());
    // A refusal instead of a record (the back office ran out of records, or
    // the fetch itself was refused) ends the fetch with its code rather than
    // being stored as a record whose first field reads "N".
    if (record.IsNo() && record.IntField(4) != 0) return record.IntField(4);
    onRecord(answer.get(), record, i);
  }
  return 0;
}
