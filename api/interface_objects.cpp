// Special members of the four exported interface classes. They are exported
// (the calling program may copy an interface object, which copies nothing)
// and defined out of line so that every implementation shares one
// definition inside the library.
#include "QZTradeApi.h"

namespace QuazmereAPI {

CVarneObluTraderApi::CVarneObluTraderApi() = default;
CVarneObluTraderApi::CVarneObluTraderApi(const CVarneObluTraderApi&) = default;
CVarneObluTraderApi& CVarneObluTraderApi::operator=(const CVarneObluTraderApi&) { return *this; }
CVarneObluTraderApi::~CVarneObluTraderApi() = default;

CQZCosApi::CQZCosApi() = default;
CQZCosApi::CQZCosApi(const CQZCosApi&) = default;
CQZCosApi& CQZCosApi::operator=(const CQZCosApi&) { return *this; }
CQZCosApi::~CQZCosApi() = default;

CQZOptionApi::CQZOptionApi() = default;
CQZOptionApi::CQZOptionApi(const CQZOptionApi&) = default;
CQZOptionApi& CQZOptionApi::operator=(const CQZOptionApi&) { return *this; }
CQZOptionApi::~CQZOptionApi() = default;

CQZVocApi::CQZVocApi() = default;
CQZVocApi::CQZVocApi(const CQZVocApi&) = default;
CQZVocApi& CQZVocApi::operator=(const CQZVocApi&) { return *this; }
CQZVocApi::~CQZVocApi() = default;

}  // namespace QuazmereAPI
