/*
 * Fills the error block and the text of an answer record. SetSendError and SetAnswerError rebuild
 * the block from nothing, and BlankLoginToken rewrites the text through SetRecordText.
 */
#include "workers/threads/answer_errors.h"

#include <cstring>
#include <string>

#include "comm/line_fields.h"
#include "runtime/platform/memory.h"
#include "runtime/text_utils.h"

const char kAnswerOkText[] = "正确";

void SetSendError(ITradeChannel& channel, SQZFMsgField& record, int code) {
  std::memset(&record.RspInfo, 0, sizeof(record.RspInfo));
  record.RspInfo.ErrorID = code;
  char text[256];
  // Leaves an empty message if ErrorText writes nothing.
  text[0] = '\0';
  channel.ErrorText(code, text, sizeof(text));
  text[sizeof(text) - 1] = '\0';
  SafeStrCopy(record.RspInfo.ErrorMsg, text, sizeof(record.RspInfo.ErrorMsg) - 1);
}

void SetAnswerError(SQZFMsgField& record, const CAnswerLine& answer) {
  std::memset(&record.RspInfo, 0, sizeof(record.RspInfo));
  if (answer.IsNo()) {
    record.RspInfo.ErrorID = answer.IntField(4);
    SafeStrCopy(record.RspInfo.ErrorMsg, answer.ErrorText(), sizeof(record.RspInfo.ErrorMsg) - 1);
  } else {
    SafeStrCopy(record.RspInfo.ErrorMsg, kAnswerOkText, sizeof(record.RspInfo.ErrorMsg) - 1);
  }
}

// The text is zeroed before the copy, so line must not point into record.Text. A null line counts
// as empty.
void SetRecordText(SQZFMsgField& record, const char* line) {
  std::memset(record.Text, 0, sizeof(record.Text));
  SafeStrCopy(record.Text, line != nullptr ? line : "", kMsgTextMax);
}

void BlankLoginToken(SQZFMsgField& record) {
  constexpr int kTokenField = 39;
  record.Text[sizeof(record.Text) - 1] = '\0';
  if (LineField(record.Text, kTokenField).empty()) return;
  // Built in a separate string, as SetRecordText needs; the string still holds the rest of the
  // login answer and is wiped after the copy.
  std::string blanked = ReplaceLineField(record.Text, kTokenField, "");
  SetRecordText(record, blanked.c_str());
  qz::platform::SecureZero(&blanked[0], blanked.size());
}
