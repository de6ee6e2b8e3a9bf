// The two exported statics of the trader interface.
#include "QZTradeApi.h"
#include "api/trader_api_mgr.h"
#include "api/trader_log.h"

namespace QuazmereAPI {

CVarneObluTraderApi* CVarneObluTraderApi::CreateObluTraderApi(const char* pszFlowPath) {
  CTraderLog::CreateObluTraderApi_Log(pszFlowPath);
  return CTraderApiMgr::GetInstance()->CreateTraderApi(pszFlowPath);
}

const char* CVarneObluTraderApi::GetApiVersion() {
  return CTraderApiMgr::GetInstance()->GetVersion();
}

}  // namespace QuazmereAPI
