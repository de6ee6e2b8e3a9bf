// The two queries of the conditional-order interface: the conditional
// orders (6078) and the profit-and-loss orders (6074), on the query-request
// queue, answered on the CQZCosSpi by the query-reply thread.
#include "api/cos_api_impl.h"
#include "api/request_text.h"
#include "api/trader_api_impl.h"
#include "session/queues/ext_query_numbers.h"
#include "session/queues/request_record.h"

using qz::req::BoundedText;

// Admission, text and queueing in that order; the copied size of 0 means the record is queued
// without the caller's bytes.
int CCosApiImpl::ReqQueryConditionalOrder(CQZConditionalOrderActionField* pConditionalOrderAction, int nRequestID) {
  const char* name = "ReqQueryConditionalOrder";
  SQZFMsgField record;
  int result = 0;
  // Covers the null check too, so the pointer may be dereferenced only after this returns true.
  // The final argument asks for the conditional-order permission. result is filled only on
  // refusal.
  if (!ctx_.AdmitQuery(pConditionalOrderAction, kFnQryConditionalOrder, nRequestID, name, &record, &result, 0, true)) {
    return result;
  }
  const CQZConditionalOrderActionField& a = *pConditionalOrderAction;
  const qz::req::CLoginCopy login(ctx_.Data());
  // Besides the header, only ConditionalOrderNo comes from the caller's record; the last field is
  // sent empty.
  FormatRequestText(record, "R||%d|6078|" QZ_EXT_HEADER "|%d||", nRequestID, QZ_HEADER_R(a, login.Get()),
                    a.ConditionalOrderNo);
  return ctx_.QueueQuery(record, name);
}

// Takes the same action record as the removal and sends the same fields under another number.
int CCosApiImpl::ReqQueryProfitAndLossOrder(CQZProfitAndLossOrderActionField* pProfitAndLossOrderAction,
                                            int nRequestID) {
  const char* name = "ReqQueryProfitAndLossOrder";
  SQZFMsgField record;
  int result = 0;
  if (!ctx_.AdmitQuery(pProfitAndLossOrderAction, kFnQryProfitAndLossOrder, nRequestID, name, &record, &result, 0,
                       true)) {
    return result;
  }
  const CQZProfitAndLossOrderActionField& a = *pProfitAndLossOrderAction;
  const qz::req::CLoginCopy login(ctx_.Data());
  // Only the exchange number of the result goes into the text.
  const qz::req::SExchangeTexts exchange =
      qz::req::LookupExchange(ctx_.Data(), BoundedText(a.ExchangeID), false, '\0');
  FormatRequestText(record, "R||%d|6074|" QZ_EXT_HEADER "|%d|%.*s|%s|%.*s|", nRequestID, QZ_HEADER_R(a, login.Get()),
                    a.ProfitAndLossOrderNo, QZ_TEXT(a.OrderRef), exchange.ExchangeNo.c_str(), QZ_TEXT(a.InstrumentID));
  // Uses the query-request queue, and refuses a text over the length limit with -8.
  return ctx_.QueueQuery(record, name);
}
