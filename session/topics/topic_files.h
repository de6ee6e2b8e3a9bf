// CTopicFiles: a session's two topic files, both CIndexFileQueue sets of
// whole SQZFMsgField records, each record's key and sequence being the
// file's running count:
//   - the private flow: the login answer first, then every order, trade and
//     notice record the push dispatch accepted; replayed into the session at
//     the next login of the same user on the same trading day;
//   - the instrument cache: the login answer first, then the instrument rows;
//     read back at the next login on the same server and cache number.
// It also keeps the topic state (counts, catch-up flags, sequence words; the
// session has no other copy of them) and the stored trade flows' adding and
// replay. The data manager owns one per
// instance and forwards its topic operations to it.
//
// Beyond the plain save-and-replay:
//   - a record that arrives while the private flow is not open (before the
//     login's topic step, or after a reconnect closed it) is kept and saved
//     once the flow is open again, after the login answer that a fresh flow
//     must start with; it never goes to the instrument cache or to a closed
//     file;
//   - a login record is saved without its password and one-time password;
//   - the instrument cache is shared by every instance and process on one
//     flow path: an instance uses it only while it holds the cache's lock
//     file, otherwise the cache is left alone and the instruments come from
//     the back office; the cache keeps one name for a whole session;
//   - the private flow has one writer: each process numbers its instances
//     from 1, so two processes of the same user on one flow path name the
//     same file. It is opened only under its lock file
//     "<flow dir>/<prefix><id>.lock", held from the first open of that name
//     until the name changes or this object goes; a session that cannot
//     take it runs without a private flow ("Open TopicFile Failed" with the
//     reason): nothing is replayed or saved, the login goes on.
//
// Threads: the flow thread saves, the trade-request thread runs the login
// steps, the push thread the sequence upkeep. files_mutex_ and
// topic_mutex_ are never held together, and neither is held while a record
// is pushed to a queue or a request sent.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "comm/comm_wrappers.h"
#include "runtime/index_file_queue.h"
#include "runtime/locks.h"
#include "runtime/platform/files.h"
#include "session/tables/flow_tables.h"
#include "session/queues/msg_field.h"

// The records the topic files tell apart: the login answer (kFnLogin), the
// instrument rows (kFnInstrumentChanges: the cache's records), trades and
// combination actions (kPushTrade, kPushCombAction: held back at replay as
// stored trade flows), and conditional-order notices and line losses
// (kPushConditionalOrder, kPushChannelLost: skipped at replay).

constexpr int kTopicCacheRecords = 10;
// Records kept while the private flow is closed; past this each further one
// is lost with a log line.
constexpr std::size_t kTopicMaxHeldRecords = 4096;

// The session values the topic files read, as they stand when asked.
struct STopicValues {
  int InstanceNo = 0;
  int SystemMode = 0;
  int SequencedPush = 0;
  int InsCacheNo = 0;
  int PrivateResumeType = 0;
  std::string UserID;
  std::string InsCacheTag;
  std::string TradingDay;  // the session trading day
  std::string LoginText;
  std::string RequestHeader;
};

// What the topic files need of the rest of the session.
class ITopicHost {
 public:
  virtual ~ITopicHost() = default;
  virtual STopicValues TopicValues() = 0;
  // Pushes a copy to queue 1, 5 or 6, waiting up to waitMs for room; false
  // when the queue stayed full or does not exist.
  virtual bool PushMessage(int queue, const SQZFMsgField& record, int waitMs) = 0;
  // Adds an instrument row read from the cache (and does not save it again).
  virtual void LoadInstrumentRecord(const SQZFMsgField& record) = 0;
  // Clears the trade-side tables, the stored trade flows included.
  virtual void ClearTradeTables() = 0;
  // A synchronous request on the trade channel; reply: kCommReplySize bytes.
  virtual int SendTradeRequest(const char* request, char* reply) = 0;
  // Waits (bounded) until every record already delivered to the program
  // for this session has been saved by the flow thread.
  virtual void SaveDeliveredRecords() = 0;
};

// How the instrument step ended.
enum class InsCacheRead {
  kReused,       // the cache qualified: its rows were loaded, new rows are appended
  kStartedOver,  // the cache was empty or did not qualify: it starts afresh
  kNotOpened,    // the cache could not be opened: nothing is saved to it
  kLocked,       // another instance or process holds the cache: load from the back office
};

class CTopicFiles {
 public:
  // flowPath: the owner's flow path (the files lie in <flowPath>/QZFlow; ""
  // keeps ./QZFlow). The host and the two tables outlive this object.
  CTopicFiles(ITopicHost& host, CTradeFlowTable& tradeFlows, CUnTradeFlowTable& unTradeFlows,
              const char* flowPath);
  ~CTopicFiles();  // closes the private, then the instrument file
  CTopicFiles(const CTopicFiles&) = delete;
  CTopicFiles& operator=(const CTopicFiles&) = delete;

  // Opens the private or instrument file (mode 1 read, 2 append). The
  // instrument file is opened only under its lock.
  bool OpenTopicFile(int mode, bool reset, bool instrument);
  void CloseTopicFile(bool instrument);
  // One record of queue 6 into one of the files (see the class comment).
  bool SaveTopicRecord(const SQZFMsgField& record, bool instrument);

  InsCacheRead ReadInsTopicFile(const SQZFMsgField& loginRecord);
  // The topic step of the login; false fails the login.
  bool ReadTopicFile(const SQZFMsgField& loginRecord);
  bool Subscribe();
  void TrackTopicSequence(const SQZFMsgField& record);

  // Adds or replaces the stored trade flow of that key, except that a copy
  // replayed from the flow file is never replaced by another record.
  void AddTradeFlow(const char* tradingDay, const char* sequence, const SQZFMsgField& record);
  void AddUnTradeFlow(const char* text1, const char* text2, const char* text3, const SQZFMsgField& record);
  void ReplayTradeFlows();

  // Both catch-up flags 1; the private count, the sequence words and the
  // private flow's readiness 0 (the flow is closed).
  void ResetTopicState();
  // Both catch-up flags 1 and the sequence words 0; the files stay as they are.
  void ResetSequences();
  void SetCatchUpFlags();

  // The session's one topic state: the catch-up flags and the sequence
  // words of flow 1 (public) and flow 2 (private). The push dispatch reads
  // and keeps it through the data manager, the login steps here.
  struct TopicState {
    bool catchUp1 = true, catchUp2 = true;
    std::int64_t lastSequence1 = 0, lastSequence2 = 0;
    std::int64_t catchUpMark1 = 0, catchUpMark2 = 0;
  };
  TopicState State() const;
  // Changes the state in one step under its lock; `change` must not call
  // back into this object.
  void ChangeState(const std::function<void(TopicState&)>& change);
  bool PrivateReady() const;
  bool InstrumentReady() const;
  std::string PrivateBaseName() const;
  std::string InstrumentBaseName() const;

 private:
  // kNotOwned: another session holds the flow's lock; nothing is saved or
  // held until a later open takes it.
  enum class Flow { kClosed, kAwaitingLogin, kOpen, kNotOwned };

  // The ...Locked members run with files_mutex_ held.
  bool OpenPrivateLocked(int mode, bool reset) QZ_REQUIRES(files_mutex_);
  bool OpenInstrumentLocked(int mode, bool reset) QZ_REQUIRES(files_mutex_);
  // Takes (or keeps) the lock file of set <prefix><id> in `held`: 1 held,
  // 0 held by someone else, -1 the lock file cannot be opened.
  int TakeLockLocked(std::unique_ptr<qz::platform::FilesNamedLock>& held, const std::string& prefix, int id)
      QZ_REQUIRES(files_mutex_);
  bool TakeInsLockLocked(const std::string& prefix, int id) QZ_REQUIRES(files_mutex_);
  // The private flow's lock under the current name; on failure the flow is
  // kNotOwned, its held records are dropped and the reason is logged.
  bool TakePrivateLockLocked() QZ_REQUIRES(files_mutex_);
  bool AppendPrivateLocked(const SQZFMsgField& record) QZ_REQUIRES(files_mutex_);
  bool AppendInstrumentLocked(const SQZFMsgField& record) QZ_REQUIRES(files_mutex_);
  void DrainHeldLocked() QZ_REQUIRES(files_mutex_);
  bool HoldLocked(const SQZFMsgField& record) QZ_REQUIRES(files_mutex_);
  // Reads position p of file into *out: false when nothing whole is there.
  bool ReadRecordLocked(CIndexFileQueue& file, std::uint64_t p, SQZFMsgField* out) QZ_REQUIRES(files_mutex_);

  void Replay(const STopicValues& values);
  void PushToQueue(int queue, const SQZFMsgField& record, const char* what);

  ITopicHost& host_;
  CTradeFlowTable& trade_flows_;
  CUnTradeFlowTable& untrade_flows_;
  const std::string flow_dir_;  // constant after construction

  mutable CMUTEX files_mutex_;  // guards the files and every field down to topic_mutex_
  CIndexFileQueue private_file_ QZ_GUARDED_BY(files_mutex_);
  CIndexFileQueue ins_file_ QZ_GUARDED_BY(files_mutex_);
  Flow private_flow_ QZ_GUARDED_BY(files_mutex_) = Flow::kClosed;
  bool ins_open_ QZ_GUARDED_BY(files_mutex_) = false;           // open for appending
  std::uint64_t private_count_ QZ_GUARDED_BY(files_mutex_) = 0;
  std::uint64_t ins_count_ QZ_GUARDED_BY(files_mutex_) = 0;
  std::string private_prefix_ QZ_GUARDED_BY(files_mutex_);      // the names of this login
  int private_id_ QZ_GUARDED_BY(files_mutex_) = 0;
  std::string ins_prefix_ QZ_GUARDED_BY(files_mutex_);          // the name of this session's cache
  int ins_id_ QZ_GUARDED_BY(files_mutex_) = 0;
  std::unique_ptr<qz::platform::FilesNamedLock> ins_lock_ QZ_GUARDED_BY(files_mutex_);      // held while non-null
  std::unique_ptr<qz::platform::FilesNamedLock> private_lock_ QZ_GUARDED_BY(files_mutex_);  // held while non-null
  std::deque<SQZFMsgField> held_private_ QZ_GUARDED_BY(files_mutex_);
  std::deque<SQZFMsgField> held_instrument_ QZ_GUARDED_BY(files_mutex_);

  mutable CMUTEX topic_mutex_;
  TopicState state_ QZ_GUARDED_BY(topic_mutex_);
};
