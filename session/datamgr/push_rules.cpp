// The rule the push dispatch applies after a record's handler: whether it
// notifies. (The sequence upkeep is the topic files', TrackTopicSequence.)
#include <cstdlib>
#include <cstring>

#include "comm/slist.h"
#include "runtime/text_utils.h"
#include "session/datamgr/trader_data_mgr.h"
#include "session/fields/field_utils.h"

namespace {

constexpr int kTopicPrivate = 1;  // topic numbers of the data manager's flags
constexpr int kTopicPublic = 2;

// Field 2 of a push line, "a,b/c,d": b is the pushed sequence, c the pushed
// catch-up mark. Missing numbers read as 0.
struct PushSequence {
  std::int64_t sequence = 0;
  std::int64_t mark = 0;
};

PushSequence ParseSequence(const char* text) {
  PushSequence out;
  if (text == nullptr) return out;
  const char* slash = std::strchr(text, '/');
  const char* comma = std::strchr(text, ',');
  if (comma != nullptr && (slash == nullptr || comma < slash)) out.sequence = ParseDecimal(comma + 1);
  if (slash != nullptr) out.mark = ParseDecimal(slash + 1);
  return out;
}

bool IsRecordPush(int functionNo) {
  switch (functionNo) {
    case kPushOrder:
    case kPushOrderAction:
    case kPushTrade:
    case kPushCombOrder:
    case kPushCombOrderAction:
    case kPushExecOrder:
    case kPushExecOrderAction:
    case kPushQuote:
    case kPushQuoteAction:
    case kPushCombAction:
    case kPushOptionCombAction:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool CTraderDataMgr::ShouldNotify(const SQZFMsgField& record) const {
  const bool sequenced = IsSequencedPush();
  const int fn = record.FunctionNo;
  if (fn == kPushConditionalOrder || fn == kPushChannelLost) return true;
  CSList fields;
  if (fn == kPushNotice) {
    const int type = GetResumeType(kTopicPublic);
    if (!sequenced || type == 0) return true;
    if (record.RequestID != kPushServer) return false;
    if (type == 1) return true;
    if (type != 2) return false;
    fields.Parse(record.Text);
    return ParseSequence(fields.GetAt(2)).sequence >= GetTopicSeq(kSeqPublicMark);
  }
  if (!IsRecordPush(fn)) return false;
  switch (GetResumeType(kTopicPrivate)) {
    case 0:
      return true;
    case 1:
      return record.RequestID != kPushFromFlowFile;
    case 2:
      fields.Parse(record.Text);
      if (sequenced) {
        return record.RequestID == kPushServer &&
               ParseSequence(fields.GetAt(2)).sequence >= GetTopicSeq(kSeqPrivateMark);
      }
      return record.IsLast == 1 && std::strcmp(fields.GetAt(1), "Z") != 0;
    default:
      return false;
  }
}
