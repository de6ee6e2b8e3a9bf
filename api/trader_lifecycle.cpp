// The instance's lifecycle: release, start of the connection, the trading
// day, the registrations and the topic subscriptions.
#include <cstring>

#include "api/cos_api_impl.h"
#include "api/option_api_impl.h"
#include "api/trader_api_impl.h"
#include "api/voc_api_impl.h"
#include "api/trader_api_mgr.h"
#include "api/trader_log.h"
#include "runtime/api_log.h"
#include "securelogin/cvl_api.h"
#include "session/queues/request_record.h"

namespace {

// What GetTradingDay answers before the session is synchronised.
const char kNotLoggedInText[] = "客户端还没有登录";

}  // namespace

bool CTraderApiImpl::Push(int queueNo, const SQZFMsgField& record) {
  CMsgQueues* queues = dataMgr_->GetQueues();
  return queues != nullptr && queues->Push(queueNo, record, kQueueWaitMs);
}

int CTraderApiImpl::QueueTrade(const SQZFMsgField& record) {
  return Push(kQueueTradeReq, record) ? QuazmereAPI::kReqQueued : QuazmereAPI::kReqQueueFull;
}

void CTraderApiImpl::Release() {
  CTraderLog::Release_Log();
  dataMgr_->GetFrontRegistry()->ExitPortal(dataMgr_->GetConnectState());
  // The session's use of the secure-login component ends; the component
  // itself ends with the last session that used it.
  if (dataMgr_->HoldsSecureComponent()) CVL_ExitInstance();
  // Nothing of this object may be touched after the call: the manager may
  // have deleted it.
  if (mgr_ != nullptr) mgr_->ReleaseTraderApi(session_.InstanceNo);
  // Every line of the session is in the file when Release returns (the log
  // is closed already when this was the last instance).
  ApiLog().Flush();
}

int CTraderApiImpl::Init() {
  CTraderLog::Init_Log();
  if (mgr_ != nullptr) {
    const int started = mgr_->Channel().StartConnect(session_.ChannelNo);
    if (started != 0) return started;
  }
  dataMgr_->GetFrontRegistry()->InitPortal(dataMgr_->GetConnectState());
  dataMgr_->SetConnectState(kSessionInitialised);

  SQZFMsgField connect;
  std::memset(&connect, 0, sizeof(connect));
  connect.InstanceNo = session_.InstanceNo;
  return Push(kQueueConnect, connect) ? QuazmereAPI::kInitQueued : QuazmereAPI::kInitQueueFull;
}

int CTraderApiImpl::Join() { return 0; }

const char* CTraderApiImpl::GetTradingDay() {
  const char* day = dataMgr_->GetConnectState() == kSessionSynchronised
                        ? dataMgr_->TradingDayText()
                        : kNotLoggedInText;
  CTraderLog::GetTradingDay_Log(day);
  return day;
}

void CTraderApiImpl::RegisterFront(const char* pszFrontAddress) {
  CTraderLog::RegisterFront_Log(pszFrontAddress);
  dataMgr_->GetFrontRegistry()->RegisterFront(pszFrontAddress);
}

void CTraderApiImpl::RegisterNameServer(const char* pszNsAddress) {
  CTraderLog::RegisterNameServer_Log(pszNsAddress);
  dataMgr_->GetFrontRegistry()->RegisterNameServer(pszNsAddress);
}

void CTraderApiImpl::RegisterFensUserInfo(CVarneObluFensUserInfoField* pFensUserInfo) {
  CTraderLog::RegisterFensUserInfo_Log(pFensUserInfo);
  if (pFensUserInfo != nullptr) dataMgr_->GetFrontRegistry()->RegisterFensUserInfo(*pFensUserInfo);
}

void CTraderApiImpl::RegisterSpi(QuazmereAPI::CVarneObluTraderSpi* pSpi) {
  CTraderLog::RegisterSpi_Log(pSpi);
  spi_.store(pSpi, std::memory_order_release);
}

void CTraderApiImpl::SubscribePrivateTopic(int nResumeType) {
  CTraderLog::SubscribePrivateTopic_Log(nResumeType);
  dataMgr_->SetResumeType(nResumeType, 1);
}

void CTraderApiImpl::SubscribePublicTopic(int nResumeType) {
  CTraderLog::SubscribePublicTopic_Log(nResumeType);
  dataMgr_->SetResumeType(nResumeType, 2);
}

void* CTraderApiImpl::LoadExtApi(void* pSpi, int nApiType) {
  CTraderLog::LoadExtApi_Log(pSpi);
  if (pSpi == nullptr) return nullptr;
  // Each call makes a new object: the earlier ones stay usable until the
  // instance goes, and answers reach the callback object of the last call.
  CSectionGuard hold(&extLock_);
  switch (nApiType) {
    case 0: {
      cosApis_.push_back(std::make_unique<CCosApiImpl>(this));
      cosSpi_.store(static_cast<QuazmereAPI::CQZCosSpi*>(pSpi), std::memory_order_release);
      return static_cast<QuazmereAPI::CQZCosApi*>(cosApis_.back().get());
    }
    case 1: {
      optionApis_.push_back(std::make_unique<COptionApiImpl>(this));
      optionSpi_.store(static_cast<QuazmereAPI::CQZOptionSpi*>(pSpi), std::memory_order_release);
      return static_cast<QuazmereAPI::CQZOptionApi*>(optionApis_.back().get());
    }
    case 2: {
      vocApis_.push_back(std::make_unique<CVocApiImpl>(this));
      vocSpi_.store(static_cast<QuazmereAPI::CQZVocSpi*>(pSpi), std::memory_order_release);
      return static_cast<QuazmereAPI::CQZVocApi*>(vocApis_.back().get());
    }
    default:
      return nullptr;
  }
}
