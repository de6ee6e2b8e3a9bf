// The answer exchange with the back office, shared by every thread that
// sends synchronous requests.
//
// Answer line: "A|f1|f2|status|n|text|values..." split on "|", fields from 0.
// Field 3 is "Y" (success) or "N" (failure; anything else counts as not
// "N"); with "N" field 4 is the error code and field 5 its text; with "Y"
// for a query field 4 is the number of records that can be fetched, one
// synchronous request each.
#pragma once
#include <functional>
#include <string>

#include "comm/slist.h"
#include "session/msg_field.h"
#include "workers/trade_channel.h"

// The success text of an error block.
extern const char kAnswerOkText[];

// Field 3 is "N".
bool IsRefusedAnswer(const CSList& fields);

// Error-block setters; each zeroes the block first.
// A send that failed with `code`: the code and the library's text of it.
void SetSendError(ITradeChannel& channel, SQZFMsgField& record, int code);
// From an answer: with "N" field 4 as the code and field 5 (255 characters)
// as the text; otherwise 0 and kAnswerOkText.
void SetAnswerError(SQZFMsgField& record, const CSList& fields);

// Copies `line` into the record's text (at most 2048 characters, terminated;
// the rest of the text zeroed).
void SetRecordText(SQZFMsgField& record, const char* line);

// Fetch texts: the header (the login block's request header) for %s.
std::string QueryFetchText(const char* header);   // query thread and catch-up answers
std::string LoaderFetchText(const char* header);  // login loaders

struct SFetchResult {
  int Fetched = 0;   // record lines handed to the visitor
  int SendCode = 0;  // the failed send's code; 0 when every send went out
};

// Fetches up to `count` records from `channel`: for each, makeRequest gets
// the last line received (the answer for the first fetch) and gives the
// fetch text; visit gets each record line and returns false to stop. A
// fetch that cannot be sent ends the loop; what was fetched stays visited.
SFetchResult FetchRecords(ITradeChannel& channel, int channelNo, int count, const char* answer,
                          const std::function<std::string(const char* lastLine)>& makeRequest,
                          const std::function<bool(const char* line)>& visit);
