// Further-requests extension of a trader instance: open positions,
// combination strategies, transfers, notices, rates and margins, trading
// parameters and funds, credit, large and reserved withdrawals, a bulk
// cancel and a second login by e-mail user. Obtained with
// CVarneObluTraderApi::LoadExtApi kind 2.
//
// This build provides the bulk cancel and the second login; the queries
// and applications return -1 and send nothing, so their answers are not
// called yet.
//
// Binary interface: both classes are called through their virtual tables;
// the order of the virtual operations is fixed and neither class has a
// virtual destructor. Never reorder, insert or remove a virtual operation.
#ifndef QZ_VOC_API_H
#define QZ_VOC_API_H

#include "QZApiExport.h"
#include "QZTradeApiStruct.h"

namespace QuazmereAPI {

/// Callback interface of the further-requests extension; registered by
/// LoadExtApi kind 2, never deleted by the library.
///
/// Each OnRsp... answers the CQZVocApi request of the same name (Req...;
/// ReqQueryInvestorOpen... is answered by OnRspQryInvestorOpen...).
/// ReqQZEMailLogin is answered by CVarneObluTraderSpi::OnRspUserLogin.
/// Threads: OnRspBulkCancelOrder runs on the library's trade-reply thread,
/// OnRtnQZTradingNotice on its push thread, all others on its query-reply
/// thread. Records and pRspInfo are valid only until the callback returns;
/// the record pointer is null for an error or an empty answer.
/// pRspInfo->ErrorID is 0 on success.
class QZ_API_EXPORT CQZVocSpi {
 public:
  virtual void OnRspQryInvestorOpenPosition(
      const CVarneObluInvestorPositionDetailField* /*pInvestorPositionDetail*/,
      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
  virtual void OnRspQryInvestorOpenCombinePosition(
      const CVarneObluInvestorPositionCombineDetailField* /*pInvestorPositionCombineDetail*/,
      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
  /// Refusal of ReqBulkCancelOrder, with the program's own request record
  /// (trade-reply thread); accepted cancels are reported by
  /// CVarneObluTraderSpi::OnRtnOrder.
  virtual void OnRspBulkCancelOrder(const CQZBulkCancelOrderField* /*pBulkCancelOrder*/,
                                    CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                    bool /*bIsLast*/) {}
  virtual void OnRspQryCloseStrategy(const CQZCloseStrategyField* /*pCloseStrategy*/,
                                     CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                     bool /*bIsLast*/) {}
  virtual void OnRspQryCombStrategy(const CQZCombStrategyField* /*pCombStrategy*/,
                                    CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                    bool /*bIsLast*/) {}
  virtual void OnRspQryOptionCombStrategy(const CQZOptionCombStrategyField* /*pOptionCombStrategy*/,
                                          CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                          bool /*bIsLast*/) {}
  virtual void OnRspQryTransferInfo(const CQZTransferInfoField* /*pTransferInfo*/,
                                    CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                    bool /*bIsLast*/) {}
  virtual void OnRspQryQZTradingNotice(const CQZTradingNoticeField* /*pTradingNotice*/,
                                       CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                       bool /*bIsLast*/) {}
  virtual void OnRspQryUserProductUrl(const CQZUserProductUrlField* /*pUserProductUrl*/,
                                      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                      bool /*bIsLast*/) {}
  virtual void OnRspQryMaxCombActionVolume(
      const CQZMaxCombActionVolumeField* /*pMaxCombActionVolume*/,
      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
  /// Trading notice pushed by the back office. Push thread.
  virtual void OnRtnQZTradingNotice(const CQZTradingNoticeField* /*pTradingNotice*/) {}
  /// One call per hedge code.
  virtual void OnRspQryQZInstrCommRate(const CQZInstrCommRateField* /*pInstrCommRate*/,
                                       CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                       bool /*bIsLast*/) {}
  virtual void OnRspQryQZETFOptionInstrCommRate(
      const CQZETFOptionInstrCommRateField* /*pETFOptionInstrCommRate*/,
      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
  /// One call per hedge code.
  virtual void OnRspQryQZInstrumentMarginRate(
      const CQZInstrumentMarginRateField* /*pInstrumentMarginRate*/,
      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
  /// The record is the program's own request.
  virtual void OnRspWithdrawCreditApply(
      const CQZInputWithdrawCreditApplyField* /*pInputWithdrawCreditApply*/,
      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
  virtual void OnRspQryWithdrawCredit(const CQZWithdrawCreditField* /*pWithdrawCredit*/,
                                      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                      bool /*bIsLast*/) {}
  virtual void OnRspQryWithdrawCreditApply(
      const CQZWithdrawCreditApplyField* /*pWithdrawCreditApply*/,
      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
  /// The record is the program's own request.
  virtual void OnRspLargeWithdrawApply(
      const CQZInputLargeWithdrawApplyField* /*pInputLargeWithdrawApply*/,
      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
  virtual void OnRspQryLargeWithdrawApply(const CQZLargeWithdrawApplyField* /*pLargeWithdrawApply*/,
                                          CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                          bool /*bIsLast*/) {}
  virtual void OnRspQryQZOptionMargin(const CQZOptionMarginField* /*pOptionMargin*/,
                                      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                      bool /*bIsLast*/) {}
  virtual void OnRspQryQZTradingParams(const CQZTradingParamsField* /*pTradingParams*/,
                                       CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                       bool /*bIsLast*/) {}
  virtual void OnRspQryQZTradingAccount(const CQZTradingAccountField* /*pTradingAccount*/,
                                        CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                        bool /*bIsLast*/) {}
  virtual void OnRspQryWithdrawReservedAccount(
      const CQZWithdrawReservedAccountField* /*pWithdrawReservedAccount*/,
      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
  /// The record is the program's own request.
  virtual void OnRspWithdrawReservedApply(
      const CQZInputWithdrawReservedApplyField* /*pInputWithdrawReservedApply*/,
      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
  /// The record is the program's own request.
  virtual void OnRspWithdrawReservedCancel(
      const CQZWithdrawReservedCancelField* /*pWithdrawReservedCancel*/,
      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
  virtual void OnRspQryWithdrawReservedApply(
      const CQZWithdrawReservedApplyField* /*pWithdrawReservedApply*/,
      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}

 protected:
  // Not virtual, and not public: the library never deletes a callback
  // object, and the program deletes its own derived type.
  ~CQZVocSpi() = default;
};

/// Further requests of one trader instance. Made by LoadExtApi kind 2; valid
/// until the instance's Release; never deleted by the program.
///
/// Every request only checks locally and queues; the answer arrives on the
/// CQZVocSpi operation of the same name. Results: 0 queued; 1 queue full
/// (3 s; 100 ms for ReqQZEMailLogin); -6 null record; -7 session not logged
/// in and synchronised; -1 a second login refused locally.
class QZ_API_EXPORT CQZVocApi {
 public:
  CQZVocApi();
  CQZVocApi(const CQZVocApi& other);
  /// Copies nothing: an interface object has no state of its own.
  CQZVocApi& operator=(const CQZVocApi& other);

  virtual int ReqQueryInvestorOpenPosition(
      CQZQryInvestorOpenPositionField* pQryInvestorOpenPosition, int nRequestID) = 0;
  /// Without sequenced push the library answers from its own record of the
  /// session's open combinations.
  virtual int ReqQueryInvestorOpenCombinePosition(
      CQZQryInvestorOpenCombinePositionField* pQryInvestorOpenCombinePosition, int nRequestID) = 0;
  /// Cancels the first nCount orders of the record (1 to 20). CancelKind '0'
  /// cancels plain orders, any other value combination orders. -6 also when
  /// nCount is below 1 or above 20 or the first key has no OrderRef; every
  /// refusal but 15 is answered on OnRspBulkCancelOrder with bIsLast true.
  /// 15 when a key's OrderRef or ExchangeID holds ',' or ';' (or any text
  /// '|'): nothing is sent.
  virtual int ReqBulkCancelOrder(CQZBulkCancelOrderField* pBulkCancelOrder, int nRequestID) = 0;
  /// The session's login values are sent; the record's fields are not read.
  virtual int ReqQryCloseStrategy(CQZQryCloseStrategyField* pQryCloseStrategy, int nRequestID) = 0;
  virtual int ReqQryCombStrategy(CQZQryCombStrategyField* pQryCombStrategy, int nRequestID) = 0;
  virtual int ReqQryOptionCombStrategy(CQZQryOptionCombStrategyField* pQryOptionCombStrategy,
                                       int nRequestID) = 0;
  virtual int ReqQryTransferInfo(CQZQryTransferInfoField* pQryTransferInfo, int nRequestID) = 0;
  virtual int ReqQryQZTradingNotice(CQZQryTradingNoticeField* pQryTradingNotice,
                                    int nRequestID) = 0;
  virtual int ReqQryUserProductUrl(CQZQryUserProductUrlField* pQryUserProductUrl,
                                   int nRequestID) = 0;
  virtual int ReqQryMaxCombActionVolume(CQZQryMaxCombActionVolumeField* pQryMaxCombActionVolume,
                                        int nRequestID) = 0;
  virtual int ReqQryQZInstrCommRate(CQZQryInstrCommRateField* pQryInstrCommRate,
                                    int nRequestID) = 0;
  virtual int ReqQryQZETFOptionInstrCommRate(CQZQryInstrCommRateField* pQryInstrCommRate,
                                             int nRequestID) = 0;
  virtual int ReqQryQZInstrumentMarginRate(
      CQZQryInstrumentMarginRateField* pQryInstrumentMarginRate, int nRequestID) = 0;
  virtual int ReqWithdrawCreditApply(CQZInputWithdrawCreditApplyField* pInputWithdrawCreditApply,
                                     int nRequestID) = 0;
  virtual int ReqQryWithdrawCredit(CQZQryWithdrawCreditField* pQryWithdrawCredit,
                                   int nRequestID) = 0;
  virtual int ReqQryWithdrawCreditApply(CQZQryWithdrawCreditApplyField* pQryWithdrawCreditApply,
                                        int nRequestID) = 0;
  virtual int ReqLargeWithdrawApply(CQZInputLargeWithdrawApplyField* pInputLargeWithdrawApply,
                                    int nRequestID) = 0;
  virtual int ReqQryLargeWithdrawApply(CQZQryLargeWithdrawApplyField* pQryLargeWithdrawApply,
                                       int nRequestID) = 0;
  /// Second login through the secure-login component, once a front has been
  /// found and before the session is logged in; answered by
  /// CVarneObluTraderSpi::OnRspUserLogin. Returns -1 when already logged in
  /// or not connected.
  virtual int ReqQZEMailLogin(CQZEMailLoginField* pEMailLogin, int nRequestID) = 0;
  virtual int ReqQryQZOptionMargin(CQZQryOptionMarginField* pQryOptionMargin, int nRequestID) = 0;
  virtual int ReqQryQZTradingParams(CQZQryTradingParamsField* pQryTradingParams,
                                    int nRequestID) = 0;
  virtual int ReqQryQZTradingAccount(CQZQryTradingAccountField* pQryTradingAccount,
                                     int nRequestID) = 0;
  virtual int ReqQryWithdrawReservedAccount(
      CQZQryWithdrawReservedAccountField* pQryWithdrawReservedAccount, int nRequestID) = 0;
  virtual int ReqWithdrawReservedApply(
      CQZInputWithdrawReservedApplyField* pInputWithdrawReservedApply, int nRequestID) = 0;
  virtual int ReqWithdrawReservedCancel(CQZWithdrawReservedCancelField* pWithdrawReservedCancel,
                                        int nRequestID) = 0;
  virtual int ReqQryWithdrawReservedApply(
      CQZQryWithdrawReservedApplyField* pQryWithdrawReservedApply, int nRequestID) = 0;

 protected:
  // Not virtual, and not public: the object belongs to its trader instance.
  ~CQZVocApi();
};

}  // namespace QuazmereAPI

#endif  // QZ_VOC_API_H
