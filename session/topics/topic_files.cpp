#include "session/topics/topic_files.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "QZTradeApiStruct.h"
#include "QZTradeApiStructVoc.h"
#include "comm/line_fields.h"
#include "comm/slist.h"
#include "runtime/api_log.h"
#include "runtime/text_utils.h"
#include "session/fields/answer_numbers.h"
#include "session/fields/field_utils.h"
#include "session/topics/topic_names.h"

namespace {

// Two texts of the protocol are the same when equal, or both empty ("" and
// the blank an empty field reads as).
bool SameText(const char* a, const char* b) {
  return std::strcmp(a, b) == 0 || (IsEmptyField(a) && IsEmptyField(b));
}

std::string FlowFolder(const char* flowPath) {
  std::string dir = flowPath != nullptr ? flowPath : "";
  if (dir.empty()) return std::string(".") + qz::platform::kFilesSeparator + "QZFlow";
  if (!qz::platform::FilesEndsInSeparator(dir)) dir += qz::platform::kFilesSeparator;
  return dir + "QZFlow";
}

// The copy that goes to disk: a login record is kept without the secrets
// of the login request it carries.
SQZFMsgField ForDisk(const SQZFMsgField& record) {
  SQZFMsgField copy;
  std::memcpy(&copy, &record, sizeof copy);
  if (copy.FunctionNo == kFnLogin) {
    static_assert(sizeof(CVarneObluReqUserLoginField) <= sizeof copy.Record, "login request fits the record area");
    std::memset(copy.Record + offsetof(CVarneObluReqUserLoginField, Password), 0,
                sizeof(CVarneObluReqUserLoginField::Password));
    std::memset(copy.Record + offsetof(CVarneObluReqUserLoginField, OneTimePassword), 0,
                sizeof(CVarneObluReqUserLoginField::OneTimePassword));
  } else if (copy.FunctionNo == kFnExtLogin) {
    static_assert(sizeof(CQZEMailLoginField) <= sizeof copy.Record, "second login request fits the record area");
    std::memset(copy.Record + offsetof(CQZEMailLoginField, Password), 0, sizeof(CQZEMailLoginField::Password));
  }
  return copy;
}

void Stamp(SQZFMsgField* record, int instanceNo) {
  record->InstanceNo = instanceNo;
  record->RequestID = kPushFromFlowFile;
  record->IsLast = 0;
}

SQZFMsgField Message(int instanceNo, int function, const char* text) {
  SQZFMsgField m;
  std::memset(&m, 0, sizeof m);
  m.InstanceNo = instanceNo;
  m.FunctionNo = function;
  m.RequestID = kPushLocal;
  SafeStrCopy(m.Text, text, sizeof m.Text - 1);
  return m;
}

}  // namespace

CTopicFiles::CTopicFiles(ITopicHost& host, CTradeFlowTable& tradeFlows, CUnTradeFlowTable& unTradeFlows,
                         const char* flowPath)
    : host_(host), trade_flows_(tradeFlows), untrade_flows_(unTradeFlows), flow_dir_(FlowFolder(flowPath)) {
  const char* dir = flowPath != nullptr ? flowPath : "";
  private_file_.SetFlowDir(dir);
  ins_file_.SetFlowDir(dir);
}

CTopicFiles::~CTopicFiles() {
  CPMUTEX hold(files_mutex_);
  private_file_.Close();
  ins_file_.Close();
}

// ---- opening and closing ----------------------------------------------------

bool CTopicFiles::OpenPrivateLocked(int mode, bool reset) {
  private_flow_ = Flow::kClosed;
  if (!TakePrivateLockLocked()) return false;
  if (!private_file_.Open(mode, private_id_, private_prefix_.c_str(), kTopicCacheRecords, reset)) {
    ApiLog().Write(0, "Open TopicFile Failed %s%d", private_prefix_.c_str(), private_id_);
    return false;
  }
  if (mode != CIndexFileQueue::kAppend) return true;
  // Keys go on from what the file holds, so a reused flow never repeats one.
  private_count_ = private_file_.RecordCount();
  if (private_count_ == 0) {
    private_flow_ = Flow::kAwaitingLogin;  // a fresh flow starts with the login record
  } else {
    private_flow_ = Flow::kOpen;
    DrainHeldLocked();
  }
  return true;
}

int CTopicFiles::TakeLockLocked(std::unique_ptr<qz::platform::FilesNamedLock>& held, const std::string& prefix,
                               int id) {
  const std::string path = flow_dir_ + qz::platform::kFilesSeparator + prefix + std::to_string(id) + ".lock";
  if (held && held->path() == path) return 1;
  held.reset();
  if (!qz::platform::FilesMakeDirectories(flow_dir_)) return -1;
  std::unique_ptr<qz::platform::FilesNamedLock> lock(new (std::nothrow) qz::platform::FilesNamedLock(path));
  if (!lock) return -1;
  const int rc = lock->TryLock();
  if (rc == 1) held = std::move(lock);
  return rc;
}

bool CTopicFiles::TakeInsLockLocked(const std::string& prefix, int id) {
  return TakeLockLocked(ins_lock_, prefix, id) == 1;
}

bool CTopicFiles::TakePrivateLockLocked() {
  const int rc = TakeLockLocked(private_lock_, private_prefix_, private_id_);
  if (rc == 1) return true;
  // Another process (or instance) with the same user and instance number
  // on this flow path writes this flow: two writers would interleave their
  // records in it. This session goes on without a private flow.
  private_file_.Close();
  private_flow_ = Flow::kNotOwned;
  held_private_.clear();
  ApiLog().Write(0, "Open TopicFile Failed %s%d: %s", private_prefix_.c_str(), private_id_,
                 rc == 0 ? "the flow is in use elsewhere (its lock file is held); records of this session are not "
                           "saved"
                         : "its lock file cannot be opened; records of this session are not saved");
  return false;
}

bool CTopicFiles::OpenInstrumentLocked(int mode, bool reset) {
  ins_open_ = false;
  if (!ins_lock_) return false;  // the cache is used only under its lock
  if (!ins_file_.Open(mode, ins_id_, ins_prefix_.c_str(), kTopicCacheRecords, reset)) return false;
  if (mode != CIndexFileQueue::kAppend) return true;
  ins_count_ = ins_file_.RecordCount();
  ins_open_ = true;
  if (reset) {
    held_instrument_.clear();  // rows of the cache that was just discarded
  } else {
    while (!held_instrument_.empty()) {
      AppendInstrumentLocked(held_instrument_.front());
      held_instrument_.pop_front();
    }
  }
  return true;
}

bool CTopicFiles::OpenTopicFile(int mode, bool reset, bool instrument) {
  const STopicValues values = host_.TopicValues();
  CPMUTEX hold(files_mutex_);
  if (instrument) {
    if (ins_prefix_.empty()) {  // before the login's instrument step named it
      ins_prefix_ = InsTopicPrefix(values.InsCacheTag.c_str(), values.SystemMode, values.SequencedPush);
      ins_id_ = values.InsCacheNo;
    }
    if (!TakeInsLockLocked(ins_prefix_, ins_id_)) return false;
    return OpenInstrumentLocked(mode, reset);
  }
  if (private_prefix_.empty()) {
    private_prefix_ = PrivateTopicPrefix(values.UserID.c_str(), values.SystemMode, values.SequencedPush);
    private_id_ = values.InstanceNo;
  }
  return OpenPrivateLocked(mode, reset);
}

void CTopicFiles::CloseTopicFile(bool instrument) {
  CPMUTEX hold(files_mutex_);
  if (instrument) {
    ins_file_.Close();
    ins_open_ = false;
  } else {
    private_file_.Close();
    private_flow_ = Flow::kClosed;
  }
}

// ---- saving -------------------------------------------------------------------

bool CTopicFiles::AppendPrivateLocked(const SQZFMsgField& record) {
  const SQZFMsgField disk = ForDisk(record);
  const int rc = private_file_.AppendWithSequence(private_count_, private_count_, &disk, sizeof disk);
  if (rc != 1) {
    ApiLog().Write(0, "Save TopicFile Failed %d", record.FunctionNo);
    return false;
  }
  ++private_count_;
  return true;
}

bool CTopicFiles::AppendInstrumentLocked(const SQZFMsgField& record) {
  const SQZFMsgField disk = ForDisk(record);
  const int rc = ins_file_.AppendWithSequence(ins_count_, ins_count_, &disk, sizeof disk);
  if (rc != 1) {
    CSList fields;
    fields.Parse(disk.Text);
    ApiLog().Write(0, "Save InsTopicFile Failed %s", fields.GetAt(3));
    return false;
  }
  ++ins_count_;
  return true;
}

bool CTopicFiles::HoldLocked(const SQZFMsgField& record) {
  try {
    if (held_private_.size() < kTopicMaxHeldRecords) {
      held_private_.push_back(record);
      return true;
    }
  } catch (const std::bad_alloc&) {
  }
  ApiLog().Write(0, "Save TopicFile Failed %d", record.FunctionNo);
  return false;
}

void CTopicFiles::DrainHeldLocked() {
  while (!held_private_.empty()) {
    AppendPrivateLocked(held_private_.front());
    held_private_.pop_front();
  }
}

bool CTopicFiles::SaveTopicRecord(const SQZFMsgField& record, bool instrument) {
  CPMUTEX hold(files_mutex_);
  if (instrument) {
    if (ins_open_) return AppendInstrumentLocked(record);
    if (!ins_lock_) return true;  // no cache this session
    try {
      if (held_instrument_.size() < kTopicMaxHeldRecords) {
        held_instrument_.push_back(record);
        return true;
      }
    } catch (const std::bad_alloc&) {
    }
    CSList fields;
    fields.Parse(record.Text);
    ApiLog().Write(0, "Save InsTopicFile Failed %s", fields.GetAt(3));
    return false;
  }
  switch (private_flow_) {
    case Flow::kOpen:
      DrainHeldLocked();
      return AppendPrivateLocked(record);
    case Flow::kAwaitingLogin:
      if (IsLoginFunction(record.FunctionNo)) {
        const bool ok = AppendPrivateLocked(record);
        private_flow_ = Flow::kOpen;
        DrainHeldLocked();
        return ok;
      }
      return HoldLocked(record);
    case Flow::kClosed:
      // The login record is written by the topic step once the flow is open.
      if (IsLoginFunction(record.FunctionNo)) return true;
      return HoldLocked(record);
    case Flow::kNotOwned:
      return true;  // another session writes the flow: nothing is saved
  }
  return false;
}

// ---- reading back -----------------------------------------------------------

bool CTopicFiles::ReadRecordLocked(CIndexFileQueue& file, std::uint64_t p, SQZFMsgField* out) {
  std::uint64_t sequence = 0, key = 0;
  std::uint32_t length = 0;
  const int rc = file.Read(p, &sequence, &key, out, sizeof *out, &length);
  if (rc != static_cast<int>(sizeof *out) || length != sizeof *out) return false;
  out->Text[sizeof out->Text - 1] = '\0';  // bytes from disk are not trusted to end
  return true;
}

InsCacheRead CTopicFiles::ReadInsTopicFile(const SQZFMsgField& loginRecord) {
  const STopicValues values = host_.TopicValues();
  InsCacheRead result = InsCacheRead::kStartedOver;
  bool reuse = false;
  bool hadFlow;
  {
    CPMUTEX hold(files_mutex_);
    hadFlow = private_flow_ == Flow::kOpen || private_flow_ == Flow::kAwaitingLogin;
  }
  // A re-login reads the flow back soon: what the previous session's
  // program has already seen must be in it by then, not still on its way
  // through queue 6 (a record held back now would be written only after
  // the replay, and never replayed).
  if (hadFlow) host_.SaveDeliveredRecords();
  {
    CPMUTEX hold(files_mutex_);
    // A new login has begun: the previous session's private flow is done;
    // what is still queued for it is held until the topic step reopens it.
    private_file_.Close();
    private_flow_ = Flow::kClosed;
    ins_file_.Close();
    ins_open_ = false;
    // The name is fixed here for the whole session: later reopens use it
    // even when the values it came from have changed meanwhile.
    ins_prefix_ = InsTopicPrefix(values.InsCacheTag.c_str(), values.SystemMode, values.SequencedPush);
    ins_id_ = values.InsCacheNo;
    if (!TakeInsLockLocked(ins_prefix_, ins_id_)) {
      held_instrument_.clear();
      ApiLog().Write(0, "InsTopicFile %s%d in use elsewhere: instruments are loaded from the back office",
                     ins_prefix_.c_str(), ins_id_);
      return InsCacheRead::kLocked;
    }
    if (!ins_file_.Open(CIndexFileQueue::kRead, ins_id_, ins_prefix_.c_str(), kTopicCacheRecords, false)) {
      WriteLogText("Open InsTopicFile Clear");
      return InsCacheRead::kNotOpened;
    }
    SQZFMsgField first;
    if (!ReadRecordLocked(ins_file_, 0, &first)) {
      WriteLogText("Read InsTopicFile Clear");
      ins_file_.Close();
      OpenInstrumentLocked(CIndexFileQueue::kAppend, true);
    } else {
      WriteLogText("Read InsTopicFile Success");
      CSList fields;
      fields.Parse(first.Text);
      reuse = IsLoginFunction(first.FunctionNo) && SameText(fields.GetAt(23), values.InsCacheTag.c_str()) &&
              AnswerInt(fields.GetAt(38)) == values.InsCacheNo &&
              IsDateInWindow(fields.GetAt(8), values.TradingDay.c_str());
      if (!reuse) {
        ins_file_.Close();
        OpenInstrumentLocked(CIndexFileQueue::kAppend, true);
      }
    }
  }
  if (reuse) {
    result = InsCacheRead::kReused;
    for (std::uint64_t p = 1;; ++p) {
      SQZFMsgField row;
      bool ok;
      {
        CPMUTEX hold(files_mutex_);
        ok = ReadRecordLocked(ins_file_, p, &row);
        if (!ok) {
          ins_file_.Close();
          OpenInstrumentLocked(CIndexFileQueue::kAppend, false);
        }
      }
      if (!ok) break;
      if (row.FunctionNo != kFnInstrumentChanges) continue;
      Stamp(&row, values.InstanceNo);
      host_.LoadInstrumentRecord(row);
    }
  }
  // The answer becomes the first record of the cache, written here rather
  // than through queue 6: queued, it could reach the flow thread only after
  // the topic step has opened the private flow, which would then hold this
  // login's answer twice (three times on a replayed flow).
  SaveTopicRecord(loginRecord, true);
  return result;
}

void CTopicFiles::PushToQueue(int queue, const SQZFMsgField& record, const char* what) {
  if (!host_.PushMessage(queue, record, kQueueWaitMs)) {
    ApiLog().Write(0, "%s: queue %d full, record %d not delivered", what, queue, record.FunctionNo);
  }
}

void CTopicFiles::Replay(const STopicValues& values) {
  for (std::uint64_t p = 1;; ++p) {
    SQZFMsgField record;
    bool ok;
    {
      CPMUTEX hold(files_mutex_);
      ok = ReadRecordLocked(private_file_, p, &record);
      if (!ok) {
        private_file_.Close();
        OpenPrivateLocked(CIndexFileQueue::kAppend, false);
      }
    }
    if (!ok) return;
    const int fn = record.FunctionNo;
    if (IsLoginFunction(fn) || fn == kPushChannelLost || fn == kPushConditionalOrder) continue;
    Stamp(&record, values.InstanceNo);
    if (values.SequencedPush == 1) {
      TrackTopicSequence(record);
      PushToQueue(kQueuePush, record, "Replay TopicFile");
      continue;
    }
    CSList fields;
    fields.Parse(record.Text);
    if (fn == kPushTrade) {
      AddTradeFlow(fields.GetAt(8), fields.GetAt(28), record);
    } else if (fn == kPushCombAction) {
      if (!IsEmptyField(fields.GetAt(55))) {
        AddTradeFlow(fields.GetAt(11), fields.GetAt(55), record);
      } else {
        AddUnTradeFlow(fields.GetAt(11), fields.GetAt(10), fields.GetAt(9), record);
      }
    } else {
      PushToQueue(kQueuePush, record, "Replay TopicFile");
    }
  }
}

bool CTopicFiles::ReadTopicFile(const SQZFMsgField& loginRecord) {
  const STopicValues values = host_.TopicValues();
  CloseTopicFile(false);
  SetCatchUpFlags();
  host_.ClearTradeTables();
  enum { kNotOwned, kOpenFailed, kStartOver, kReplay } plan = kStartOver;
  {
    CPMUTEX hold(files_mutex_);
    private_prefix_ = PrivateTopicPrefix(values.UserID.c_str(), values.SystemMode, values.SequencedPush);
    private_id_ = values.InstanceNo;
    SQZFMsgField first;
    if (!TakePrivateLockLocked()) {
      plan = kNotOwned;  // as when the file cannot be opened, and nothing is kept for later
    } else if (!private_file_.Open(CIndexFileQueue::kRead, private_id_, private_prefix_.c_str(), kTopicCacheRecords,
                            false)) {
      WriteLogText("Open TopicFile Clear");
      plan = kOpenFailed;
    } else if (!ReadRecordLocked(private_file_, 0, &first)) {
      WriteLogText("Read TopicFile Clear");
    } else {
      WriteLogText("Read TopicFile Success");
      CSList fields;
      fields.Parse(first.Text);
      if (IsLoginFunction(first.FunctionNo) && std::strcmp(fields.GetAt(8), values.TradingDay.c_str()) == 0 &&
          SameText(fields.GetAt(43), values.LoginText.c_str())) {
        plan = kReplay;
      }
    }
  }
  if (plan == kReplay) {
    Replay(values);
  } else {
    ResetTopicState();
  }
  if (plan == kStartOver) {
    CPMUTEX hold(files_mutex_);
    OpenPrivateLocked(CIndexFileQueue::kAppend, true);
  }
  if (plan == kNotOwned) {
    CPMUTEX hold(files_mutex_);
    private_flow_ = Flow::kNotOwned;  // the reset above closed it
    held_private_.clear();
  }
  if (plan != kOpenFailed && plan != kNotOwned && !host_.PushMessage(kQueueFlow, loginRecord, kQueueWaitMs)) {
    SaveTopicRecord(loginRecord, false);
  }
  return Subscribe();
}

// ---- catch-up -------------------------------------------------------------------

bool CTopicFiles::Subscribe() {
  const STopicValues values = host_.TopicValues();
  const char* header = values.RequestHeader.c_str();
  char text[1024];
  if (values.SequencedPush == 1) {
    const TopicState state = State();
    SafeFormat(text, sizeof text, "R||0|5457|%s|1|2,%lld|2,%lld|", header,
               static_cast<long long>(state.lastSequence1), static_cast<long long>(state.lastSequence2));
    std::vector<char> reply(kCommReplySize, '\0');
    if (host_.SendTradeRequest(text, reply.data()) != 0) return false;
    reply.back() = '\0';
    CSList answer;
    answer.Parse(reply.data());
    return std::strcmp(answer.GetAt(3), "Y") == 0 && AnswerInt(answer.GetAt(6)) != 0 &&
           AnswerInt(answer.GetAt(7)) != 0 && SameText(answer.GetAt(5), values.LoginText.c_str());
  }
  static const struct {
    int function;
    const char* format;
  } kQueries[] = {
      {kFnCatchUpExchangeStatus, "R||0|6026|%s|2||STATUS|"}, {kFnCatchUpOrders, "R||0|6145|%s|"},
      {kFnCatchUpExecOrders, "R||0|6257|%s|"},  {kFnCatchUpCombPositions, "R||0|6036|%s|"},
      {kFnCatchUpTrades, "R||0|6013|%s|||||||||||a|"}, {kFnCatchUpCombActions, "R||0|6329|%s||||||1|0|"},
  };
  for (std::size_t i = 0; i < sizeof kQueries / sizeof kQueries[0]; ++i) {
    // With resume type 2 the trades are not asked for again.
    if (i == 4 && values.PrivateResumeType == 2) return true;
    SafeFormat(text, sizeof text, kQueries[i].format, header);
    if (!host_.PushMessage(kQueueTradeReq, Message(values.InstanceNo, kQueries[i].function, text), kQueueWaitMs)) {
      return false;
    }
  }
  return true;
}

namespace {

// Piece `index` of text cut at `separator`, read as a field list reads it
// ("" for a piece the text does not have).
std::string Piece(const std::string& text, char separator, int index) {
  std::size_t begin = 0;
  for (int i = 0; i < index; ++i) {
    begin = text.find(separator, begin);
    if (begin == std::string::npos) return std::string();
    ++begin;
  }
  const std::size_t end = text.find(separator, begin);
  return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

}  // namespace

// Every server push passes by during a catch-up: its two fields are read
// from the line as they stand, without splitting all of it.
void CTopicFiles::TrackTopicSequence(const SQZFMsgField& record) {
  const int flow = AnswerInt(ListField(record.Text, 1).str().c_str());
  if (flow != 1 && flow != 2) return;
  const std::string sequenceText = ListField(record.Text, 2).str();
  const long long sequence = ParseDecimal(Piece(Piece(sequenceText, '/', 0), ',', 1).c_str());
  const long long mark = ParseDecimal(Piece(Piece(sequenceText, '/', 1), ',', 0).c_str());
  CPMUTEX hold(topic_mutex_);
  std::int64_t& last = flow == 2 ? state_.lastSequence2 : state_.lastSequence1;
  std::int64_t& catchUpMark = flow == 2 ? state_.catchUpMark2 : state_.catchUpMark1;
  bool& catchUp = flow == 2 ? state_.catchUp2 : state_.catchUp1;
  if (sequence > last) last = sequence;
  if (record.RequestID == kPushServer && mark > catchUpMark && catchUp) {
    catchUp = false;
    catchUpMark = mark;
  }
}

// ---- stored trade flows ---------------------------------------------------------

void CTopicFiles::AddTradeFlow(const char* tradingDay, const char* sequence, const SQZFMsgField& record) {
  SQZFTradeFlowField flow;
  std::memset(&flow, 0, sizeof flow);
  SafeStrCopy(flow.TradingDay, tradingDay, sizeof flow.TradingDay - 1);
  SafeStrCopy(flow.Sequence, sequence, sizeof flow.Sequence - 1);
  std::memcpy(&flow.Message, &record, sizeof record);
  // The flow file's copy of a trade is one the program was already told (in
  // an earlier login of this instance, or by this login's replay as its
  // resume type says); the catch-up's copy of the same trade must not take
  // its place: made locally, it would be told and saved once more.
  if (record.RequestID != kPushFromFlowFile) {
    SQZFTradeFlowField held;
    if (trade_flows_.Find(flow, &held) && held.Message.RequestID == kPushFromFlowFile) return;
  }
  if (!trade_flows_.AddOrUpdate(flow)) ApiLog().Write(0, "Bad_alloc warning:%s", "TradeFlow");
}

void CTopicFiles::AddUnTradeFlow(const char* text1, const char* text2, const char* text3,
                                 const SQZFMsgField& record) {
  SQZFUnTradeFlowField flow;
  std::memset(&flow, 0, sizeof flow);
  SafeStrCopy(flow.Text1, text1, 8);
  SafeStrCopy(flow.Text2, text2, 12);
  SafeStrCopy(flow.Text3, text3, 20);
  std::memcpy(&flow.Message, &record, sizeof record);
  if (!untrade_flows_.AddOrUpdate(flow)) ApiLog().Write(0, "Bad_alloc warning:%s", "UnTradeFlow");
}

void CTopicFiles::ReplayTradeFlows() {
  // Copied first: the queue's wait must not hold the tables' locks.
  std::vector<SQZFMsgField> records;
  try {
    trade_flows_.ForEachInKeyOrder([&records](const SQZFTradeFlowField& f) { records.push_back(f.Message); });
    untrade_flows_.ForEachInKeyOrder([&records](const SQZFUnTradeFlowField& f) { records.push_back(f.Message); });
  } catch (const std::bad_alloc&) {
    ApiLog().Write(0, "Bad_alloc warning:%s", "TradeFlow");
  }
  for (const SQZFMsgField& record : records) PushToQueue(kQueuePush, record, "ReplayTradeFlows");
}

// ---- topic state ------------------------------------------------------------------

void CTopicFiles::ResetTopicState() {
  {
    CPMUTEX hold(files_mutex_);
    private_count_ = 0;
    private_file_.Close();
    private_flow_ = Flow::kClosed;
  }
  ResetSequences();
}

void CTopicFiles::ResetSequences() {
  CPMUTEX hold(topic_mutex_);
  state_ = TopicState();
}

void CTopicFiles::ChangeState(const std::function<void(TopicState&)>& change) {
  CPMUTEX hold(topic_mutex_);
  change(state_);
}

void CTopicFiles::SetCatchUpFlags() {
  CPMUTEX hold(topic_mutex_);
  state_.catchUp1 = true;
  state_.catchUp2 = true;
}

CTopicFiles::TopicState CTopicFiles::State() const {
  CPMUTEX hold(topic_mutex_);
  return state_;
}

bool CTopicFiles::PrivateReady() const {
  CPMUTEX hold(files_mutex_);
  return private_flow_ == Flow::kOpen || private_flow_ == Flow::kAwaitingLogin;
}

bool CTopicFiles::InstrumentReady() const {
  CPMUTEX hold(files_mutex_);
  return ins_open_;
}

std::string CTopicFiles::PrivateBaseName() const {
  CPMUTEX hold(files_mutex_);
  return private_file_.BaseName();
}

std::string CTopicFiles::InstrumentBaseName() const {
  CPMUTEX hold(files_mutex_);
  return ins_file_.BaseName();
}
