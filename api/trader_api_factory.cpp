// The two exported statics of the trader interface.
#include "QZTradeApi.h"
#include "api/trader_api_mgr.h"

namespace QuazmereAPI {

CVarneObluTraderApi* CVarneObluTraderApi::CreateObluTraderApi(const char* pszFlowPath) {
  // The call-trace line of the factory joins here with the trace log.
  return CTraderApiMgr::GetInstance()->CreateTraderApi(pszFlowPath);
}

const char* CVarneObluTraderApi::GetApiVersion() {
  return CTraderApiMgr::GetInstance()->GetVersion();
}

}  // namespace QuazmereAPI
