/*
 * Turns a secure login that did not pass into the record's error block, and starts the
 * secure-login component at most once per session.
 */
#include "workers/threads/secure_answer.h"

#include <cstring>

#include "runtime/api_log.h"
#include "runtime/text_utils.h"
#include "securelogin/cvl_api.h"
#include "workers/core/answer_line.h"

void SetSecureError(SQZFMsgField& record, int result, const char* reply) {
  std::memset(&record.RspInfo, 0, sizeof(record.RspInfo));
  const char* text = reply != nullptr ? reply : "";
  if (result == kCvlCommError || result == kCvlFailed) {
    record.RspInfo.ErrorID = result;
    SafeStrCopy(record.RspInfo.ErrorMsg, text, sizeof(record.RspInfo.ErrorMsg) - 1);
    return;
  }
  const CAnswerLine answer(text);
  const int code = answer.IntField(4);
  record.RspInfo.ErrorID = code != 0 ? code : 1;
  SafeStrCopy(record.RspInfo.ErrorMsg, answer.ErrorText(), sizeof(record.RspInfo.ErrorMsg) - 1);
}

void StartSecureComponent(CTraderDataMgr& dm) {
  // The session's one turn is used up here whether or not the start below succeeds, so a failed
  // start is logged and not tried again by later calls.
  if (!dm.TakeSecureComponent()) return;
  const int started = CVL_InitInstance(nullptr);
  if (started == 1) {
    ApiLog().Write(1, "CVL_InitInstance success\n");
  } else {
    ApiLog().Write(1, "CVL_InitInstance error:%d\n", started);
  }
}
