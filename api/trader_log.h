// CTraderLog: the call trace of the trading interface. One line per traced
// call of an interface operation and one per traced callback, with the call's
// arguments and record fields, written at level 0 to the process log (which
// stamps each line and appends it as one record of the binary log file).
// LogError writes the interface's error texts at level 1.
//
// The class has static members only and is never instantiated.
//
// How callers use it:
//  - A request method calls its member FIRST, before any check of its own,
//    with its arguments unchanged: a refused call (null record, not logged
//    in, queue full...) is traced too.
//        int CTraderApi::ReqOrderInsert(CVarneObluInputOrderField* p, int id) {
//          CTraderLog::ReqOrderInsert_Log(p, id);
//          ... checks, then the request ...
//        }
//  - A reply handler calls the response member AFTER the callback has
//    returned, with the callback's own arguments; a push handler calls the
//    return member after its notification callback has returned.
//        spi->OnRspOrderInsert(p, info, id, last);
//        CTraderLog::OnRspOrderInsert_Log(p, info, id, last);
//
// Line forms ("$" and "|" are the only separators; every printed value is
// followed by "|"; values print as described in api/trace_fields.h):
//   request       "CTraderLog::<Op>_Log:$<id>|<fields>"
//   null record   "The input parameters of function <Op> is NULL!"
//   response      "CTraderLog::<Op>_Log:$<id>|<true|false>|<fields>"
//   failed reply  "Error<Op>$<id>|<true|false>|<ErrorID>|<ErrorMsg>|", when
//                 ErrorID is not 0 or the record is null
//   return        "CTraderLog::<Op>_Log:$<fields>"
// A member prints every field of its record in order (layout-only space
// excepted) unless the member's comment says otherwise. Secret fields
// (passwords, the one-time password, the margin-monitor key) always print as
// "******". Lines are data: a "%" in a field prints as "%". A line longer
// than the log file takes is stored cut, never lost; while the process log's
// threshold is above 0 no trace line is built at all.
//
// Thread safety: members share no state and may be called on any thread; the
// process log serialises the writes.
#pragma once

#include <string>
#include <vector>

#include "QZCosApi.h"
#include "QZOptionApi.h"
#include "QZTradeApi.h"
#include "QZTradeApiStruct.h"
#include "QZVocApi.h"
#include "runtime/platform/cformat.h"

class CTraderLog {
 public:
  CTraderLog();
  virtual ~CTraderLog();

  /// @name Instance set-up of the trader interface
  /// @{
  // "CTraderLog::CreateObluTraderApi_Log:$<flow path or NULL>|false|"
  static void CreateObluTraderApi_Log(const char* pszFlowPath);
  // "Release"
  static void Release_Log();
  // "Init"
  static void Init_Log();
  // "CTraderLog::GetTradingDay_Log:$<day>|" (the day returned; null: "NULL")
  static void GetTradingDay_Log(const char* pszTradingDay);
  // "CTraderLog::RegisterFront_Log:$<address or NULL>|"
  static void RegisterFront_Log(const char* pszFrontAddress);
  // "CTraderLog::RegisterNameServer_Log:$<address or NULL>|"
  static void RegisterNameServer_Log(const char* pszNsAddress);
  // "CTraderLog::RegisterFensUserInfo_Log:$<UserID>|<LoginMode>|", or
  // "...:$NULL|" for a null record.
  static void RegisterFensUserInfo_Log(const CVarneObluFensUserInfoField* pFensUserInfo);
  // "CTraderLog::RegisterSpi_Log", or the same and " is NULL!".
  static void RegisterSpi_Log(const QuazmereAPI::CVarneObluTraderSpi* pSpi);
  // "CTraderLog::SubscribePrivateTopic_Log:$<resume type>|"
  static void SubscribePrivateTopic_Log(int nResumeType);
  // "CTraderLog::SubscribePublicTopic_Log:$<resume type>|"
  static void SubscribePublicTopic_Log(int nResumeType);
  // "LoadExtApi", or "LoadExtApi is NULL!" for a null callback object.
  static void LoadExtApi_Log(const void* pSpi);
  /// @}

  /// @name Requests of the trader interface
  /// Exceptions to "every field in order":
  ///  ReqQueryMaxOrderVolume: BrokerID, InvestorID, InstrumentID, Direction,
  ///    OpenCloseFlag, HedgeFlag.
  ///  ReqTradingAccountPasswordUpdate: BrokerID, AccountID, OldPassword, NewPassword.
  ///  ReqExecOrderInsert: all but ExchangeID.
  ///  ReqLockInsert: BrokerID, InvestorID, InstrumentID, LockRef, UserID,
  ///    Volume, RequestID, BusinessUnit, ExchangeID, LockType.
  ///  ReqForQuoteInsert: BrokerID, InvestorID, InstrumentID, ForQuoteRef, UserID.
  ///  ReqQuoteInsert: BrokerID, InvestorID, InstrumentID, QuoteRef,
  ///    AskOrderRef, BidOrderRef, UserID, AskPrice, BidPrice, AskVolume,
  ///    BidVolume, RequestID, BusinessUnit, AskOpenCloseFlag,
  ///    BidOpenCloseFlag, AskHedgeFlag, BidHedgeFlag.
  ///  ReqQryAccountregister: BrokerID, AccountID, BankID.
  /// @{
  static void ReqUserLogin_Log(const CVarneObluReqUserLoginField* pReqUserLogin, int nRequestID);
  static void ReqUserLogout_Log(const CVarneObluUserLogoutField* pUserLogout, int nRequestID);
  static void ReqUserPasswordUpdate_Log(
      const CVarneObluUserPasswordUpdateField* pUserPasswordUpdate, int nRequestID);
  static void ReqTradingAccountPasswordUpdate_Log(
      const CVarneObluTradingAccountPasswordUpdateField* pTradingAccountPasswordUpdate,
      int nRequestID);
  static void ReqOrderInsert_Log(const CVarneObluInputOrderField* pInputOrder, int nRequestID);
  static void ReqOrderAction_Log(const CVarneObluInputOrderActionField* pInputOrderAction,
                                 int nRequestID);
  static void ReqQueryMaxOrderVolume_Log(
      const CVarneObluQueryMaxOrderVolumeField* pQueryMaxOrderVolume, int nRequestID);
  static void ReqSettlementInfoConfirm_Log(
      const CVarneObluSettlementInfoConfirmField* pSettlementInfoConfirm, int nRequestID);
  static void ReqExecOrderInsert_Log(const CVarneObluInputExecOrderField* pInputExecOrder,
                                     int nRequestID);
  static void ReqExecOrderAction_Log(
      const CVarneObluInputExecOrderActionField* pInputExecOrderAction, int nRequestID);
  static void ReqForQuoteInsert_Log(const CVarneObluInputForQuoteField* pInputForQuote,
                                    int nRequestID);
  static void ReqQuoteInsert_Log(const CVarneObluInputQuoteField* pInputQuote, int nRequestID);
  static void ReqQuoteAction_Log(const CVarneObluInputQuoteActionField* pInputQuoteAction,
                                 int nRequestID);
  static void ReqLockInsert_Log(const CVarneObluInputLockField* pInputLock, int nRequestID);
  static void ReqQryOrder_Log(const CVarneObluQryOrderField* pQryOrder, int nRequestID);
  static void ReqQryTrade_Log(const CVarneObluQryTradeField* pQryTrade, int nRequestID);
  static void ReqQryInvestorPosition_Log(
      const CVarneObluQryInvestorPositionField* pQryInvestorPosition, int nRequestID);
  static void ReqQryTradingAccount_Log(const CVarneObluQryTradingAccountField* pQryTradingAccount,
                                       int nRequestID);
  static void ReqQryInvestor_Log(const CVarneObluQryInvestorField* pQryInvestor, int nRequestID);
  static void ReqQryTradingCode_Log(const CVarneObluQryTradingCodeField* pQryTradingCode,
                                    int nRequestID);
  static void ReqQryInstrumentMarginRate_Log(
      const CVarneObluQryInstrumentMarginRateField* pQryInstrumentMarginRate, int nRequestID);
  static void ReqQryInstrumentCommissionRate_Log(
      const CVarneObluQryInstrumentCommissionRateField* pQryInstrumentCommissionRate,
      int nRequestID);
  static void ReqQryExchange_Log(const CVarneObluQryExchangeField* pQryExchange, int nRequestID);
  static void ReqQryProduct_Log(const CVarneObluQryProductField* pQryProduct, int nRequestID);
  static void ReqQryInstrument_Log(const CVarneObluQryInstrumentField* pQryInstrument,
                                   int nRequestID);
  static void ReqQryDepthMarketData_Log(
      const CVarneObluQryDepthMarketDataField* pQryDepthMarketData, int nRequestID);
  static void ReqQrySettlementInfo_Log(const CVarneObluQrySettlementInfoField* pQrySettlementInfo,
                                       int nRequestID);
  static void ReqQryInvestorPositionDetail_Log(
      const CVarneObluQryInvestorPositionDetailField* pQryInvestorPositionDetail, int nRequestID);
  static void ReqQryNotice_Log(const CVarneObluQryNoticeField* pQryNotice, int nRequestID);
  static void ReqQrySettlementInfoConfirm_Log(
      const CVarneObluQrySettlementInfoConfirmField* pQrySettlementInfoConfirm, int nRequestID);
  static void ReqQryInvestorPositionCombineDetail_Log(
      const CVarneObluQryInvestorPositionCombineDetailField* pQryInvestorPositionCombineDetail,
      int nRequestID);
  static void ReqQryCFMMCTradingAccountKey_Log(
      const CVarneObluQryCFMMCTradingAccountKeyField* pQryCFMMCTradingAccountKey, int nRequestID);
  static void ReqQryEWarrantOffset_Log(const CVarneObluQryEWarrantOffsetField* pQryEWarrantOffset,
                                       int nRequestID);
  static void ReqQryExchangeMarginRate_Log(
      const CVarneObluQryExchangeMarginRateField* pQryExchangeMarginRate, int nRequestID);
  static void ReqQryOptionInstrCommRate_Log(
      const CVarneObluQryOptionInstrCommRateField* pQryOptionInstrCommRate, int nRequestID);
  static void ReqQryExecOrder_Log(const CVarneObluQryExecOrderField* pQryExecOrder, int nRequestID);
  static void ReqQryForQuote_Log(const CVarneObluQryForQuoteField* pQryForQuote, int nRequestID);
  static void ReqQryQuote_Log(const CVarneObluQryQuoteField* pQryQuote, int nRequestID);
  static void ReqQryLock_Log(const CVarneObluQryLockField* pQryLock, int nRequestID);
  static void ReqQryLockPosition_Log(const CVarneObluQryLockPositionField* pQryLockPosition,
                                     int nRequestID);
  static void ReqQryTransferSerial_Log(const CVarneObluQryTransferSerialField* pQryTransferSerial,
                                       int nRequestID);
  static void ReqQryAccountregister_Log(
      const CVarneObluQryAccountregisterField* pQryAccountregister, int nRequestID);
  static void ReqQryContractBank_Log(const CVarneObluQryContractBankField* pQryContractBank,
                                     int nRequestID);
  static void ReqQryTradingNotice_Log(const CVarneObluQryTradingNoticeField* pQryTradingNotice,
                                      int nRequestID);
  static void ReqQryBrokerTradingParams_Log(
      const CVarneObluQryBrokerTradingParamsField* pQryBrokerTradingParams, int nRequestID);
  static void ReqQryBrokerTradingAlgos_Log(
      const CVarneObluQryBrokerTradingAlgosField* pQryBrokerTradingAlgos, int nRequestID);
  static void ReqFromBankToFutureByFuture_Log(const CVarneObluBankTransferField* pBankTransfer,
                                              int nRequestID);
  static void ReqFromFutureToBankByFuture_Log(const CVarneObluBankTransferField* pBankTransfer,
                                              int nRequestID);
  static void ReqQueryBankAccountMoneyByFuture_Log(
      const CVarneObluBankAccountQueryField* pBankAccountQuery, int nRequestID);
  /// @}

  /// @name Requests of the further-requests extension interface
  ///  ReqQueryInvestorOpenPosition, ReqQueryInvestorOpenCombinePosition:
  ///    "<Op>$<id>|<BrokerID>|<InvestorID>|<InstrumentID>|" (no prefix, no colon).
  ///  ReqBulkCancelOrder: with nCount above 20 only
  ///    "pBulkCancelOrder->nCount is large:$<id>|<nCount>|"; otherwise the
  ///    request line with BrokerID, InvestorID, UserID, CancelKind and nCount,
  ///    then one line per key 0..nCount-1:
  ///    "ReqBulkCancelOrder_Key$<id>|<OrderRef>|<FrontID>|<SessionID>|<ExchangeID>|<Text1>|".
  ///  ReqQZEMailLogin: the second login; its password prints as "******".
  /// @{
  static void ReqQueryInvestorOpenPosition_Log(
      const CQZQryInvestorOpenPositionField* pQryInvestorOpenPosition, int nRequestID);
  static void ReqQueryInvestorOpenCombinePosition_Log(
      const CQZQryInvestorOpenCombinePositionField* pQryInvestorOpenCombinePosition,
      int nRequestID);
  static void ReqBulkCancelOrder_Log(const CQZBulkCancelOrderField* pBulkCancelOrder,
                                     int nRequestID);
  static void ReqQryCloseStrategy_Log(const CQZQryCloseStrategyField* pQryCloseStrategy,
                                      int nRequestID);
  static void ReqQryCombStrategy_Log(const CQZQryCombStrategyField* pQryCombStrategy,
                                     int nRequestID);
  static void ReqQryOptionCombStrategy_Log(
      const CQZQryOptionCombStrategyField* pQryOptionCombStrategy, int nRequestID);
  static void ReqQZEMailLogin_Log(const CQZEMailLoginField* pEMailLogin, int nRequestID);
  /// @}

  /// @name Responses
  /// Exceptions to "every field in order":
  ///  OnRspUserLogin: all but IneTime.
  ///  OnRspTradingAccountPasswordUpdate: as its request.
  ///  OnRspOrderInsert: BrokerID, InvestorID, InstrumentID, OrderRef, UserID,
  ///    PriceType, Direction, OpenCloseFlags, HedgeFlags, LimitPrice, Volume,
  ///    ValidityType, TriggerPrice.
  ///  OnRspOrderAction: BrokerID, InvestorID, OrderRef, FrontID, SessionID,
  ///    ExchangeID, InstrumentID, UserID, ExchangeOrderID, LimitPrice, ActionFlag.
  ///  OnRspQueryMaxOrderVolume: as its request, then MaxVolume.
  ///  OnRspExecOrderInsert: all but ExchangeID.
  ///  OnRspForQuoteInsert, OnRspLockInsert: as their requests.
  ///  OnRspQuoteInsert: as its request without AskOrderRef and BidOrderRef.
  ///  OnRspQryExecOrder: all but ExtraText.
  ///  OnRspQryLock: BrokerID, InvestorID, InstrumentID, LockRef, UserID,
  ///    Volume, RequestID, BusinessUnit, LockType, LockLocalID, ExchangeID,
  ///    ExchangeInstrumentID, InstallID, SubmitStatus, NotifySequence,
  ///    TradingDay, ExchangeLockID, LockStatus, FrontID, SessionID, StatusMsg.
  ///  Fields up to and including: OnRspQryQuote BrokerQuoteSequence,
  ///    OnRspQryInstrument Amount3, OnRspQryInstrumentCommissionRate Amount6,
  ///    OnRspQryInvestorPosition Amount22, OnRspQryTradingAccount Amount26,
  ///    OnRspQryInvestorPositionCombineDetail CombInstrumentID,
  ///    OnRspQryCombStrategy Number1.
  ///  OnRspFromBankToFutureByFuture, OnRspFromFutureToBankByFuture,
  ///    OnRspQueryBankAccountMoneyByFuture: BankID, AccountID.
  ///  OnRspInsertProfitAndLossOrder: BrokerID, InvestorID, Text6, ExchangeID,
  ///    ProfitAndLossOrderNo, OrderRef, Amount1, Amount2, Number1, Direction,
  ///    Amount5, Number2, Code4, Amount6, Amount7.
  /// @{
  static void OnRspUserLogin_Log(const CVarneObluRspUserLoginField* pRspUserLogin,
                                 const CVarneObluRspInfoField* pRspInfo, int nRequestID,
                                 bool bIsLast);
  static void OnRspUserLogout_Log(const CVarneObluUserLogoutField* pUserLogout,
                                  const CVarneObluRspInfoField* pRspInfo, int nRequestID,
                                  bool bIsLast);
  static void OnRspUserPasswordUpdate_Log(
      const CVarneObluUserPasswordUpdateField* pUserPasswordUpdate,
      const CVarneObluRspInfoField* pRspInfo, int nRequestID, bool bIsLast);
  static void OnRspTradingAccountPasswordUpdate_Log(
      const CVarneObluTradingAccountPasswordUpdateField* pTradingAccountPasswordUpdate,
      const CVarneObluRspInfoField* pRspInfo, int nRequestID, bool bIsLast);
  static void OnRspOrderInsert_Log(const CVarneObluInputOrderField* pInputOrder,
                                   const CVarneObluRspInfoField* pRspInfo, int nRequestID,
                                   bool bIsLast);
  static void OnRspOrderAction_Log(const CVarneObluInputOrderActionField* pInputOrderAction,
                                   const CVarneObluRspInfoField* pRspInfo, int nRequestID,
                                   bool bIsLast);
  static void OnRspQueryMaxOrderVolume_Log(
      const CVarneObluQueryMaxOrderVolumeField* pQueryMaxOrderVolume,
      const CVarneObluRspInfoField* pRspInfo, int nRequestID, bool bIsLast);
  static void OnRspSettlementInfoConfirm_Log(
      const CVarneObluSettlementInfoConfirmField* pSettlementInfoConfirm,
      const CVarneObluRspInfoField* pRspInfo, int nRequestID, bool bIsLast);
  static void OnRspExecOrderInsert_Log(const CVarneObluInputExecOrderField* pInputExecOrder,
                                       const CVarneObluRspInfoField* pRspInfo, int nRequestID,
                                       bool bIsLast);
  static void OnRspExecOrderAction_Log(
      const CVarneObluInputExecOrderActionField* pInputExecOrderAction,
      const CVarneObluRspInfoField* pRspInfo, int nRequestID, bool bIsLast);
  static void OnRspForQuoteInsert_Log(const CVarneObluInputForQuoteField* pInputForQuote,
                                      const CVarneObluRspInfoField* pRspInfo, int nRequestID,
                                      bool bIsLast);
  static void OnRspQuoteInsert_Log(const CVarneObluInputQuoteField* pInputQuote,
                                   const CVarneObluRspInfoField* pRspInfo, int nRequestID,
                                   bool bIsLast);
  static void OnRspQuoteAction_Log(const CVarneObluInputQuoteActionField* pInputQuoteAction,
                                   const CVarneObluRspInfoField* pRspInfo, int nRequestID,
                                   bool bIsLast);
  static void OnRspLockInsert_Log(const CVarneObluInputLockField* pInputLock,
                                  const CVarneObluRspInfoField* pRspInfo, int nRequestID,
                                  bool bIsLast);
  static void OnRspQryOrder_Log(const CVarneObluOrderField* pOrder,
                                const CVarneObluRspInfoField* pRspInfo, int nRequestID,
                                bool bIsLast);
  static void OnRspQryTrade_Log(const CVarneObluTradeField* pTrade,
                                const CVarneObluRspInfoField* pRspInfo, int nRequestID,
                                bool bIsLast);
  static void OnRspQryInvestorPosition_Log(const CVarneObluInvestorPositionField* pInvestorPosition,
                                           const CVarneObluRspInfoField* pRspInfo, int nRequestID,
                                           bool bIsLast);
  static void OnRspQryTradingAccount_Log(const CVarneObluTradingAccountField* pTradingAccount,
                                         const CVarneObluRspInfoField* pRspInfo, int nRequestID,
                                         bool bIsLast);
  static void OnRspQryInvestor_Log(const CVarneObluInvestorField* pInvestor,
                                   const CVarneObluRspInfoField* pRspInfo, int nRequestID,
                                   bool bIsLast);
  static void OnRspQryTradingCode_Log(const CVarneObluTradingCodeField* pTradingCode,
                                      const CVarneObluRspInfoField* pRspInfo, int nRequestID,
                                      bool bIsLast);
  static void OnRspQryInstrumentMarginRate_Log(
      const CVarneObluInstrumentMarginRateField* pInstrumentMarginRate,
      const CVarneObluRspInfoField* pRspInfo, int nRequestID, bool bIsLast);
  static void OnRspQryInstrumentCommissionRate_Log(
      const CVarneObluInstrumentCommissionRateField* pInstrumentCommissionRate,
      const CVarneObluRspInfoField* pRspInfo, int nRequestID, bool bIsLast);
  static void OnRspQryExchange_Log(const CVarneObluExchangeField* pExchange,
                                   const CVarneObluRspInfoField* pRspInfo, int nRequestID,
                                   bool bIsLast);
  static void OnRspQryProduct_Log(const CVarneObluProductField* pProduct,
                                  const CVarneObluRspInfoField* pRspInfo, int nRequestID,
                                  bool bIsLast);
  static void OnRspQryInstrument_Log(const CVarneObluInstrumentField* pInstrument,
                                     const CVarneObluRspInfoField* pRspInfo, int nRequestID,
                                     bool bIsLast);
  static void OnRspQryDepthMarketData_Log(const CVarneObluDepthMarketDataField* pDepthMarketData,
                                          const CVarneObluRspInfoField* pRspInfo, int nRequestID,
                                          bool bIsLast);
  static void OnRspQrySettlementInfo_Log(const CVarneObluSettlementInfoField* pSettlementInfo,
                                         const CVarneObluRspInfoField* pRspInfo, int nRequestID,
                                         bool bIsLast);
  static void OnRspQryInvestorPositionDetail_Log(
      const CVarneObluInvestorPositionDetailField* pInvestorPositionDetail,
      const CVarneObluRspInfoField* pRspInfo, int nRequestID, bool bIsLast);
  static void OnRspQryNotice_Log(const CVarneObluNoticeField* pNotice,
                                 const CVarneObluRspInfoField* pRspInfo, int nRequestID,
                                 bool bIsLast);
  static void OnRspQrySettlementInfoConfirm_Log(
      const CVarneObluSettlementInfoConfirmField* pSettlementInfoConfirm,
      const CVarneObluRspInfoField* pRspInfo, int nRequestID, bool bIsLast);
  static void OnRspQryInvestorPositionCombineDetail_Log(
      const CVarneObluInvestorPositionCombineDetailField* pInvestorPositionCombineDetail,
      const CVarneObluRspInfoField* pRspInfo, int nRequestID, bool bIsLast);
  static void OnRspQryCFMMCTradingAccountKey_Log(
      const CVarneObluCFMMCTradingAccountKeyField* pCFMMCTradingAccountKey,
      const CVarneObluRspInfoField* pRspInfo, int nRequestID, bool bIsLast);
  static void OnRspQryEWarrantOffset_Log(const CVarneObluEWarrantOffsetField* pEWarrantOffset,
                                         const CVarneObluRspInfoField* pRspInfo, int nRequestID,
                                         bool bIsLast);
  static void OnRspQryOptionInstrTradeCost_Log(
      const CVarneObluOptionInstrTradeCostField* pOptionInstrTradeCost,
      const CVarneObluRspInfoField* pRspInfo, int nRequestID, bool bIsLast);
  static void OnRspQryExecOrder_Log(const CVarneObluExecOrderField* pExecOrder,
                                    const CVarneObluRspInfoField* pRspInfo, int nRequestID,
                                    bool bIsLast);
  static void OnRspQryForQuote_Log(const CVarneObluForQuoteField* pForQuote,
                                   const CVarneObluRspInfoField* pRspInfo, int nRequestID,
                                   bool bIsLast);
  static void OnRspQryQuote_Log(const CVarneObluQuoteField* pQuote,
                                const CVarneObluRspInfoField* pRspInfo, int nRequestID,
                                bool bIsLast);
  static void OnRspQryLock_Log(const CVarneObluLockField* pLock,
                               const CVarneObluRspInfoField* pRspInfo, int nRequestID,
                               bool bIsLast);
  static void OnRspQryLockPosition_Log(const CVarneObluLockPositionField* pLockPosition,
                                       const CVarneObluRspInfoField* pRspInfo, int nRequestID,
                                       bool bIsLast);
  static void OnRspQryTransferSerial_Log(const CVarneObluTransferSerialField* pTransferSerial,
                                         const CVarneObluRspInfoField* pRspInfo, int nRequestID,
                                         bool bIsLast);
  static void OnRspQryAccountregister_Log(const CVarneObluAccountregisterField* pAccountregister,
                                          const CVarneObluRspInfoField* pRspInfo, int nRequestID,
                                          bool bIsLast);
  static void OnRspQryContractBank_Log(const CVarneObluContractBankField* pContractBank,
                                       const CVarneObluRspInfoField* pRspInfo, int nRequestID,
                                       bool bIsLast);
  static void OnRspQryTradingNotice_Log(const CVarneObluTradingNoticeField* pTradingNotice,
                                        const CVarneObluRspInfoField* pRspInfo, int nRequestID,
                                        bool bIsLast);
  static void OnRspQryBrokerTradingParams_Log(
      const CVarneObluBrokerTradingParamsField* pBrokerTradingParams,
      const CVarneObluRspInfoField* pRspInfo, int nRequestID, bool bIsLast);
  static void OnRspQryBrokerTradingAlgos_Log(
      const CVarneObluBrokerTradingAlgosField* pBrokerTradingAlgos,
      const CVarneObluRspInfoField* pRspInfo, int nRequestID, bool bIsLast);
  static void OnRspFromBankToFutureByFuture_Log(const CVarneObluBankTransferField* pBankTransfer,
                                                const CVarneObluRspInfoField* pRspInfo,
                                                int nRequestID, bool bIsLast);
  static void OnRspFromFutureToBankByFuture_Log(const CVarneObluBankTransferField* pBankTransfer,
                                                const CVarneObluRspInfoField* pRspInfo,
                                                int nRequestID, bool bIsLast);
  static void OnRspQueryBankAccountMoneyByFuture_Log(
      const CVarneObluBankAccountQueryField* pBankAccountQuery,
      const CVarneObluRspInfoField* pRspInfo, int nRequestID, bool bIsLast);
  static void OnRspQryInvestorOpenPosition_Log(
      const CVarneObluInvestorPositionDetailField* pInvestorPositionDetail,
      const CVarneObluRspInfoField* pRspInfo, int nRequestID, bool bIsLast);
  static void OnRspQryInvestorOpenCombinePosition_Log(
      const CVarneObluInvestorPositionCombineDetailField* pInvestorPositionCombineDetail,
      const CVarneObluRspInfoField* pRspInfo, int nRequestID, bool bIsLast);
  static void OnRspQryCloseStrategy_Log(const CQZCloseStrategyField* pCloseStrategy,
                                        const CVarneObluRspInfoField* pRspInfo, int nRequestID,
                                        bool bIsLast);
  static void OnRspQryCombStrategy_Log(const CQZCombStrategyField* pCombStrategy,
                                       const CVarneObluRspInfoField* pRspInfo, int nRequestID,
                                       bool bIsLast);
  static void OnRspQryUserProductUrl_Log(const CQZUserProductUrlField* pUserProductUrl,
                                         const CVarneObluRspInfoField* pRspInfo, int nRequestID,
                                         bool bIsLast);
  static void OnRspQryQZTradingParams_Log(const CQZTradingParamsField* pTradingParams,
                                          const CVarneObluRspInfoField* pRspInfo, int nRequestID,
                                          bool bIsLast);
  static void OnRspInsertProfitAndLossOrder_Log(
      const CQZProfitAndLossOrderField* pProfitAndLossOrder, const CVarneObluRspInfoField* pRspInfo,
      int nRequestID, bool bIsLast);
  // The profit-and-loss removal answer (and any answer of the same shape):
  // "<pszName>$<id>|<true|false>|<BrokerID>|<InvestorID>|<ProfitAndLossOrderNo>|",
  // or the failed-reply line; no "CTraderLog::" prefix and no colon.
  static void OnRspCommon_Log(const char* pszName,
                              const CQZProfitAndLossOrderActionField* pProfitAndLossOrderAction,
                              const CVarneObluRspInfoField* pRspInfo, int nRequestID, bool bIsLast);
  /// @}

  /// @name Answers traced by nothing (the members exist; they write no line)
  /// @{
  static void OnRspBulkCancelOrder_Log(const CQZBulkCancelOrderField* pBulkCancelOrder,
                                       const CVarneObluRspInfoField* pRspInfo, int nRequestID,
                                       bool bIsLast);
  static void OnRspQryExchangeMarginRate_Log(
      const CVarneObluExchangeMarginRateField* pExchangeMarginRate,
      const CVarneObluRspInfoField* pRspInfo, int nRequestID, bool bIsLast);
  static void OnRspQryOptionInstrCommRate_Log(
      const CVarneObluOptionInstrCommRateField* pOptionInstrCommRate,
      const CVarneObluRspInfoField* pRspInfo, int nRequestID, bool bIsLast);
  static void OnRspQryOptionCombStrategy_Log(const CQZOptionCombStrategyField* pOptionCombStrategy,
                                             const CVarneObluRspInfoField* pRspInfo, int nRequestID,
                                             bool bIsLast);
  /// @}

  /// @name Notifications
  /// A null record gives the null-record line with the callback's name.
  ///  OnRtnExecOrder: all but ExchangeExecOrderID and ExtraText.
  ///  OnRtnLock: LockStatus, SubmitStatus, LockType, LockRef, ExchangeLockID.
  ///  OnRtnCombAction of the option callback: all but CombInstrumentID and
  ///    the four leg instruments.
  /// @{
  static void OnRtnOrder_Log(const CVarneObluOrderField* pOrder);
  static void OnRtnTrade_Log(const CVarneObluTradeField* pTrade);
  static void OnRtnExecOrder_Log(const CVarneObluExecOrderField* pExecOrder);
  static void OnRtnLock_Log(const CVarneObluLockField* pLock);
  static void OnRtnCombAction_Log(const CVarneObluCombActionField* pCombAction);
  static void OnRtnCombAction_Log(const CQZCombActionField* pCombAction);
  /// @}

  /// @name Connection callbacks
  /// @{
  // "OnFrontConnected"
  static void OnFrontConnected_Log();
  // "CTraderLog::OnFrontDisconnected_Log:$0x<reason in lower-case hex>|"
  static void OnFrontDisconnected_Log(int nReason);
  /// @}

  // printf-style error text at level 1, formatted into 10240 bytes (a longer
  // text is cut at 10239 characters). A null format writes nothing.
  static void LogError(const char* format, ...) QZ_PRINTF_LIKE(1, 2);
};

namespace qz::trace {
// Self-check of the members' field selections: "<member>.<name>" for every
// field name a selection uses that its record does not have (none when all
// are right).
std::vector<std::string> UnknownTraceFieldNames();
}  // namespace qz::trace
