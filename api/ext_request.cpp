#include "api/ext_request.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "api/trader_api_impl.h"
#include "comm/comm_wrappers.h"
#include "session/queues/request_record.h"

namespace qz::ext {

bool IsAcceptablePrice(double price) {
  return std::isfinite(price) && price >= 0.00001 && price != DBL_MAX;
}

bool AllFinite(std::initializer_list<double> values) {
  for (double value : values) {
    if (!std::isfinite(value)) return false;
  }
  return true;
}

bool TextFits(const SQZFMsgField& record) {
  return strnlen(record.Text, sizeof(record.Text)) <= kRequestTextMax;
}

bool HoldsSeparator(const char* text, std::size_t width, const char* separators) {
  for (const char* c = separators; *c != '\0'; ++c) {
    if (!CheckNoSeparator(text, static_cast<int>(width), *c)) return true;
  }
  return false;
}

CExtContext::CExtContext(CTraderApiImpl* owner)
    : owner_(owner), data_(owner->GetDataMgr()), session_(owner->GetSession()) {}

int CExtContext::InstanceNo() const { return session_->InstanceNo; }

bool CExtContext::IsSynchronised() const { return data_->GetConnectState() == kSessionSynchronised; }

bool CExtContext::HasCosRight() const { return data_->GetLoginValues().CosRight != 0; }

int CExtContext::Refuse(SQZFMsgField& record, const char* name, int code) const {
  record.IsLast = 1;
  return data_->PostLocalError(record, name, code);
}

int CExtContext::RefuseNull(int functionNo, int requestId, const char* name) const {
  SQZFMsgField record;
  BuildRequestRecord(record, InstanceNo(), functionNo, requestId, nullptr, 0, nullptr);
  return Refuse(record, name, kLocalNullArgument);
}

int CExtContext::QueueTrade(const SQZFMsgField& record) const { return owner_->QueueTrade(record); }

int CExtContext::QueueTradeIfFits(SQZFMsgField& record, const char* name) const {
  if (!TextFits(record)) return Refuse(record, name, kLocalBadQuote);
  return QueueTrade(record);
}

}  // namespace qz::ext
