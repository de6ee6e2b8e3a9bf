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
// atomically; the tables guard their contents with their own mutexes.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "QZTradeApi.h"
#include "QZTradeApiStruct.h"
#include "runtime/index_file_queue.h"
#include "runtime/locks.h"
#include "session/address_tables.h"
#include "session/comb_legs.h"
#include "session/exchange_table.h"
#include "session/flow_tables.h"
#include "session/front_address.h"
#include "session/front_registry.h"
#include "session/msg_field.h"
#include "session/msg_queues.h"
#include "session/order_tables.h"
#include "session/reference_tables.h"
#include "session/release_drain.h"
#include "session/session_field.h"

// Results of UpdateOrderRef.
enum EOrderRefResult : int {
  kOrderRefOtherSession = 0,  // another session's reference: nothing changed
  kOrderRefAssigned = 1,      // the library assigns: the request carries MaxOrderRef
  kOrderRefCallers = 2,       // the caller's reference is used
  kOrderRefRefused = 3,       // refused; the caller answers with code 15
};

// Codes of the common local error reply.
enum ELocalErrorCode : int {
  kLocalNoRight = 4,         // "客户无权限!"
  kLocalNotProvided = 5,     // "接口%s尚未实现!"
  kLocalNullArgument = 6,    // "接口%s入参为空!"
  kLocalNotLoggedIn = 7,     // "客户尚未登陆!"
  kLocalBadQuote = 8,        // "接口%s 报价非法!"
};

class CSessionTopics;
class CTopicFiles;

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
  // error reply; may be null in tests that queue nothing.
  CTraderDataMgr(SQZFSessionField* session, const char* flowPath, CMsgQueues* queues);
  // Wipes the login block (its passwords) before the memory is given back;
  // the topic files close the private and then the instrument file.
  virtual ~CTraderDataMgr();
  CTraderDataMgr(const CTraderDataMgr&) = delete;
  CTraderDataMgr& operator=(const CTraderDataMgr&) = delete;

  // --- session block -----------------------------------------------------
  SQZFSessionField* GetSession() const { return session_; }
  CMsgQueues* GetQueues() const { return queues_; }
  const char* GetFlowPath() const { return flowPath_; }
  void SetConnectState(int state);
  int GetConnectState() const;
  void SetSecureLoginMode(int mode);
  int GetSecureLoginMode() const;
  // Six texts of the login answer (named by their field positions):
  // SettlementConfirmed = f14 always; CosRight = f17, SessionID = f41 (and
  // MaxOrderRef back to "0"), LoginText = f43, InsCacheTag = f23 and
  // InsCacheNo = f38, each only when its text is not empty.
  void SetLoginResult(const char* f14, const char* f17, const char* f41, const char* f43,
                      const char* f23, const char* f38);
  // MaxOrderRef as a copy (13 bytes with the terminator).
  std::string GetMaxOrderRef() const;
  // FrontID and SessionID, read together under the session lock.
  void GetSessionKeys(int* frontId, int* sessionId) const;

  // --- order references --------------------------------------------------
  // kind '1': three references (a quote and its two sides); any other kind:
  // ref1 only. References are decimal texts; a text that is no number reads
  // as 0. Returns an EOrderRefResult. A reference that needs more than the
  // 12 digits MaxOrderRef can hold is refused, so the stored maximum is
  // never cut. The check is logged ("Update OrderRef"), for a reference
  // that came with a push (fromPush) only when it raised the maximum.
  int UpdateOrderRef(char kind, int frontId, int sessionId, const char* ref1, const char* ref2,
                     const char* ref3, bool fromPush = false);

  // --- common local error reply -------------------------------------------
  // Copies `request`, sets its ErrorID to `code` and its text line to the
  // code's message (ErrorMsg keeps the request's text), queues it on queue 2
  // with a 100 ms wait (a full queue drops it) and returns -code.
  int PostLocalError(const SQZFMsgField& request, const char* methodName, int code);

  // --- local answers and notices ----------------------------------------
  // Answers an instrument query (the request record's area holds its
  // CVarneObluQryInstrumentField) from the instrument table: every match in
  // insertion order through spi->OnRspQryInstrument, the last with bIsLast;
  // no match gives one call with a null record. Instrument and exchange
  // given: the first record with both; else instrument only, exchange only,
  // product only, or everything. The records are copied out before the
  // calls, so no table lock is held while the program runs. A null spi makes
  // no calls, nor does a begun release (a release made inside one call ends
  // the answer there). The caller holds the instance's callback gate (see
  // CCallbackGate) and writes the trace lines.
  void AnswerQryInstrument(const SQZFMsgField& request, QuazmereAPI::CVarneObluTraderSpi* spi);
  // The account-extra query on `channel`: "R||0|6052|<header>|", sent
  // synchronously. 0 when the send failed, else 1 (the value is stored only
  // when the answer says "Y").
  int QueryAccountExtra(int channel);
  // Stores field 4 of a "Y" answer line as the account-extra value; false
  // (nothing stored) for any other answer.
  bool ApplyAccountExtraAnswer(const char* answer);
  // A forced log-out notice: unless replayed from the flow file or already
  // disconnected, closes both channels, stops the query channel's automatic
  // connecting, marks the session disconnected (a secure login then needs a
  // secure re-login), resets the session, tells spi (reason 0x2004) and
  // queues the record on queue 0 so that the connect thread reconnects.
  // Runs on the push thread under the push lock, inside the callback gate;
  // spi is not told once the release has begun. Always true.
  bool OnForcedDisconnect(SQZFMsgField& message, QuazmereAPI::CVarneObluTraderSpi* spi);
  static constexpr int kForcedLogoutReason = 0x2004;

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
  SQZFLoginTimeField* GetTradingDay() { return &loginTime_; }
  SQZFAccountExtraField* GetAccountExtra() { return &accountExtra_; }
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

  // --- push rules (session/push_rules.cpp) ----------------------------------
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

  // --- instrument synchronisation -----------------------------------------
  void SetInsSyncParams(const char* param1, const char* param2);
  std::string GetInsSyncParam1() const;
  std::string GetInsSyncParam2() const;
  bool IsInstrumentsLoaded() const;
  void SetInstrumentsLoaded(bool loaded);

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

  // Lookups into the reference tables; null when nothing matches. The
  // records stay valid until their table is cleared; their contents may
  // change under the reader.
  // The instrument's exchange number (found with an empty exchange).
  const char* GetInstrumentExchangeNo(const char* instrumentId);
  const char* GetExchangeNo(const char* exchangeId);
  SQZFExchangeInfoField* FindExchangeByNo(const char* exchangeNo);
  const char* GetMarketCode(const char* exchangeNo);
  // The client code at the exchange of that number for the hedge flag
  // ('2' and '3' are their own client-ID types, anything else is '1').
  const char* GetClientID(const char* exchangeNo, char hedgeFlag);
  // The instrument's exchange-side code.
  const char* GetExchangeInstID(const char* exchangeId, const char* instrumentId);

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

 private:
  void RebuildHeaderLocked();

  // Constant after construction.
  SQZFSessionField* const session_;
  CMsgQueues* const queues_;
  char flowPath_[260];

  // Topic state: the resume types; the rest is the topic files' (topics_).
  std::atomic<int> privateResumeType_{0};
  std::atomic<int> publicResumeType_{0};

  char insSyncParam1_[21] = {};  // GUARDED_BY(instrumentLock_)
  char insSyncParam2_[25] = {};  // GUARDED_BY(instrumentLock_)
  bool instrumentsLoaded_ = false;  // GUARDED_BY(instrumentLock_)

  SQZFLoginInfoField loginInfo_;        // GUARDED_BY(loginLock_)
  SQZFLoginTimeField loginTime_;
  char secureLoginPath_[256] = {};  // GUARDED_BY(secureLoginLock_)
  int secureLoginPolicy_ = -1;      // GUARDED_BY(secureLoginLock_)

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
  CombLegMap combLegs_;  // GUARDED_BY(combLegLock_)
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

  SQZFAccountExtraField accountExtra_;
  CQZUserProductUrlField userProductUrl_;  // GUARDED_BY(userUrlLock_)
  CReleaseDrain releaseDrain_;
  // Last: it reads the session through this object's tables and blocks.
  std::unique_ptr<CSessionTopics> topics_;
};
