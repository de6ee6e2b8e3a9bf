// The error block and text of an answer record on the trade-request
// thread's side: what a failed send, a refused answer or a success puts
// into the record that goes to the reply thread.
#pragma once
#include "session/queues/msg_field.h"
#include "workers/core/answer_line.h"
#include "comm/trade_channel.h"

// The success text of an error block.
extern const char kAnswerOkText[];

// Each setter zeroes the block first.
// A send that failed with `code`: the code and the library's text of it.
void SetSendError(ITradeChannel& channel, SQZFMsgField& record, int code);
// From an answer: with "N" field 4 as the code and field 5 (255 characters)
// as the text; any other status 0 and kAnswerOkText.
void SetAnswerError(SQZFMsgField& record, const CAnswerLine& answer);

// Copies `line` into the record's text (at most 2048 characters, terminated;
// the rest of the text zeroed).
void SetRecordText(SQZFMsgField& record, const char* line);

// Blanks field 39 of the login answer in the record's text: the re-login
// token of a token or secure login, which the library keeps for the
// re-login only; the answer record goes on to the program and the private
// flow file without it.
void BlankLoginToken(SQZFMsgField& record);
