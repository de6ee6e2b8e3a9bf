// The trade answers of the extension interfaces: conditional and
// profit-and-loss orders to the conditional-order callback object, the
// option limits, the automatic exercise, the option combination and the
// three-leg order to the option callback object. Every one is the last
// answer of its request. A refusal passes no record, except where the
// program's own request record is handed back.
#include "QZCosApi.h"
#include "QZOptionApi.h"
#include "comm/slist.h"
#include "workers/threads/ext_answers.h"
#include "workers/threads/reply_respond.h"

using QuazmereAPI::CQZCosSpi;
using QuazmereAPI::CQZOptionSpi;

namespace {

// On the conditional-order callback object, without a trace line unless
// one is given.
template <typename Record, typename Callback, typename... Trace>
void RespondCos(CTraderRspTradeThread::Reply& r, const char* name, Record* record, Callback callback,
                Trace... trace) {
  RespondOn<CQZCosSpi>(r, name, record, callback, trace...);
}

// The answer record `build` makes of the answer line, or null for a
// refusal.
template <typename Record, typename Build>
Record* AnswerOf(CTraderRspTradeThread::Reply& r, Record* out, Build build) {
  if (!r.ok()) return nullptr;
  CSList f;
  f.Parse(r.record.Text);
  build(f, out);
  return out;
}

template <typename Record, typename Callback>
void RespondOption(CTraderRspTradeThread::Reply& r, const char* name, Record* record, Callback callback) {
  RespondOn<CQZOptionSpi>(r, name, record, callback);
}

}  // namespace

void CTraderRspTradeThread::OnOptionCombActionInsert(Reply& r) {
  if (r.ok()) return PostLocalPush(r, kPushOptionCombAction, "");
  CQZInputOptionCombActionField copy;
  r.isLast = true;
  RespondOption(r, "OnRspOptionCombActionInsert", CallerRecordOrNull(r.record, &copy),
                &CQZOptionSpi::OnRspOptionCombActionInsert);
}

void CTraderRspTradeThread::OnThreeLegOrderInsert(Reply& r) {
  if (r.ok()) return;  // an accepted order is told by its order notices
  // The program's record has no field for the answer's order number: it is
  // handed back as it was sent.
  CQZInputThreeLegOrderField copy;
  r.isLast = true;
  RespondOption(r, "OnRspThreeLegOrderInsert", CallerRecordOrNull(r.record, &copy),
                &CQZOptionSpi::OnRspThreeLegOrderInsert);
}

void CTraderRspTradeThread::OnCondOrder(Reply& r) {
  using Callback = void (CQZCosSpi::*)(const CQZConditionalOrderField*, CVarneObluRspInfoField*, int, bool);
  Callback callback = &CQZCosSpi::OnRspInitInsertConditionalOrder;
  const char* name = "OnRspInitInsertConditionalOrder";
  if (r.record.FunctionNo == kFnCondOrderModify) {
    callback = &CQZCosSpi::OnRspModifyConditionalOrder;
    name = "OnRspModifyConditionalOrder";
  } else if (r.record.FunctionNo == kFnCondOrderStateAlter) {
    callback = &CQZCosSpi::OnRspStateAlterConditionalOrder;
    name = "OnRspStateAlterConditionalOrder";
  }
  r.isLast = true;
  CQZConditionalOrderField answer;
  RespondCos(r, name, AnswerOf(r, &answer, [&](const CSList& f, auto* out) { BuildConditionalOrderAnswer(r.dm, f, out); }),
             callback);
}

void CTraderRspTradeThread::OnCondAction(Reply& r) {
  const bool remove = r.record.FunctionNo == kFnCondOrderRemove;
  auto callback = remove ? &CQZCosSpi::OnRspRemoveConditionalOrder : &CQZCosSpi::OnRspSelectConditionalOrder;
  const char* name = remove ? "OnRspRemoveConditionalOrder" : "OnRspSelectConditionalOrder";
  r.isLast = true;
  CQZConditionalOrderActionField answer;
  RespondCos(r, name, AnswerOf(r, &answer, [&](const CSList& f, auto* out) { BuildConditionalActionAnswer(r.dm, f, out); }),
             callback);
}

void CTraderRspTradeThread::OnProfitLoss(Reply& r) {
  r.isLast = true;
  CQZProfitAndLossOrderField answer;
  CQZProfitAndLossOrderField* record =
      AnswerOf(r, &answer, [&](const CSList& f, auto* out) { BuildProfitAndLossAnswer(r.dm, f, out); });
  if (r.record.FunctionNo == kFnProfitLossInsert) {
    RespondCos(r, "OnRspInsertProfitAndLossOrder", record, &CQZCosSpi::OnRspInsertProfitAndLossOrder,
               &ITraceSink::OnRspInsertProfitAndLossOrder_Log);
  } else {
    RespondCos(r, "OnRspModifyProfitAndLossOrder", record, &CQZCosSpi::OnRspModifyProfitAndLossOrder);
  }
}

void CTraderRspTradeThread::OnProfitLossRemove(Reply& r) {
  // An accepted removal keeps the message's own is-last flag.
  if (!r.ok()) r.isLast = true;
  CQZProfitAndLossOrderActionField answer;
  CQZProfitAndLossOrderActionField* record =
      AnswerOf(r, &answer, [&](const CSList& f, auto* out) { BuildProfitAndLossRemoveAnswer(r.dm, f, out); });
  RespondCos(r, "OnRspRemoveProfitAndLossOrder", record, &CQZCosSpi::OnRspRemoveProfitAndLossOrder,
             &ITraceSink::OnRspRemoveProfitAndLossOrder_Log);
}

void CTraderRspTradeThread::OnAutoExecAction(Reply& r) {
  r.isLast = true;
  CQZAutoExecOrderActionField answer;
  RespondOption(r, "OnRspAutoExecOrderAction",
                AnswerOf(r, &answer, [&](const CSList& f, auto* out) { BuildAutoExecAnswer(r.dm, f, out); }),
                &CQZOptionSpi::OnRspAutoExecOrderAction);
}

void CTraderRspTradeThread::OnPositionLimitUpdate(Reply& r) {
  r.isLast = true;
  CQZPositionLimitVolUpdateField answer;
  auto build = [&](const CSList&, auto* out) {
    BuildPositionLimitAnswer(r.dm, CallerRecord<CQZPositionLimitVolUpdateField>(r.record), out);
  };
  RespondOption(r, "OnRspPositionLimitVolUpdate", AnswerOf(r, &answer, build),
                &CQZOptionSpi::OnRspPositionLimitVolUpdate);
}

void CTraderRspTradeThread::OnPurchaseLimitUpdate(Reply& r) {
  r.isLast = true;
  CQZPurchaseLimitAmtUpdateField answer;
  auto build = [&](const CSList& f, auto* out) {
    BuildPurchaseLimitAnswer(r.dm, f, CallerRecord<CQZPurchaseLimitAmtUpdateField>(r.record), out);
  };
  RespondOption(r, "OnRspPurchaseLimitAmtUpdate", AnswerOf(r, &answer, build),
                &CQZOptionSpi::OnRspPurchaseLimitAmtUpdate);
}
