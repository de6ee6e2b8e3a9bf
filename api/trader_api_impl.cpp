/*
 * Sets up a trader session from copies of the caller's session block and flow path, with a data
 * manager working on those copies.
 */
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
  // Points at the member session_, since the manager's block is a local that ends with
  // CreateTraderApi.
  dataMgr_ = std::make_unique<CTraderDataMgr>(&session_, flowPath_, mgr_ != nullptr ? mgr_->GetQueues() : nullptr,
                                              mgr_ != nullptr ? &mgr_->Channel() : nullptr);
}

// Defined here because unique_ptr needs the complete extension classes, which the header only
// forward-declares.
CTraderApiImpl::~CTraderApiImpl() = default;
