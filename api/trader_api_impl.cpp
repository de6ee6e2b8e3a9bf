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
  dataMgr_ = std::make_unique<CTraderDataMgr>(&session_, flowPath_, mgr_ != nullptr ? mgr_->GetQueues() : nullptr,
                                              mgr_ != nullptr ? &mgr_->Channel() : nullptr);
}

CTraderApiImpl::~CTraderApiImpl() = default;

// --- filled in by later work: queries and bank transfers -------------------
int CTraderApiImpl::ReqQryOrder(CVarneObluQryOrderField* /*pQryOrder*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqQryTrade(CVarneObluQryTradeField* /*pQryTrade*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqQryInvestorPosition(CVarneObluQryInvestorPositionField* /*pQryInvestorPosition*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqQryTradingAccount(CVarneObluQryTradingAccountField* /*pQryTradingAccount*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqQryInvestor(CVarneObluQryInvestorField* /*pQryInvestor*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqQryTradingCode(CVarneObluQryTradingCodeField* /*pQryTradingCode*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqQryInstrumentMarginRate(CVarneObluQryInstrumentMarginRateField* /*pQryInstrumentMarginRate*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqQryInstrumentCommissionRate(CVarneObluQryInstrumentCommissionRateField* /*pQryInstrumentCommissionRate*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqQryExchange(CVarneObluQryExchangeField* /*pQryExchange*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqQryProduct(CVarneObluQryProductField* /*pQryProduct*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqQryInstrument(CVarneObluQryInstrumentField* /*pQryInstrument*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqQryDepthMarketData(CVarneObluQryDepthMarketDataField* /*pQryDepthMarketData*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqQrySettlementInfo(CVarneObluQrySettlementInfoField* /*pQrySettlementInfo*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqQryTransferBank(void* /*pQryTransferBank*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqQryInvestorPositionDetail(CVarneObluQryInvestorPositionDetailField* /*pQryInvestorPositionDetail*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqQryNotice(CVarneObluQryNoticeField* /*pQryNotice*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqQrySettlementInfoConfirm(CVarneObluQrySettlementInfoConfirmField* /*pQrySettlementInfoConfirm*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqQryInvestorPositionCombineDetail(CVarneObluQryInvestorPositionCombineDetailField* /*pQryInvestorPositionCombineDetail*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqQryCFMMCTradingAccountKey(CVarneObluQryCFMMCTradingAccountKeyField* /*pQryCFMMCTradingAccountKey*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqQryEWarrantOffset(CVarneObluQryEWarrantOffsetField* /*pQryEWarrantOffset*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqQryInvestorProductGroupMargin(void* /*pQryInvestorProductGroupMargin*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqQryExchangeMarginRate(CVarneObluQryExchangeMarginRateField* /*pQryExchangeMarginRate*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqQryExchangeMarginRateAdjust(void* /*pQryExchangeMarginRateAdjust*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqQryExchangeRate(void* /*pQryExchangeRate*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqReserved54(void* /*pReserved*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqQryProductExchangeRate(CVarneObluQryProductExchangeRateField* /*pQryProductExchangeRate*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqReserved56(void* /*pReserved*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqReserved57(void* /*pReserved*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqQryOptionInstrTradeCost(CVarneObluQryOptionInstrTradeCostField* /*pQryOptionInstrTradeCost*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqQryOptionInstrCommRate(CVarneObluQryOptionInstrCommRateField* /*pQryOptionInstrCommRate*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqQryExecOrder(CVarneObluQryExecOrderField* /*pQryExecOrder*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqQryForQuote(CVarneObluQryForQuoteField* /*pQryForQuote*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqQryQuote(CVarneObluQryQuoteField* /*pQryQuote*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqQryLock(CVarneObluQryLockField* /*pQryLock*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqQryLockPosition(CVarneObluQryLockPositionField* /*pQryLockPosition*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqQryFn6256(CVarneObluQryFn6256Field* /*pQryFn6256*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqQryCombAction(CVarneObluQryCombActionField* /*pQryCombAction*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqQryTransferSerial(CVarneObluQryTransferSerialField* /*pQryTransferSerial*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqQryAccountregister(CVarneObluQryAccountregisterField* /*pQryAccountregister*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqQryContractBank(CVarneObluQryContractBankField* /*pQryContractBank*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqQryParkedOrder(CVarneObluQryParkedOrderField* /*pQryParkedOrder*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqQryParkedOrderAction(CVarneObluQryParkedOrderActionField* /*pQryParkedOrderAction*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqQryTradingNotice(CVarneObluQryTradingNoticeField* /*pQryTradingNotice*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqQryBrokerTradingParams(CVarneObluQryBrokerTradingParamsField* /*pQryBrokerTradingParams*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqQryBrokerTradingAlgos(CVarneObluQryBrokerTradingAlgosField* /*pQryBrokerTradingAlgos*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqReserved75(void* /*pReserved*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqFromBankToFutureByFuture(CVarneObluBankTransferField* /*pBankTransfer*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqFromFutureToBankByFuture(CVarneObluBankTransferField* /*pBankTransfer*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
int CTraderApiImpl::ReqQueryBankAccountMoneyByFuture(CVarneObluBankAccountQueryField* /*pBankAccountQuery*/, int /*nRequestID*/) { return QuazmereAPI::kReqRefused; }
