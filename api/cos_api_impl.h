// CCosApiImpl: the conditional-order interface of one trader instance, made
// by its LoadExtApi kind 0 and owned by it.
//
// Inserts, changes and removals go to the trade-request queue, the two
// queries (6078, 6074) to the query-request queue; all are answered on the
// CQZCosSpi the instance holds for kind 0. No request writes a trace line.
// The queries check as the others do (null, synchronised, permission; a
// text holding "|" gives 15), with the request text made at once.
//
// Checks, in the order each request's contract gives: null record (-6), the
// session synchronised (-7), the conditional-order permission (-4), the
// price (-8: OrderPrice or StopLossPrice at least 0.00001, finite, not the
// largest double). Every local refusal is also answered on the callback.
// Before them, a text holding "|", a code that would print as NUL and a
// trigger kind other than '0' or '1' are refused with 15, nothing queued.
// After them, any other double that is not finite, and a request whose text
// would be longer than the trade channel sends, is refused with -8.
#pragma once
#include "QZCosApi.h"
#include "api/ext_request.h"

class CCosApiImpl final : public QuazmereAPI::CQZCosApi {
 public:
  explicit CCosApiImpl(CTraderApiImpl* owner);
  ~CCosApiImpl() = default;
  CCosApiImpl(const CCosApiImpl&) = delete;
  CCosApiImpl& operator=(const CCosApiImpl&) = delete;

  int ReqInitInsertConditionalOrder(CQZInputConditionalOrderField* pInputConditionalOrder,
                                    int nRequestID) override;
  int ReqQueryConditionalOrder(CQZConditionalOrderActionField* pConditionalOrderAction,
                               int nRequestID) override;
  int ReqModifyConditionalOrder(CQZInputConditionalOrderField* pInputConditionalOrder,
                                int nRequestID) override;
  int ReqRemoveConditionalOrder(CQZConditionalOrderActionField* pConditionalOrderAction,
                                int nRequestID) override;
  int ReqStateAlterConditionalOrder(CQZConditionalOrderActionField* pConditionalOrderAction,
                                    int nRequestID) override;
  int ReqSelectConditionalOrder(CQZConditionalOrderActionField* pConditionalOrderAction,
                                int nRequestID) override;
  int ReqInsertProfitAndLossOrder(CQZInputProfitAndLossOrderField* pInputProfitAndLossOrder,
                                  int nRequestID) override;
  int ReqModifyProfitAndLossOrder(CQZModifyProfitAndLossOrderField* pModifyProfitAndLossOrder,
                                  int nRequestID) override;
  int ReqRemoveProfitAndLossOrder(CQZProfitAndLossOrderActionField* pProfitAndLossOrderAction,
                                  int nRequestID) override;
  int ReqQueryProfitAndLossOrder(CQZProfitAndLossOrderActionField* pProfitAndLossOrderAction,
                                 int nRequestID) override;

 private:
  // The insert (6077) and the modify (6079) share their text up to the
  // trigger price.
  int SendConditionalOrder(const CQZInputConditionalOrderField* order, int nRequestID,
                           bool modify);
  // The four actions on a conditional order (6080, 6081, 6083).
  int SendConditionalAction(const CQZConditionalOrderActionField* action, int nRequestID,
                            int functionNo, const char* name);
  const qz::ext::CExtContext ctx_;
};
