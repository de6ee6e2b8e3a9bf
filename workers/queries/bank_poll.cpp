/*
 * Turns the answer to a balance query into a follow-up query for the transfer's row, and that row
 * into the balance notice. QueueBankBalancePoll writes the serial into a record and posts it to
 * the query-request queue; PolledSerial reads it back from such a record. BankTransferStatusOf
 * sorts a row's status, FillPolledBalance builds the notice, and TellBankPollError reports a
 * failure. The timing is shared by the process in two atomics.
 */
#include "workers/queries/bank_poll.h"

#include <atomic>
#include <cstring>

#include "runtime/api_log.h"
#include "runtime/platform/memory.h"
#include "session/fields/answer_numbers.h"
#include "session/fields/field_utils.h"
#include "session/queues/queue_post.h"
#include "session/queues/request_record.h"

// A const array at namespace scope is local to its file by default; the extern declarations in
// bank_poll.h, included above, make these two visible elsewhere.
const char kBankPollTimedOutText[] = "银行余额查询超时";
const char kBankPollNotQueuedText[] = "银行余额查询无法排队";

namespace {

std::atomic<int> gIntervalMs{SBankPollTiming().intervalMs};
std::atomic<int> gBoundMs{SBankPollTiming().boundMs};

}  // namespace

void SetBankPollTiming(int intervalMs, int boundMs) {
  // The values are stored separately: (500, 0) changes the interval and leaves the bound alone.
  if (intervalMs > 0) gIntervalMs.store(intervalMs);
  if (boundMs > 0) gBoundMs.store(boundMs);
}

SBankPollTiming BankPollTiming() {
  SBankPollTiming timing;
  timing.intervalMs = gIntervalMs.load();
  timing.boundMs = gBoundMs.load();
  return timing;
}

EBankTransferStatus BankTransferStatusOf(int status) {
  switch (status) {
    case 0: case 2: case 8: case 9:
      return EBankTransferStatus::kDone;
    case 3: case 4: case 5: case 7:
      return EBankTransferStatus::kFailed;
    // An unlisted status, such as 1 or 6, counts as still under way, not as a failure.
    default:
      return EBankTransferStatus::kPending;
  }
}

std::string BankSerial(const char* field) {
  std::string serial(field != nullptr ? field : "");
  if (serial.size() > 8) serial = serial.substr(8);
  if (serial.size() > 12) serial.resize(12);
  return serial;
}

std::string PolledSerial(const SQZFMsgField& poll) {
  CSList fields;
  fields.Parse(poll.Text);
  return IsEmptyField(fields.GetAt(8)) ? std::string() : std::string(fields.GetAt(8));
}

void QueueBankBalancePoll(CQueryAnswer& a) {
  if (a.IsError() || a.Blank(5)) return;
  SQZFMsgField poll = a.Message();
  poll.FunctionNo = kFnBankBalancePoll;
  poll.IsLast = 1;
  poll.HasRecord = 0;
  std::memcpy(&poll.RspInfo, &RightRspInfo(), sizeof(poll.RspInfo));
  char header[sizeof(SQZFLoginInfoField::RequestHeader)];
  a.Dm().GetRequestHeader(header, sizeof(header));
  // poll began as a copy of the answer, so its old text is cleared before the query is written.
  std::memset(poll.Text, 0, sizeof(poll.Text));
  // The serial goes out as received, date head included. PolledSerial expects it at field 8, so
  // the header must keep its number of separators.
  SafeFormat(poll.Text, sizeof(poll.Text), "R||%d|6043|%s|%s||||", a.RequestId(), header, a.F(5));
  qz::platform::SecureZero(header, sizeof(header));
  const bool queued =
      PostRecord(a.Host().GetQueue(kQueueQueryReq), kQueueQueryReq, poll, kQueueWaitMs, "bank balance answer");
  // The header's login data is in the record's text too, so both copies are wiped, but not before
  // PostRecord has returned.
  qz::platform::SecureZero(&poll, sizeof(poll));
  if (!queued) TellBankPollError(a.Session(), a.RequestId(), kBankPollNotQueued, kBankPollNotQueuedText);
}

void FillPolledBalance(CQueryAnswer& a, CVarneObluBankAccountMoneyField* m) {
  using A = CQueryAnswer;
  std::memset(m, 0, sizeof(*m));
  A::Put(m->TradeCode, a.TextMap(17, ETextMap::kBankCodeToApi));
  A::Put(m->BankID, a.F(14), 3);
  A::Put(m->BrokerID, a.LoginBroker(), 10);
  A::Put(m->TradingDay, a.F(8), 8);
  A::Put(m->Text4, a.F(8), 8);
  A::Put(m->Text2, a.F(18), 8);
  A::Put(m->Text3, BankSerial(a.F(3)));
  // Reads the serial just stored in Text3, so the order of these two lines matters.
  m->Number1 = AnswerInt(m->Text3);
  m->Number3 = m->Number1;
  m->Code3 = '0';
  A::Put(m->BankAccount, a.F(6), 40);
  A::Put(m->AccountID, a.F(4), 15);
  A::Put(m->CurrencyID, a.TextMap(19, ETextMap::kCurrencyToApi), 3);
  A::Put(m->Text8, a.F(12), 35);
  m->Code6 = '1';
  A::Put(m->Text12, a.F(7), 16);
  m->Amount5 = a.Double(11);
  m->Amount6 = m->Amount5;
}

void TellBankPollError(CWorkerSession& session, int requestId, int code, const char* text) {
  ApiLog().Write(1, "bank balance of request %d not told: %d %s", requestId, code, text);
  CVarneObluRspInfoField info;
  std::memset(&info, 0, sizeof(info));
  info.ErrorID = code;
  SafeStrCopy(info.ErrorMsg, text, sizeof(info.ErrorMsg) - 1);
  // Without a pass the error is in the log alone and the program is not called.
  CSessionCallbacks pass(session);
  if (!pass) return;
  session.CallTrader("OnRspError", [&](QuazmereAPI::CVarneObluTraderSpi& spi) { spi.OnRspError(&info, requestId, true); });
}
