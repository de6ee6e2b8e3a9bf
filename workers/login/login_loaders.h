#pragma once
// The loaders of the login synchronisation: each sends one request (or a
// short series) synchronously on a channel, reads the answer and the fetched
// records, and stores what it finds in the session values, the login times
// or a reference table.
//
// The login chain of the trade-request thread calls them in this order:
//
//   QrySystemInfo   (6250)         ok: short path (then QryExchanges unless
//                                  sequenced push); failed: the long path:
//   QrySystemParams (9901)         -> "前置机查询失败"
//   QryExchanges    (6038)         -> "交易所查询失败"
//   QryExchangeTimes(6030, 6037)   -> "时间查询失败"
//   unless the instruments are loaded:
//     QryInstrumentChanges (6218)  kReloadAll: clear the instrument table,
//                                    LoadAllInstruments -> "合约查询失败"
//                                  kKeepCache: QryCombInstruments ->
//                                    "组合合约查询失败", QryProducts ->
//                                    "品种查询失败", instruments loaded
//   QryTradingCodes (6040)         -> "交易编码查询失败"
//   QryAccountRegisters (6042)     result not checked
//
// Every loader returns an SLoaderResult: code 0 on success; otherwise the
// failed send's or fetch's code, or the code of an answer that was not "Y"
// (never 0: see CAnswerLine::FailureCode). What a loader stored before a
// failure stays stored.
//
// Threads: the loaders run on the one thread that does the login. They write
// the session values and login times into the context (the chain copies them
// into the session through the data manager's locked setters); the tables
// lock themselves.
#include <functional>
#include <string>

#include "session/tables/exchange_table.h"
#include "session/queues/msg_field.h"
#include "session/tables/reference_tables.h"
#include "session/datamgr/session_field.h"
#include "workers/core/answer_line.h"

// What the loaders need of a session, all set by the caller
// (BindLoginSync in workers/login/login_sync_binding.h fills it from a data
// manager). The header carries the password: the context wipes it when it
// goes.
struct SLoginSyncContext {
  SLoginSyncContext() = default;
  SLoginSyncContext(const SLoginSyncContext&) = delete;
  SLoginSyncContext& operator=(const SLoginSyncContext&) = delete;
  ~SLoginSyncContext() { WipeSecrets(); }
  void WipeSecrets() {
    for (char& c : RequestHeader) c = '\0';
    RequestHeader.clear();
  }

  SyncSend Send;              // the trade channel
  std::string RequestHeader;  // the login block's joined header (fields 4 to 7)
  std::string BrokerID;       // the login block's broker
  int InstanceNo = 0;         // stamped on the change records

  SLoginSyncValues Values;    // written by the loaders
  SQZFLoginTimeField Times{};  // written by the loaders

  CExchangeInfoTable* Exchanges = nullptr;
  CInstrumentInfoTable* Instruments = nullptr;
  CTradingCodeTable* TradingCodes = nullptr;
  CAccountInfoTable* Accounts = nullptr;

  // Starts the instrument cache file afresh (a change query not answered "Y").
  std::function<void()> ResetInstrumentCache;
  // Hands a loaded change record on to be written to the instrument cache.
  std::function<void(const SQZFMsgField&)> SaveInstrumentRecord;
  // Sets the data manager's instruments-loaded flag.
  std::function<void(bool)> SetInstrumentsLoaded;
};

struct SLoaderResult {
  int Code = 0;                // 0 success
  const char* Step = "";       // the loader, e.g. "QryExchanges"
  const char* Failure = "";    // the login's error text when this step fails ("" when none)
  bool Ok() const { return Code == 0; }
};

// 6250: the one-answer synchronisation. Stores the trading day and login
// time of the login answer first, then the session values, the exchanges and
// their clock times. Failure selects the long path (no login failure).
SLoaderResult QrySystemInfo(SLoginSyncContext& ctx, const char* tradingDay, const char* loginTime);
// 9901: front id, system mode, sequenced push.
SLoaderResult QrySystemParams(SLoginSyncContext& ctx);
// 6038: the exchanges that are open for trading.
SLoaderResult QryExchanges(SLoginSyncContext& ctx);
// 6030 then 6037: trading day, login time, the exchanges' clock times.
SLoaderResult QryExchangeTimes(SLoginSyncContext& ctx);

enum class EInstrumentSync {
  kKeepCache,  // not answered "Y": the cache file was started afresh, the cached instruments stay
  kReloadAll,  // answered "Y" (changes loaded) or not sent: clear the table and load everything
};
// 6218 on `send` (the trade channel at login, the query channel later) with
// the two resume parameters.
EInstrumentSync QryInstrumentChanges(SLoginSyncContext& ctx, const SyncSend& send, const char* param1,
                                     const char* param2);

// The full instrument load on `send`: 6118, 6168, 6105, 6018 in this order,
// stopping at the first failure; sets the instruments-loaded flag only when
// all four succeeded.
SLoaderResult LoadAllInstruments(SLoginSyncContext& ctx, const SyncSend& send);
SLoaderResult QryInstruments(SLoginSyncContext& ctx, const SyncSend& send);        // 6118
SLoaderResult QryProducts(SLoginSyncContext& ctx, const SyncSend& send);           // 6168
SLoaderResult QryCombInstruments(SLoginSyncContext& ctx, const SyncSend& send);    // 6105
SLoaderResult QryOptionInstruments(SLoginSyncContext& ctx, const SyncSend& send);  // 6018

// 6040: trading codes, and each exchange's client code.
SLoaderResult QryTradingCodes(SLoginSyncContext& ctx);
// 6042: bank-account registers (the count is one above the records).
SLoaderResult QryAccountRegisters(SLoginSyncContext& ctx);
