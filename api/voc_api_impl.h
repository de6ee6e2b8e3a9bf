// CVocApiImpl: the further-requests interface of one trader instance, made
// by its LoadExtApi kind 2 and owned by it.
//
// The bulk cancel goes to the trade-request queue; its refusals are
// answered on the CQZVocSpi the instance holds for kind 2, its accepted
// cancels as the orders' OnRtnOrder. The second login (ReqQZEMailLogin)
// goes to the trade-request queue too and is answered on the trader
// callback's OnRspUserLogin. The queries go to the query-request queue,
// their request text made at once, and are answered on the CQZVocSpi from
// the query-reply thread; the position and strategy queries (slots 0, 1,
// 3 to 5) write their trace line first. Every query refuses a null record (-6), a text holding "|" or a
// printed code that is NUL (15, nothing queued) and a session that is not
// synchronised (-7); an amount that is not finite gives -8.
#pragma once
#include "QZVocApi.h"
#include "api/ext_request.h"

class CVocApiImpl final : public QuazmereAPI::CQZVocApi {
 public:
  explicit CVocApiImpl(CTraderApiImpl* owner);
  ~CVocApiImpl() = default;
  CVocApiImpl(const CVocApiImpl&) = delete;
  CVocApiImpl& operator=(const CVocApiImpl&) = delete;

  int ReqQueryInvestorOpenPosition(CQZQryInvestorOpenPositionField* pQryInvestorOpenPosition,
                                   int nRequestID) override;
  int ReqQueryInvestorOpenCombinePosition(CQZQryInvestorOpenCombinePositionField* pQryInvestorOpenCombinePosition,
                                          int nRequestID) override;
  // Writes its trace line first. Refused with -6 (and answered on
  // OnRspBulkCancelOrder, is-last true) for a null record, an nCount below 1
  // or above 20, or an empty first OrderRef; with -7 before the session is
  // synchronised; with 15 (nothing queued) when a text of the head or of a
  // used key holds "|", or a key's OrderRef or ExchangeID holds "," or ";",
  // which separate the keys on the wire.
  int ReqBulkCancelOrder(CQZBulkCancelOrderField* pBulkCancelOrder, int nRequestID) override;
  int ReqQryCloseStrategy(CQZQryCloseStrategyField* pQryCloseStrategy, int nRequestID) override;
  int ReqQryCombStrategy(CQZQryCombStrategyField* pQryCombStrategy, int nRequestID) override;
  int ReqQryOptionCombStrategy(CQZQryOptionCombStrategyField* pQryOptionCombStrategy, int nRequestID) override;
  int ReqQryTransferInfo(CQZQryTransferInfoField* pQryTransferInfo, int nRequestID) override;
  int ReqQryQZTradingNotice(CQZQryTradingNoticeField* pQryTradingNotice, int nRequestID) override;
  int ReqQryUserProductUrl(CQZQryUserProductUrlField* pQryUserProductUrl, int nRequestID) override;
  int ReqQryMaxCombActionVolume(CQZQryMaxCombActionVolumeField* pQryMaxCombActionVolume, int nRequestID) override;
  int ReqQryQZInstrCommRate(CQZQryInstrCommRateField* pQryInstrCommRate, int nRequestID) override;
  int ReqQryQZETFOptionInstrCommRate(CQZQryInstrCommRateField* pQryInstrCommRate, int nRequestID) override;
  int ReqQryQZInstrumentMarginRate(CQZQryInstrumentMarginRateField* pQryInstrumentMarginRate,
                                   int nRequestID) override;
  int ReqWithdrawCreditApply(CQZInputWithdrawCreditApplyField* pInputWithdrawCreditApply, int nRequestID) override;
  int ReqQryWithdrawCredit(CQZQryWithdrawCreditField* pQryWithdrawCredit, int nRequestID) override;
  int ReqQryWithdrawCreditApply(CQZQryWithdrawCreditApplyField* pQryWithdrawCreditApply, int nRequestID) override;
  int ReqLargeWithdrawApply(CQZInputLargeWithdrawApplyField* pInputLargeWithdrawApply, int nRequestID) override;
  int ReqQryLargeWithdrawApply(CQZQryLargeWithdrawApplyField* pQryLargeWithdrawApply, int nRequestID) override;
  // The second login: writes its trace line first; a null record is
  // refused with -6 (answered on OnRspUserLogin); a text holding "|" with
  // 15; a session already synchronised, or one whose front is not found (or
  // that is disconnected), with -1 and a process-log line, nothing queued.
  // The request's copy of the record (and so its password) lives only on
  // the trade-request queue, and is wiped there once the login has used it.
  int ReqQZEMailLogin(CQZEMailLoginField* pEMailLogin, int nRequestID) override;
  int ReqQryQZOptionMargin(CQZQryOptionMarginField* pQryOptionMargin, int nRequestID) override;
  int ReqQryQZTradingParams(CQZQryTradingParamsField* pQryTradingParams, int nRequestID) override;
  int ReqQryQZTradingAccount(CQZQryTradingAccountField* pQryTradingAccount, int nRequestID) override;
  int ReqQryWithdrawReservedAccount(CQZQryWithdrawReservedAccountField* pQryWithdrawReservedAccount,
                                    int nRequestID) override;
  int ReqWithdrawReservedApply(CQZInputWithdrawReservedApplyField* pInputWithdrawReservedApply,
                               int nRequestID) override;
  int ReqWithdrawReservedCancel(CQZWithdrawReservedCancelField* pWithdrawReservedCancel, int nRequestID) override;
  int ReqQryWithdrawReservedApply(CQZQryWithdrawReservedApplyField* pQryWithdrawReservedApply,
                                  int nRequestID) override;

 private:
  // The two rate queries (6129, variants 61293 and 61292) and the margin
  // query (6130, variant 61301): one of the records is given.
  int RateQuery(const CQZQryInstrCommRateField* rate, const CQZQryInstrumentMarginRateField* margin, int nRequestID,
                int functionNo, const char* name);
  const qz::ext::CExtContext ctx_;
};
