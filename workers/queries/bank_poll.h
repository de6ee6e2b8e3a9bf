// The polled bank balance: what the balance answer starts, how the poll is
// timed, and what its transfer-serial row becomes.
//
// A balance query (60415) is answered at once with the transfer's serial;
// the balance itself comes later, when the bank has answered the back
// office. The answer's handler (query-reply thread) queues a 60435 record on
// queue 3 whose text is the transfer-serial query of that serial; the
// query-request thread sends it at an interval until the serial's row is
// final, and tells the program once:
//  - a final row of the succeeding class (status 0, 2, 8, 9):
//    OnRtnQueryBankAccountMoneyByFuture with the row's balance;
//  - a failed transfer (status 3, 4, 5, 7): OnRspError with the status as
//    its code and the row's two texts ("%s:%s");
//  - no final row within the bound: OnRspError with kBankPollTimedOut;
//  - a poll that could not be started or kept (queue 3 full, the query
//    channel's login refused, no room to wait): OnRspError with the reason.
// Any other status is a transfer still under way. A serial the back office's
// balance notice has told already ends its poll silently, and a notice for a
// serial the poll told is not told again (one balance per serial, see
// CBankBalanceSerials); an error claims nothing, so a notice after it is
// still told.
#pragma once
#include <string>

#include "QZTradeApi.h"
#include "comm/slist.h"
#include "workers/queries/query_answer.h"

// The poll's timing, process-wide: the interval between two polls of one
// serial and the bound after which the poll gives up. Defaults 1 s and 60 s;
// values not above 0 keep the current ones.
struct SBankPollTiming {
  int intervalMs = 1000;
  int boundMs = 60000;
};
void SetBankPollTiming(int intervalMs, int boundMs);
SBankPollTiming BankPollTiming();

// Codes of the poll's own errors (OnRspError).
constexpr int kBankPollTimedOut = -4004;  // no final status within the bound
constexpr int kBankPollNotQueued = -4005;  // queue 3 stayed full
extern const char kBankPollTimedOutText[];
extern const char kBankPollNotQueuedText[];

// What a transfer-serial status (field 16 of its row) says.
enum class EBankTransferStatus { kPending, kDone, kFailed };
EBankTransferStatus BankTransferStatusOf(int status);

// The bank's serial of an answer field: the text after its eight-character
// date head when longer, at most 12 characters.
std::string BankSerial(const char* field);

// The serial a 60435 record polls (field 8 of its text).
std::string PolledSerial(const SQZFMsgField& poll);

// After a balance answer: queues its poll (ErrorID 0 and a serial in field 5
// only). Tells the program when queue 3 stayed full.
void QueueBankBalancePoll(CQueryAnswer& answer);

// The notice of a final row of the polled serial (the transfer-serial row
// in `row`'s text).
void FillPolledBalance(CQueryAnswer& row, CVarneObluBankAccountMoneyField* money);

// One OnRspError of the poll, with the request id of the balance query.
void TellBankPollError(CWorkerSession& session, int requestId, int code, const char* text);
