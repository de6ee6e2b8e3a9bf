/*
 * Fills a message record's error block and text from a failed send or an answer line, and fetches
 * a query's records one request at a time. The fetch loop leaves the wording of requests and the
 * use of each line to its two callbacks. Nothing is kept between calls.
 */
#include "workers/answer_line.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/text_utils.h"

const char kAnswerOkText[] = "正确";

bool IsRefusedAnswer(const CSList& fields) { return std::strcmp(fields.GetAt(3), "N") == 0; }

void SetSendError(ITradeChannel& channel, SQZFMsgField& record, int code) {
  std::memset(&record.RspInfo, 0, sizeof(record.RspInfo));
  record.RspInfo.ErrorID = code;
  char text[256];
  // Ended before and after the call, so the copy reads a terminated text even if nothing is
  // written or the buffer is filled.
  text[0] = '\0';
  channel.ErrorText(code, text, sizeof(text));
  text[sizeof(text) - 1] = '\0';
  SafeStrCopy(record.RspInfo.ErrorMsg, text, sizeof(record.RspInfo.ErrorMsg) - 1);
}

void SetAnswerError(SQZFMsgField& record, const CSList& fields) {
  std::memset(&record.RspInfo, 0, sizeof(record.RspInfo));
  if (IsRefusedAnswer(fields)) {
    // "A|1|2|N|35|no funds" gives code 35 and "no funds"; a field that is not numeric reads as 0.
    record.RspInfo.ErrorID = std::atoi(fields.GetAt(4));
    SafeStrCopy(record.RspInfo.ErrorMsg, fields.GetAt(5), sizeof(record.RspInfo.ErrorMsg) - 1);
  } else {
    record.RspInfo.ErrorID = 0;
    SafeStrCopy(record.RspInfo.ErrorMsg, kAnswerOkText, sizeof(record.RspInfo.ErrorMsg) - 1);
  }
}

void SetRecordText(SQZFMsgField& record, const char* line) {
  std::memset(record.Text, 0, sizeof(record.Text));
  SafeStrCopy(record.Text, line != nullptr ? line : "", kMsgTextMax);
}

std::string QueryFetchText(const char* header) {
  return std::string("R|||0|") + (header != nullptr ? header : "") + "|";
}

// Field 2 is "0" here and empty in QueryFetchText: header "H" gives "R||0|0|H|" against
// "R|||0|H|".
std::string LoaderFetchText(const char* header) {
  return std::string("R||0|0|") + (header != nullptr ? header : "") + "|";
}

SFetchResult FetchRecords(ITradeChannel& channel, int channelNo, int count, const char* answer,
                          const std::function<std::string(const char* lastLine)>& makeRequest,
                          const std::function<bool(const char* line)>& visit) {
  SFetchResult result;
  std::vector<char> last(kChannelReplySize, '\0');
  std::vector<char> reply(kChannelReplySize, '\0');
  SafeStrCopy(last.data(), answer != nullptr ? answer : "", kChannelReplySize - 1);
  for (int i = 0; i < count; ++i) {
    const std::string request = makeRequest(last.data());
    reply[0] = '\0';
    const int rc = channel.Send(channelNo, request.c_str(), reply.data());
    reply[kChannelReplySize - 1] = '\0';
    if (rc != 0) {
      result.SendCode = rc;
      break;
    }
    // Counted before the visit, so the line at which the visitor stops is included.
    ++result.Fetched;
    if (!visit(reply.data())) break;
    // Makes this line the next makeRequest's input without a copy; the older buffer takes the next
    // reply.
    last.swap(reply);
  }
  return result;
}
