#include "workers/push/push_dispatch.h"

#include "comm/line_fields.h"
#include "runtime/api_log.h"
#include "runtime/locks.h"
#include "session/fields/field_utils.h"
#include "session/queues/queue_post.h"

namespace {

// Live pushes of a sequenced session arriving during the catch-up must
// carry their sequence; one without is dropped whole.
bool PassesCatchUpFilter(CTraderDataMgr& dm, const SQZFMsgField& record) {
  if (!dm.IsSequencedPush() || record.RequestID != kPushServer) return true;
  if (!dm.IsCatchingUp(1) && !dm.IsCatchingUp(2)) return true;
  const int fn = record.FunctionNo;
  if (fn == kPushConditionalOrder || fn == kPushNotice || fn == kPushChannelLost) return true;
  if (IsEmptyField(ListField(record.Text, 2).str().c_str())) return false;
  dm.TrackTopicSequence(record);
  return true;
}

bool RunHandler(SPushContext& c) {
  const unsigned slot = static_cast<unsigned>(c.record.FunctionNo - kPushFirst);
  if (slot >= 16) return true;
  switch (c.record.FunctionNo) {
    case kPushOrder:
    case kPushOrderAction:
      return HandleOrderPush(c);
    case kPushCombOrder:
    case kPushCombOrderAction:
      return HandleCombOrderPush(c);
    case kPushTrade:
      return HandleTradePush(c);
    case kPushConditionalOrder:
      return HandleConditionalOrderPush(c);
    case kPushNotice:
      return HandleNoticePush(c);
    case kPushChannelLost:
      return HandleDisconnectPush(c);
    case kPushExecOrder:
    case kPushExecOrderAction:
      return HandleExecOrderPush(c);
    case kPushQuote:
    case kPushQuoteAction:
      return HandleQuotePush(c);
    case kPushCombAction:
      return HandleCombActionPush(c);
    case kPushOptionCombAction:
      return HandleOptionCombActionPush(c);
    default:
      return true;  // 16010 and 16011 have no meaning: saved like handled records
  }
}

}  // namespace

bool ShouldSavePush(bool sequencedPush, int requestId, bool handlerSave) {
  if (sequencedPush) return requestId == kPushServer;
  return requestId != kPushFromFlowFile && handlerSave;
}

bool ShouldSavePush(bool sequencedPush, const SQZFMsgField& record, bool handlerSave) {
  if (ShouldSavePush(sequencedPush, record.RequestID, handlerSave)) return true;
  return sequencedPush && handlerSave && record.RequestID == kPushLocal && record.HasRecord == kPushFollowedUp &&
         record.FunctionNo != kPushTrade;
}

void DispatchPush(CWorkerHost& host, CWorkerSession& session, SQZFMsgField& record) {
  CTraderDataMgr& dm = *session.GetDataMgr();
  CSectionGuard hold(&dm.GetPushLock());
  CReleaseDrain& drain = dm.GetReleaseDrain();
  if (!drain.BeginDispatch()) return;  // the instance is being released: nothing more is delivered
  struct CEnd {
    CReleaseDrain& drain;
    ~CEnd() { drain.EndDispatch(); }
  } end{drain};
  if (!PassesCatchUpFilter(dm, record)) return;
  // Every handler's callbacks run inside this pass (see CWorkerSession).
  CSessionCallbacks callbacks(session);
  if (!callbacks) return;  // the release has begun
  SPushContext context{host, session, dm, record};
  const bool save = RunHandler(context);
  if (context.handedOn) return;
  if (!ShouldSavePush(dm.IsSequencedPush(), record, save)) return;
  if (drain.ReleasedInsideDispatch()) {
    // Released from this record's own callback: the flow thread has saved
    // what came before and serves the instance no more, so the record is
    // saved here, while this thread still holds the instance.
    host.Steps().SaveTopicRecord(dm, record, false);
    return;
  }
  CMsgQueue* flow = host.GetQueue(kQueueFlow);
  if (flow == nullptr) return;
  PostRecord(flow, kQueueFlow, record, kQueueWaitMs, "push save");
}

