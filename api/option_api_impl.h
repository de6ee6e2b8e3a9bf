// COptionApiImpl: the stock-option interface of one trader instance, made by
// its LoadExtApi kind 1 and owned by it.
//
// The two limit updates, the automatic exercise action, the combination
// insert and the three-leg insert go to the trade-request queue and are
// answered on the CQZOptionSpi the instance holds for kind 1 (an accepted
// combination as OnRtnCombAction). The fifteen queries go to the
// query-request queue, their request text made at once, and are answered
// on that callback object from the query-reply thread. No request writes a
// trace line.
//
// Every request refuses a null record (-6) and a session that is not
// synchronised (-7) before it reads the record (the queries 6256 and
// 6258/6259 too); a text holding "|" or a
// code that would print as NUL gives 15 with nothing queued; a double that
// is not finite, or a text longer than the trade channel sends, gives -8.
// The two inserts then check their references: a refused reference is
// answered on the callback with code 15 and the request returns 0.
#pragma once
#include "QZOptionApi.h"
#include "api/ext_request.h"

class COptionApiImpl final : public QuazmereAPI::CQZOptionApi {
 public:
  explicit COptionApiImpl(CTraderApiImpl* owner);
  ~COptionApiImpl() = default;
  COptionApiImpl(const COptionApiImpl&) = delete;
  COptionApiImpl& operator=(const COptionApiImpl&) = delete;

  int ReqQryOptionFn6256(CQZQryOptionFn6256Field* pQryOptionFn6256, int nRequestID) override;
  int ReqQryOptionFn6258(CQZQryOptionFn6258Field* pQryOptionFn6258, int nRequestID) override;
  int ReqQryExecOrderVolume(CQZQryExecOrderVolumeField* pQryExecOrderVolume, int nRequestID) override;
  int ReqQryStockOptionAssignment(CQZQryStockOptionAssignmentField* pQryStockOptionAssignment,
                                  int nRequestID) override;
  int ReqQryInvestorTradeLevel(CQZQryInvestorTradeLevelField* pQryInvestorTradeLevel, int nRequestID) override;
  int ReqQryPurchaseLimitAmtT(CQZQryOptionLimitField* pQryOptionLimit, int nRequestID) override;
  int ReqQryPositionLimitVolT(CQZQryOptionLimitField* pQryOptionLimit, int nRequestID) override;
  int ReqQryPurchaseLimitAmtS(CQZQryOptionLimitField* pQryOptionLimit, int nRequestID) override;
  int ReqQryPositionLimitVolS(CQZQryOptionLimitField* pQryOptionLimit, int nRequestID) override;
  int ReqPurchaseLimitAmtUpdate(CQZPurchaseLimitAmtUpdateField* pPurchaseLimitAmtUpdate, int nRequestID) override;
  int ReqPositionLimitVolUpdate(CQZPositionLimitVolUpdateField* pPositionLimitVolUpdate, int nRequestID) override;
  int ReqQryHistoryOrder(CQZQryHistoryOrderField* pQryHistoryOrder, int nRequestID) override;
  int ReqQryHistoryTrade(CQZQryHistoryTradeField* pQryHistoryTrade, int nRequestID) override;
  int ReqQryStockOptionHistoryAssignment(CQZQryStockOptionHistoryAssignmentField* pQryStockOptionHistoryAssignment,
                                         int nRequestID) override;
  int ReqQryStockOptionDelivDetail(CQZQryStockOptionDelivDetailField* pQryStockOptionDelivDetail,
                                   int nRequestID) override;
  int ReqAutoExecOrderAction(CQZAutoExecOrderActionField* pAutoExecOrderAction, int nRequestID) override;
  int ReqOptionCombActionInsert(CQZInputOptionCombActionField* pInputOptionCombAction, int nRequestID) override;
  int ReqQryInvestorCombinePosition(CQZQryInvestorCombinePositionField* pQryInvestorCombinePosition,
                                    int nRequestID) override;
  int ReqQryCombActionVolume(CQZQryCombActionVolumeField* pQryCombActionVolume, int nRequestID) override;
  int ReqThreeLegOrderInsert(CQZInputThreeLegOrderField* pInputThreeLegOrder, int nRequestID) override;

 private:
  // The four limit queries (6161, 6163, 6281, 6279).
  int LimitQuery(const CQZQryOptionLimitField* query, int nRequestID, int functionNo, const char* name);
  const qz::ext::CExtContext ctx_;
};
