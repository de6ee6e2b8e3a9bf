// Entry of the shared library. Loading it runs only the constructors of the
// static objects; no file, socket or thread is opened until the first factory
// call. On Linux there is no separate entry routine to report success.
//
// The library's code lives in the static libraries linked into this one;
// the exported interface is pulled into the link from here.
#include "QZTradeApi.h"

namespace {

using QuazmereAPI::CVarneObluTraderApi;

__attribute__((used)) CVarneObluTraderApi* (*const kCreate)(const char*) =
    &CVarneObluTraderApi::CreateObluTraderApi;
__attribute__((used)) const char* (*const kVersion)() = &CVarneObluTraderApi::GetApiVersion;

}  // namespace
