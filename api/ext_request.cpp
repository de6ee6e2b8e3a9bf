/*
 * Holds the checks and queueing steps the extension requests have in common. A query goes through
 * Admit, which either prepares the record or sets the answer, and then through QueueQuery; trade
 * requests call the single checks themselves and end in QueueTrade or QueueTradeIfFits. Local
 * refusals meet in Refuse, which posts the error through the data manager.
 */
#include "api/ext_request.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "api/trader_api_impl.h"
#include "comm/comm_wrappers.h"
#include "api/request_text.h"
#include "session/fields/field_utils.h"
#include "session/queues/request_record.h"

namespace qz::ext {

bool IsAcceptablePrice(double price) {
  // The largest double counts as finite, so it needs its own test. 0.00001 passes; 0 and negative
  // prices do not.
  return std::isfinite(price) && price >= 0.00001 && price != DBL_MAX;
}

bool AllFinite(std::initializer_list<double> values) {
  for (double value : values) {
    if (!std::isfinite(value)) return false;
  }
  return true;
}

bool TextFits(const SQZFMsgField& record) {
  // strnlen keeps the scan inside the buffer; a text of exactly kRequestTextMax characters still
  // fits.
  return strnlen(record.Text, sizeof(record.Text)) <= kRequestTextMax;
}

bool HoldsSeparator(const char* text, std::size_t width, const char* separators) {
  for (const char* c = separators; *c != '\0'; ++c) {
    // CheckNoSeparator returns false when it finds the character, hence the negation.
    if (!CheckNoSeparator(text, static_cast<int>(width), *c)) return true;
  }
  return false;
}

std::string LegDirection(char direction) { return direction == '\0' ? std::string() : std::string(1, direction); }

bool UsedLegWithoutDirection(const char (&instrument)[81], char direction) {
  if (direction != '\0') return false;
  // The instrument may fill its 81 bytes without a terminator, so a bounded, terminated copy is
  // tested.
  const std::size_t length = strnlen(instrument, sizeof(instrument));
  return !IsEmptyField(std::string(instrument, length).c_str());
}

// Reads the owner's data manager and session at once and keeps the pointers, so the owner must
// have both before it makes an extension object.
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

bool CExtContext::Admit(const void* r, const qz::records::RecordDesc& desc, std::size_t copy, int functionNo,
                        int requestId, const char* name, bool needsCosRight, std::initializer_list<char> printedCodes,
                        SQZFMsgField* record, int* result) const {
  if (r == nullptr) {
    *result = RefuseNull(functionNo, requestId, name);
    return false;
  }
  // Comes before the record is built, so this refusal posts nothing for the callback.
  if (qz::req::HasBadField(r, desc, printedCodes)) {
    *result = QuazmereAPI::kReqBadField;
    return false;
  }
  BuildRequestRecord(*record, InstanceNo(), functionNo, requestId, copy != 0 ? r : nullptr, copy, nullptr);
  record->IsLast = 1;
  if (!IsSynchronised()) {
    *result = Refuse(*record, name, kLocalNotLoggedIn);
    return false;
  }
  if (needsCosRight && !HasCosRight()) {
    *result = Refuse(*record, name, kLocalNoRight);
    return false;
  }
  // *result is left untouched on admission.
  return true;
}

int CExtContext::QueueQuery(SQZFMsgField& record, const char* name) const {
  if (!TextFits(record)) return Refuse(record, name, kLocalBadQuote);
  return owner_->Push(kQueueQueryReq, record) ? QuazmereAPI::kReqQueued : QuazmereAPI::kReqQueueFull;
}

}  // namespace qz::ext
