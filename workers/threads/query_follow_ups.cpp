// The two follow-ups other threads queue on queue 3.
//
// The polled bank balance (60435), queued by the balance answer: the
// transfer-serial query of one serial, sent once per interval (never a
// spin, never back on queue 3: the record waits in the thread's own holder)
// until the serial's row is final, the bound is reached or the back
// office's balance notice has told the program (see workers/queries/
// bank_poll.h for what the program hears).
//
// The order follow-up of a trade (61452), queued by the push dispatch when a
// pushed trade names an order the session does not know: the order is
// queried (6145) and each of its records goes to queue 5 as an order line,
// then the trade itself, marked so that a second miss delivers it instead of
// following it up again. Whatever the query gives (nothing, a failure, a
// refusal), the trade goes back to queue 5.
#include <cstring>
#include <string>

#include "runtime/api_log.h"
#include "runtime/platform/clock.h"
#include "runtime/platform/memory.h"
#include "runtime/text_utils.h"
#include "session/queues/queue_post.h"
#include "workers/catchup/catchup_handlers.h"
#include "workers/queries/bank_poll.h"
#include "workers/threads/answer_errors.h"
#include "workers/threads/query_req_thread.h"

namespace {

constexpr std::size_t kRequestMax = 1023;  // characters of a request text sent
const char kWaitListFullText[] = "查询请求等待数已达上限";
// The is-last flag of a poll record held for its next pass (a poll record
// is queued with 1).
constexpr char kPollPassHeld = 2;

}  // namespace

void CTraderReqQryThread::BalancePoll(Query& q) {
  const SBankPollTiming timing = BankPollTiming();
  const std::uint64_t now = qz::platform::MonotonicMs();
  const int requestId = q.record.RequestID;
  const std::string serial = PolledSerial(q.record);
  const auto key = std::make_pair(q.record.InstanceNo, serial);
  // A held record comes back marked; any other is a poll's first pass.
  const bool heldPass = q.record.IsLast == kPollPassHeld;
  auto found = polls_.find(key);
  if (found != polls_.end() && !(heldPass && found->second.held)) {
    ApiLog().Write(1, "[%d]bank serial %s is polled already: second poll dropped", q.record.InstanceNo,
                   serial.c_str());
    return;
  }
  if (found == polls_.end()) {
    // Polls whose session went away while they waited left their entry.
    const std::uint64_t stale = 2 * static_cast<std::uint64_t>(timing.boundMs) + timing.intervalMs;
    for (auto it = polls_.begin(); it != polls_.end();) {
      it = now - it->second.startMs > stale ? polls_.erase(it) : std::next(it);
    }
    found = polls_.emplace(key, SPoll{now, false}).first;
  }
  found->second.held = false;
  CBankBalanceSerials& told = q.dm.GetBankBalanceSerials();
  // An error ends the poll but claims nothing: a balance the bank's notice
  // brings later is still told.
  auto end = [&](int code, const char* text) {
    if (code != 0) TellBankPollError(q.session, requestId, code, text);
    polls_.erase(key);
  };
  if (serial.empty()) return end(0, "");
  if (told.IsClaimed(serial)) {
    ApiLog().Write(1, "[%d]bank serial %s told by the bank's notice: poll ends", q.record.InstanceNo, serial.c_str());
    return end(0, "");
  }
  if (now - found->second.startMs >= static_cast<std::uint64_t>(timing.boundMs)) {
    return end(kBankPollTimedOut, kBankPollTimedOutText);
  }

  const std::string request(q.record.Text, strnlen(q.record.Text, kRequestMax));
  std::string row;
  const CAnswerLine answer(Exchange(q, request) == 0 ? q.record.Text : "");
  if (answer.IsYes() && answer.Count() > 0) {
    Fetch(q, answer.Count(), [&](const char* line, const CAnswerLine& record) {
      if (row.empty() && serial == record.Field(3)) row = line;
    });
  }
  if (!row.empty()) {
    SQZFMsgField rowRecord = q.record;
    SetRecordText(rowRecord, row.c_str());
    CQueryAnswer a(*host(), q.session, q.dm, rowRecord);
    const int status = a.Int(16);
    switch (BankTransferStatusOf(status)) {
      case EBankTransferStatus::kDone: {
        if (told.Claim(serial)) {
          CVarneObluBankAccountMoneyField money;
          FillPolledBalance(a, &money);
          CSessionCallbacks pass(q.session);
          if (pass) {
            q.session.CallTrader("OnRtnQueryBankAccountMoneyByFuture", [&](QuazmereAPI::CVarneObluTraderSpi& spi) {
              spi.OnRtnQueryBankAccountMoneyByFuture(&money);
            });
          }
          qz::platform::SecureZero(&money, sizeof(money));
        }
        return end(0, "");
      }
      case EBankTransferStatus::kFailed:
        return end(status, (std::string(a.F(12)) + ":" + a.F(13)).c_str());
      case EBankTransferStatus::kPending:
        break;
    }
  }
  // Not final yet (or no answer): the next pass one interval after this
  // one's send.
  SetRecordText(q.record, request.c_str());
  q.record.IsLast = kPollPassHeld;
  if (!deferred_.Hold(q.record, CDeferredRecords::kScheduled, now, timing.intervalMs)) {
    return end(kQueryWaitListFull, kWaitListFullText);
  }
  found->second.held = true;
}

void CTraderReqQryThread::OrderFollowUp(Query& q) {
  SQZFMsgField trade = q.record;
  trade.FunctionNo = kPushTrade;
  trade.HasRecord = kPushFollowedUp;
  const CAnswerLine pushed(trade.Text);
  std::string request;
  {
    char header[sizeof(SQZFLoginInfoField::RequestHeader)];
    q.dm.GetRequestHeader(header, sizeof(header));
    char text[kRequestMax + 1];
    SafeFormat(text, sizeof(text), "R||0|6145|%s|%s|%s|%s|", header, pushed.Field(10), pushed.Field(8),
               pushed.Field(36));
    request = text;
    qz::platform::SecureZero(header, sizeof(header));
    qz::platform::SecureZero(text, sizeof(text));
  }
  CMsgQueue* pushQueue = host()->GetQueue(kQueuePush);
  const int rc = Exchange(q, request);
  qz::platform::SecureZero(&request[0], request.size());
  const CAnswerLine answer(rc == 0 ? q.record.Text : "");
  if (answer.IsYes() && answer.Count() > 0) {
    SQZFMsgField line = trade;
    line.RequestID = kPushLocal;
    Fetch(q, answer.Count(), [&](const char*, const CAnswerLine& record) {
      const SCatchUpLine order = BuildFollowUpOrderLine(record);
      line.FunctionNo = order.pushNo;
      SetRecordText(line, order.text.c_str());
      PostRecord(pushQueue, kQueuePush, line, kQueueWaitMs, "order follow-up");
    });
  } else {
    ApiLog().Write(1, "[%d]order %s of a pushed trade not found (send %d, %d records)", q.record.InstanceNo,
                   pushed.Field(10), rc, answer.Count());
  }
  PostRecord(pushQueue, kQueuePush, trade, kQueueWaitMs, "order follow-up");
}
