// Trader interface of libQZTradeAPI: the object a trading program creates,
// and the callback interface through which it receives answers and
// notifications.
//
// Binary interface: the library and the program call each other through
// virtual tables, so the order of the virtual operations below is fixed,
// including the reserved positions that the library never provides or never
// calls. Neither class has a virtual destructor (it would take two table
// positions and move every later operation). Never reorder, insert or remove
// a virtual operation here.
#ifndef QZ_TRADE_API_H
#define QZ_TRADE_API_H

#include "QZApiExport.h"
#include "QZCosApi.h"
#include "QZOptionApi.h"
#include "QZTradeApiStruct.h"
#include "QZVocApi.h"

namespace QuazmereAPI {

/// @name Results of the request methods (Req...)
/// The values are fixed; compare with these names rather than the numbers.
/// @{
/// Queued; the answer follows on the callback object. Also when a refused
/// order reference was answered locally through the response callback.
constexpr int kReqQueued = 0;
/// The library's queue stayed full for 3 s; nothing was sent.
constexpr int kReqQueueFull = 1;
/// The operation is not provided by this build, or a login was refused
/// locally (already logged in, or not connected).
constexpr int kReqRefused = -1;
/// The session lacks the right for the operation (also answered through the
/// response callback). Returned only by the extension interfaces.
constexpr int kReqNoRight = -4;
/// The operation is not implemented (also answered through the response
/// callback, code 5).
constexpr int kReqNotImplemented = -5;
/// The request record is null (also answered through the response callback,
/// code 6).
constexpr int kReqNullRecord = -6;
/// The session is not logged in and synchronised (also answered through the
/// response callback, code 7).
constexpr int kReqNotLoggedIn = -7;
/// A quote's prices or volumes, or a bank transfer's amount, are not
/// acceptable (also answered through the response callback).
constexpr int kReqBadQuote = -8;
/// A text field holds '|' (or a code character is NUL): it would shift or
/// cut the request text, so nothing was sent.
constexpr int kReqBadField = 15;
/// @}

/// Results of Init (the reverse of the request methods'): the connect
/// request was queued, or the queue stayed full. Any other value is the
/// communication library's error code of the trade channel's start.
constexpr int kInitQueued = 1;
constexpr int kInitQueueFull = 0;

/// @name Reasons of OnFrontDisconnected
/// @{
/// The trade channel was lost.
constexpr int kDisconnectChannelLost = 0x2002;
/// The back office logged the session out (a forced log-out notice).
constexpr int kDisconnectForcedLogout = 0x2004;
/// @}

/// Callback interface of a trader instance; the program derives from it,
/// overrides what it needs and registers the object with
/// CVarneObluTraderApi::RegisterSpi.
///
/// Threads: no callback runs on a thread of the program. Answers to trade
/// requests (login, logout, password changes, inserts and actions,
/// settlement confirmation, bank transfers) arrive on the library's
/// trade-reply thread, answers to queries on its query-reply thread,
/// notifications (OnRtn..., OnFrontDisconnected) on its push thread and
/// OnFrontConnected on its connect thread. Each of these threads serves all
/// instances of the process in turn: a callback that blocks delays every
/// later answer of that thread, for every instance.
///
/// Records: every record pointer passed to a callback, and pRspInfo, point
/// into the library's buffers and are valid only until the callback returns;
/// copy what must be kept. The record pointer is null for an empty answer and
/// for an error without a record.
///
/// Answers: a query may be answered by several calls; bIsLast is true on the
/// last one. pRspInfo->ErrorID is 0 on success, otherwise the back office's
/// or the library's error code with its text in ErrorMsg (GBK).
///
/// The library never deletes the object; it must outlive its registration.
class QZ_API_EXPORT CVarneObluTraderSpi {
 public:
  /// A front answered after Init (or after a lost connection); the program
  /// may now call ReqUserLogin. Connect thread.
  virtual void OnFrontConnected() {}
  /// The trade channel was lost (nReason kDisconnectChannelLost) or the
  /// session was logged out by force (kDisconnectForcedLogout). Push thread.
  virtual void OnFrontDisconnected(int /*nReason*/) {}
  /// Reserved position; never called.
  virtual void OnReserved2() {}
  /// Reserved position; never called.
  virtual void OnReserved3() {}
  /// Answer to ReqUserLogin and to the further-requests interface's
  /// ReqQZEMailLogin.
  virtual void OnRspUserLogin(const CVarneObluRspUserLoginField* /*pRspUserLogin*/,
                              CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                              bool /*bIsLast*/) {}
  /// Answer to ReqUserLogout; the record is the program's own request.
  virtual void OnRspUserLogout(const CVarneObluUserLogoutField* /*pUserLogout*/,
                               CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                               bool /*bIsLast*/) {}
  virtual void OnRspUserPasswordUpdate(
      const CVarneObluUserPasswordUpdateField* /*pUserPasswordUpdate*/,
      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
  virtual void OnRspTradingAccountPasswordUpdate(
      const CVarneObluTradingAccountPasswordUpdateField* /*pTradingAccountPasswordUpdate*/,
      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
  /// Refusal of ReqOrderInsert (local or by the back office), with the
  /// program's own request record. An accepted order is reported by
  /// OnRtnOrder only.
  virtual void OnRspOrderInsert(const CVarneObluInputOrderField* /*pInputOrder*/,
                                CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                bool /*bIsLast*/) {}
  /// Reserved position; never called.
  virtual void OnReserved9() {}
  /// Reserved position; never called.
  virtual void OnReserved10() {}
  /// Refusal of ReqOrderAction, with the program's own request record; an
  /// accepted action is reported by OnRtnOrder.
  virtual void OnRspOrderAction(const CVarneObluInputOrderActionField* /*pInputOrderAction*/,
                                CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                bool /*bIsLast*/) {}
  /// Answer to ReqQueryMaxOrderVolume. Query-reply thread.
  virtual void OnRspQueryMaxOrderVolume(
      const CVarneObluQueryMaxOrderVolumeField* /*pQueryMaxOrderVolume*/,
      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
  virtual void OnRspSettlementInfoConfirm(
      const CVarneObluSettlementInfoConfirmField* /*pSettlementInfoConfirm*/,
      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
  /// Reserved position; never called.
  virtual void OnReserved14() {}
  /// Reserved position; never called.
  virtual void OnReserved15() {}
  /// Refusal of ReqExecOrderInsert; acceptance arrives as OnRtnExecOrder.
  virtual void OnRspExecOrderInsert(const CVarneObluInputExecOrderField* /*pInputExecOrder*/,
                                    CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                    bool /*bIsLast*/) {}
  /// Refusal of ReqExecOrderAction; acceptance arrives as OnRtnExecOrder.
  virtual void OnRspExecOrderAction(
      const CVarneObluInputExecOrderActionField* /*pInputExecOrderAction*/,
      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
  /// Answer to ReqForQuoteInsert, success or refusal.
  virtual void OnRspForQuoteInsert(const CVarneObluInputForQuoteField* /*pInputForQuote*/,
                                   CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                   bool /*bIsLast*/) {}
  /// Refusal of ReqQuoteInsert; an accepted quote makes no response call.
  virtual void OnRspQuoteInsert(const CVarneObluInputQuoteField* /*pInputQuote*/,
                                CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                bool /*bIsLast*/) {}
  /// Refusal of ReqQuoteAction; an accepted action makes no response call.
  virtual void OnRspQuoteAction(const CVarneObluInputQuoteActionField* /*pInputQuoteAction*/,
                                CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                bool /*bIsLast*/) {}
  /// Refusal of ReqLockInsert; acceptance arrives as OnRtnLock.
  virtual void OnRspLockInsert(const CVarneObluInputLockField* /*pInputLock*/,
                               CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                               bool /*bIsLast*/) {}
  /// Refusal of ReqCombActionInsert; acceptance arrives as OnRtnCombAction.
  virtual void OnRspCombActionInsert(const CVarneObluInputCombActionField* /*pInputCombAction*/,
                                     CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                     bool /*bIsLast*/) {}

  /// @name Query answers (query-reply thread), one call per row
  /// The last row of an answer carries bIsLast true. An answer with no row,
  /// and a refused or failed query, is one call with a null record and
  /// bIsLast true (pRspInfo tells which). The record lives for the call.
  /// @{
  virtual void OnRspQryOrder(const CVarneObluOrderField* /*pOrder*/,
                             CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                             bool /*bIsLast*/) {}
  virtual void OnRspQryTrade(const CVarneObluTradeField* /*pTrade*/,
                             CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                             bool /*bIsLast*/) {}
  virtual void OnRspQryInvestorPosition(
      const CVarneObluInvestorPositionField* /*pInvestorPosition*/,
      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
  virtual void OnRspQryTradingAccount(const CVarneObluTradingAccountField* /*pTradingAccount*/,
                                      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                      bool /*bIsLast*/) {}
  virtual void OnRspQryInvestor(const CVarneObluInvestorField* /*pInvestor*/,
                                CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                bool /*bIsLast*/) {}
  virtual void OnRspQryTradingCode(const CVarneObluTradingCodeField* /*pTradingCode*/,
                                   CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                   bool /*bIsLast*/) {}
  virtual void OnRspQryInstrumentMarginRate(
      const CVarneObluInstrumentMarginRateField* /*pInstrumentMarginRate*/,
      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
  virtual void OnRspQryInstrumentCommissionRate(
      const CVarneObluInstrumentCommissionRateField* /*pInstrumentCommissionRate*/,
      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
  virtual void OnRspQryExchange(const CVarneObluExchangeField* /*pExchange*/,
                                CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                bool /*bIsLast*/) {}
  virtual void OnRspQryProduct(const CVarneObluProductField* /*pProduct*/,
                               CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                               bool /*bIsLast*/) {}
  /// Answered from the instrument table loaded at login, without a
  /// back-office round trip.
  virtual void OnRspQryInstrument(const CVarneObluInstrumentField* /*pInstrument*/,
                                  CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                  bool /*bIsLast*/) {}
  /// A price that the back office left blank holds the largest double.
  virtual void OnRspQryDepthMarketData(const CVarneObluDepthMarketDataField* /*pDepthMarketData*/,
                                       CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                       bool /*bIsLast*/) {}
  virtual void OnRspQrySettlementInfo(const CVarneObluSettlementInfoField* /*pSettlementInfo*/,
                                      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                      bool /*bIsLast*/) {}
  /// Never called: ReqQryTransferBank is not provided. The record type is
  /// left open.
  virtual void OnRspQryTransferBank(const void* /*pTransferBank*/,
                                    CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                    bool /*bIsLast*/) {}
  virtual void OnRspQryInvestorPositionDetail(
      const CVarneObluInvestorPositionDetailField* /*pInvestorPositionDetail*/,
      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
  virtual void OnRspQryNotice(const CVarneObluNoticeField* /*pNotice*/,
                              CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                              bool /*bIsLast*/) {}
  virtual void OnRspQrySettlementInfoConfirm(
      const CVarneObluSettlementInfoConfirmField* /*pSettlementInfoConfirm*/,
      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
  virtual void OnRspQryInvestorPositionCombineDetail(
      const CVarneObluInvestorPositionCombineDetailField* /*pInvestorPositionCombineDetail*/,
      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
  virtual void OnRspQryCFMMCTradingAccountKey(
      const CVarneObluCFMMCTradingAccountKeyField* /*pCFMMCTradingAccountKey*/,
      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
  virtual void OnRspQryEWarrantOffset(const CVarneObluEWarrantOffsetField* /*pEWarrantOffset*/,
                                      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                      bool /*bIsLast*/) {}
  /// Never called: ReqQryInvestorProductGroupMargin is not provided.
  virtual void OnRspQryInvestorProductGroupMargin(const void* /*pInvestorProductGroupMargin*/,
                                                  CVarneObluRspInfoField* /*pRspInfo*/,
                                                  int /*nRequestID*/, bool /*bIsLast*/) {}
  virtual void OnRspQryExchangeMarginRate(
      const CVarneObluExchangeMarginRateField* /*pExchangeMarginRate*/,
      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
  /// Never called: ReqQryExchangeMarginRateAdjust is not provided.
  virtual void OnRspQryExchangeMarginRateAdjust(const void* /*pExchangeMarginRateAdjust*/,
                                                CVarneObluRspInfoField* /*pRspInfo*/,
                                                int /*nRequestID*/, bool /*bIsLast*/) {}
  /// Never called: ReqQryExchangeRate is not provided.
  virtual void OnRspQryExchangeRate(const void* /*pExchangeRate*/,
                                    CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                    bool /*bIsLast*/) {}
  /// Reserved position; never called.
  virtual void OnReserved47() {}
  virtual void OnRspQryProductExchangeRate(
      const CVarneObluProductExchangeRateField* /*pProductExchangeRate*/,
      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
  /// Reserved position; never called.
  virtual void OnReserved49() {}
  /// Reserved position; never called.
  virtual void OnReserved50() {}
  virtual void OnRspQryOptionInstrTradeCost(
      const CVarneObluOptionInstrTradeCostField* /*pOptionInstrTradeCost*/,
      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
  virtual void OnRspQryOptionInstrCommRate(
      const CVarneObluOptionInstrCommRateField* /*pOptionInstrCommRate*/,
      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
  virtual void OnRspQryExecOrder(const CVarneObluExecOrderField* /*pExecOrder*/,
                                 CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                 bool /*bIsLast*/) {}
  virtual void OnRspQryForQuote(const CVarneObluForQuoteField* /*pForQuote*/,
                                CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                bool /*bIsLast*/) {}
  virtual void OnRspQryQuote(const CVarneObluQuoteField* /*pQuote*/,
                             CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                             bool /*bIsLast*/) {}
  virtual void OnRspQryLock(const CVarneObluLockField* /*pLock*/,
                            CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                            bool /*bIsLast*/) {}
  virtual void OnRspQryLockPosition(const CVarneObluLockPositionField* /*pLockPosition*/,
                                    CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                    bool /*bIsLast*/) {}
  virtual void OnRspQryFn6256(const CVarneObluFn6256Field* /*pFn6256*/,
                              CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                              bool /*bIsLast*/) {}
  virtual void OnRspQryCombAction(const CVarneObluCombActionField* /*pCombAction*/,
                                  CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                  bool /*bIsLast*/) {}
  virtual void OnRspQryTransferSerial(const CVarneObluTransferSerialField* /*pTransferSerial*/,
                                      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                      bool /*bIsLast*/) {}
  virtual void OnRspQryAccountregister(const CVarneObluAccountregisterField* /*pAccountregister*/,
                                       CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                       bool /*bIsLast*/) {}
  /// @}

  /// Never called: errors are reported on the response operation of the
  /// request concerned.
  virtual void OnRspError(CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                          bool /*bIsLast*/) {}

  /// @name Notifications (push thread)
  /// Which records are raised after a login follows SubscribePrivateTopic
  /// and SubscribePublicTopic; the session's tables are updated in any case.
  /// @{
  /// New order or change of an order's state, fills included.
  virtual void OnRtnOrder(const CVarneObluOrderField* /*pOrder*/) {}
  virtual void OnRtnTrade(const CVarneObluTradeField* /*pTrade*/) {}
  /// Reserved position; never called.
  virtual void OnReserved65() {}
  /// Reserved position; never called.
  virtual void OnReserved66() {}
  /// One call per instrument of a pushed status list.
  virtual void OnRtnInstrumentStatus(const CVarneObluInstrumentStatusField* /*pInstrumentStatus*/) {
  }
  virtual void OnRtnTradingNotice(const CVarneObluTradingNoticeInfoField* /*pTradingNoticeInfo*/) {}
  /// Reserved position; never called.
  virtual void OnReserved69() {}
  virtual void OnRtnExecOrder(const CVarneObluExecOrderField* /*pExecOrder*/) {}
  /// Reserved position; never called.
  virtual void OnReserved71() {}
  /// Reserved position; never called.
  virtual void OnReserved72() {}
  /// Reserved position; never called.
  virtual void OnReserved73() {}
  virtual void OnRtnQuote(const CVarneObluQuoteField* /*pQuote*/) {}
  /// Reserved position; never called.
  virtual void OnReserved75() {}
  /// Reserved position; never called.
  virtual void OnReserved76() {}
  /// Reserved position; never called.
  virtual void OnReserved77() {}
  /// Reserved position; never called.
  virtual void OnReserved78() {}
  virtual void OnRtnLock(const CVarneObluLockField* /*pLock*/) {}
  /// Reserved position; never called.
  virtual void OnReserved80() {}
  virtual void OnRtnCombAction(const CVarneObluCombActionField* /*pCombAction*/) {}
  /// Reserved position; never called.
  virtual void OnReserved82() {}
  /// @}

  /// @name Further query answers (query-reply thread)
  /// As the query answers above.
  /// @{
  virtual void OnRspQryContractBank(const CVarneObluContractBankField* /*pContractBank*/,
                                    CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                    bool /*bIsLast*/) {}
  /// Never called: ReqQryParkedOrder is refused locally with -5.
  virtual void OnRspQryParkedOrder(const void* /*pParkedOrder*/,
                                   CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                   bool /*bIsLast*/) {}
  /// Never called: ReqQryParkedOrderAction is refused locally with -5.
  virtual void OnRspQryParkedOrderAction(const void* /*pParkedOrderAction*/,
                                         CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                         bool /*bIsLast*/) {}
  virtual void OnRspQryTradingNotice(const CVarneObluTradingNoticeField* /*pTradingNotice*/,
                                     CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                     bool /*bIsLast*/) {}
  virtual void OnRspQryBrokerTradingParams(
      const CVarneObluBrokerTradingParamsField* /*pBrokerTradingParams*/,
      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
  /// Answered by the library itself.
  virtual void OnRspQryBrokerTradingAlgos(
      const CVarneObluBrokerTradingAlgosField* /*pBrokerTradingAlgos*/,
      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
  /// @}

  /// Reserved position; never called.
  virtual void OnReserved89() {}
  /// Reserved position; never called.
  virtual void OnReserved90() {}
  /// Reserved position; never called.
  virtual void OnReserved91() {}
  /// Reserved position; never called.
  virtual void OnReserved92() {}
  /// Reserved position; never called.
  virtual void OnReserved93() {}

  /// @name Bank transfers
  /// This build provides no bank-transfer request (each returns
  /// kReqRefused); the two completion notices are raised when the back
  /// office pushes them.
  /// @{
  /// Completed bank-to-futures transfer. Push thread.
  virtual void OnRtnFromBankToFutureByFuture(
      const CVarneObluBankTransferNoticeField* /*pBankTransferNotice*/) {}
  /// Completed futures-to-bank transfer. Push thread.
  virtual void OnRtnFromFutureToBankByFuture(
      const CVarneObluBankTransferNoticeField* /*pBankTransferNotice*/) {}
  /// Reserved position; never called.
  virtual void OnReserved96() {}
  /// Reserved position; never called.
  virtual void OnReserved97() {}
  /// Bank balance: pushed by the back office (push thread), or the
  /// library's follow-up after ReqQueryBankAccountMoneyByFuture
  /// (query-request thread).
  virtual void OnRtnQueryBankAccountMoneyByFuture(
      const CVarneObluBankAccountMoneyField* /*pBankAccountMoney*/) {}
  /// @}

  /// Reserved position; never called.
  virtual void OnReserved99() {}
  /// Reserved position; never called.
  virtual void OnReserved100() {}
  /// Reserved position; never called.
  virtual void OnReserved101() {}
  /// Reserved position; never called.
  virtual void OnReserved102() {}
  /// Reserved position; never called.
  virtual void OnReserved103() {}
  /// Reserved position; never called.
  virtual void OnReserved104() {}
  /// Reserved position; never called.
  virtual void OnReserved105() {}

  /// Answer to ReqFromBankToFutureByFuture. Trade-reply thread.
  virtual void OnRspFromBankToFutureByFuture(const CVarneObluBankTransferField* /*pBankTransfer*/,
                                             CVarneObluRspInfoField* /*pRspInfo*/,
                                             int /*nRequestID*/, bool /*bIsLast*/) {}
  /// Answer to ReqFromFutureToBankByFuture. Trade-reply thread.
  virtual void OnRspFromFutureToBankByFuture(const CVarneObluBankTransferField* /*pBankTransfer*/,
                                             CVarneObluRspInfoField* /*pRspInfo*/,
                                             int /*nRequestID*/, bool /*bIsLast*/) {}
  /// Answer to ReqQueryBankAccountMoneyByFuture. Trade-reply thread.
  virtual void OnRspQueryBankAccountMoneyByFuture(
      const CVarneObluBankAccountQueryField* /*pBankAccountQuery*/,
      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}

 protected:
  // Not virtual, and not public: the library never deletes a callback
  // object, and the program deletes its own derived type.
  ~CVarneObluTraderSpi() = default;
};

/// One trader session: made by CreateObluTraderApi, ended by Release.
///
/// Every request method only checks its arguments locally, turns the record
/// into a request and queues it; it never waits for the network, and the
/// answer arrives later on the registered callback object. Request records
/// are read during the call only: the program may reuse them as soon as the
/// method returns.
///
/// Results of the request methods (Req...): kReqQueued (0), kReqQueueFull
/// (1), kReqRefused (-1: not provided, or a login refused locally),
/// kReqNotImplemented (-5), kReqNullRecord (-6), kReqNotLoggedIn (-7) and
/// kReqBadField (15: a text field holds '|'); see their definitions above.
///
/// What this build provides: the lifecycle and registration, the login, the
/// trade requests, the queries and the bank transfers below, and through
/// LoadExtApi the extension interfaces' trade requests. The extension
/// interfaces' queries return kReqRefused at once and send nothing.
///
/// The request methods may be called from any program thread. Registration
/// (RegisterSpi, LoadExtApi) is a plain pointer store: do it before Init, or
/// make sure no answer can be in flight while it changes.
class QZ_API_EXPORT CVarneObluTraderApi {
 public:
  /// Makes a trader instance whose flow files and logs go under pszFlowPath
  /// (at most 256 characters). Returns null when no channel is free (256
  /// instances at most) or the instance cannot be set up.
  static CVarneObluTraderApi* CreateObluTraderApi(const char* pszFlowPath);
  /// Version text of the library, "2.4.10331.0"; static storage. Starts
  /// nothing.
  static const char* GetApiVersion();

  CVarneObluTraderApi();
  CVarneObluTraderApi(const CVarneObluTraderApi& other);
  /// Copies nothing: an interface object has no state of its own.
  CVarneObluTraderApi& operator=(const CVarneObluTraderApi& other);

  /// @name Lifecycle and registration
  /// @{
  /// Ends the session and deletes the instance. The pointer, and every
  /// extension object of this instance, must not be used afterwards.
  virtual void Release() = 0;
  /// Starts connecting in the background; OnFrontConnected follows on the
  /// connect thread when a front answers. Register fronts (or name servers)
  /// and the callback object first. Returns the connect error code when it
  /// is not 0; otherwise kInitQueued (1) when the connect request was
  /// queued, kInitQueueFull (0) when the queue stayed full. May be called
  /// again after a failure.
  virtual int Init() = 0;
  /// Returns 0 at once; the library's threads need no joining.
  virtual int Join() = 0;
  /// Trading day of the logged-in session (GBK text "客户端还没有登录"
  /// before). Points into the instance; valid until Release.
  virtual const char* GetTradingDay() = 0;
  /// Adds a front: "scheme://host:port", "scheme://host:port/proxyhost:proxyport"
  /// or "scheme://host:port/user:password@proxyhost:proxyport", where the
  /// scheme "socks4", "socks5" or "http" names the proxy kind and any other
  /// scheme (e.g. "tcp") means a direct connection.
  virtual void RegisterFront(const char* pszFrontAddress) = 0;
  /// Adds a name server (portal) in the same address form; with name servers
  /// registered the front is taken from the portal's list first.
  virtual void RegisterNameServer(const char* pszNsAddress) = 0;
  /// User whose front list the name servers are asked for.
  virtual void RegisterFensUserInfo(CVarneObluFensUserInfoField* pFensUserInfo) = 0;
  /// Sets the callback object, or none with null (answers are then still
  /// processed, but nothing is called). The library never deletes it.
  virtual void RegisterSpi(CVarneObluTraderSpi* pSpi) = 0;
  /// Which private-flow notifications (orders, trades, exercise, locks,
  /// quotes, combinations) are raised after a login: 0 all, including those
  /// replayed from the flow file; 1 none of the replayed ones; 2 only those
  /// after the catch-up. Call before the login.
  virtual void SubscribePrivateTopic(int nResumeType) = 0;
  /// The same choice for the public flow (trading notices, instrument status,
  /// bank notices).
  virtual void SubscribePublicTopic(int nResumeType) = 0;
  /// @}

  /// @name Login and trade requests (answers on the trade-reply thread)
  /// @{
  /// Not implemented: returns kReqNotImplemented; the record is not read.
  virtual int ReqAuthenticate(void* pReqAuthenticate, int nRequestID) = 0;
  /// Logs in once OnFrontConnected has arrived; answered by OnRspUserLogin
  /// after the session has been synchronised. Returns kReqRefused when
  /// already logged in or not connected, kReqBadField when a text field
  /// holds '|'.
  virtual int ReqUserLogin(CVarneObluReqUserLoginField* pReqUserLogin, int nRequestID) = 0;
  /// Answered by OnRspUserLogout.
  virtual int ReqUserLogout(CVarneObluUserLogoutField* pUserLogout, int nRequestID) = 0;
  /// Answered by OnRspUserPasswordUpdate.
  virtual int ReqUserPasswordUpdate(CVarneObluUserPasswordUpdateField* pUserPasswordUpdate,
                                    int nRequestID) = 0;
  /// Answered by OnRspTradingAccountPasswordUpdate.
  virtual int ReqTradingAccountPasswordUpdate(
      CVarneObluTradingAccountPasswordUpdateField* pTradingAccountPasswordUpdate,
      int nRequestID) = 0;
  /// Accepted orders are reported by OnRtnOrder (and fills by OnRtnTrade);
  /// refusals by OnRspOrderInsert. OrderRef must be above the session's
  /// highest reference, or empty (0) to let the library choose; a refused
  /// reference is answered with code 15. An InstrumentID
  /// "strategy leg1&leg2" enters a combination order.
  virtual int ReqOrderInsert(CVarneObluInputOrderField* pInputOrder, int nRequestID) = 0;
  /// Not provided: returns kReqRefused.
  virtual int ReqReserved16(void* pReserved, int nRequestID) = 0;
  /// Not provided: returns kReqRefused.
  virtual int ReqReserved17(void* pReserved, int nRequestID) = 0;
  /// Cancel or modify; the result is reported by OnRtnOrder, refusals by
  /// OnRspOrderAction.
  virtual int ReqOrderAction(CVarneObluInputOrderActionField* pInputOrderAction,
                             int nRequestID) = 0;
  /// A query: sent on the query channel and answered by
  /// OnRspQueryMaxOrderVolume on the query-reply thread; -6 for a null record.
  virtual int ReqQueryMaxOrderVolume(CVarneObluQueryMaxOrderVolumeField* pQueryMaxOrderVolume,
                                     int nRequestID) = 0;
  /// Answered by OnRspSettlementInfoConfirm.
  virtual int ReqSettlementInfoConfirm(CVarneObluSettlementInfoConfirmField* pSettlementInfoConfirm,
                                       int nRequestID) = 0;
  /// Not provided: returns kReqRefused.
  virtual int ReqReserved21(void* pReserved, int nRequestID) = 0;
  /// Not provided: returns kReqRefused.
  virtual int ReqReserved22(void* pReserved, int nRequestID) = 0;
  /// Reported by OnRtnExecOrder; refusals by OnRspExecOrderInsert.
  virtual int ReqExecOrderInsert(CVarneObluInputExecOrderField* pInputExecOrder,
                                 int nRequestID) = 0;
  /// Reported by OnRtnExecOrder; refusals by OnRspExecOrderAction.
  virtual int ReqExecOrderAction(CVarneObluInputExecOrderActionField* pInputExecOrderAction,
                                 int nRequestID) = 0;
  /// Answered by OnRspForQuoteInsert.
  virtual int ReqForQuoteInsert(CVarneObluInputForQuoteField* pInputForQuote, int nRequestID) = 0;
  /// Reported by OnRtnQuote; refusals by OnRspQuoteInsert.
  virtual int ReqQuoteInsert(CVarneObluInputQuoteField* pInputQuote, int nRequestID) = 0;
  /// Reported by OnRtnQuote; refusals by OnRspQuoteAction.
  virtual int ReqQuoteAction(CVarneObluInputQuoteActionField* pInputQuoteAction,
                             int nRequestID) = 0;
  /// Reported by OnRtnLock; refusals by OnRspLockInsert.
  virtual int ReqLockInsert(CVarneObluInputLockField* pInputLock, int nRequestID) = 0;
  /// Reported by OnRtnCombAction; refusals by OnRspCombActionInsert.
  virtual int ReqCombActionInsert(CVarneObluInputCombActionField* pInputCombAction,
                                  int nRequestID) = 0;
  /// @}

  /// @name Queries
  /// Each is answered by the OnRspQry... operation of the same name on the
  /// query-reply thread, sent on the instance's own query channel. A null
  /// record gives -6 (kReqNullRecord), a text field holding '|' 15
  /// (kReqBadField). A query made before the login is kept and sent once the
  /// session is synchronised, except where -7 (kReqNotLoggedIn) is named.
  /// @{
  virtual int ReqQryOrder(CVarneObluQryOrderField* pQryOrder, int nRequestID) = 0;
  virtual int ReqQryTrade(CVarneObluQryTradeField* pQryTrade, int nRequestID) = 0;
  virtual int ReqQryInvestorPosition(CVarneObluQryInvestorPositionField* pQryInvestorPosition,
                                     int nRequestID) = 0;
  virtual int ReqQryTradingAccount(CVarneObluQryTradingAccountField* pQryTradingAccount,
                                   int nRequestID) = 0;
  virtual int ReqQryInvestor(CVarneObluQryInvestorField* pQryInvestor, int nRequestID) = 0;
  virtual int ReqQryTradingCode(CVarneObluQryTradingCodeField* pQryTradingCode, int nRequestID) = 0;
  /// -7 before synchronisation.
  virtual int ReqQryInstrumentMarginRate(
      CVarneObluQryInstrumentMarginRateField* pQryInstrumentMarginRate, int nRequestID) = 0;
  /// -7 before synchronisation.
  virtual int ReqQryInstrumentCommissionRate(
      CVarneObluQryInstrumentCommissionRateField* pQryInstrumentCommissionRate, int nRequestID) = 0;
  /// -7 before synchronisation.
  virtual int ReqQryExchange(CVarneObluQryExchangeField* pQryExchange, int nRequestID) = 0;
  /// -7 before synchronisation.
  virtual int ReqQryProduct(CVarneObluQryProductField* pQryProduct, int nRequestID) = 0;
  /// Answered from the instrument table; -7 before synchronisation.
  virtual int ReqQryInstrument(CVarneObluQryInstrumentField* pQryInstrument, int nRequestID) = 0;
  /// An empty InstrumentID asks for the whole exchange; -7 before
  /// synchronisation.
  virtual int ReqQryDepthMarketData(CVarneObluQryDepthMarketDataField* pQryDepthMarketData,
                                    int nRequestID) = 0;
  /// A TradingDay of six characters asks for a monthly statement; -6, -7.
  virtual int ReqQrySettlementInfo(CVarneObluQrySettlementInfoField* pQrySettlementInfo,
                                   int nRequestID) = 0;
  /// Not provided: returns kReqRefused.
  virtual int ReqQryTransferBank(void* pQryTransferBank, int nRequestID) = 0;
  /// -6, -7.
  virtual int ReqQryInvestorPositionDetail(
      CVarneObluQryInvestorPositionDetailField* pQryInvestorPositionDetail, int nRequestID) = 0;
  /// -7 before synchronisation.
  virtual int ReqQryNotice(CVarneObluQryNoticeField* pQryNotice, int nRequestID) = 0;
  /// -6, -7.
  virtual int ReqQrySettlementInfoConfirm(
      CVarneObluQrySettlementInfoConfirmField* pQrySettlementInfoConfirm, int nRequestID) = 0;
  /// -6, -7.
  virtual int ReqQryInvestorPositionCombineDetail(
      CVarneObluQryInvestorPositionCombineDetailField* pQryInvestorPositionCombineDetail,
      int nRequestID) = 0;
  /// -6, -7.
  virtual int ReqQryCFMMCTradingAccountKey(
      CVarneObluQryCFMMCTradingAccountKeyField* pQryCFMMCTradingAccountKey, int nRequestID) = 0;
  /// -6, -7.
  virtual int ReqQryEWarrantOffset(CVarneObluQryEWarrantOffsetField* pQryEWarrantOffset,
                                   int nRequestID) = 0;
  /// Not provided: returns kReqRefused.
  virtual int ReqQryInvestorProductGroupMargin(void* pQryInvestorProductGroupMargin,
                                               int nRequestID) = 0;
  /// -6, -7.
  virtual int ReqQryExchangeMarginRate(CVarneObluQryExchangeMarginRateField* pQryExchangeMarginRate,
                                       int nRequestID) = 0;
  /// Not provided: returns kReqRefused.
  virtual int ReqQryExchangeMarginRateAdjust(void* pQryExchangeMarginRateAdjust,
                                             int nRequestID) = 0;
  /// Not provided: returns kReqRefused.
  virtual int ReqQryExchangeRate(void* pQryExchangeRate, int nRequestID) = 0;
  /// Not provided: returns kReqRefused.
  virtual int ReqReserved54(void* pReserved, int nRequestID) = 0;
  virtual int ReqQryProductExchangeRate(
      CVarneObluQryProductExchangeRateField* pQryProductExchangeRate, int nRequestID) = 0;
  /// Not provided: returns kReqRefused.
  virtual int ReqReserved56(void* pReserved, int nRequestID) = 0;
  /// Not provided: returns kReqRefused.
  virtual int ReqReserved57(void* pReserved, int nRequestID) = 0;
  virtual int ReqQryOptionInstrTradeCost(
      CVarneObluQryOptionInstrTradeCostField* pQryOptionInstrTradeCost, int nRequestID) = 0;
  virtual int ReqQryOptionInstrCommRate(
      CVarneObluQryOptionInstrCommRateField* pQryOptionInstrCommRate, int nRequestID) = 0;
  virtual int ReqQryExecOrder(CVarneObluQryExecOrderField* pQryExecOrder, int nRequestID) = 0;
  virtual int ReqQryForQuote(CVarneObluQryForQuoteField* pQryForQuote, int nRequestID) = 0;
  virtual int ReqQryQuote(CVarneObluQryQuoteField* pQryQuote, int nRequestID) = 0;
  virtual int ReqQryLock(CVarneObluQryLockField* pQryLock, int nRequestID) = 0;
  virtual int ReqQryLockPosition(CVarneObluQryLockPositionField* pQryLockPosition,
                                 int nRequestID) = 0;
  virtual int ReqQryFn6256(CVarneObluQryFn6256Field* pQryFn6256, int nRequestID) = 0;
  virtual int ReqQryCombAction(CVarneObluQryCombActionField* pQryCombAction, int nRequestID) = 0;
  /// -6, -7.
  virtual int ReqQryTransferSerial(CVarneObluQryTransferSerialField* pQryTransferSerial,
                                   int nRequestID) = 0;
  /// -7 before synchronisation.
  virtual int ReqQryAccountregister(CVarneObluQryAccountregisterField* pQryAccountregister,
                                    int nRequestID) = 0;
  /// -7 before synchronisation.
  virtual int ReqQryContractBank(CVarneObluQryContractBankField* pQryContractBank,
                                 int nRequestID) = 0;
  /// Not implemented: returns kReqNotImplemented.
  virtual int ReqQryParkedOrder(CVarneObluQryParkedOrderField* pQryParkedOrder, int nRequestID) = 0;
  /// Not implemented: returns kReqNotImplemented.
  virtual int ReqQryParkedOrderAction(CVarneObluQryParkedOrderActionField* pQryParkedOrderAction,
                                      int nRequestID) = 0;
  /// -6, -7.
  virtual int ReqQryTradingNotice(CVarneObluQryTradingNoticeField* pQryTradingNotice,
                                  int nRequestID) = 0;
  /// -6, -7.
  virtual int ReqQryBrokerTradingParams(
      CVarneObluQryBrokerTradingParamsField* pQryBrokerTradingParams, int nRequestID) = 0;
  /// Answered by the library itself; -6, -7.
  virtual int ReqQryBrokerTradingAlgos(CVarneObluQryBrokerTradingAlgosField* pQryBrokerTradingAlgos,
                                       int nRequestID) = 0;
  /// Not provided: returns kReqRefused.
  virtual int ReqReserved75(void* pReserved, int nRequestID) = 0;
  /// @}

  /// @name Bank transfers
  /// -6 for a null record, -7 before synchronisation, 15 for a text holding
  /// '|'; a transfer whose Amount1 is not a finite number above zero gets -8
  /// and nothing is sent. The passwords go to the back office only: the
  /// record handed back with the answer holds neither.
  /// @{
  /// Answered by OnRspFromBankToFutureByFuture, completed by
  /// OnRtnFromBankToFutureByFuture.
  virtual int ReqFromBankToFutureByFuture(CVarneObluBankTransferField* pBankTransfer,
                                          int nRequestID) = 0;
  /// Answered by OnRspFromFutureToBankByFuture, completed by
  /// OnRtnFromFutureToBankByFuture.
  virtual int ReqFromFutureToBankByFuture(CVarneObluBankTransferField* pBankTransfer,
                                          int nRequestID) = 0;
  /// Answered by OnRspQueryBankAccountMoneyByFuture (query-reply thread).
  /// The balance that follows (OnRtnQueryBankAccountMoneyByFuture) is not
  /// polled for in this build.
  virtual int ReqQueryBankAccountMoneyByFuture(CVarneObluBankAccountQueryField* pBankAccountQuery,
                                               int nRequestID) = 0;
  /// @}

  /// Makes an extension interface bound to this instance and stores pSpi as
  /// its callback object: nApiType 0 takes a CQZCosSpi* and returns a
  /// CQZCosApi*, 1 a CQZOptionSpi* and a CQZOptionApi*, 2 a CQZVocSpi* and a
  /// CQZVocApi*. Returns null, storing nothing, for a null pSpi or another
  /// kind. Each call makes a new object and replaces the callback of its
  /// kind (answers go to the last one stored); earlier objects stay usable.
  /// The instance owns every object it made and frees them with itself
  /// after Release: do not use them afterwards, and never free them through
  /// their interface. Once Release has returned no callback object of the
  /// instance is called any more.
  ///
  /// pSpi must point at the callback interface itself: convert a derived
  /// object to CQZCosSpi* (etc.) before it becomes void*, or use the typed
  /// helpers below, which do so.
  virtual void* LoadExtApi(void* pSpi, int nApiType) = 0;

  /// @name Typed forms of LoadExtApi
  /// @{
  CQZCosApi* LoadCosApi(CQZCosSpi* pSpi) { return static_cast<CQZCosApi*>(LoadExtApi(pSpi, 0)); }
  CQZOptionApi* LoadOptionApi(CQZOptionSpi* pSpi) {
    return static_cast<CQZOptionApi*>(LoadExtApi(pSpi, 1));
  }
  CQZVocApi* LoadVocApi(CQZVocSpi* pSpi) { return static_cast<CQZVocApi*>(LoadExtApi(pSpi, 2)); }
  /// @}

 protected:
  // Not virtual, and not public: end an instance with Release.
  ~CVarneObluTraderApi();
};

}  // namespace QuazmereAPI

#endif  // QZ_TRADE_API_H
