/*
 * Holds the state of one session for the threads that work on it: session block, login block,
 * login times, topic state, tables and combination legs. The groups have separate locks, and
 * values are handed out as copies taken under them, while tables are handed out as pointers. The
 * login fills the session and login blocks; requests then take their header and order references
 * from here, and lookups translate between exchange, instrument and client codes. Topic state
 * lives in the topic files, reached through the CSessionTopics object this class owns.
 */
#include "session/datamgr/trader_data_mgr.h"

#include <algorithm>
#include <cfloat>
#include <vector>
#include <cstdlib>
#include <cstring>

#include "comm/comm_wrappers.h"
#include "comm/slist.h"
#include "runtime/api_log.h"
#include "runtime/platform/memory.h"
#include "runtime/text_utils.h"
#include "session/fields/field_utils.h"
#include "session/queues/queue_post.h"
#include "session/datamgr/session_topics.h"

namespace {

// The largest reference MaxOrderRef (12 characters) can hold.
constexpr std::int64_t kMaxOrderRefValue = 999999999999LL;

// Pass the block itself: the size comes from T, so a pointer would clear only the pointer's own
// bytes.
template <typename T>
void Wipe(T& block) {
  qz::platform::SecureZero(&block, sizeof(block));
}

// Stops at the terminator or after N characters, whichever comes first, so a field filled to its
// last byte is not read past its end: a char[9] with nine digits and no terminator gives nine
// characters.
template <std::size_t N>
std::string BoundedText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

}  // namespace

CTraderDataMgr::CTraderDataMgr(SQZFSessionField* session, const char* flowPath, CMsgQueues* queues,
                               ITradeChannel* channel)
    : session_(session), queues_(queues), channel_(channel != nullptr ? *channel : CommTradeChannel()) {
  // The session block is only pointed at and is not freed here, so its owner has to keep it alive
  // as long as this object. A null path becomes an empty one, and a null channel was replaced by
  // CommTradeChannel above.
  SafeStrCopy(flowPath_, flowPath != nullptr ? flowPath : "", sizeof(flowPath_) - 1);
  std::memset(&loginInfo_, 0, sizeof(loginInfo_));
  std::memset(&loginTime_, 0, sizeof(loginTime_));
  std::memset(&accountExtra_, 0, sizeof(accountExtra_));
  std::memset(&userProductUrl_, 0, sizeof(userProductUrl_));
  // Made last: the constructor of CSessionTopics already asks this object for its flow tables and
  // flow path, so flowPath_ has to be filled by now.
  topics_ = std::make_unique<CSessionTopics>(*this);
}

CTopicFiles* CTraderDataMgr::GetTopicFiles() { return &topics_->Files(); }
const CTopicFiles* CTraderDataMgr::GetTopicFiles() const { return &topics_->Files(); }

// The login block holds passwords and a header containing one of them, so it is cleared before its
// memory is given back.
CTraderDataMgr::~CTraderDataMgr() {
  {
    CSectionGuard guard(loginLock_);
    Wipe(loginInfo_);
  }
}

// --- session block -------------------------------------------------------

void CTraderDataMgr::SetConnectState(int state) {
  if (session_ == nullptr) return;
  CSectionGuard guard(sessionLock_);
  // Counted in the same lock hold as the state change, so that SetConnectStateSince can tell
  // whether a disconnect came in between. Setting the disconnected state twice counts twice.
  if (state == kSessionDisconnected) ++disconnects_;
  // The lock orders the writers; GetConnectState reads without it, which is why the store is
  // atomic and its release pairs with the acquire there.
  __atomic_store_n(&session_->SessionState, state, __ATOMIC_RELEASE);
}

unsigned CTraderDataMgr::GetDisconnectCount() const {
  CSectionGuard guard(sessionLock_);
  return disconnects_;
}

// Sets the state only when no disconnect was counted since the caller took its number from
// GetDisconnectCount. If the caller read 2 and the channel then dropped, the count is 3: a late
// kSessionSynchronised is refused with false and does not cover up kSessionDisconnected.
bool CTraderDataMgr::SetConnectStateSince(int state, unsigned disconnects) {
  if (session_ == nullptr) return false;
  CSectionGuard guard(sessionLock_);
  if (disconnects_ != disconnects) return false;
  if (state == kSessionDisconnected) ++disconnects_;
  __atomic_store_n(&session_->SessionState, state, __ATOMIC_RELEASE);
  return true;
}

int CTraderDataMgr::GetConnectState() const {
  if (session_ == nullptr) return kSessionCreated;
  return __atomic_load_n(&session_->SessionState, __ATOMIC_ACQUIRE);
}

void CTraderDataMgr::SetSecureLoginMode(int mode) {
  if (session_ == nullptr) return;
  CSectionGuard guard(sessionLock_);
  __atomic_store_n(&session_->SecureLoginMode, mode, __ATOMIC_RELEASE);
}

int CTraderDataMgr::GetSecureLoginMode() const {
  if (session_ == nullptr) return kLoginPlain;
  return __atomic_load_n(&session_->SecureLoginMode, __ATOMIC_ACQUIRE);
}

void CTraderDataMgr::SetLoginResult(const SLoginResult& r) {
  if (session_ == nullptr) return;
  CSectionGuard guard(sessionLock_);
  // Taken from each result, unlike the fields below, where an empty text keeps the value the
  // session already has.
  session_->SettlementConfirmed = static_cast<int>(ParseDecimal(r.SettlementConfirmed));
  if (!IsEmptyField(r.CosRight)) session_->CosRight = static_cast<int>(ParseDecimal(r.CosRight));
  if (!IsEmptyField(r.SessionID)) {
    session_->SessionID = static_cast<int>(ParseDecimal(r.SessionID));
    // A session id starts the references over, even when it equals the former one: with the
    // maximum back at "0", the first reference assigned is 1.
    SafeStrCopy(session_->MaxOrderRef, "0", sizeof(session_->MaxOrderRef) - 1);
  }
  if (!IsEmptyField(r.LoginText)) SafeStrCopy(session_->LoginText, r.LoginText, sizeof(session_->LoginText) - 1);
  if (!IsEmptyField(r.InsCacheTag)) {
    SafeStrCopy(session_->InsCacheTag, r.InsCacheTag, sizeof(session_->InsCacheTag) - 1);
  }
  if (!IsEmptyField(r.InsCacheNo)) session_->InsCacheNo = static_cast<int>(ParseDecimal(r.InsCacheNo));
}

// The five values are copied in one lock hold, so a reader does not get half of what
// SetLoginResult is writing. Without a session block the defaults of SLoginValues come back.
CTraderDataMgr::SLoginValues CTraderDataMgr::GetLoginValues() const {
  SLoginValues values;
  if (session_ == nullptr) return values;
  CSectionGuard guard(sessionLock_);
  values.LoginText = BoundedText(session_->LoginText);
  values.InsCacheTag = BoundedText(session_->InsCacheTag);
  values.InsCacheNo = session_->InsCacheNo;
  values.CosRight = session_->CosRight;
  values.SettlementConfirmed = session_->SettlementConfirmed;
  return values;
}

void CTraderDataMgr::SetSettlementConfirmed(bool confirmed) {
  if (session_ == nullptr) return;
  CSectionGuard guard(sessionLock_);
  session_->SettlementConfirmed = confirmed ? 1 : 0;
}

// Uses the lock SetSyncValues holds, so the four values come from the same call of it. The atomic
// access is for readers that take no lock, such as IsSequencedPush.
SLoginSyncValues CTraderDataMgr::GetSyncValues() const {
  SLoginSyncValues values;
  if (session_ == nullptr) return values;
  CSectionGuard guard(sessionLock_);
  values.SystemMode = __atomic_load_n(&session_->SystemMode, __ATOMIC_ACQUIRE);
  values.FrontID = __atomic_load_n(&session_->FrontID, __ATOMIC_ACQUIRE);
  values.SequencedPush = __atomic_load_n(&session_->SequencedPush, __ATOMIC_ACQUIRE);
  values.SyncBy6250 = __atomic_load_n(&session_->SyncBy6250, __ATOMIC_ACQUIRE);
  return values;
}

void CTraderDataMgr::SetSyncValues(const SLoginSyncValues& values) {
  if (session_ == nullptr) return;
  CSectionGuard guard(sessionLock_);
  __atomic_store_n(&session_->SystemMode, values.SystemMode, __ATOMIC_RELEASE);
  __atomic_store_n(&session_->FrontID, values.FrontID, __ATOMIC_RELEASE);
  __atomic_store_n(&session_->SequencedPush, values.SequencedPush, __ATOMIC_RELEASE);
  __atomic_store_n(&session_->SyncBy6250, values.SyncBy6250, __ATOMIC_RELEASE);
}

bool CTraderDataMgr::IsSequencedPush() const {
  return session_ != nullptr && __atomic_load_n(&session_->SequencedPush, __ATOMIC_ACQUIRE) == 1;
}

std::string CTraderDataMgr::GetMaxOrderRef() const {
  if (session_ == nullptr) return std::string();
  CSectionGuard guard(sessionLock_);
  return BoundedText(session_->MaxOrderRef);
}

// Either pointer may be null when the caller wants one id only. Without a session block both ids
// are 0.
void CTraderDataMgr::GetSessionKeys(int* frontId, int* sessionId) const {
  int front = 0;
  int session = 0;
  if (session_ != nullptr) {
    CSectionGuard guard(sessionLock_);
    front = session_->FrontID;
    session = session_->SessionID;
  }
  if (frontId != nullptr) *frontId = front;
  if (sessionId != nullptr) *sessionId = session;
}

void CTraderDataMgr::SetLoginTimes(const SQZFLoginTimeField& times) {
  CSectionGuard guard(sessionLock_);
  loginTime_ = times;
}

SQZFLoginTimeField CTraderDataMgr::GetLoginTimes() const {
  CSectionGuard guard(sessionLock_);
  return loginTime_;
}

// The pointer outlives the lock and later calls of SetLoginTimes: each different day is kept as
// its own string in tradingDays_, and nothing here removes one. Asking again for a known day finds
// the stored string and returns the same pointer.
const char* CTraderDataMgr::TradingDayText() {
  CSectionGuard guard(sessionLock_);
  const char* day = loginTime_.TradingDay;
  return tradingDays_.emplace(day, strnlen(day, sizeof(loginTime_.TradingDay))).first->c_str();
}

// --- order references ------------------------------------------------------

int CTraderDataMgr::UpdateOrderRef(char kind, int frontId, int sessionId, const char* ref1,
                                   const char* ref2, const char* ref3, std::int64_t* assigned, bool fromPush) {
  if (session_ == nullptr) return kOrderRefOtherSession;
  // Held from reading MaxOrderRef until it is written back; otherwise two threads could read the
  // same maximum and be given the same reference.
  CSectionGuard guard(sessionLock_);
  if (sessionId != session_->SessionID || frontId != session_->FrontID) {
    return kOrderRefOtherSession;
  }
  // 64-bit throughout: references have up to 12 digits.
  const std::int64_t maximum = ParseDecimal(BoundedText(session_->MaxOrderRef).c_str());
  const std::int64_t r1 = ParseDecimal(ref1);
  const std::int64_t r2 = ParseDecimal(ref2);
  const std::int64_t r3 = ParseDecimal(ref3);
  // Stays equal to maximum when the references are refused, which later decides about the log line
  // and the write-back.
  std::int64_t next = maximum;  // MaxOrderRef after the check
  int result = kOrderRefRefused;
  // A single reference, with ref2 and ref3 not looked at. Zero asks for the next number: a maximum
  // of 41 gives 42. A caller's own number has to be above the maximum: 50 is accepted and becomes
  // the new maximum, while 41 is refused. At 999999999999 nothing more can be assigned.
  if (kind != '1') {
    if (r1 == 0) {
      if (maximum < kMaxOrderRefValue) {
        next = maximum + 1;
        result = kOrderRefAssigned;
      }
    } else if (r1 > maximum && r1 <= kMaxOrderRefValue) {
      next = r1;
      result = kOrderRefCallers;
    }
  } else if (r1 == 0 && r2 == 0 && r3 == 0) {
    // Three zeros reserve three numbers in a row: a maximum of 41 becomes 44 and the caller is
    // told 42, the first of 42, 43 and 44. The last of them must still fit, so the maximum may be
    // at most 999999999996.
    if (maximum <= kMaxOrderRefValue - 3) {
      next = maximum + 3;
      result = kOrderRefAssigned;
    }
  } else {
    const std::int64_t largest = std::max({r1, r2, r3});
    // The caller's three must each be above the maximum and differ from one another, in any order.
    // With a maximum of 41, the set 45, 43, 44 is accepted and the maximum becomes 45; 0, 43, 44
    // is refused, as zeros count only when all three are zero.
    if (r1 > maximum && r2 > maximum && r3 > maximum && r1 != r2 && r1 != r3 && r2 != r3 &&
        largest <= kMaxOrderRefValue) {
      next = largest;
      result = kOrderRefCallers;
    }
  }
  // A push names an order the session already counted: its check is worth
  // a line only when it raises the maximum (an order of this session the
  // library had not seen). Every request's check is logged.
  if (!fromPush || next != maximum) {
    ApiLog().WriteBatched(0, "[%d]Update OrderRef:%lld#%lld#%lld#%lld", session_->ChannelNo,
                          static_cast<long long>(maximum), static_cast<long long>(r1),
                          static_cast<long long>(r2), static_cast<long long>(r3));
  }
  if (next != maximum) {
    // Fits exactly at the limit: twelve digits and the terminator fill the 13 bytes of
    // MaxOrderRef.
    SafeFormat(session_->MaxOrderRef, sizeof(session_->MaxOrderRef), "%lld", static_cast<long long>(next));
  }
  // The first reference given out, taken under the same lock (kind '1' gives
  // out three from it).
  if (result == kOrderRefAssigned && assigned != nullptr) *assigned = maximum + 1;
  return result;
}

// --- common local error reply ------------------------------------------------

int CTraderDataMgr::PostLocalError(const SQZFMsgField& request, const char* methodName, int code) {
  // Starts from a copy of the request, so the reply keeps its request id and the other fields that
  // are not overwritten below.
  SQZFMsgField reply = request;
  reply.RspInfo.ErrorID = code;
  std::memset(reply.Text, 0, sizeof(reply.Text));
  const char* name = methodName != nullptr ? methodName : "";
  switch (code) {
    case kLocalNoRight:
      SafeFormat(reply.Text, sizeof(reply.Text), "%s", "客户无权限!");
      break;
    case kLocalNotProvided:
      SafeFormat(reply.Text, sizeof(reply.Text), "接口%s尚未实现!", name);
      break;
    case kLocalNullArgument:
      SafeFormat(reply.Text, sizeof(reply.Text), "接口%s入参为空!", name);
      break;
    case kLocalNotLoggedIn:
      SafeFormat(reply.Text, sizeof(reply.Text), "%s", "客户尚未登陆!");
      break;
    case kLocalBadQuote:
      SafeFormat(reply.Text, sizeof(reply.Text), "接口%s 报价非法!", name);
      break;
    default:
      // An unlisted code is still posted with its number, but both texts stay empty.
      break;
  }
  // The callback reads the error block: it carries the refusal's own text,
  // not the "正确" of the request's template.
  std::memset(reply.RspInfo.ErrorMsg, 0, sizeof(reply.RspInfo.ErrorMsg));
  SafeStrCopy(reply.RspInfo.ErrorMsg, reply.Text, sizeof(reply.RspInfo.ErrorMsg) - 1);
  // Without queues, the return value is the only sign of the refusal.
  if (queues_ != nullptr) {
    PostRecord(queues_->Get(kQueueTradeRsp), kQueueTradeRsp, reply, kQueueShortWaitMs, "local error");
  }
  // The negated code comes back whether or not the reply could be queued, so the calling method
  // can return it directly.
  return -code;
}

// --- local answers and notices ------------------------------------------------

std::vector<CVarneObluInstrumentField> CTraderDataMgr::FindInstruments(const SQZFMsgField& request) {
  CVarneObluQryInstrumentField query;
  std::memcpy(&query, request.Record, sizeof(query));
  // The bytes come straight from the request's record and may fill a field to its end; the
  // terminators keep the comparisons below inside the fields.
  query.InstrumentID[sizeof(query.InstrumentID) - 1] = '\0';
  query.ExchangeID[sizeof(query.ExchangeID) - 1] = '\0';
  query.ProductID[sizeof(query.ProductID) - 1] = '\0';
  const bool byInstrument = !IsEmptyField(query.InstrumentID);
  const bool byExchange = !IsEmptyField(query.ExchangeID);
  const bool byProduct = !IsEmptyField(query.ProductID);

  std::vector<CVarneObluInstrumentField> found;
  // Matching rows are copied out during the walk, so the result does not depend on the table
  // afterwards.
  GetInstrumentTable()->ForEachLocked([&](const SQZFInstrInfoField& stored) {
    const bool sameInstrument = std::strncmp(stored.InstrumentID, query.InstrumentID,
                                             sizeof(query.InstrumentID)) == 0;
    const bool sameExchange =
        std::strncmp(stored.ExchangeID, query.ExchangeID, sizeof(query.ExchangeID)) == 0;
    bool take = false;
    // The first filter that applies decides alone. Instrument with exchange takes at most one row,
    // the first match; then come instrument alone, exchange alone and product. A product given
    // together with an instrument or an exchange is therefore ignored, and a query with all three
    // empty takes the whole table.
    if (byInstrument && byExchange) {
      take = found.empty() && sameInstrument && sameExchange;
    } else if (byInstrument) {
      take = sameInstrument;
    } else if (byExchange) {
      take = sameExchange;
    } else if (byProduct) {
      take = std::strncmp(stored.ProductID, query.ProductID, sizeof(query.ProductID)) == 0;
    } else {
      take = true;
    }
    // The cast leaves behind what the stored row adds to the public field, so only the public part
    // is copied.
    if (take) found.push_back(static_cast<const CVarneObluInstrumentField&>(stored));
  });
  return found;
}

// Asks the back office for the account-extra value over the given channel and blocks until the
// channel returns. The result tells only whether the exchange went through: 1 also comes back for
// an answer that ApplyAccountExtraAnswer turned down.
int CTraderDataMgr::QueryAccountExtra(int channel) {
  char request[256];
  char header[sizeof(loginInfo_.RequestHeader)];
  GetRequestHeader(header, sizeof(header));
  SafeFormat(request, sizeof(request), "R||0|6052|%s|", header);
  std::vector<char> answer(kCommReplySize, '\0');
  const int result = channel_.Send(channel, request, answer.data());
  // Both buffers carry the login password. They are cleared before the result is looked at, so a
  // failed send clears them too.
  qz::platform::SecureZero(header, sizeof(header));
  qz::platform::SecureZero(request, sizeof(request));
  if (result != 0) return 0;
  ApplyAccountExtraAnswer(answer.data());
  return 1;
}

bool CTraderDataMgr::ApplyAccountExtraAnswer(const char* answer) {
  CSList fields;
  // Only an answer with "Y" in field 3 changes anything; after any other the former value stays.
  if (!fields.Parse(answer) || std::strcmp(fields.GetAt(3), "Y") != 0) return false;
  double value = ToDoubleOrMax(fields.GetAt(4));
  // DBL_MAX marks a field without a usable number; 0 is stored in its place so that it does not
  // enter an amount.
  if (value == DBL_MAX) value = 0.0;
  CSectionGuard guard(accountLock_);
  accountExtra_.Value = value;
  return true;
}

double CTraderDataMgr::GetAccountExtraValue() const {
  CSectionGuard guard(accountLock_);
  return accountExtra_.Value;
}

// --- login block -----------------------------------------------------------

void CTraderDataMgr::RebuildHeaderLocked() {
  // The caller holds loginLock_. The header is derived from these four texts, so a change to one
  // of them has to end here, or later requests would go out with the old value. With terminated
  // fields it is at most 10 + 32 + 15 + 40 characters and three bars, 100 in all, which fits the
  // 129 bytes.
  SafeFormat(loginInfo_.RequestHeader, sizeof(loginInfo_.RequestHeader), "%s|%s|%s|%s",
             BoundedText(loginInfo_.BrokerID).c_str(), BoundedText(loginInfo_.ProductInfo).c_str(),
             BoundedText(loginInfo_.UserID).c_str(), BoundedText(loginInfo_.Password).c_str());
}

void CTraderDataMgr::SetLoginInfo(const SQZFLoginInfoField& info) {
  CSectionGuard guard(loginLock_);
  loginInfo_ = info;
  // Terminate every text of the copy: the caller's block may be unterminated.
  loginInfo_.BrokerID[sizeof(loginInfo_.BrokerID) - 1] = '\0';
  loginInfo_.ProductInfo[sizeof(loginInfo_.ProductInfo) - 1] = '\0';
  loginInfo_.UserID[sizeof(loginInfo_.UserID) - 1] = '\0';
  loginInfo_.Password[sizeof(loginInfo_.Password) - 1] = '\0';
  loginInfo_.AccountPassword[sizeof(loginInfo_.AccountPassword) - 1] = '\0';
  // Replaces whatever header the caller's block carried.
  RebuildHeaderLocked();
}

// The copy includes both passwords; the caller should clear it after use, as
// CSessionTopics::TopicValues does.
void CTraderDataMgr::GetLoginInfo(SQZFLoginInfoField* out) const {
  if (out == nullptr) return;
  CSectionGuard guard(loginLock_);
  *out = loginInfo_;
}

void CTraderDataMgr::GetRequestHeader(char* out, std::size_t size) const {
  // The size counts the terminator, so at most size - 1 characters of the header are copied.
  if (out == nullptr || size == 0) return;
  CSectionGuard guard(loginLock_);
  SafeStrCopy(out, loginInfo_.RequestHeader, size - 1);
}

void CTraderDataMgr::UpdateLoginPassword(const char* newPassword) {
  CSectionGuard guard(loginLock_);
  // Null keeps the present password; the header is then rebuilt unchanged.
  if (newPassword != nullptr) {
    SafeStrCopy(loginInfo_.Password, newPassword, sizeof(loginInfo_.Password) - 1);
  }
  RebuildHeaderLocked();
}

void CTraderDataMgr::SetAccountPassword(const char* password) {
  CSectionGuard guard(loginLock_);
  // No rebuild follows, because the account password is not part of the request header.
  SafeStrCopy(loginInfo_.AccountPassword, password, sizeof(loginInfo_.AccountPassword) - 1);
}

// --- blocks ----------------------------------------------------------------

void CTraderDataMgr::SetCurrentFront(const SQZFFrontAddressField& front) {
  frontRegistry_.SetCurrentFront(front);
}

void CTraderDataMgr::GetCurrentFront(SQZFFrontAddressField* out) const {
  if (out == nullptr) return;
  *out = frontRegistry_.CurrentFront();
}

void CTraderDataMgr::SetUserProductUrl(const CQZUserProductUrlField& record) {
  CSectionGuard guard(userUrlLock_);
  userProductUrl_ = record;
}

void CTraderDataMgr::GetUserProductUrl(CQZUserProductUrlField* out) const {
  if (out == nullptr) return;
  CSectionGuard guard(userUrlLock_);
  *out = userProductUrl_;
}

// --- topic state -------------------------------------------------------------

void CTraderDataMgr::SetResumeType(int type, int topic) {
  (topic == 1 ? privateResumeType_ : publicResumeType_).store(type);
}

// Topic 1 is the private flow here, and any other number reads the public one. The topic files
// number the two flows the other way round.
int CTraderDataMgr::GetResumeType(int topic) const {
  return (topic == 1 ? privateResumeType_ : publicResumeType_).load();
}

namespace {

// The topic files count the flows by their numbers (1 public, 2 private).
bool& CatchUpFlag(CTopicFiles::TopicState& s, int topic) { return topic == 1 ? s.catchUp2 : s.catchUp1; }

// Finds the field behind a sequence word; the suffix 2 belongs to the private flow and 1 to the
// public one. An unknown word gives null, on which GetTopicSeq returns 0 and SetTopicSeq changes
// nothing.
std::int64_t* SeqWord(CTopicFiles::TopicState& s, int word) {
  switch (word) {
    case kSeqPrivateLast: return &s.lastSequence2;
    case kSeqPublicLast: return &s.lastSequence1;
    case kSeqPrivateMark: return &s.catchUpMark2;
    case kSeqPublicMark: return &s.catchUpMark1;
    default: return nullptr;
  }
}

}  // namespace

bool CTraderDataMgr::IsCatchingUp(int topic) const {
  // A local copy: the reference CatchUpFlag returns points into it, so reading this way cannot
  // alter the topic files' state.
  CTopicFiles::TopicState s = GetTopicFiles()->State();
  return CatchUpFlag(s, topic);
}

void CTraderDataMgr::SetCatchingUp(int topic, bool catchingUp) {
  // The change has to be made inside ChangeState; written to a copy of the state, as the getter
  // holds, it would be lost.
  GetTopicFiles()->ChangeState([&](CTopicFiles::TopicState& s) { CatchUpFlag(s, topic) = catchingUp; });
}

std::int64_t CTraderDataMgr::GetTopicSeq(int word) const {
  CTopicFiles::TopicState s = GetTopicFiles()->State();
  const std::int64_t* value = SeqWord(s, word);
  return value != nullptr ? *value : 0;
}

void CTraderDataMgr::SetTopicSeq(int word, std::int64_t value) {
  GetTopicFiles()->ChangeState([&](CTopicFiles::TopicState& s) {
    if (std::int64_t* w = SeqWord(s, word)) *w = value;
  });
}

void CTraderDataMgr::TrackTopicSequence(const SQZFMsgField& record) { GetTopicFiles()->TrackTopicSequence(record); }

// --- secure login ------------------------------------------------------------

void CTraderDataMgr::SetSecureLoginPath(const char* path) {
  CSectionGuard guard(secureLoginLock_);
  SafeStrCopy(secureLoginPath_, path, sizeof(secureLoginPath_) - 1);
}

std::string CTraderDataMgr::GetSecureLoginPath() const {
  CSectionGuard guard(secureLoginLock_);
  return BoundedText(secureLoginPath_);
}

void CTraderDataMgr::SetSecureLoginPolicy(int policy) {
  CSectionGuard guard(secureLoginLock_);
  secureLoginPolicy_ = policy;
}

int CTraderDataMgr::GetSecureLoginPolicy() const {
  CSectionGuard guard(secureLoginLock_);
  return secureLoginPolicy_;
}

// Test and set in one lock hold: when several threads ask at once, exactly one gets true. Nothing
// here clears the flag, so true comes once in the life of the data manager.
bool CTraderDataMgr::TakeSecureComponent() {
  CSectionGuard guard(secureLoginLock_);
  const bool first = !secureComponent_;
  secureComponent_ = true;
  return first;
}

bool CTraderDataMgr::HoldsSecureComponent() const {
  CSectionGuard guard(secureLoginLock_);
  return secureComponent_;
}

// --- instrument synchronisation ----------------------------------------------

void CTraderDataMgr::SetInsSyncParams(const char* param1, const char* param2) {
  CSectionGuard guard(instrumentLock_);
  SafeStrCopy(insSyncParam1_, param1, sizeof(insSyncParam1_) - 1);
  SafeStrCopy(insSyncParam2_, param2, sizeof(insSyncParam2_) - 1);
}

std::string CTraderDataMgr::GetInsSyncParam1() const {
  CSectionGuard guard(instrumentLock_);
  return BoundedText(insSyncParam1_);
}

std::string CTraderDataMgr::GetInsSyncParam2() const {
  CSectionGuard guard(instrumentLock_);
  return BoundedText(insSyncParam2_);
}

bool CTraderDataMgr::IsInstrumentsLoaded() const {
  CSectionGuard guard(instrumentLock_);
  return instrumentsLoaded_;
}

void CTraderDataMgr::SetInstrumentsLoaded(bool loaded) {
  CSectionGuard guard(instrumentLock_);
  instrumentsLoaded_ = loaded;
}

bool CTraderDataMgr::IsInstrumentCacheRead() const {
  CSectionGuard guard(instrumentLock_);
  return instrumentCacheRead_;
}

void CTraderDataMgr::SetInstrumentCacheRead(bool read) {
  CSectionGuard guard(instrumentLock_);
  instrumentCacheRead_ = read;
}

// --- tables --------------------------------------------------------------------

CExchangeInfoTable* CTraderDataMgr::GetExchangeTable() {
  // The lock ends with the return and does not cover what the caller then does through the
  // pointer. The table is a member, so the pointer is good only as long as the data manager lives.
  // The same goes for the two getters that follow.
  CSectionGuard guard(exchangeLock_);
  return &exchangeTable_;
}

CInstrumentInfoTable* CTraderDataMgr::GetInstrumentTable() {
  CSectionGuard guard(instrumentLock_);
  return &instrumentTable_;
}

CAccountInfoTable* CTraderDataMgr::GetAccountTable() {
  CSectionGuard guard(accountLock_);
  return &accountTable_;
}

std::string CTraderDataMgr::GetInstrumentExchangeNo(const char* instrumentId) {
  SQZFInstrInfoField key;
  // Cleared first so that the fields not set here are empty instead of stack bytes. The key names
  // the instrument without its exchange, while GetExchangeInstID fills in both. An instrument that
  // is not found gives an empty string.
  std::memset(&key, 0, sizeof(key));
  SafeStrCopy(key.InstrumentID, instrumentId, sizeof(key.InstrumentID) - 1);
  SQZFInstrInfoField found;
  return GetInstrumentTable()->Find(key, &found) ? BoundedText(found.ExchangeNo) : std::string();
}

std::string CTraderDataMgr::GetClientID(const char* exchangeNo, char hedgeFlag) {
  SQZFExchangeInfoField exchange;
  // Two lookups in a row: trading codes are keyed by ExchangeID, so the exchange number is first
  // turned into one through the exchange table. A miss in either gives an empty string.
  if (!FindExchangeByNo(exchangeNo, &exchange)) return std::string();
  CVarneObluTradingCodeField key;
  std::memset(&key, 0, sizeof(key));
  SafeStrCopy(key.ExchangeID, exchange.ExchangeID, sizeof(key.ExchangeID) - 1);
  // Only '2' and '3' are looked up under their own type; any other flag, for example '4', uses
  // type '1'.
  key.ClientIDType = (hedgeFlag == '2' || hedgeFlag == '3') ? hedgeFlag : '1';
  CVarneObluTradingCodeField found;
  return tradingCodeTable_.Find(key, &found) ? BoundedText(found.ClientID) : std::string();
}

std::string CTraderDataMgr::GetExchangeInstID(const char* exchangeId, const char* instrumentId) {
  SQZFInstrInfoField key;
  std::memset(&key, 0, sizeof(key));
  SafeStrCopy(key.ExchangeID, exchangeId, sizeof(key.ExchangeID) - 1);
  SafeStrCopy(key.InstrumentID, instrumentId, sizeof(key.InstrumentID) - 1);
  SQZFInstrInfoField found;
  return GetInstrumentTable()->Find(key, &found) ? BoundedText(found.ExchangeInstrumentID) : std::string();
}

bool CTraderDataMgr::FindExchangeByNo(const char* exchangeNo, SQZFExchangeInfoField* out) {
  SQZFExchangeInfoField key;
  std::memset(&key, 0, sizeof(key));
  SafeStrCopy(key.ExchangeNo, exchangeNo, sizeof(key.ExchangeNo) - 1);
  return GetExchangeTable()->Find(key, out);
}

std::string CTraderDataMgr::GetExchangeNo(const char* exchangeId) {
  SQZFExchangeInfoField found;
  return GetExchangeTable()->FindByExchangeID(exchangeId, &found) ? BoundedText(found.ExchangeNo) : std::string();
}

std::string CTraderDataMgr::GetMarketCode(const char* exchangeNo) {
  SQZFExchangeInfoField found;
  return FindExchangeByNo(exchangeNo, &found) ? BoundedText(found.MarketCode) : std::string();
}

// --- combination legs ------------------------------------------------------------

void CTraderDataMgr::AddCombLeg(const CombPositionKey& key,
                                const CVarneObluInvestorPositionCombineDetailField& leg) {
  CSectionGuard guard(combLegLock_);
  // The first leg of a key creates its list. Legs are kept in order of arrival, and one that is
  // added twice is stored twice.
  combLegs_[key].push_back(leg);
}

// Meant to run after the legs were added: it sorts each combination's legs and stores the joined
// name in the first, where GetCombInstrument reads it. Running it again after more legs is fine,
// since the name is built anew from the legs' codes.
void CTraderDataMgr::BuildCombInstruments() {
  CSectionGuard guard(combLegLock_);
  for (auto& entry : combLegs_) {
    auto& legs = entry.second;
    if (legs.empty()) continue;
    // A stable sort, so legs with an equal LegID keep the order in which they were added.
    std::stable_sort(legs.begin(), legs.end(),
                     [](const CVarneObluInvestorPositionCombineDetailField& a,
                        const CVarneObluInvestorPositionCombineDetailField& b) {
                       return a.LegID < b.LegID;
                     });
    // Text5 (81 characters, the width of every instrument code) holds the
    // leg's instrument code.
    std::string text = BoundedText(entry.first.CombCode) + " " + BoundedText(legs[0].Text5);
    // With CombCode "SP" and the legs a2505 and a2509 this gives "SP a2505&a2509"; a single leg
    // gives "SP a2505".
    for (std::size_t i = 1; i < legs.size(); ++i) text += "&" + BoundedText(legs[i].Text5);
    // A name of many legs can be longer than the field, so the copy is limited to 80 characters.
    SafeStrCopy(legs[0].CombInstrumentID, text.c_str(), 80);
  }
}

std::string CTraderDataMgr::GetCombInstrument(const CombPositionKey& key) const {
  CSectionGuard guard(combLegLock_);
  auto it = combLegs_.find(key);
  if (it == combLegs_.end() || it->second.empty()) return std::string();
  // A leg added after the last build goes to the end of the list, so the first still holds the
  // name without it until BuildCombInstruments runs again.
  return BoundedText(it->second[0].CombInstrumentID);
}

int CTraderDataMgr::CopyCombLegMap(CombLegMap* out) const {
  if (out == nullptr) return 0;
  // The whole map is copied, so the caller can walk it without the lock while further legs are
  // added.
  CSectionGuard guard(combLegLock_);
  *out = combLegs_;
  return 1;
}

// --- resets --------------------------------------------------------------------

void CTraderDataMgr::ResetTopicState() { GetTopicFiles()->ResetSequences(); }

// Clears what belongs to one login: sequences, account extra, login block, current front, login
// times and product record. The locks are taken one after another and not nested, so no lock order
// arises, but another thread may see some groups cleared and others not yet. The session block and
// the tables are left alone.
void CTraderDataMgr::ResetSession() {
  ResetTopicState();
  {
    CSectionGuard guard(accountLock_);
    Wipe(accountExtra_);
  }
  {
    CSectionGuard guard(loginLock_);
    // This empties the request header as well, so SetLoginInfo has to come before the next
    // request.
    Wipe(loginInfo_);
  }
  frontRegistry_.ClearCurrentFront();
  {
    CSectionGuard guard(sessionLock_);
    Wipe(loginTime_);
  }
  {
    CSectionGuard guard(userUrlLock_);
    Wipe(userProductUrl_);
  }
}

void CTraderDataMgr::ClearTradeTables() {
  // The flags are set before the first table is emptied, so the session already counts as catching
  // up while its rows disappear.
  GetTopicFiles()->SetCatchUpFlags();
  orderTable_.Clear();
  execOrderTable_.Clear();
  lockTable_.Clear();
  quoteTable_.Clear();
  tradeTable_.Clear();
  combActionTable_.Clear();
  qzCombActionTable_.Clear();
  // The topic files were given these two flow tables when they were made. They are emptied in
  // place, so those references stay good. Exchange, instrument, account and trading-code tables
  // are kept.
  tradeFlowTable_.Clear();
  unTradeFlowTable_.Clear();
  lockPositionTable_.Clear();
}
