// What the push handlers share: reading the fields of a push line into a
// record, the record key of a push, and the keep-and-notify steps of the
// handlers whose records live in a session table.
#pragma once
#include <cstdlib>
#include <cstring>
#include <string>

#include "comm/slist.h"
#include "runtime/api_log.h"
#include "runtime/platform/memory.h"
#include "runtime/text_utils.h"
#include "session/dicts/dict_mgr.h"
#include "session/fields/answer_numbers.h"
#include "session/fields/field_utils.h"
#include "workers/push/push_dispatch.h"

namespace push_fields {

// The key of a pushed record: "FrontID#SessionID#Ref" in one field, or
// hashes of two texts of the line and a reference field when it is not that.
struct SRecordKey {
  int frontId = 0;
  int sessionId = 0;
  char orderRef[13] = {};  // the record's own reference (OrderRef, ExecOrderRef, QuoteRef, ...)
};

inline SRecordKey ParseRecordKey(const CSList& f, int keyField, int frontField, int sessionField, int refField) {
  SRecordKey key;
  // Exactly three "#" parts, each read as a field list reads a part (an
  // empty one as a blank), found without building a list for them.
  const char* text = f.GetAt(keyField);
  const char* first = std::strchr(text, '#');
  const char* second = first != nullptr ? std::strchr(first + 1, '#') : nullptr;
  if (second != nullptr && std::strchr(second + 1, '#') == nullptr) {
    auto part = [](const char* begin, const char* end) {
      return begin == end ? std::string(" ") : std::string(begin, static_cast<std::size_t>(end - begin));
    };
    key.frontId = AnswerInt(part(text, first).c_str());
    key.sessionId = AnswerInt(part(first + 1, second).c_str());
    SafeStrCopy(key.orderRef, part(second + 1, second + 1 + std::strlen(second + 1)).c_str(), 12);
  } else {
    key.frontId = BKDRHash(f.GetAt(frontField));
    key.sessionId = BKDRHash(f.GetAt(sessionField));
    SafeStrCopy(key.orderRef, f.GetAt(refField), 12);
  }
  return key;
}

inline char Code(const CSList& f, int index, ECodeMap map) {
  return CQZFApiDictMgr::ConvertChar(f.GetAt(index)[0], map);
}
inline char First(const CSList& f, int index) { return f.GetAt(index)[0]; }
inline int Int(const CSList& f, int index) { return AnswerInt(f.GetAt(index)); }
inline double Double(const CSList& f, int index) { return AnswerDouble(f.GetAt(index)); }

// A bounded, terminated copy of at most `limit` characters (and never more
// than the field holds).
template <std::size_t N>
void Text(char (&field)[N], const char* text, std::size_t limit = N - 1) {
  SafeStrCopy(field, text != nullptr ? text : "", limit < N - 1 ? limit : N - 1);
}

// ExchangeID of the exchange with that number; empty when unknown.
inline std::string ExchangeIdOf(CTraderDataMgr& dm, const char* exchangeNo) {
  SQZFExchangeInfoField exchange;
  if (!dm.FindExchangeByNo(exchangeNo, &exchange)) return "";
  return std::string(exchange.ExchangeID, strnlen(exchange.ExchangeID, 8));
}

inline void FillLoginIds(CTraderDataMgr& dm, char (&brokerId)[11], char (&investorId)[16]) {
  SQZFLoginInfoField login;
  dm.GetLoginInfo(&login);
  Text(brokerId, login.BrokerID);
  Text(investorId, login.UserID);
  qz::platform::SecureZero(&login, sizeof(login));
}

// A record holding only the key, to look the stored one up with.
template <typename Record, std::size_t N>
Record KeyProbe(const SRecordKey& key, char (Record::*ref)[N]) {
  Record probe;
  std::memset(&probe, 0, sizeof(probe));
  Text(probe.*ref, key.orderRef);
  probe.FrontID = key.frontId;
  probe.SessionID = key.sessionId;
  return probe;
}

// The steps of a record kept in a session table under its key: a known
// record whose notify sequence is not newer is left alone (false: not
// saved, not told); a known one takes `update` (which still sees the stored
// notify sequence) and then the push's notify sequence, a new one is made
// whole by `fill` on a zeroed record; either is stored (a failed store is
// logged under `word` and still told) and, when the notification rule
// allows, handed to `notify`. `probe` holds the key.
template <typename Record, typename Table, typename Update, typename Fill, typename Notify>
bool KeepAndNotify(SPushContext& c, Table& table, const char* word, const Record& probe, int notifySequence,
                   Update update, Fill fill, Notify notify) {
  Record record;
  if (table.Find(probe, &record)) {
    if (notifySequence <= record.NotifySequence) return false;  // already seen
    update(record);
    record.NotifySequence = notifySequence;
  } else {
    std::memset(&record, 0, sizeof(record));
    fill(record);
  }
  if (!table.AddOrUpdate(record)) ApiLog().Write(1, "Bad_alloc warning:%s", word);
  if (c.dm.ShouldNotify(c.record)) notify(record);
  return true;
}

}  // namespace push_fields
