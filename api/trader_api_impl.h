// CTraderApiImpl: one trader session, the object behind the interface
// pointer that CreateObluTraderApi hands out.
//
// Made by the manager from a filled session block; it keeps its own copy of
// the block and makes its data manager. Release goes through the manager,
// which deletes the object once no worker thread holds it any more.
//
// Request methods (files api/trader_lifecycle.cpp, trader_login.cpp,
// trader_orders.cpp, trader_inserts.cpp): each writes its trace line first,
// makes its checks, builds one message record with BuildRequestRecord and
// queues it; nothing waits for the network. Results: 0 queued, 1 the queue
// stayed full for 3000 ms (Init: the reverse), -4 to -8 a common local error
// (also answered on queue 2), -1 not provided or a login refused locally.
//
// Caller input is never trusted to be terminated or free of separators:
//  - every caller text is read within its field's width;
//  - a request whose record holds a "|" in a text field, or whose code
//    characters would print as NUL, is refused with 15 before anything is
//    queued (the login's answer to a "|"), since either would shift or cut
//    the fields the back office reads;
//  - the login's record area on the queue carries no password: the login
//    text carries it to the trade channel and the login block keeps it for
//    later request headers.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QZCosApi.h"
#include "QZOptionApi.h"
#include "QZTradeApi.h"
#include "QZVocApi.h"
#include "runtime/locks.h"
#include "session/datamgr/session_field.h"
#include "session/datamgr/trader_data_mgr.h"
#include "workers/core/worker_session.h"

class CTraderApiMgr;
namespace qz::records {
struct RecordDesc;
}
class CCosApiImpl;
class COptionApiImpl;
class CVocApiImpl;
namespace qz::ext {
class CExtContext;
}

class CTraderApiImpl final : public QuazmereAPI::CVarneObluTraderApi, public CWorkerSession {
 public:
  // mgr: the manager that made the instance and releases it (not owned).
  CTraderApiImpl(CTraderApiMgr* mgr, const SQZFSessionField& session, const char* flowPath);
  ~CTraderApiImpl();
  CTraderApiImpl(const CTraderApiImpl&) = delete;
  CTraderApiImpl& operator=(const CTraderApiImpl&) = delete;

  int GetInstanceNo() const override { return session_.InstanceNo; }
  int GetChannelNo() const override { return session_.ChannelNo; }
  SQZFSessionField* GetSession() { return &session_; }
  CTraderDataMgr* GetDataMgr() override { return dataMgr_.get(); }
  const char* GetFlowPath() const { return flowPath_; }
  // The trader callback object set by RegisterSpi (null before).
  QuazmereAPI::CVarneObluTraderSpi* GetSpi() const { return spi_.load(std::memory_order_acquire); }
  QuazmereAPI::CVarneObluTraderSpi* RegisteredTraderSpi() const override { return GetSpi(); }
  // The callback objects of the three extension interfaces, as the last
  // LoadExtApi of each kind stored them (null before).
  QuazmereAPI::CQZCosSpi* RegisteredCosSpi() const override { return cosSpi_.load(std::memory_order_acquire); }
  QuazmereAPI::CQZOptionSpi* RegisteredOptionSpi() const override {
    return optionSpi_.load(std::memory_order_acquire);
  }
  QuazmereAPI::CQZVocSpi* RegisteredVocSpi() const override { return vocSpi_.load(std::memory_order_acquire); }

  // Ends the session: hands it to the manager's ReleaseTraderApi. The
  // program must not use the pointer afterwards. Allowed inside a callback
  // (see CTraderApiMgr::ReleaseTraderApi).
  void Release() override;

  // Registrations, the two topic subscriptions, the login and logout, the
  // password changes, the trade requests, the queries (api/trader_queries.cpp)
  // and the bank transfers (api/trader_bank.cpp).
  int Init() override;
  int Join() override;
  const char* GetTradingDay() override;
  void RegisterFront(const char* pszFrontAddress) override;
  void RegisterNameServer(const char* pszNsAddress) override;
  void RegisterFensUserInfo(CVarneObluFensUserInfoField* pFensUserInfo) override;
  void RegisterSpi(QuazmereAPI::CVarneObluTraderSpi* pSpi) override;
  void SubscribePrivateTopic(int nResumeType) override;
  void SubscribePublicTopic(int nResumeType) override;
  int ReqAuthenticate(void* pReqAuthenticate, int nRequestID) override;
  int ReqUserLogin(CVarneObluReqUserLoginField* pReqUserLogin, int nRequestID) override;
  int ReqUserLogout(CVarneObluUserLogoutField* pUserLogout, int nRequestID) override;
  int ReqUserPasswordUpdate(CVarneObluUserPasswordUpdateField* pUserPasswordUpdate, int nRequestID) override;
  int ReqTradingAccountPasswordUpdate( CVarneObluTradingAccountPasswordUpdateField* pTradingAccountPasswordUpdate, int nRequestID) override;
  int ReqOrderInsert(CVarneObluInputOrderField* pInputOrder, int nRequestID) override;
  int ReqReserved16(void* pReserved, int nRequestID) override;
  int ReqReserved17(void* pReserved, int nRequestID) override;
  int ReqOrderAction(CVarneObluInputOrderActionField* pInputOrderAction, int nRequestID) override;
  int ReqQueryMaxOrderVolume(CVarneObluQueryMaxOrderVolumeField* pQueryMaxOrderVolume, int nRequestID) override;
  int ReqSettlementInfoConfirm(CVarneObluSettlementInfoConfirmField* pSettlementInfoConfirm, int nRequestID) override;
  int ReqReserved21(void* pReserved, int nRequestID) override;
  int ReqReserved22(void* pReserved, int nRequestID) override;
  int ReqExecOrderInsert(CVarneObluInputExecOrderField* pInputExecOrder, int nRequestID) override;
  int ReqExecOrderAction(CVarneObluInputExecOrderActionField* pInputExecOrderAction, int nRequestID) override;
  int ReqForQuoteInsert(CVarneObluInputForQuoteField* pInputForQuote, int nRequestID) override;
  int ReqQuoteInsert(CVarneObluInputQuoteField* pInputQuote, int nRequestID) override;
  int ReqQuoteAction(CVarneObluInputQuoteActionField* pInputQuoteAction, int nRequestID) override;
  int ReqLockInsert(CVarneObluInputLockField* pInputLock, int nRequestID) override;
  int ReqCombActionInsert(CVarneObluInputCombActionField* pInputCombAction, int nRequestID) override;
  int ReqQryOrder(CVarneObluQryOrderField* pQryOrder, int nRequestID) override;
  int ReqQryTrade(CVarneObluQryTradeField* pQryTrade, int nRequestID) override;
  int ReqQryInvestorPosition(CVarneObluQryInvestorPositionField* pQryInvestorPosition, int nRequestID) override;
  int ReqQryTradingAccount(CVarneObluQryTradingAccountField* pQryTradingAccount, int nRequestID) override;
  int ReqQryInvestor(CVarneObluQryInvestorField* pQryInvestor, int nRequestID) override;
  int ReqQryTradingCode(CVarneObluQryTradingCodeField* pQryTradingCode, int nRequestID) override;
  int ReqQryInstrumentMarginRate( CVarneObluQryInstrumentMarginRateField* pQryInstrumentMarginRate, int nRequestID) override;
  int ReqQryInstrumentCommissionRate( CVarneObluQryInstrumentCommissionRateField* pQryInstrumentCommissionRate, int nRequestID) override;
  int ReqQryExchange(CVarneObluQryExchangeField* pQryExchange, int nRequestID) override;
  int ReqQryProduct(CVarneObluQryProductField* pQryProduct, int nRequestID) override;
  int ReqQryInstrument(CVarneObluQryInstrumentField* pQryInstrument, int nRequestID) override;
  int ReqQryDepthMarketData(CVarneObluQryDepthMarketDataField* pQryDepthMarketData, int nRequestID) override;
  int ReqQrySettlementInfo(CVarneObluQrySettlementInfoField* pQrySettlementInfo, int nRequestID) override;
  int ReqQryTransferBank(void* pQryTransferBank, int nRequestID) override;
  int ReqQryInvestorPositionDetail( CVarneObluQryInvestorPositionDetailField* pQryInvestorPositionDetail, int nRequestID) override;
  int ReqQryNotice(CVarneObluQryNoticeField* pQryNotice, int nRequestID) override;
  int ReqQrySettlementInfoConfirm( CVarneObluQrySettlementInfoConfirmField* pQrySettlementInfoConfirm, int nRequestID) override;
  int ReqQryInvestorPositionCombineDetail( CVarneObluQryInvestorPositionCombineDetailField* pQryInvestorPositionCombineDetail, int nRequestID) override;
  int ReqQryCFMMCTradingAccountKey( CVarneObluQryCFMMCTradingAccountKeyField* pQryCFMMCTradingAccountKey, int nRequestID) override;
  int ReqQryEWarrantOffset(CVarneObluQryEWarrantOffsetField* pQryEWarrantOffset, int nRequestID) override;
  int ReqQryInvestorProductGroupMargin(void* pQryInvestorProductGroupMargin, int nRequestID) override;
  int ReqQryExchangeMarginRate(CVarneObluQryExchangeMarginRateField* pQryExchangeMarginRate, int nRequestID) override;
  int ReqQryExchangeMarginRateAdjust(void* pQryExchangeMarginRateAdjust, int nRequestID) override;
  int ReqQryExchangeRate(void* pQryExchangeRate, int nRequestID) override;
  int ReqReserved54(void* pReserved, int nRequestID) override;
  int ReqQryProductExchangeRate( CVarneObluQryProductExchangeRateField* pQryProductExchangeRate, int nRequestID) override;
  int ReqReserved56(void* pReserved, int nRequestID) override;
  int ReqReserved57(void* pReserved, int nRequestID) override;
  int ReqQryOptionInstrTradeCost( CVarneObluQryOptionInstrTradeCostField* pQryOptionInstrTradeCost, int nRequestID) override;
  int ReqQryOptionInstrCommRate( CVarneObluQryOptionInstrCommRateField* pQryOptionInstrCommRate, int nRequestID) override;
  int ReqQryExecOrder(CVarneObluQryExecOrderField* pQryExecOrder, int nRequestID) override;
  int ReqQryForQuote(CVarneObluQryForQuoteField* pQryForQuote, int nRequestID) override;
  int ReqQryQuote(CVarneObluQryQuoteField* pQryQuote, int nRequestID) override;
  int ReqQryLock(CVarneObluQryLockField* pQryLock, int nRequestID) override;
  int ReqQryLockPosition(CVarneObluQryLockPositionField* pQryLockPosition, int nRequestID) override;
  int ReqQryFn6256(CVarneObluQryFn6256Field* pQryFn6256, int nRequestID) override;
  int ReqQryCombAction(CVarneObluQryCombActionField* pQryCombAction, int nRequestID) override;
  int ReqQryTransferSerial(CVarneObluQryTransferSerialField* pQryTransferSerial, int nRequestID) override;
  int ReqQryAccountregister(CVarneObluQryAccountregisterField* pQryAccountregister, int nRequestID) override;
  int ReqQryContractBank(CVarneObluQryContractBankField* pQryContractBank, int nRequestID) override;
  int ReqQryParkedOrder(CVarneObluQryParkedOrderField* pQryParkedOrder, int nRequestID) override;
  int ReqQryParkedOrderAction(CVarneObluQryParkedOrderActionField* pQryParkedOrderAction, int nRequestID) override;
  int ReqQryTradingNotice(CVarneObluQryTradingNoticeField* pQryTradingNotice, int nRequestID) override;
  int ReqQryBrokerTradingParams( CVarneObluQryBrokerTradingParamsField* pQryBrokerTradingParams, int nRequestID) override;
  int ReqQryBrokerTradingAlgos(CVarneObluQryBrokerTradingAlgosField* pQryBrokerTradingAlgos, int nRequestID) override;
  int ReqReserved75(void* pReserved, int nRequestID) override;
  int ReqFromBankToFutureByFuture(CVarneObluBankTransferField* pBankTransfer, int nRequestID) override;
  int ReqFromFutureToBankByFuture(CVarneObluBankTransferField* pBankTransfer, int nRequestID) override;
  int ReqQueryBankAccountMoneyByFuture(CVarneObluBankAccountQueryField* pBankAccountQuery, int nRequestID) override;
  // Kind 0, 1, 2: a new conditional-order, option or further-requests
  // object, owned by this instance (freed with it after Release), and the
  // callback object stored for that kind; null for a null callback object
  // or any other kind, nothing stored.
  void* LoadExtApi(void* pSpi, int nApiType) override;

  // The request text of a queued query, printed as it is sent (see
  // api/query_texts.h).
  bool BuildQueryText(SQZFMsgField& record) override;

 private:
  // The common steps of a query: a null record is answered with local error
  // 6; a record holding "|" is refused with 15; with needsLogin a session
  // that is not synchronised gets local error 7; otherwise the record goes
  // to the query-request queue without its text (0 queued, 1 full).
  int SubmitQuery(const char* method, int functionNo, int requestId, const void* record, std::size_t size,
                  const qz::records::RecordDesc& desc, bool needsLogin, char isLast);
  template <typename Record>
  int Query(const char* method, int functionNo, int requestId, const Record* record, bool needsLogin,
            char isLast = 0);
  // A bank transfer (amount given) or the balance query (amount null).
  template <typename Record>
  int BankRequest(const char* method, int functionNo, int requestId, const Record* record, const char* kind,
                  const double* amount);
  // The bank account registered for the first three characters of bankId,
  // when the login loaded the registers; at most 40 characters.
  std::string RegisteredBankAccount(const char* bankId);
  // The extension objects build their requests as the trader's own methods
  // do: the same queueing, reference rule and reference triple.
  friend class CCosApiImpl;
  friend class COptionApiImpl;
  friend class CVocApiImpl;
  friend class qz::ext::CExtContext;

  // Pushes a built record on queueNo with the usual 3000 ms wait: true when
  // queued.
  bool Push(int queueNo, const SQZFMsgField& record);
  // Queues a request on the trade-request queue: 0 queued, 1 full.
  int QueueTrade(const SQZFMsgField& record);
  // The reference check of the insert methods for `kind`, the session's keys
  // and the caller's references. On a refusal the record goes to the
  // trade-reply queue with code 15 and *result is 0 (1 when that queue stayed
  // full); false then. Otherwise *ref holds the reference the request carries.
  bool CheckReference(SQZFMsgField& record, char kind, const std::string& ref1,
                      const std::string& ref2, const std::string& ref3, std::string* ref,
                      int* result);
  // The refusal step of CheckReference alone: code 15 and its text on the
  // trade-reply queue. 0 when queued, 1 when that queue stayed full.
  int RefuseReference(SQZFMsgField& record);
  // "%d#%d#%s" of the session's FrontID and SessionID and a reference.
  std::string ReferenceTriple(const std::string& ref) const;

  CTraderApiMgr* const mgr_;
  SQZFSessionField session_;
  char flowPath_[260];
  std::unique_ptr<CTraderDataMgr> dataMgr_;  // after session_: it points at it
  // Set on the caller's thread, read by the worker threads.
  std::atomic<QuazmereAPI::CVarneObluTraderSpi*> spi_{nullptr};
  std::atomic<QuazmereAPI::CQZCosSpi*> cosSpi_{nullptr};
  std::atomic<QuazmereAPI::CQZOptionSpi*> optionSpi_{nullptr};
  std::atomic<QuazmereAPI::CQZVocSpi*> vocSpi_{nullptr};
  // Every extension object LoadExtApi made: each stays usable until the
  // instance goes. Declared after dataMgr_ and session_, which they point at.
  CSectionLock extLock_;
  std::vector<std::unique_ptr<CCosApiImpl>> cosApis_ QZ_GUARDED_BY(extLock_);
  std::vector<std::unique_ptr<COptionApiImpl>> optionApis_ QZ_GUARDED_BY(extLock_);
  std::vector<std::unique_ptr<CVocApiImpl>> vocApis_ QZ_GUARDED_BY(extLock_);
};
