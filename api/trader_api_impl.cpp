#include "api/trader_api_impl.h"

#include <cstring>

#include "api/cos_api_impl.h"
#include "api/option_api_impl.h"
#include "api/trader_api_mgr.h"
#include "api/voc_api_impl.h"
#include "runtime/text_utils.h"

CTraderApiImpl::CTraderApiImpl(CTraderApiMgr* mgr, const SQZFSessionField& session,
                               const char* flowPath)
    : mgr_(mgr), session_(session) {
  SafeStrCopy(flowPath_, flowPath != nullptr ? flowPath : "", sizeof(flowPath_) - 1);
  dataMgr_ = std::make_unique<CTraderDataMgr>(&session_, flowPath_,
                                              mgr_ != nullptr ? mgr_->GetQueues() : nullptr);
}

CTraderApiImpl::~CTraderApiImpl() = default;

// --- filled in by later work: queries and bank transfers -------------------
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
