// ITraceSink: where the worker threads write the call trace of the callbacks
// they make, each line after its callback has returned (also when no
// callback object is registered). The trader interface implements it with
// its call trace and hands it to the host; the workers see only this, so
// they do not depend on the trader interface folder.
//
// The members are named and shaped as the call trace's own, so that a
// response handler can hand one on as a member pointer. Each writes nothing
// unless overridden.
#pragma once
#include "QZTradeApi.h"
#include "QZTradeApiStruct.h"

// The responses to the trader queries that have a trace line, with their
// records: X(callback name, record type).
#define QZ_QUERY_RESPONSES(X)                                                 \
  X(OnRspQueryMaxOrderVolume, CVarneObluQueryMaxOrderVolumeField)              \
  X(OnRspQryOrder, CVarneObluOrderField)                                        \
  X(OnRspQryTrade, CVarneObluTradeField)                                        \
  X(OnRspQryInvestorPosition, CVarneObluInvestorPositionField)                  \
  X(OnRspQryTradingAccount, CVarneObluTradingAccountField)                      \
  X(OnRspQryInvestor, CVarneObluInvestorField)                                  \
  X(OnRspQryTradingCode, CVarneObluTradingCodeField)                            \
  X(OnRspQryInstrumentMarginRate, CVarneObluInstrumentMarginRateField)          \
  X(OnRspQryInstrumentCommissionRate, CVarneObluInstrumentCommissionRateField)  \
  X(OnRspQryExchange, CVarneObluExchangeField)                                  \
  X(OnRspQryProduct, CVarneObluProductField)                                    \
  X(OnRspQryInstrument, CVarneObluInstrumentField)                              \
  X(OnRspQryDepthMarketData, CVarneObluDepthMarketDataField)                    \
  X(OnRspQrySettlementInfo, CVarneObluSettlementInfoField)                      \
  X(OnRspQryInvestorPositionDetail, CVarneObluInvestorPositionDetailField)      \
  X(OnRspQryNotice, CVarneObluNoticeField)                                      \
  X(OnRspQrySettlementInfoConfirm, CVarneObluSettlementInfoConfirmField)        \
  X(OnRspQryInvestorPositionCombineDetail, CVarneObluInvestorPositionCombineDetailField) \
  X(OnRspQryCFMMCTradingAccountKey, CVarneObluCFMMCTradingAccountKeyField)      \
  X(OnRspQryEWarrantOffset, CVarneObluEWarrantOffsetField)                      \
  X(OnRspQryExchangeMarginRate, CVarneObluExchangeMarginRateField)              \
  X(OnRspQryOptionInstrTradeCost, CVarneObluOptionInstrTradeCostField)          \
  X(OnRspQryOptionInstrCommRate, CVarneObluOptionInstrCommRateField)            \
  X(OnRspQryExecOrder, CVarneObluExecOrderField)                                \
  X(OnRspQryForQuote, CVarneObluForQuoteField)                                  \
  X(OnRspQryQuote, CVarneObluQuoteField)                                        \
  X(OnRspQryLock, CVarneObluLockField)                                          \
  X(OnRspQryLockPosition, CVarneObluLockPositionField)                          \
  X(OnRspQryTransferSerial, CVarneObluTransferSerialField)                      \
  X(OnRspQryAccountregister, CVarneObluAccountregisterField)                    \
  X(OnRspQryContractBank, CVarneObluContractBankField)                          \
  X(OnRspQryTradingNotice, CVarneObluTradingNoticeField)                        \
  X(OnRspQryBrokerTradingParams, CVarneObluBrokerTradingParamsField)            \
  X(OnRspQryBrokerTradingAlgos, CVarneObluBrokerTradingAlgosField)              \
  X(OnRspQueryBankAccountMoneyByFuture, CVarneObluBankAccountQueryField)

// The extension interfaces' query responses that have a trace line.
#define QZ_EXT_QUERY_RESPONSES(X)                                                          \
  X(OnRspQryInvestorOpenPosition, CVarneObluInvestorPositionDetailField)                  \
  X(OnRspQryInvestorOpenCombinePosition, CVarneObluInvestorPositionCombineDetailField)    \
  X(OnRspQryCloseStrategy, CQZCloseStrategyField)                                         \
  X(OnRspQryCombStrategy, CQZCombStrategyField)                                           \
  X(OnRspQryUserProductUrl, CQZUserProductUrlField)                                       \
  X(OnRspQryQZTradingParams, CQZTradingParamsField)

class ITraceSink {
 public:
  virtual ~ITraceSink() = default;

  // An error line of the trace, written as given (not a format).
  virtual void LogError(const char* /*text*/) {}

  virtual void OnFrontConnected_Log() {}
  virtual void OnFrontDisconnected_Log(int /*nReason*/) {}
  virtual void OnRtnOrder_Log(const CVarneObluOrderField* /*pOrder*/) {}
  virtual void OnRtnTrade_Log(const CVarneObluTradeField* /*pTrade*/) {}
  virtual void OnRtnExecOrder_Log(const CVarneObluExecOrderField* /*pExecOrder*/) {}
  virtual void OnRtnLock_Log(const CVarneObluLockField* /*pLock*/) {}
  virtual void OnRtnCombAction_Log(const CVarneObluCombActionField* /*pCombAction*/) {}
  virtual void OnRtnCombAction_Log(const CQZCombActionField* /*pCombAction*/) {}

  virtual void OnRspUserLogin_Log(const CVarneObluRspUserLoginField* /*pRspUserLogin*/,
                                  const CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                  bool /*bIsLast*/) {}
  virtual void OnRspUserLogout_Log(const CVarneObluUserLogoutField* /*pUserLogout*/,
                                   const CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                   bool /*bIsLast*/) {}
  virtual void OnRspUserPasswordUpdate_Log(const CVarneObluUserPasswordUpdateField* /*pUserPasswordUpdate*/,
                                           const CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                           bool /*bIsLast*/) {}
  virtual void OnRspTradingAccountPasswordUpdate_Log(
      const CVarneObluTradingAccountPasswordUpdateField* /*pTradingAccountPasswordUpdate*/,
      const CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
  virtual void OnRspOrderInsert_Log(const CVarneObluInputOrderField* /*pInputOrder*/,
                                    const CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                    bool /*bIsLast*/) {}
  virtual void OnRspOrderAction_Log(const CVarneObluInputOrderActionField* /*pInputOrderAction*/,
                                    const CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                    bool /*bIsLast*/) {}
  virtual void OnRspSettlementInfoConfirm_Log(
      const CVarneObluSettlementInfoConfirmField* /*pSettlementInfoConfirm*/,
      const CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
  virtual void OnRspExecOrderInsert_Log(const CVarneObluInputExecOrderField* /*pInputExecOrder*/,
                                        const CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                        bool /*bIsLast*/) {}
  virtual void OnRspExecOrderAction_Log(const CVarneObluInputExecOrderActionField* /*pInputExecOrderAction*/,
                                        const CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                        bool /*bIsLast*/) {}
  virtual void OnRspForQuoteInsert_Log(const CVarneObluInputForQuoteField* /*pInputForQuote*/,
                                       const CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                       bool /*bIsLast*/) {}
  virtual void OnRspQuoteInsert_Log(const CVarneObluInputQuoteField* /*pInputQuote*/,
                                    const CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                    bool /*bIsLast*/) {}
  virtual void OnRspQuoteAction_Log(const CVarneObluInputQuoteActionField* /*pInputQuoteAction*/,
                                    const CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                    bool /*bIsLast*/) {}
  virtual void OnRspLockInsert_Log(const CVarneObluInputLockField* /*pInputLock*/,
                                   const CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                   bool /*bIsLast*/) {}
#define QZ_DECLARE_QUERY_TRACE(name, Record)                                                          \
  virtual void name##_Log(const Record* /*record*/, const CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, \
                          bool /*bIsLast*/) {}
  QZ_QUERY_RESPONSES(QZ_DECLARE_QUERY_TRACE)
  QZ_EXT_QUERY_RESPONSES(QZ_DECLARE_QUERY_TRACE)
#undef QZ_DECLARE_QUERY_TRACE

  virtual void OnRspFromBankToFutureByFuture_Log(const CVarneObluBankTransferField* /*pBankTransfer*/,
                                                 const CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                                 bool /*bIsLast*/) {}
  virtual void OnRspFromFutureToBankByFuture_Log(const CVarneObluBankTransferField* /*pBankTransfer*/,
                                                 const CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                                 bool /*bIsLast*/) {}

  // The extension interfaces' answers that have a trace line. The removal
  // of a profit-and-loss order is written by the common response line under
  // its callback's name.
  virtual void OnRspInsertProfitAndLossOrder_Log(const CQZProfitAndLossOrderField* /*pProfitAndLossOrder*/,
                                                 const CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                                 bool /*bIsLast*/) {}
  virtual void OnRspRemoveProfitAndLossOrder_Log(
      const CQZProfitAndLossOrderActionField* /*pProfitAndLossOrderAction*/,
      const CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
  virtual void OnRspBulkCancelOrder_Log(const CQZBulkCancelOrderField* /*pBulkCancelOrder*/,
                                        const CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                        bool /*bIsLast*/) {}
};

// Writes nothing: the trace of a host that was given no sink.
ITraceSink& NoTraceSink();
