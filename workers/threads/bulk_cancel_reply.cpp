// The answer of a bulk cancel (6131 orders, 6132 combination orders). An
// accepted one becomes a local "waiting to be cancelled" push of the order
// it names; the sequenced-push flag plays no part here.
#include <cstdlib>
#include <cstring>

#include "comm/slist.h"
#include "runtime/api_log.h"
#include "runtime/platform/memory.h"
#include "runtime/text_utils.h"
#include "session/fields/answer_numbers.h"
#include "session/queues/queue_post.h"
#include "workers/push/local_push_line.h"
#include "workers/threads/reply_respond.h"
#include "workers/threads/trade_rsp_thread.h"

namespace {

struct NamedOrder {
  char instrumentId[81] = {};
  int volume = 0;
  int traded = 0;
};

// The first order, in key order, of that exchange with that local order
// number and that business unit; zeros when none.
NamedOrder FindNamedOrder(CTraderDataMgr& dm, const char* exchangeId, const char* localId,
                          const char* businessUnit) {
  NamedOrder found;
  bool seen = false;
  dm.GetOrderTable()->ForEachInKeyOrder([&](const CVarneObluOrderField& order) {
    if (seen || std::strncmp(order.ExchangeID, exchangeId, sizeof(order.ExchangeID)) != 0 ||
        std::strncmp(order.OrderLocalID, localId, sizeof(order.OrderLocalID)) != 0 ||
        std::strncmp(order.BusinessUnit, businessUnit, sizeof(order.BusinessUnit)) != 0) {
      return;
    }
    seen = true;
    SafeStrCopy(found.instrumentId, order.InstrumentID, 80);
    found.volume = order.Volume;
    found.traded = order.VolumeTraded;
  });
  return found;
}

}  // namespace

void CTraderRspTradeThread::OnBulkCancel(Reply& r) {
  CSList f;
  f.Parse(r.record.Text);
  if (r.ok() && AnswerInt(f.GetAt(3)) != 0) {
    r.info.ErrorID = AnswerInt(f.GetAt(3));
    SafeStrCopy(r.info.ErrorMsg, f.GetAt(4), 255);
  }
  if (!r.ok()) {
    // A refusal hands the program its request back, with the message's own
    // is-last flag (set on every refusal of the request itself).
    CQZBulkCancelOrderField request;
    RespondOn<QuazmereAPI::CQZVocSpi>(r, "OnRspBulkCancelOrder", CallerRecordOrNull(r.record, &request),
              &QuazmereAPI::CQZVocSpi::OnRspBulkCancelOrder, &ITraceSink::OnRspBulkCancelOrder_Log);
    return;
  }
  SQZFExchangeInfoField probe;
  std::memset(&probe, 0, sizeof(probe));
  SafeStrCopy(probe.MarketCode, f.GetAt(5), sizeof(probe.MarketCode) - 1);
  char exchangeId[9] = {};
  char exchangeNo[9] = {};
  SQZFExchangeInfoField exchange;
  if (r.dm.GetExchangeTable()->FindByMarketCode(probe, &exchange)) {
    SafeStrCopy(exchangeId, exchange.ExchangeID, 8);
    SafeStrCopy(exchangeNo, exchange.ExchangeNo, 8);
  }
  const NamedOrder order = FindNamedOrder(r.dm, exchangeId, f.GetAt(7), f.GetAt(6));
  SQZFLoginInfoField login;
  r.dm.GetLoginInfo(&login);
  char userId[16];
  SafeStrCopy(userId, login.UserID, sizeof(userId) - 1);
  qz::platform::SecureZero(&login, sizeof(login));
  char line[1025];
  int pushNo = 0;
  if (r.record.FunctionNo == kFnBulkCancel) {
    pushNo = kPushOrderAction;
    SafeFormat(line, sizeof(line),
               "R|||16004||||%s|%s|%s||%s||f|等待撤除|||||||%d||%d||%d||||||||||%s||||||%s|0||||||||||", userId,
               f.GetAt(7), exchangeNo, order.instrumentId, order.volume, order.traded, order.volume - order.traded,
               f.GetAt(5), f.GetAt(6));
  } else {
    pushNo = kPushCombOrderAction;
    SafeFormat(line, sizeof(line),
               "R|||16009||||%s|%s|f||||%s|%s|%s|0||||||||%d|%d||%d|||||||||%s|||||||||||", userId, f.GetAt(7),
               exchangeNo, f.GetAt(5), f.GetAt(6), order.volume - order.traded, order.traded, order.volume,
               order.instrumentId);
  }
  MakeLocalPush(r.record, pushNo, line);
  PostRecord(host()->GetQueue(kQueuePush), kQueuePush, r.record, kQueueWaitMs, "bulk cancel reply");
}
