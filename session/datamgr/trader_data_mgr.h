// CTraderDataMgr: the keeper of one session's state. One per trader
// instance, made and deleted with it.
//
// It holds the session block (by pointer; the block lives in the instance),
// the login block, the session tables, the two topic files, the open
// combination legs and ten locks, each over one group of fields. The fronts,
// name servers, portal and current front are the front registry's, which it
// owns and forwards to. Its own
// operations never hold two of these locks at once; the push lock is held by
// the push dispatch around whole handlers, so it is always the outermost. It also offers what many
// request methods and worker threads share: the order-reference check and the
// common local error reply.
//
// Threads: reached from the caller's threads (request methods) and from every
// worker thread. SessionState and SecureLoginMode are read and written
// atomically; the login synchronisation's values atomically or under the
// session lock; the login result's values and the login-time block under the
// session lock. The tables guard their contents with their own mutexes.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "QZTradeApi.h"
#include "QZTradeApiStruct.h"
#include "comm/trade_channel.h"
#include "runtime/index_file_queue.h"
#include "runtime/locks.h"
#include "session/fronts/address_tables.h"
#include "session/tables/comb_legs.h"
#include "session/tables/exchange_table.h"
#include "session/tables/flow_tables.h"
#include "session/fronts/front_address.h"
#include "session/fronts/front_registry.h"
#include "session/queues/msg_field.h"
#include "session/queues/msg_queues.h"
#include "session/tables/order_tables.h"
#include "session/tables/reference_tables.h"
#include "session/callbacks/release_drain.h"
#include "session/datamgr/bank_balance_serials.h"
#include "session/datamgr/session_field.h"

// Results of UpdateOrderRef.
enum EOrderRefResult : int {
  kOrderRefOtherSession = 0,  // another session's reference: nothing changed
  kOrderRefAssigned = 1,      // the library assigns: the request carries MaxOrderRef
  kOrderRefCallers = 2,       // the caller's reference is used
  kOrderRefRefused = 3,       // refused; the caller answers with code 15
};

// Codes of the common local error reply; the request method returns the
// code negated, one of the public results.
enum ELocalErrorCode : int {
  kLocalNoRight = 4,         // "客户无权限!"
  kLocalNotProvided = 5,     // "接口%s尚未实现!"
  kLocalNullArgument = 6,    // "接口%s入参为空!"
  kLocalNotLoggedIn = 7,     // "客户尚未登陆!"
  kLocalBadQuote = 8,        // "接口%s 报价非法!"
};
static_assert(-kLocalNoRight == QuazmereAPI::kReqNoRight && -kLocalNotProvided == QuazmereAPI::kReqNotImplemented &&
                  -kLocalNullArgument == QuazmereAPI::kReqNullRecord &&
                  -kLocalNotLoggedIn == QuazmereAPI::kReqNotLoggedIn && -kLocalBadQuote == QuazmereAPI::kReqBadQuote,
              "the local error codes are the public results negated");

class CSessionTopics;
class CTopicFiles;

// What a login answer tells of the session, as the answer's texts (null
// reads as empty). The answer's field positions are the login chain's.
struct SLoginResult {
  const char* SettlementConfirmed = nullptr;  // "1" once the day's settlement is confirmed
  const char* CosRight = nullptr;             // the conditional-order permission
  const char* SessionID = nullptr;
  const char* LoginText = nullptr;
  const char* InsCacheTag = nullptr;          // its hash names the instrument cache
  const char* InsCacheNo = nullptr;
};

// The sequence words: the last sequence and the catch-up mark of the
// private flow (2) and of the public flow (1).
enum ETopicSeqWord : int {
  kSeqPrivateLast = 0,
  kSeqPublicLast = 1,
  kSeqPrivateMark = 2,
  kSeqPublicMark = 3,
};

class CTraderDataMgr {
 public:
  // session: the instance's session block (not owned; outlives this object).
  // flowPath: directory of the topic files (null reads as ""); no file is
  // opened here. queues: the manager's queues (not owned), for the local
  // error reply; may be null in tests that queue nothing. channel: the
  // communication library as the manager has it (not owned; null: the
  // library itself, CommTradeChannel()).
  CTraderDataMgr(SQZFSessionField* session, const char* flowPath, CMsgQueues* queues,
                 ITradeChannel* channel = nullptr);
  // Wipes the login block (its passwords) before the memory is given back;
  // the topic files close the private and then the instrument file.
  virtual ~CTraderDataMgr();
  CTraderDataMgr(const CTraderDataMgr&) = delete;
  CTraderDataMgr& operator=(const CTraderDataMgr&) = delete;

  // --- session block -----------------------------------------------------
  SQZFSessionField* GetSession() const { return session_; }
  CMsgQueues* GetQueues() const { return queues_; }
  // The library's calls of this session: the account-extra query, the
  // forced log-out, the topic step's subscription and the alias lookup.
  ITradeChannel& Channel() const { return channel_; }
  const char* GetFlowPath() const { return flowPath_; }
  void SetConnectState(int state);
  int GetConnectState() const;
  // How often the session was marked disconnected (state 6) so far.
  unsigned GetDisconnectCount() const;
  // Sets the state unless the session was marked disconnected after
  // `disconnects` (a GetDisconnectCount) was read: a login that began before
  // its line dropped must not mark the session once the drop was handled.
  // True when set.
  bool SetConnectStateSince(int state, unsigned disconnects);
  void SetSecureLoginMode(int mode);
  int GetSecureLoginMode() const;
  // Stores what the login answer says of the session: SettlementConfirmed
  // always, every other value only when its text is not empty; a new
  // SessionID sets MaxOrderRef back to "0".
  void SetLoginResult(const SLoginResult& result);
  // After an accepted settlement confirmation.
  void SetSettlementConfirmed(bool confirmed);
  // What the login result left in the session block, one copy under the
  // session lock.
  struct SLoginValues {
    std::string LoginText;
    std::string InsCacheTag;
    int InsCacheNo = 0;
    int CosRight = 0;
    int SettlementConfirmed = 0;
  };
  SLoginValues GetLoginValues() const;
  // The login synchronisation's values (SystemMode, FrontID, SequencedPush,
  // SyncBy6250): written together under the session lock by the login chain,
  // read from any thread - all four as one copy under the lock, or each one
  // atomically.
  SLoginSyncValues GetSyncValues() const;
  void SetSyncValues(const SLoginSyncValues& values);
  // Whether the back office sequences this session's pushes (SequencedPush 1).
  bool IsSequencedPush() const;
  // MaxOrderRef as a copy (13 bytes with the terminator).
  std::string GetMaxOrderRef() const;
  // FrontID and SessionID, read together under the session lock.
  void GetSessionKeys(int* frontId, int* sessionId) const;
  // The login-time block (the trading day and the clock times the login
  // synchronisation found), stored and copied whole under the session lock,
  // so that no reader sees a trading day half written by a re-login.
  void SetLoginTimes(const SQZFLoginTimeField& times);
  SQZFLoginTimeField GetLoginTimes() const;

  // --- order references --------------------------------------------------
  // kind '1': three references (a quote and its two sides); any other kind:
  // ref1 only. References are decimal texts; a text that is no number reads
  // as 0. Returns an EOrderRefResult. A reference that needs more than the
  // 12 digits MaxOrderRef can hold is refused, so the stored maximum is
  // never cut. When the library assigns (kOrderRefAssigned) and `assigned`
  // is given, *assigned is the first reference given out, taken under the
  // same lock: kind '1' gives out *assigned, +1 and +2, any other kind
  // *assigned alone, so concurrent requests never share one. The check is
  // logged ("Update OrderRef"), for a reference that came with a push
  // (fromPush) only when it raised the maximum.
  int UpdateOrderRef(char kind, int frontId, int sessionId, const char* ref1, const char* ref2,
                     const char* ref3, std::int64_t* assigned = nullptr, bool fromPush = false);

  // --- common local error reply -------------------------------------------
  // Copies `request`, sets its ErrorID to `code` and both its text line and
  // its ErrorMsg to the code's message, queues it on queue 2 with a 100 ms
  // wait (a full queue drops it) and returns -code.
  int PostLocalError(const SQZFMsgField& request, const char* methodName, int code);

  // --- local answers and notices ----------------------------------------
  // The instruments an instrument query asks for (the request record's
  // area holds its CVarneObluQryInstrumentField), copied out of the table in
  // insertion order: instrument and exchange given, the first record with
  // both; else instrument only, exchange only, product only, or everything.
  // The query-reply handler answers with them, one OnRspQryInstrument each
  // (a null record when there are none); nothing of the session calls the
  // program itself.
  std::vector<CVarneObluInstrumentField> FindInstruments(const SQZFMsgField& request);
  // The account-extra query on `channel`: "R||0|6052|<header>|", sent
  // synchronously. 0 when the send failed, else 1 (the value is stored only
  // when the answer says "Y").
  int QueryAccountExtra(int channel);
  // Stores field 4 of a "Y" answer line as the account-extra value; false
  // (nothing stored) for any other answer.
  bool ApplyAccountExtraAnswer(const char* answer);

  // --- login block ---------------------------------------------------------
  // Copies the block and rebuilds RequestHeader ("%s|%s|%s|%s", at most 128
  // characters).
  void SetLoginInfo(const SQZFLoginInfoField& info);
  // A copy taken under the login lock: a reader never sees a half-written
  // header. The caller wipes its copy when it is done with the passwords.
  void GetLoginInfo(SQZFLoginInfoField* out) const;
  // The joined request header, copied into out (size bytes, terminated).
  void GetRequestHeader(char* out, std::size_t size) const;
  // Stores the new password and rebuilds RequestHeader.
  void UpdateLoginPassword(const char* newPassword);
  // Stores the account password (after a successful account-password change).
  void SetAccountPassword(const char* password);

  // --- blocks of the session ----------------------------------------------
  // The login-time block itself, for tests that set its values; the
  // library's own threads go through SetLoginTimes and GetLoginTimes.
  SQZFLoginTimeField* GetTradingDay() { return &loginTime_; }
  // The trading day as the interface hands it to the program: a pointer the
  // program may keep, so the text behind it never changes - a re-login that
  // brings another day gives another text (each distinct day is kept once,
  // for the life of the data manager).
  const char* TradingDayText();
  // The account-extra value as the last 6052 answer left it (read and
  // written under the account lock: the query threads share it).
  double GetAccountExtraValue() const;
  // The current front, kept by the front registry: copied in and out under
  // its lock.
  void SetCurrentFront(const SQZFFrontAddressField& front);
  void GetCurrentFront(SQZFFrontAddressField* out) const;
  void SetUserProductUrl(const CQZUserProductUrlField& record);
  void GetUserProductUrl(CQZUserProductUrlField* out) const;

  // --- topic state ----------------------------------------------------------
  // topic 1: the private resume type; any other topic: the public one.
  void SetResumeType(int type, int topic);
  int GetResumeType(int topic) const;
  // The catch-up flags and sequence words are the topic files' state
  // (CTopicFiles::State); these read and change it. topic 1: the private
  // flow; any other topic: the public one.
  bool IsCatchingUp(int topic) const;
  void SetCatchingUp(int topic, bool catchingUp);
  // The four sequence words of the flows (ETopicSeqWord); 0 for another word.
  std::int64_t GetTopicSeq(int word) const;
  void SetTopicSeq(int word, std::int64_t value);

  // --- push rules (session/datamgr/push_rules.cpp) ----------------------------------
  // Sequence upkeep of a pushed or replayed record (fields 1 and 2).
  void TrackTopicSequence(const SQZFMsgField& record);
  // Whether the push handlers raise the notification of this record.
  bool ShouldNotify(const SQZFMsgField& record) const;
  // The session's private flow and instrument cache files.
  CTopicFiles* GetTopicFiles();
  const CTopicFiles* GetTopicFiles() const;

  // --- secure login ---------------------------------------------------------
  void SetSecureLoginPath(const char* path);  // 255 characters kept
  std::string GetSecureLoginPath() const;
  void SetSecureLoginPolicy(int policy);
  int GetSecureLoginPolicy() const;  // -1 when none
  // The session's one use of the secure-login component: true the first
  // time only (the caller then starts the component, and Release ends this
  // session's use of it).
  bool TakeSecureComponent();
  bool HoldsSecureComponent() const;

  // --- instrument synchronisation -----------------------------------------
  void SetInsSyncParams(const char* param1, const char* param2);
  std::string GetInsSyncParam1() const;
  std::string GetInsSyncParam2() const;
  bool IsInstrumentsLoaded() const;
  void SetInstrumentsLoaded(bool loaded);
  // Whether the login read the session's instruments back from the
  // instrument cache (so that "no changes since" can stand for them).
  bool IsInstrumentCacheRead() const;
  void SetInstrumentCacheRead(bool read);

  // --- tables ---------------------------------------------------------------
  // The addresses of the session tables. The exchange, instrument and
  // account getters take their lock while the address is taken; the tables
  // guard their contents with their own mutexes.
  CExchangeInfoTable* GetExchangeTable();
  CInstrumentInfoTable* GetInstrumentTable();
  CTradingCodeTable* GetTradingCodeTable() { return &tradingCodeTable_; }
  CAccountInfoTable* GetAccountTable();
  COrderTable* GetOrderTable() { return &orderTable_; }
  CExecOrderTable* GetExecOrderTable() { return &execOrderTable_; }
  CLockTable* GetLockTable() { return &lockTable_; }
  CQuoteTable* GetQuoteTable() { return &quoteTable_; }
  CTradeTable* GetTradeTable() { return &tradeTable_; }
  CCombActionTable* GetCombActionTable() { return &combActionTable_; }
  CTradeFlowTable* GetTradeFlowTable() { return &tradeFlowTable_; }
  CUnTradeFlowTable* GetUnTradeFlowTable() { return &unTradeFlowTable_; }
  CLockPositionTable* GetLockPositionTable() { return &lockPositionTable_; }
  CQZCombActionTable* GetQZCombActionTable() { return &qzCombActionTable_; }
  // Fronts, name servers, the portal and the current front of the session.
  CFrontRegistry* GetFrontRegistry() { return &frontRegistry_; }

  // Lookups into the reference tables, copied out under each table's lock;
  // "" (or false) when nothing matches.
  // The instrument's exchange number (found with an empty exchange).
  std::string GetInstrumentExchangeNo(const char* instrumentId);
  std::string GetExchangeNo(const char* exchangeId);
  bool FindExchangeByNo(const char* exchangeNo, SQZFExchangeInfoField* out);
  std::string GetMarketCode(const char* exchangeNo);
  // The client code at the exchange of that number for the hedge flag
  // ('2' and '3' are their own client-ID types, anything else is '1').
  std::string GetClientID(const char* exchangeNo, char hedgeFlag);
  // The instrument's exchange-side code.
  std::string GetExchangeInstID(const char* exchangeId, const char* instrumentId);

  // --- combination legs -----------------------------------------------------
  void AddCombLeg(const CombPositionKey& key, const CVarneObluInvestorPositionCombineDetailField& leg);
  // Sorts every entry's legs by leg number and writes "CODE a&b&..." (80
  // characters at most) into the first leg's CombInstrumentID.
  void BuildCombInstruments();
  // The first leg's combination instrument text, "" for an absent key.
  std::string GetCombInstrument(const CombPositionKey& key) const;
  int CopyCombLegMap(CombLegMap* out) const;

  // --- resets -------------------------------------------------------------
  // Both catch-up flags set and the sequence words 0.
  void ResetTopicState();
  // ResetTopicState, then clears (and wipes) the account-extra block, the
  // login block, the current front, the login-time block and the user URL.
  void ResetSession();
  // Before the private topic file is replayed (the topic files close it):
  // sets both catch-up flags and clears the trade tables; reference tables
  // stay.
  void ClearTradeTables();

  // The push dispatch of one instance runs under this lock.
  CSectionLock& GetPushLock() { return pushLock_; }
  // What the instance's release waits for before its files close.
  CReleaseDrain& GetReleaseDrain() { return releaseDrain_; }
  // The bank-balance serials the program was told of (one balance each).
  CBankBalanceSerials& GetBankBalanceSerials() { return bankBalanceSerials_; }

 private:
  void RebuildHeaderLocked() QZ_REQUIRES(loginLock_);

  // Constant after construction.
  SQZFSessionField* const session_;
  CMsgQueues* const queues_;
  ITradeChannel& channel_;
  char flowPath_[260];

  unsigned disconnects_ QZ_GUARDED_BY(sessionLock_) = 0;

  // Topic state: the resume types; the rest is the topic files' (topics_).
  std::atomic<int> privateResumeType_{0};
  std::atomic<int> publicResumeType_{0};

  char insSyncParam1_[21] QZ_GUARDED_BY(instrumentLock_) = {};
  char insSyncParam2_[25] QZ_GUARDED_BY(instrumentLock_) = {};
  bool instrumentsLoaded_ QZ_GUARDED_BY(instrumentLock_) = false;
  bool instrumentCacheRead_ QZ_GUARDED_BY(instrumentLock_) = false;

  SQZFLoginInfoField loginInfo_ QZ_GUARDED_BY(loginLock_);
  SQZFLoginTimeField loginTime_ QZ_GUARDED_BY(sessionLock_);
  std::set<std::string> tradingDays_ QZ_GUARDED_BY(sessionLock_);  // handed out by TradingDayText
  char secureLoginPath_[256] QZ_GUARDED_BY(secureLoginLock_) = {};
  int secureLoginPolicy_ QZ_GUARDED_BY(secureLoginLock_) = -1;
  bool secureComponent_ QZ_GUARDED_BY(secureLoginLock_) = false;

  // The session tables (the address tables are the registry's), then the
  // combination legs.
  CExchangeInfoTable exchangeTable_;
  CInstrumentInfoTable instrumentTable_;
  CTradingCodeTable tradingCodeTable_;
  CAccountInfoTable accountTable_;
  COrderTable orderTable_;
  CExecOrderTable execOrderTable_;
  CLockTable lockTable_;
  CQuoteTable quoteTable_;
  CTradeTable tradeTable_;
  CCombActionTable combActionTable_;
  CTradeFlowTable tradeFlowTable_;
  CUnTradeFlowTable unTradeFlowTable_;
  CLockPositionTable lockPositionTable_;
  CFrontRegistry frontRegistry_;
  CombLegMap combLegs_ QZ_GUARDED_BY(combLegLock_);
  CQZCombActionTable qzCombActionTable_;

  // The ten locks. Never two at once.
  mutable CSectionLock loginLock_;
  mutable CSectionLock exchangeLock_;
  mutable CSectionLock instrumentLock_;
  mutable CSectionLock tradingCodeLock_;  // no operation takes it
  mutable CSectionLock accountLock_;
  mutable CSectionLock sessionLock_;
  CSectionLock pushLock_;
  mutable CSectionLock userUrlLock_;
  mutable CSectionLock combLegLock_;
  mutable CSectionLock secureLoginLock_;

  SQZFAccountExtraField accountExtra_ QZ_GUARDED_BY(accountLock_);
  CQZUserProductUrlField userProductUrl_ QZ_GUARDED_BY(userUrlLock_);
  CReleaseDrain releaseDrain_;
  CBankBalanceSerials bankBalanceSerials_;
  // Last: it reads the session through this object's tables and blocks.
  std::unique_ptr<CSessionTopics> topics_;
};
