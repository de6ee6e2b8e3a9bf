/*
 * Carries trace calls made through the ITraceSink interface over to CTraderLog. One class
 * overrides the interface's methods, and each override hands its arguments straight on within the
 * same call, with no queue, lock or copy in between. Login, order, transfer and similar events are
 * written out by hand, while the query responses are generated from two macro lists. Callers reach
 * the class only through ApiTraceSink(), which hands out one shared object as an ITraceSink
 * reference, so they need no knowledge of CTraderLog.
 */
#include "api/worker_trace.h"

#include "api/trader_log.h"

namespace {

// Stateless adapter: it has no fields, so one instance can serve several threads without guarding
// anything of its own; any ordering between concurrent calls is up to CTraderLog. The override on
// each method makes the compiler reject a signature that has drifted from ITraceSink, instead of
// quietly adding an unrelated overload.
class CApiTraceSink final : public ITraceSink {
 public:
  // The text goes in as an argument to "%s", not as the format itself, so a percent sign in it, as
  // in "50% done", is printed and not read as a conversion.
  void LogError(const char* text) override { CTraderLog::LogError("%s", text); }
  // The CTraderLog:: qualifier matters here and in the methods below: they share their names with
  // the functions they call, so without it each would call itself without end.
  void OnFrontConnected_Log() override { CTraderLog::OnFrontConnected_Log(); }
  void OnFrontDisconnected_Log(int nReason) override { CTraderLog::OnFrontDisconnected_Log(nReason); }
  // The record pointer is passed on unchecked and is not kept after the call returns, so this
  // layer needs the record to live only that long.
  void OnRtnOrder_Log(const CVarneObluOrderField* pOrder) override { CTraderLog::OnRtnOrder_Log(pOrder); }
  void OnRtnTrade_Log(const CVarneObluTradeField* pTrade) override { CTraderLog::OnRtnTrade_Log(pTrade); }
  void OnRtnExecOrder_Log(const CVarneObluExecOrderField* pExecOrder) override {
    CTraderLog::OnRtnExecOrder_Log(pExecOrder);
  }
  void OnRtnLock_Log(const CVarneObluLockField* pLock) override { CTraderLog::OnRtnLock_Log(pLock); }
  void OnRtnCombAction_Log(const CVarneObluCombActionField* pCombAction) override {
    CTraderLog::OnRtnCombAction_Log(pCombAction);
  }
  // Overload of the method above, chosen by the record's type. A literal nullptr would fit both
  // overloads equally and fail to compile, so such a call needs a typed pointer.
  void OnRtnCombAction_Log(const CQZCombActionField* pCombAction) override {
    CTraderLog::OnRtnCombAction_Log(pCombAction);
  }
  // The response methods share this shape: record, result info, request number and last-part flag
  // go through in the same order and unchanged. A response in several parts gives one call per
  // part, since nothing is gathered here.
  void OnRspUserLogin_Log(const CVarneObluRspUserLoginField* pRspUserLogin, const CVarneObluRspInfoField* pRspInfo,
                          int nRequestID, bool bIsLast) override {
    CTraderLog::OnRspUserLogin_Log(pRspUserLogin, pRspInfo, nRequestID, bIsLast);
  }
  void OnRspUserLogout_Log(const CVarneObluUserLogoutField* pUserLogout, const CVarneObluRspInfoField* pRspInfo,
                           int nRequestID, bool bIsLast) override {
    CTraderLog::OnRspUserLogout_Log(pUserLogout, pRspInfo, nRequestID, bIsLast);
  }
  void OnRspUserPasswordUpdate_Log(const CVarneObluUserPasswordUpdateField* pUserPasswordUpdate,
                                   const CVarneObluRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override {
    CTraderLog::OnRspUserPasswordUpdate_Log(pUserPasswordUpdate, pRspInfo, nRequestID, bIsLast);
  }
  void OnRspTradingAccountPasswordUpdate_Log(
      const CVarneObluTradingAccountPasswordUpdateField* pTradingAccountPasswordUpdate,
      const CVarneObluRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override {
    CTraderLog::OnRspTradingAccountPasswordUpdate_Log(pTradingAccountPasswordUpdate, pRspInfo, nRequestID,
                                                      bIsLast);
  }
  void OnRspOrderInsert_Log(const CVarneObluInputOrderField* pInputOrder, const CVarneObluRspInfoField* pRspInfo,
                            int nRequestID, bool bIsLast) override {
    CTraderLog::OnRspOrderInsert_Log(pInputOrder, pRspInfo, nRequestID, bIsLast);
  }
  void OnRspOrderAction_Log(const CVarneObluInputOrderActionField* pInputOrderAction,
                            const CVarneObluRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override {
    CTraderLog::OnRspOrderAction_Log(pInputOrderAction, pRspInfo, nRequestID, bIsLast);
  }
  void OnRspSettlementInfoConfirm_Log(const CVarneObluSettlementInfoConfirmField* pSettlementInfoConfirm,
                                      const CVarneObluRspInfoField* pRspInfo, int nRequestID,
                                      bool bIsLast) override {
    CTraderLog::OnRspSettlementInfoConfirm_Log(pSettlementInfoConfirm, pRspInfo, nRequestID, bIsLast);
  }
  void OnRspExecOrderInsert_Log(const CVarneObluInputExecOrderField* pInputExecOrder,
                                const CVarneObluRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override {
    CTraderLog::OnRspExecOrderInsert_Log(pInputExecOrder, pRspInfo, nRequestID, bIsLast);
  }
  void OnRspExecOrderAction_Log(const CVarneObluInputExecOrderActionField* pInputExecOrderAction,
                                const CVarneObluRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override {
    CTraderLog::OnRspExecOrderAction_Log(pInputExecOrderAction, pRspInfo, nRequestID, bIsLast);
  }
  void OnRspForQuoteInsert_Log(const CVarneObluInputForQuoteField* pInputForQuote,
                               const CVarneObluRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override {
    CTraderLog::OnRspForQuoteInsert_Log(pInputForQuote, pRspInfo, nRequestID, bIsLast);
  }
  void OnRspQuoteInsert_Log(const CVarneObluInputQuoteField* pInputQuote, const CVarneObluRspInfoField* pRspInfo,
                            int nRequestID, bool bIsLast) override {
    CTraderLog::OnRspQuoteInsert_Log(pInputQuote, pRspInfo, nRequestID, bIsLast);
  }
  void OnRspQuoteAction_Log(const CVarneObluInputQuoteActionField* pInputQuoteAction,
                            const CVarneObluRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override {
    CTraderLog::OnRspQuoteAction_Log(pInputQuoteAction, pRspInfo, nRequestID, bIsLast);
  }
  void OnRspLockInsert_Log(const CVarneObluInputLockField* pInputLock, const CVarneObluRspInfoField* pRspInfo,
                           int nRequestID, bool bIsLast) override {
    CTraderLog::OnRspLockInsert_Log(pInputLock, pRspInfo, nRequestID, bIsLast);
  }
  // This method and the next take the same record type, so the compiler would not notice if their
  // targets were swapped; only the names keep the two transfer directions apart.
  void OnRspFromBankToFutureByFuture_Log(const CVarneObluBankTransferField* pBankTransfer,
                                         const CVarneObluRspInfoField* pRspInfo, int nRequestID,
                                         bool bIsLast) override {
    CTraderLog::OnRspFromBankToFutureByFuture_Log(pBankTransfer, pRspInfo, nRequestID, bIsLast);
  }
  void OnRspFromFutureToBankByFuture_Log(const CVarneObluBankTransferField* pBankTransfer,
                                         const CVarneObluRspInfoField* pRspInfo, int nRequestID,
                                         bool bIsLast) override {
    CTraderLog::OnRspFromFutureToBankByFuture_Log(pBankTransfer, pRspInfo, nRequestID, bIsLast);
  }
// Turns one list entry into one override. An entry (OnRspX, RecordX) becomes OnRspX_Log(const
// RecordX*, ...) calling CTraderLog::OnRspX_Log, so a new entry needs a matching virtual in
// ITraceSink and a matching function in CTraderLog, or the build fails. Keep // comments out of
// the body: the trailing backslashes would join the following lines to them.
#define QZ_FORWARD_QUERY_TRACE(name, Record)                                                                  \
  void name##_Log(const Record* record, const CVarneObluRspInfoField* pRspInfo, int nRequestID, bool bIsLast) \
      override {                                                                                              \
    CTraderLog::name##_Log(record, pRspInfo, nRequestID, bIsLast);                                            \
  }
  // Both lists expand inside the class body, so their entries become ordinary members. They must
  // come before the #undef, which keeps the helper macro from leaking further.
  QZ_QUERY_RESPONSES(QZ_FORWARD_QUERY_TRACE)
  QZ_EXT_QUERY_RESPONSES(QZ_FORWARD_QUERY_TRACE)
#undef QZ_FORWARD_QUERY_TRACE
  void OnRspInsertProfitAndLossOrder_Log(const CQZProfitAndLossOrderField* pProfitAndLossOrder,
                                         const CVarneObluRspInfoField* pRspInfo, int nRequestID,
                                         bool bIsLast) override {
    CTraderLog::OnRspInsertProfitAndLossOrder_Log(pProfitAndLossOrder, pRspInfo, nRequestID, bIsLast);
  }
  void OnRspRemoveProfitAndLossOrder_Log(const CQZProfitAndLossOrderActionField* pProfitAndLossOrderAction,
                                         const CVarneObluRspInfoField* pRspInfo, int nRequestID,
                                         bool bIsLast) override {
    // Goes through the common logger, which gets the event's name as a string. The compiler can't
    // check that literal, so a rename of the method has to be repeated here by hand.
    CTraderLog::OnRspCommon_Log("OnRspRemoveProfitAndLossOrder", pProfitAndLossOrderAction, pRspInfo, nRequestID,
                                bIsLast);
  }
  void OnRspBulkCancelOrder_Log(const CQZBulkCancelOrderField* pBulkCancelOrder,
                                const CVarneObluRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override {
    CTraderLog::OnRspBulkCancelOrder_Log(pBulkCancelOrder, pRspInfo, nRequestID, bIsLast);
  }
};

}  // namespace

// The sink is built on the first call, and the language guarantees that this happens once even if
// several threads arrive together. Later calls return the same object, which the caller must not
// delete.
ITraceSink& ApiTraceSink() {
  static CApiTraceSink sink;
  return sink;
}
