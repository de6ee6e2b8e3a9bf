#include "api/trader_api_impl.h"

#include <cstring>

#include "api/trader_api_mgr.h"
#include "runtime/text_utils.h"

CTraderApiImpl::CTraderApiImpl(CTraderApiMgr* mgr, const SQZFSessionField& session,
                               const char* flowPath)
    : mgr_(mgr), session_(session) {
  SafeStrCopy(flowPath_, flowPath != nullptr ? flowPath : "", sizeof(flowPath_) - 1);
  dataMgr_ = std::make_unique<CTraderDataMgr>(&session_, flowPath_,
                                              mgr_ != nullptr ? mgr_->GetQueues() : nullptr);
}

CTraderApiImpl::~CTraderApiImpl() = default;

void CTraderApiImpl::Release() {
  // Nothing of this object may be touched after the call: the manager may
  // have deleted it.
  if (mgr_ != nullptr) mgr_->ReleaseTraderApi(session_.InstanceNo);
}

// --- filled in by later work ----------------------------------------------
int CTraderApiImpl::Init() { return -1; }
int CTraderApiImpl::Join() { return -1; }
const char* CTraderApiImpl::GetTradingDay() { return ""; }
void CTraderApiImpl::RegisterFront(const char* /*pszFrontAddress*/) {}
void CTraderApiImpl::RegisterNameServer(const char* /*pszNsAddress*/) {}
void CTraderApiImpl::RegisterFensUserInfo(CVarneObluFensUserInfoField* /*pFensUserInfo*/) {}
void CTraderApiImpl::RegisterSpi(QuazmereAPI::CVarneObluTraderSpi* pSpi) { spi_.store(pSpi); }
void CTraderApiImpl::SubscribePrivateTopic(int /*nResumeType*/) {}
void CTraderApiImpl::SubscribePublicTopic(int /*nResumeType*/) {}
int CTraderApiImpl::ReqAuthenticate(void* /*pReqAuthenticate*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqUserLogin(CVarneObluReqUserLoginField* /*pReqUserLogin*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqUserLogout(CVarneObluUserLogoutField* /*pUserLogout*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqUserPasswordUpdate(CVarneObluUserPasswordUpdateField* /*pUserPasswordUpdate*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqTradingAccountPasswordUpdate(CVarneObluTradingAccountPasswordUpdateField* /*pTradingAccountPasswordUpdate*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqOrderInsert(CVarneObluInputOrderField* /*pInputOrder*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqReserved16(void* /*pReserved*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqReserved17(void* /*pReserved*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqOrderAction(CVarneObluInputOrderActionField* /*pInputOrderAction*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQueryMaxOrderVolume(CVarneObluQueryMaxOrderVolumeField* /*pQueryMaxOrderVolume*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqSettlementInfoConfirm(CVarneObluSettlementInfoConfirmField* /*pSettlementInfoConfirm*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqReserved21(void* /*pReserved*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqReserved22(void* /*pReserved*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqExecOrderInsert(CVarneObluInputExecOrderField* /*pInputExecOrder*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqExecOrderAction(CVarneObluInputExecOrderActionField* /*pInputExecOrderAction*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqForQuoteInsert(CVarneObluInputForQuoteField* /*pInputForQuote*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQuoteInsert(CVarneObluInputQuoteField* /*pInputQuote*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQuoteAction(CVarneObluInputQuoteActionField* /*pInputQuoteAction*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqLockInsert(CVarneObluInputLockField* /*pInputLock*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqCombActionInsert(CVarneObluInputCombActionField* /*pInputCombAction*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQryOrder(CVarneObluQryOrderField* /*pQryOrder*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQryTrade(CVarneObluQryTradeField* /*pQryTrade*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQryInvestorPosition(CVarneObluQryInvestorPositionField* /*pQryInvestorPosition*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQryTradingAccount(CVarneObluQryTradingAccountField* /*pQryTradingAccount*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQryInvestor(CVarneObluQryInvestorField* /*pQryInvestor*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQryTradingCode(CVarneObluQryTradingCodeField* /*pQryTradingCode*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQryInstrumentMarginRate(CVarneObluQryInstrumentMarginRateField* /*pQryInstrumentMarginRate*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQryInstrumentCommissionRate(CVarneObluQryInstrumentCommissionRateField* /*pQryInstrumentCommissionRate*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQryExchange(CVarneObluQryExchangeField* /*pQryExchange*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQryProduct(CVarneObluQryProductField* /*pQryProduct*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQryInstrument(CVarneObluQryInstrumentField* /*pQryInstrument*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQryDepthMarketData(CVarneObluQryDepthMarketDataField* /*pQryDepthMarketData*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQrySettlementInfo(CVarneObluQrySettlementInfoField* /*pQrySettlementInfo*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQryTransferBank(void* /*pQryTransferBank*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQryInvestorPositionDetail(CVarneObluQryInvestorPositionDetailField* /*pQryInvestorPositionDetail*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQryNotice(CVarneObluQryNoticeField* /*pQryNotice*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQrySettlementInfoConfirm(CVarneObluQrySettlementInfoConfirmField* /*pQrySettlementInfoConfirm*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQryInvestorPositionCombineDetail(CVarneObluQryInvestorPositionCombineDetailField* /*pQryInvestorPositionCombineDetail*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQryCFMMCTradingAccountKey(CVarneObluQryCFMMCTradingAccountKeyField* /*pQryCFMMCTradingAccountKey*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQryEWarrantOffset(CVarneObluQryEWarrantOffsetField* /*pQryEWarrantOffset*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQryInvestorProductGroupMargin(void* /*pQryInvestorProductGroupMargin*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQryExchangeMarginRate(CVarneObluQryExchangeMarginRateField* /*pQryExchangeMarginRate*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQryExchangeMarginRateAdjust(void* /*pQryExchangeMarginRateAdjust*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQryExchangeRate(void* /*pQryExchangeRate*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqReserved54(void* /*pReserved*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQryProductExchangeRate(CVarneObluQryProductExchangeRateField* /*pQryProductExchangeRate*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqReserved56(void* /*pReserved*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqReserved57(void* /*pReserved*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQryOptionInstrTradeCost(CVarneObluQryOptionInstrTradeCostField* /*pQryOptionInstrTradeCost*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQryOptionInstrCommRate(CVarneObluQryOptionInstrCommRateField* /*pQryOptionInstrCommRate*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQryExecOrder(CVarneObluQryExecOrderField* /*pQryExecOrder*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQryForQuote(CVarneObluQryForQuoteField* /*pQryForQuote*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQryQuote(CVarneObluQryQuoteField* /*pQryQuote*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQryLock(CVarneObluQryLockField* /*pQryLock*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQryLockPosition(CVarneObluQryLockPositionField* /*pQryLockPosition*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQryFn6256(CVarneObluQryFn6256Field* /*pQryFn6256*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQryCombAction(CVarneObluQryCombActionField* /*pQryCombAction*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQryTransferSerial(CVarneObluQryTransferSerialField* /*pQryTransferSerial*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQryAccountregister(CVarneObluQryAccountregisterField* /*pQryAccountregister*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQryContractBank(CVarneObluQryContractBankField* /*pQryContractBank*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQryParkedOrder(CVarneObluQryParkedOrderField* /*pQryParkedOrder*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQryParkedOrderAction(CVarneObluQryParkedOrderActionField* /*pQryParkedOrderAction*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQryTradingNotice(CVarneObluQryTradingNoticeField* /*pQryTradingNotice*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQryBrokerTradingParams(CVarneObluQryBrokerTradingParamsField* /*pQryBrokerTradingParams*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQryBrokerTradingAlgos(CVarneObluQryBrokerTradingAlgosField* /*pQryBrokerTradingAlgos*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqReserved75(void* /*pReserved*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqFromBankToFutureByFuture(CVarneObluBankTransferField* /*pBankTransfer*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqFromFutureToBankByFuture(CVarneObluBankTransferField* /*pBankTransfer*/, int /*nRequestID*/) { return -1; }
int CTraderApiImpl::ReqQueryBankAccountMoneyByFuture(CVarneObluBankAccountQueryField* /*pBankAccountQuery*/, int /*nRequestID*/) { return -1; }
void* CTraderApiImpl::LoadExtApi(void* /*pSpi*/, int /*nApiType*/) { return nullptr; }
