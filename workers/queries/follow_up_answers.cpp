// The follow-ups that come to the query-reply thread instead of being sent:
// those the query-request thread could not send because the query
// channel's login failed, or because too many queries waited. Neither may
// end in silence:
//  - the order follow-up of a trade (61452) carries the trade: it goes back
//    to queue 5, marked, and is told without its order;
//  - the polled bank balance (60435): the program hears the error once.
#include <cstring>

#include "runtime/api_log.h"
#include "session/queues/queue_post.h"
#include "workers/queries/bank_poll.h"
#include "workers/queries/query_answer.h"

namespace {

void OnOrderFollowUpRefused(CQueryAnswer& a) {
  if (!a.IsError()) return;
  SQZFMsgField trade = a.Message();
  ApiLog().Write(1, "[%d]order follow-up of a trade not sent (%d %s): the trade is told without it",
                 trade.InstanceNo, a.Info().ErrorID, a.Info().ErrorMsg);
  trade.FunctionNo = kPushTrade;
  trade.HasRecord = kPushFollowedUp;
  trade.IsLast = 1;
  std::memset(&trade.RspInfo, 0, sizeof(trade.RspInfo));
  PostRecord(a.Host().GetQueue(kQueuePush), kQueuePush, trade, kQueueWaitMs, "order follow-up");
}

void OnBalancePollRefused(CQueryAnswer& a) {
  if (!a.IsError()) return;
  TellBankPollError(a.Session(), a.RequestId(), a.Info().ErrorID, a.Info().ErrorMsg);
}

}  // namespace

std::vector<SQueryAnswerEntry> FollowUpAnswers() {
  return {
      {kFnOrderFollowUp, &OnOrderFollowUpRefused},
      {kFnBankBalancePoll, &OnBalancePollRefused},
  };
}
