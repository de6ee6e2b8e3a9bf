/*
 * Builds the text requests of the login synchronisation, sends them and turns the answers into
 * session values, clock times and table rows. Most loaders hand Query two callbacks, one for the
 * answer line and one for the fetched records; the instrument change query does its own sending
 * because it treats failures differently. Everything is passed through the context, so the order
 * matters: clock times need the login time, and trading codes and the 6037 times need the
 * exchanges already in their table. A record that can't be used is passed over and the rest go on
 * loading.
 */
#include "workers/login/login_loaders.h"

#include <cstring>
#include <map>
#include <string>

#include "runtime/api_log.h"
#include "runtime/text_utils.h"
#include "session/dicts/dict_mgr.h"
#include "session/fields/field_utils.h"
#include "session/datamgr/instrument_record_load.h"
#include "session/tables/instrument_rows.h"

namespace {

// Fetches the records of the preceding answer; its one %s is the request header.
constexpr char kFetchText[] = "R||0|0|%s|";
constexpr int kRequestSize = 1024;

// Takes the size from the array type, so it can't be called with a bare pointer; text longer than
// N - 1 is cut.
template <std::size_t N>
void Copy(char (&dest)[N], const char* src) {
  SafeStrCopy(dest, src, N - 1);
}

bool Is(const char* text, const char* wanted) { return std::strcmp(text, wanted) == 0; }

// The failure text is filled in even when the code is 0, so callers must test Ok() and not the
// text.
SLoaderResult Result(int code, const char* step, const char* failure = "") {
  SLoaderResult r;
  r.Code = code;
  r.Step = step;
  r.Failure = failure;
  return r;
}

// Sends the request built from `format` (its first %s the header, then
// `extra`...) and fetches the records of a "Y" answer, `countAdjust` fewer
// than announced. `onAnswer` sees the answer line before the fetch; `onRecord`
// each record. Returns 0, the send's or fetch's code, or the code of an
// answer other than "Y".
int Query(const SyncSend& send, const char* request, int countAdjust,
          const std::function<void(const CAnswerLine& answer)>& onAnswer,
          const std::function<void(const char* line, const CAnswerLine& record, int index, int count)>& onRecord,
          const char* header) {
  std::string answerText(kCommReplySize, '\0');
  const int rc = send(request, &answerText[0], kCommReplySize);
  if (rc != 0) return rc;
  // Ends the text even if the answer filled the buffer to its last byte.
  answerText[kCommReplySize - 1] = '\0';
  const CAnswerLine answer(answerText.c_str());
  if (!answer.IsYes()) return answer.FailureCode();
  if (onAnswer) onAnswer(answer);
  // Without a record callback the announced count is ignored and nothing is fetched.
  if (!onRecord) return 0;
  // With an adjustment of 1, an announced 4 fetches 3 records, and an announced 1 is a success
  // without a fetch.
  const int count = answer.Count() - countAdjust;
  if (count <= 0) return 0;
  char fetch[kRequestSize];
  SafeFormat(fetch, sizeof fetch, kFetchText, header);
  return FetchRecords(send, fetch, count, [&](const char* line, const CAnswerLine& record, int index) {
    onRecord(line, record, index, count);
  });
}

// Formats with a single %s leave a and b unused.
std::string Request(const char* format, const char* header, const char* a = "", const char* b = "") {
  char text[kRequestSize];
  SafeFormat(text, sizeof text, format, header, a, b);
  return text;
}

// The login-time slot of an exchange by one of its codes, given in the order
// SHFE, DCE, CZCE, CFFEX, INE; null for any other exchange.
char* TimeSlot(SQZFLoginTimeField& times, const char* code, const char* const (&names)[5]) {
  // The slots point into the caller's struct, so writing through the result sets the time there.
  // Their order must match both code lists below: "dce" is index 1 of the first list and gives
  // DCETime.
  char* const slots[5] = {times.SHFETime, times.DCETime, times.CZCETime, times.FFEXTime, times.INETime};
  for (int i = 0; i < 5; ++i) {
    if (Is(code, names[i])) return slots[i];
  }
  return nullptr;
}
// Two lists, because the 6250 loader looks up by ExchangeCode while the 6037 loader looks up by
// the converted ExchangeID.
constexpr const char* kBackOfficeCodes[5] = {"sfe", "dce", "czce", "cffex", "ine"};
constexpr const char* kInterfaceCodes[5] = {"SHFE", "DCE", "CZCE", "CFFEX", "INE"};

// A row the table can't take is logged and the load goes on; the loader's result does not show it.
void StoreExchange(CExchangeInfoTable& table, const SQZFExchangeInfoField& record) {
  if (!table.AddOrUpdate(record)) ApiLog().Write(0, "Bad_alloc warning:%s", "ExchangeInfo");
}

void LogSkipped(const char* what, const char* line) {
  ApiLog().Write(1, "%s record skipped:%s\n", what, line);
}

SLoaderResult InstrumentQuery(SLoginSyncContext& ctx, const SyncSend& send, const char* format,
                              EInstrumentRow kind, const char* step, const char* failure) {
  // The four instrument lists differ only in request format and row kind. Rows are stored with the
  // help of the exchange table, so the exchanges should be loaded first.
  const std::string request = Request(format, ctx.RequestHeader.c_str());
  const int rc = Query(send, request.c_str(), 0, nullptr,
                       [&](const char*, const CAnswerLine& record, int, int) {
                         StoreInstrumentRow(kind, record.Fields(), *ctx.Exchanges, *ctx.Instruments);
                       },
                       ctx.RequestHeader.c_str());
  return Result(rc, step, failure);
}

}  // namespace

SLoaderResult QrySystemInfo(SLoginSyncContext& ctx, const char* tradingDay, const char* loginTime) {
  // Set before the query, because the record callback counts each exchange's clock from LoginTime.
  Copy(ctx.Times.TradingDay, tradingDay);
  Copy(ctx.Times.LoginTime, loginTime);
  // The short-path flag holds only for a synchronisation that went through
  // completely; a failure here sends the login down the long path.
  ctx.Values.SyncBy6250 = 0;
  const std::string request = Request("R||0|6250|%s|", ctx.RequestHeader.c_str());
  const int rc = Query(
      ctx.Send, request.c_str(), 0,
      [&](const CAnswerLine& answer) {
        ctx.Values.SystemMode = answer.IntField(5);
        // The front is named by text in the answer; the session keeps a hash of it as a number.
        ctx.Values.FrontID = BKDRHash(answer.Field(6));
        ctx.Values.SequencedPush = Is(answer.Field(7), "PA5457=YES") ? 1 : 0;
      },
      [&](const char* line, const CAnswerLine& record, int, int) {
        SQZFExchangeInfoField exchange{};
        Copy(exchange.ExchangeCode, record.Field(3));
        Copy(exchange.ExchangeNo, record.Field(4));
        Copy(exchange.MarketCode, record.Field(5));
        Copy(exchange.ExchangeID, CQZFApiDictMgr::ConvertString(exchange.ExchangeCode, ETextMap::kExchangeToApi));
        // Tested before the time slot is written, so a record without an exchange number changes
        // neither the clock times nor the table.
        if (exchange.ExchangeNo[0] == '\0') return LogSkipped("ExchangeInfo", line);
        // An exchange outside the five codes gets no clock time but is still stored.
        if (char* slot = TimeSlot(ctx.Times, exchange.ExchangeCode, kBackOfficeCodes)) {
          AddSecondsToTime(ctx.Times.LoginTime, 8, record.IntField(6), slot, 9);
        }
        StoreExchange(*ctx.Exchanges, exchange);
      },
      ctx.RequestHeader.c_str());
  // Reached after the fetch, so an answer of "Y" whose records could not be fetched leaves the
  // flag at 0.
  if (rc == 0) ctx.Values.SyncBy6250 = 1;
  return Result(rc, "QrySystemInfo");
}

SLoaderResult QrySystemParams(SLoginSyncContext& ctx) {
  ctx.Values.SyncBy6250 = 0;  // the long path runs: no short-path flag survives it
  const std::string request = Request("R||0|9901|%s|", ctx.RequestHeader.c_str());
  const int rc = Query(
      ctx.Send, request.c_str(), 0,
      [&](const CAnswerLine& answer) {
        ctx.Values.FrontID = BKDRHash(answer.Field(8));
        std::map<std::string, std::string> items;
        CSList list;
        list.Parse(answer.Field(9), ',');
        // An empty field 9 is tested for first, so no item is made of it. Names repeated in the
        // list keep their last value.
        for (int i = 0; *answer.Field(9) != '\0' && i < list.GetCount(); ++i) {
          CSList item;
          item.Parse(list.GetAt(i), '=');
          items[item.GetAt(0)] = item.GetAt(1);
        }
        const auto mode = items.find("SYS_MODE");
        // The list "SYS_MODE=3,PA5457=YES" gives mode 3 and push 1. Any other mode, such as
        // "SYS_MODE=2", becomes 0, as does a missing one; a missing PA5457 gives push 0.
        ctx.Values.SystemMode = mode != items.end() && AnswerInt(mode->second.c_str()) == 3 ? 3 : 0;
        const auto push = items.find("PA5457");
        ctx.Values.SequencedPush = push != items.end() && push->second == "YES" ? 1 : 0;
      },
      nullptr, ctx.RequestHeader.c_str());
  return Result(rc, "QrySystemParams", "前置机查询失败");
}

SLoaderResult QryExchanges(SLoginSyncContext& ctx) {
  const std::string request = Request("R||0|6038|%s|", ctx.RequestHeader.c_str());
  const int rc = Query(
      ctx.Send, request.c_str(), 0, nullptr,
      [&](const char* line, const CAnswerLine& record, int, int) {
        SQZFExchangeInfoField exchange{};
        Copy(exchange.ExchangeNo, record.Field(3));
        Copy(exchange.ExchangeName, record.Field(4));
        Copy(exchange.ExchangeCode, record.Field(5));
        Copy(exchange.MarketCode, record.Field(6));
        Copy(exchange.ExchangeID, CQZFApiDictMgr::ConvertString(exchange.ExchangeCode, ETextMap::kExchangeToApi));
        // Only exchanges open for trading are kept.
        if (exchange.ExchangeID[0] == '\0' || record.IntField(7) != 1) return;
        if (exchange.ExchangeNo[0] == '\0') return LogSkipped("ExchangeInfo", line);
        StoreExchange(*ctx.Exchanges, exchange);
      },
      ctx.RequestHeader.c_str());
  return Result(rc, "QryExchanges", "交易所查询失败");
}

SLoaderResult QryExchangeTimes(SLoginSyncContext& ctx) {
  const char* kStep = "QryExchangeTimes";
  const char* kFailure = "时间查询失败";
  // The 6030 answer must come first: it sets the login time from which the 6037 records are
  // counted.
  std::string request = Request("R||0|6030|%s|", ctx.RequestHeader.c_str());
  int rc = Query(
      ctx.Send, request.c_str(), 0,
      [&](const CAnswerLine& answer) {
        Copy(ctx.Times.TradingDay, answer.Field(4));
        Copy(ctx.Times.LoginTime, answer.Field(9));
      },
      nullptr, ctx.RequestHeader.c_str());
  if (rc != 0) return Result(rc, kStep, kFailure);
  request = Request("R||0|6037|%s|", ctx.RequestHeader.c_str());
  rc = Query(
      ctx.Send, request.c_str(), 0, nullptr,
      [&](const char*, const CAnswerLine& record, int, int) {
        SQZFExchangeInfoField wanted{};
        Copy(wanted.MarketCode, record.Field(3));
        SQZFExchangeInfoField exchange;
        // The record names only a market code, so the exchange must already be in the table; an
        // unknown market is passed over silently.
        if (!ctx.Exchanges->FindByMarketCode(wanted, &exchange)) return;
        if (char* slot = TimeSlot(ctx.Times, exchange.ExchangeID, kInterfaceCodes)) {
          // The offset is in field 5 here, whereas the 6250 records carry it in field 6.
          AddSecondsToTime(ctx.Times.LoginTime, 8, record.IntField(5), slot, 9);
        }
      },
      ctx.RequestHeader.c_str());
  return Result(rc, kStep, kFailure);
}

EInstrumentSync QryInstrumentChanges(SLoginSyncContext& ctx, const SyncSend& send, const char* param1,
                                     const char* param2) {
  const std::string request = Request("R||0|6218|%s|%s|%s|a|", ctx.RequestHeader.c_str(), param1, param2);
  std::string answerText(kCommReplySize, '\0');
  const int rc = send(request.c_str(), &answerText[0], kCommReplySize);
  // A send that failed says nothing about the cache, so the cache file is not reset, but the table
  // is still to be loaded in full.
  if (rc != 0) return EInstrumentSync::kReloadAll;
  answerText[kCommReplySize - 1] = '\0';
  const CAnswerLine answer(answerText.c_str());
  if (!answer.IsYes()) {
    // The hook is optional; without it the result is the same and the file is left alone.
    if (ctx.ResetInstrumentCache) ctx.ResetInstrumentCache();
    return EInstrumentSync::kKeepCache;
  }
  char fetch[kRequestSize];
  SafeFormat(fetch, sizeof fetch, kFetchText, ctx.RequestHeader.c_str());
  const int count = answer.Count();
  // A fetch that fails leaves the changes loaded so far; the full load that
  // follows replaces them anyway.
  FetchRecords(send, fetch, count, [&](const char* line, const CAnswerLine&, int index) {
    SQZFMsgField message;
    // The cast to void* tells the compiler that clearing the record as raw bytes is intended.
    std::memset(static_cast<void*>(&message), 0, sizeof message);
    message.InstanceNo = ctx.InstanceNo;
    message.FunctionNo = kFnInstrumentChanges;
    message.RequestID = kInstrumentFromBackOffice;
    // Marks the end of the series: of 3 records, the one with index 2 gets IsLast 1.
    message.IsLast = index == count - 1 ? 1 : 0;
    SafeStrCopy(message.Text, line, sizeof message.Text - 1);
    LoadInstrumentMessage(message, *ctx.Exchanges, *ctx.Instruments);
    // The same message is loaded into the table and then handed on for the cache file, so both see
    // one form of the record.
    if (ctx.SaveInstrumentRecord) ctx.SaveInstrumentRecord(message);
  });
  return EInstrumentSync::kReloadAll;
}

SLoaderResult QryInstruments(SLoginSyncContext& ctx, const SyncSend& send) {
  return InstrumentQuery(ctx, send, "R||0|6118|%s|", EInstrumentRow::kInstrument, "QryInstruments",
                         "合约查询失败");
}

SLoaderResult QryProducts(SLoginSyncContext& ctx, const SyncSend& send) {
  return InstrumentQuery(ctx, send, "R||0|6168|%s||a|", EInstrumentRow::kProduct, "QryProducts", "品种查询失败");
}

SLoaderResult QryCombInstruments(SLoginSyncContext& ctx, const SyncSend& send) {
  return InstrumentQuery(ctx, send, "R||0|6105|%s||||a|", EInstrumentRow::kCombination, "QryCombInstruments",
                         "组合合约查询失败");
}

SLoaderResult QryOptionInstruments(SLoginSyncContext& ctx, const SyncSend& send) {
  return InstrumentQuery(ctx, send, "R||0|6018|%s||||a|", EInstrumentRow::kOption, "QryOptionInstruments",
                         "合约查询失败");
}

SLoaderResult LoadAllInstruments(SLoginSyncContext& ctx, const SyncSend& send) {
  // A failed instrument list is a failed load: the session must not carry on
  // as if it had its instruments, with an empty table and the flag set.
  for (auto* step : {&QryInstruments, &QryProducts, &QryCombInstruments, &QryOptionInstruments}) {
    const SLoaderResult r = step(ctx, send);
    // Keeps the name and code of the failed step but gives one common text, so a failed product
    // query reports "合约查询失败" here and not its own message.
    if (!r.Ok()) return Result(r.Code, r.Step, "合约查询失败");
  }
  // The single loaders never set this flag, so a caller that runs them one by one must set it
  // itself.
  if (ctx.SetInstrumentsLoaded) ctx.SetInstrumentsLoaded(true);
  return Result(0, "LoadAllInstruments", "合约查询失败");
}

SLoaderResult QryTradingCodes(SLoginSyncContext& ctx) {
  const std::string request = Request("R||0|6040|%s|", ctx.RequestHeader.c_str());
  const int rc = Query(
      ctx.Send, request.c_str(), 0, nullptr,
      [&](const char* line, const CAnswerLine& record, int, int) {
        CVarneObluTradingCodeField code;
        std::memset(&code, 0, sizeof code);
        Copy(code.InvestorID, record.Field(3));
        Copy(code.BrokerID, ctx.BrokerID.c_str());
        Copy(code.ClientID, record.Field(5));
        // An empty field 8 passes '\0' to the conversion.
        code.ClientIDType = CQZFApiDictMgr::ConvertChar(record.Field(8)[0], ECodeMap::kHedgeFlagToApi);
        if (code.ClientID[0] == '\0') return LogSkipped("TradingCode", line);
        SQZFExchangeInfoField wanted{};
        Copy(wanted.ExchangeNo, record.Field(4));
        SQZFExchangeInfoField exchange;
        // When the exchange is not in the table, the trading code is still stored, with an empty
        // ExchangeID.
        if (ctx.Exchanges->Find(wanted, &exchange)) {
          Copy(code.ExchangeID, exchange.ExchangeID);
          // The client code belongs to the exchange row, so if several records name the same
          // exchange the last one stands.
          Copy(exchange.ClientCode, record.Field(9));
          StoreExchange(*ctx.Exchanges, exchange);  // updated in place, under the table's lock
        }
        if (!ctx.TradingCodes->AddOrUpdate(code)) ApiLog().Write(0, "Bad_alloc warning:%s", "TradingCode");
      },
      ctx.RequestHeader.c_str());
  return Result(rc, "QryTradingCodes", "交易编码查询失败");
}

SLoaderResult QryAccountRegisters(SLoginSyncContext& ctx) {
  const std::string request = Request("R||0|6042|%s|", ctx.RequestHeader.c_str());
  // The count of this answer is one above the records it has.
  const int rc = Query(
      ctx.Send, request.c_str(), 1, nullptr,
      [&](const char* line, const CAnswerLine& record, int, int) {
        CVarneObluAccountregisterField account;
        std::memset(&account, 0, sizeof account);
        // The records carry no trading day; it is taken from the login times, which an earlier
        // step must have filled.
        Copy(account.TradingDay, ctx.Times.TradingDay);
        Copy(account.BankID, record.Field(4));
        Copy(account.BankAccount, record.Field(6));
        Copy(account.BrokerID, ctx.BrokerID.c_str());
        Copy(account.AccountID, record.Field(3));
        Copy(account.Text4, CQZFApiDictMgr::ConvertString(record.Field(7), ETextMap::kCurrencyToApi));
        account.Code4 = record.Field(8)[0];
        if (account.BankID[0] == '\0') return LogSkipped("Accountregister", line);
        if (!ctx.Accounts->AddOrUpdate(account)) ApiLog().Write(0, "Bad_alloc warning:%s", "Accountregister");
      },
      ctx.RequestHeader.c_str());
  // Gives no failure text, so Failure stays "" even when the query failed.
  return Result(rc, "QryAccountRegisters");
}
