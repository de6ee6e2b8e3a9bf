// The queries and applications of the further-requests interface that go
// to the query-request queue, answered on the CQZVocSpi by the query-reply
// thread. The open combination positions of a session without sequenced
// push are answered from the session itself (the text is the request id
// alone).
#include <cstddef>
#include <cstring>
#include <string>

#include "api/request_text.h"
#include "api/trader_api_impl.h"
#include "api/trader_log.h"
#include "api/voc_api_impl.h"
#include "comm/slist.h"
#include "session/dicts/dict_mgr.h"
#include "session/queues/ext_query_numbers.h"
#include "session/queues/request_record.h"

using qz::req::BoundedText;

namespace {

// Translates a caller's code into the back office's. Callers convert before AdmitQuery and hand it
// the result, so a conversion that yields NUL is refused there and not printed.
char Conv(char code, ECodeMap map) { return CQZFApiDictMgr::ConvertChar(code, map); }

// The field may fill its whole array without a closing NUL, so its length is bounded by the width
// before a terminated string is made for the dictionary.
std::string Currency(const char* currency, std::size_t width) {
  const std::string text(currency, strnlen(currency, width));
  return CQZFApiDictMgr::ConvertString(text.c_str(), ETextMap::kCurrencyToBack);
}
// Takes the width from the array type, so a caller can't pass one that doesn't match the field. It
// accepts arrays only, not plain pointers.
template <std::size_t N>
std::string Currency(const char (&currency)[N]) {
  return Currency(currency, N);
}

// A code the request sends only in its two known values, else a blank.
char ZeroOrOne(char code) { return code == '0' || code == '1' ? code : ' '; }

}  // namespace

int CVocApiImpl::ReqQueryInvestorOpenPosition(CQZQryInvestorOpenPositionField* pQryInvestorOpenPosition,
                                              int nRequestID) {
  CTraderLog::ReqQueryInvestorOpenPosition_Log(pQryInvestorOpenPosition, nRequestID);
  const char* name = "ReqQueryInvestorOpenPosition";
  SQZFMsgField record;
  int result = 0;
  // AdmitQuery does the common checks and prepares the record. When it returns false, result
  // already holds the value to return; when it returns true the pointer is not null, so the record
  // may be read from here on. The other queries follow the same order: admit, copy the login,
  // format the text, queue.
  if (!ctx_.AdmitQuery(pQryInvestorOpenPosition, kFnQryInvestorOpenPosition, nRequestID, name, &record, &result)) {
    return result;
  }
  // Set after AdmitQuery, which prepares the record and could overwrite an earlier value.
  record.IsLast = 0;
  const auto& q = *pQryInvestorOpenPosition;
  const qz::req::CLoginCopy login(ctx_.Data());
  // Apart from the request id, the header and the fixed "1", nothing is sent: the caller's record
  // serves only the header.
  FormatRequestText(record, "R||%d|6035|" QZ_EXT_HEADER "|1|", nRequestID, QZ_HEADER_R(q, login.Get()));
  return ctx_.QueueQuery(record, name);
}

int CVocApiImpl::ReqQueryInvestorOpenCombinePosition(
    CQZQryInvestorOpenCombinePositionField* pQryInvestorOpenCombinePosition, int nRequestID) {
  CTraderLog::ReqQueryInvestorOpenCombinePosition_Log(pQryInvestorOpenCombinePosition, nRequestID);
  const char* name = "ReqQueryInvestorOpenCombinePosition";
  // Without sequenced push the session's own combinations answer.
  const bool sequenced = ctx_.Data().IsSequencedPush();
  SQZFMsgField record;
  int result = 0;
  // The function number and the form of the text both follow the one flag read above. Reading the
  // push mode again further down could pair one function number with the other's text if the mode
  // changed in between.
  if (!ctx_.AdmitQuery(pQryInvestorOpenCombinePosition,
                       sequenced ? kFnQryInvestorOpenCombPosition : kFnQryOpenCombPositions, nRequestID, name, &record,
                       &result)) {
    return result;
  }
  record.IsLast = 0;
  const auto& q = *pQryInvestorOpenCombinePosition;
  if (sequenced) {
    const qz::req::CLoginCopy login(ctx_.Data());
    FormatRequestText(record, "R||%d|6036|" QZ_EXT_HEADER "|", nRequestID, QZ_HEADER_R(q, login.Get()));
  } else {
    // Request id 12 gives just "12|". No login copy is needed on this path, as no header is
    // written.
    FormatRequestText(record, "%d|", nRequestID);
  }
  return ctx_.QueueQuery(record, name);
}

int CVocApiImpl::ReqQryCloseStrategy(CQZQryCloseStrategyField* pQryCloseStrategy, int nRequestID) {
  CTraderLog::ReqQryCloseStrategy_Log(pQryCloseStrategy, nRequestID);
  const char* name = "ReqQryCloseStrategy";
  SQZFMsgField record;
  int result = 0;
  if (!ctx_.AdmitQuery(pQryCloseStrategy, kFnQryCloseStrategy, nRequestID, name, &record, &result)) return result;
  const qz::req::CLoginCopy login(ctx_.Data());
  // The header is given the login copy alone, so no field of the caller's record reaches the text;
  // the record is only traced and checked.
  FormatRequestText(record, "R||%d|6034|" QZ_EXT_HEADER "|", nRequestID, QZ_HEADER_B(login.Get()));
  return ctx_.QueueQuery(record, name);
}

int CVocApiImpl::ReqQryCombStrategy(CQZQryCombStrategyField* pQryCombStrategy, int nRequestID) {
  CTraderLog::ReqQryCombStrategy_Log(pQryCombStrategy, nRequestID);
  const char* name = "ReqQryCombStrategy";
  const CQZQryCombStrategyField* p = pQryCombStrategy;
  // Converted ahead of AdmitQuery, since the result is one of its arguments; hence the null test
  // here. The NUL used for a null pointer is not printed, because AdmitQuery refuses the null
  // record.
  const char productClass = p != nullptr ? Conv(p->ProductClass, ECodeMap::kProductClassToBack) : '\0';
  SQZFMsgField record;
  int result = 0;
  // The codes in braces are those the text prints with %c. A NUL among them would end the text at
  // that point and lose the fields after it, so AdmitQuery has to see each one that can be NUL.
  // The size 0 means the caller's record does not travel with the query.
  if (!ctx_.AdmitQuery(p, kFnQryCombStrategy, nRequestID, name, &record, &result, 0, false, {productClass})) {
    return result;
  }
  const qz::req::CLoginCopy login(ctx_.Data());
  const auto exchange = qz::req::LookupExchange(ctx_.Data(), BoundedText(p->ExchangeID), false, '\0');
  // The combination flag is missing from the checked codes because ZeroOrOne can't yield NUL: '1'
  // stays '1', while '2' or NUL becomes a blank. A code printed without such a fallback belongs in
  // the AdmitQuery list.
  FormatRequestText(record, "R||%d|6104|" QZ_EXT_HEADER "|%c|%s|%.*s|%c|", nRequestID, QZ_HEADER_B(login.Get()),
                    productClass, exchange.ExchangeNo.c_str(), QZ_TEXT(p->CombinationType),
                    ZeroOrOne(p->CombinationFlag));
  return ctx_.QueueQuery(record, name);
}

int CVocApiImpl::ReqQryOptionCombStrategy(CQZQryOptionCombStrategyField* pQryOptionCombStrategy, int nRequestID) {
  CTraderLog::ReqQryOptionCombStrategy_Log(pQryOptionCombStrategy, nRequestID);
  const char* name = "ReqQryOptionCombStrategy";
  const CQZQryOptionCombStrategyField* p = pQryOptionCombStrategy;
  // Both codes are converted under a null test, for they are needed as arguments before AdmitQuery
  // has looked at the pointer.
  const char direction = p != nullptr ? Conv(p->Code1, ECodeMap::kDirectionToBack) : '\0';
  const char openClose = p != nullptr ? Conv(p->Code2, ECodeMap::kOpenCloseToBack) : '\0';
  SQZFMsgField record;
  int result = 0;
  if (!ctx_.AdmitQuery(p, kFnQryOptionCombStrategy, nRequestID, name, &record, &result, 0, false,
                       {direction, openClose})) {
    return result;
  }
  const qz::req::CLoginCopy login(ctx_.Data());
  const auto exchange = qz::req::LookupExchange(ctx_.Data(), BoundedText(p->ExchangeID), false, '\0');
  // The exchange number comes before the combination type here, the reverse of the order in
  // ReqQryCombStrategy, and no product class is sent.
  FormatRequestText(record, "R||%d|6167|" QZ_EXT_HEADER "|%s|%.*s|%c|%c|", nRequestID, QZ_HEADER_B(login.Get()),
                    exchange.ExchangeNo.c_str(), QZ_TEXT(p->CombinationType), direction, openClose);
  return ctx_.QueueQuery(record, name);
}

int CVocApiImpl::ReqQryTransferInfo(CQZQryTransferInfoField* pQryTransferInfo, int nRequestID) {
  const char* name = "ReqQryTransferInfo";
  SQZFMsgField record;
  int result = 0;
  if (!ctx_.AdmitQuery(pQryTransferInfo, kFnQryTransferInfo, nRequestID, name, &record, &result)) return result;
  const auto& q = *pQryTransferInfo;
  const qz::req::CLoginCopy login(ctx_.Data());
  // The string Currency returns is a temporary that lives until the end of this statement, long
  // enough for its c_str() to be formatted. Keeping that pointer in a variable first would leave
  // it dangling.
  FormatRequestText(record, "R||%d|6093|" QZ_EXT_HEADER "|%.*s|%s|", nRequestID, QZ_HEADER_B(login.Get()),
                    QZ_TEXT(q.TransferType), Currency(q.CurrencyID).c_str());
  return ctx_.QueueQuery(record, name);
}

int CVocApiImpl::ReqQryQZTradingNotice(CQZQryTradingNoticeField* pQryTradingNotice, int nRequestID) {
  const char* name = "ReqQryQZTradingNotice";
  SQZFMsgField record;
  int result = 0;
  if (!ctx_.AdmitQuery(pQryTradingNotice, kFnQryQZTradingNotice, nRequestID, name, &record, &result)) return result;
  const auto& q = *pQryTradingNotice;
  const qz::req::CLoginCopy login(ctx_.Data());
  // Neither code is handed to AdmitQuery, because both fall back to a blank and so can't cut the
  // text short. An unset kind is thus accepted here, where other requests refuse a NUL code. A
  // kind that is set goes out unchanged, while the flag passes only as '0' or '1'.
  FormatRequestText(record, "R||%d|6090|" QZ_EXT_HEADER "|%c|%c|%.*s|%.*s|", nRequestID,
                    QZ_HEADER_L(q.InvestorID, login.Get()), q.NoticeKind != '\0' ? q.NoticeKind : ' ',
                    ZeroOrOne(q.NoticeFlag), QZ_TEXT(q.Text1), QZ_TEXT(q.Text2));
  return ctx_.QueueQuery(record, name);
}

int CVocApiImpl::ReqQryUserProductUrl(CQZQryUserProductUrlField* pQryUserProductUrl, int nRequestID) {
  const char* name = "ReqQryUserProductUrl";
  SQZFMsgField record;
  int result = 0;
  if (!ctx_.AdmitQuery(pQryUserProductUrl, kFnQryUserProductUrl, nRequestID, name, &record, &result)) return result;
  const auto& q = *pQryUserProductUrl;
  const qz::req::CLoginCopy login(ctx_.Data());
  // Two empty fields follow the product info; they keep their places on the wire, so the bars must
  // stay.
  FormatRequestText(record, "R||%d|3001|" QZ_EXT_HEADER "|%.*s|||", nRequestID, QZ_HEADER_L(q.InvestorID, login.Get()),
                    QZ_TEXT(q.UserProductInfo));
  return ctx_.QueueQuery(record, name);
}

int CVocApiImpl::ReqQryMaxCombActionVolume(CQZQryMaxCombActionVolumeField* pQryMaxCombActionVolume, int nRequestID) {
  const char* name = "ReqQryMaxCombActionVolume";
  const CQZQryMaxCombActionVolumeField* p = pQryMaxCombActionVolume;
  const char hedge = p != nullptr ? Conv(p->HedgeFlag, ECodeMap::kHedgeFlagToBack) : '\0';
  SQZFMsgField record;
  int result = 0;
  // Only the hedge flag is translated; the other two codes go out as the caller gave them, and all
  // three must be set. The whole record travels with the query. sizeof does not evaluate its
  // operand, so a null pointer does no harm there.
  if (!ctx_.AdmitQuery(p, kFnQryMaxCombActionVolume, nRequestID, name, &record, &result, sizeof(*p), false,
                       {p != nullptr ? p->Code2 : '\0', hedge, p != nullptr ? p->Code1 : '\0'})) {
    return result;
  }
  const qz::req::CLoginCopy login(ctx_.Data());
  // Unlike the strategy queries, this one prints the client code as well, and passes true and the
  // caller's own hedge flag to the lookup. The flag is given untranslated; the translated one goes
  // only into the text.
  const auto exchange = qz::req::LookupExchange(ctx_.Data(), BoundedText(p->ExchangeID), true, p->HedgeFlag);
  // "strategy leg1&leg2": a missing part reads as a blank.
  CSList parts;
  // "ST A1&B2" splits at the blank into "ST" and "A1&B2", and the second part splits at "&" into
  // the legs "A1" and "B2". With no blank in the text the second part is missing, so both legs are
  // missing too. The cuts to 32 and 80 below bound what each piece adds to the text.
  parts.Parse(BoundedText(p->InstrumentID).c_str(), ' ');
  CSList legs;
  legs.Parse(parts.GetAt(1), '&');
  FormatRequestText(record, "R||%d|6331|" QZ_EXT_HEADER "|%s|%s|%s|%s|%s|%s|||%c|%c||%c||||", nRequestID,
                    QZ_HEADER_B(login.Get()), exchange.ExchangeNo.c_str(), exchange.MarketCode.c_str(),
                    exchange.ClientCode.c_str(), qz::req::CutText(parts.GetAt(0), 32).c_str(),
                    qz::req::CutText(legs.GetAt(0), 80).c_str(), qz::req::CutText(legs.GetAt(1), 80).c_str(), p->Code2,
                    hedge, p->Code1);
  return ctx_.QueueQuery(record, name);
}

// Shared body of the three rate and margin queries. The caller names its kind by functionNo and
// passes its record in the matching pointer. When a commission rate query is called with null,
// both pointers are null: the margin branch is taken, and AdmitQuery refuses the null there under
// the function number given.
int CVocApiImpl::RateQuery(const CQZQryInstrCommRateField* rate, const CQZQryInstrumentMarginRateField* margin,
                           int nRequestID, int functionNo, const char* name) {
  SQZFMsgField record;
  int result = 0;
  // The answers read the request's hedge flag: the record travels with
  // the query (the margin query's up to its hedge flag).
  const bool admitted =
      rate != nullptr
          ? ctx_.AdmitQuery(rate, functionNo, nRequestID, name, &record, &result,
                            functionNo == kFnQryQZInstrCommRate ? sizeof(*rate) : 0)
          : ctx_.AdmitQuery(margin, functionNo, nRequestID, name, &record, &result,
                            offsetof(CQZQryInstrumentMarginRateField, HedgeFlag) + 1);
  // Past this point one pointer is known to be set, so the choices below may read margin whenever
  // rate is null.
  if (!admitted) return result;
  const std::string broker = rate != nullptr ? BoundedText(rate->BrokerID) : BoundedText(margin->BrokerID);
  const std::string investor = rate != nullptr ? BoundedText(rate->InvestorID) : BoundedText(margin->InvestorID);
  const std::string instrument = rate != nullptr ? BoundedText(rate->InstrumentID) : BoundedText(margin->InstrumentID);
  const auto exchange = qz::req::LookupExchange(
      ctx_.Data(), rate != nullptr ? BoundedText(rate->ExchangeID) : BoundedText(margin->ExchangeID), false, '\0');
  const qz::req::CLoginCopy login(ctx_.Data());
  const SQZFLoginInfoField& l = login.Get();
  // One string fills two fields, since it holds a bar itself. The margin query gets "1|a" as well;
  // only the ETF option query differs.
  const char* tail = functionNo == kFnQryQZETFOptionInstrCommRate ? "1|1" : "1|a";
  // The header is written out here instead of using QZ_EXT_HEADER: broker and investor come from
  // the request, product info and password from the login copy. Both commission queries send 6129,
  // so on the wire the tail is what tells them apart.
  FormatRequestText(record, "R||%d|%d|%s|%.*s|%s|%.*s|%s|%s|%s|%s|%s|", nRequestID,
                    functionNo == kFnQryQZInstrumentMarginRate ? 6130 : 6129, broker.c_str(), QZ_TEXT(l.ProductInfo),
                    investor.c_str(), QZ_TEXT(l.Password), BoundedText(ctx_.Data().GetLoginTimes().TradingDay).c_str(),
                    exchange.ExchangeNo.c_str(), exchange.MarketCode.c_str(), instrument.c_str(), tail);
  return ctx_.QueueQuery(record, name);
}

int CVocApiImpl::ReqQryQZInstrCommRate(CQZQryInstrCommRateField* pQryInstrCommRate, int nRequestID) {
  return RateQuery(pQryInstrCommRate, nullptr, nRequestID, kFnQryQZInstrCommRate, "ReqQryQZInstrCommRate");
}

// Same record type as ReqQryQZInstrCommRate; the function number alone selects the other tail and
// keeps the record from travelling with the query.
int CVocApiImpl::ReqQryQZETFOptionInstrCommRate(CQZQryInstrCommRateField* pQryInstrCommRate, int nRequestID) {
  return RateQuery(pQryInstrCommRate, nullptr, nRequestID, kFnQryQZETFOptionInstrCommRate,
                   "ReqQryQZETFOptionInstrCommRate");
}

// The record goes in the second pointer. The first must be null, as RateQuery tests rate to decide
// which record to read.
int CVocApiImpl::ReqQryQZInstrumentMarginRate(CQZQryInstrumentMarginRateField* pQryInstrumentMarginRate,
                                              int nRequestID) {
  return RateQuery(nullptr, pQryInstrumentMarginRate, nRequestID, kFnQryQZInstrumentMarginRate,
                   "ReqQryQZInstrumentMarginRate");
}

int CVocApiImpl::ReqWithdrawCreditApply(CQZInputWithdrawCreditApplyField* pInputWithdrawCreditApply, int nRequestID) {
  const char* name = "ReqWithdrawCreditApply";
  const auto* p = pInputWithdrawCreditApply;
  SQZFMsgField record;
  int result = 0;
  // The apply type is printed as given, so an unset one is refused. The full record is attached to
  // the application, unlike the plain queries that pass no size.
  if (!ctx_.AdmitQuery(p, kFnWithdrawCreditApply, nRequestID, name, &record, &result, sizeof(*p), false,
                       {p != nullptr ? p->ApplyType : '\0'})) {
    return result;
  }
  // %f would print an infinite or undefined amount as a word such as "inf" or "nan", not as a
  // number. The test stands after AdmitQuery because it reads the amount through the pointer and
  // because Refuse needs the prepared record.
  if (!qz::ext::AllFinite({p->Amount})) return ctx_.Refuse(record, name, kLocalBadQuote);
  const qz::req::CLoginCopy login(ctx_.Data());
  // %f writes six decimals, so an amount of 100.5 is sent as "100.500000".
  FormatRequestText(record, "R||%d|6274|" QZ_EXT_HEADER "|%f||%c|%d||", nRequestID, QZ_HEADER_R(*p, login.Get()),
                    p->Amount, p->ApplyType, p->Number1);
  return ctx_.QueueQuery(record, name);
}

int CVocApiImpl::ReqQryWithdrawCredit(CQZQryWithdrawCreditField* pQryWithdrawCredit, int nRequestID) {
  const char* name = "ReqQryWithdrawCredit";
  SQZFMsgField record;
  int result = 0;
  if (!ctx_.AdmitQuery(pQryWithdrawCredit, kFnQryWithdrawCredit, nRequestID, name, &record, &result)) return result;
  const qz::req::CLoginCopy login(ctx_.Data());
  // The record feeds only the header; the fields after it are sent empty.
  FormatRequestText(record, "R||%d|6275|" QZ_EXT_HEADER "|||", nRequestID,
                    QZ_HEADER_R(*pQryWithdrawCredit, login.Get()));
  return ctx_.QueueQuery(record, name);
}

int CVocApiImpl::ReqQryWithdrawCreditApply(CQZQryWithdrawCreditApplyField* pQryWithdrawCreditApply, int nRequestID) {
  const char* name = "ReqQryWithdrawCreditApply";
  const auto* p = pQryWithdrawCreditApply;
  SQZFMsgField record;
  int result = 0;
  // The apply type is required even for this query: a NUL is refused, not read as "all types".
  if (!ctx_.AdmitQuery(p, kFnQryWithdrawCreditApply, nRequestID, name, &record, &result, 0, false,
                       {p != nullptr ? p->ApplyType : '\0'})) {
    return result;
  }
  const qz::req::CLoginCopy login(ctx_.Data());
  FormatRequestText(record, "R||%d|6276|" QZ_EXT_HEADER "|||%.*s|%.*s|%c|", nRequestID, QZ_HEADER_R(*p, login.Get()),
                    QZ_TEXT(p->Text1), QZ_TEXT(p->Text2), p->ApplyType);
  return ctx_.QueueQuery(record, name);
}

int CVocApiImpl::ReqLargeWithdrawApply(CQZInputLargeWithdrawApplyField* pInputLargeWithdrawApply, int nRequestID) {
  const char* name = "ReqLargeWithdrawApply";
  const auto* p = pInputLargeWithdrawApply;
  SQZFMsgField record;
  int result = 0;
  if (!ctx_.AdmitQuery(p, kFnLargeWithdrawApply, nRequestID, name, &record, &result, sizeof(*p), false,
                       {p != nullptr ? p->ApplyType : '\0'})) {
    return result;
  }
  // Same order as in ReqWithdrawCreditApply: admission first, then the amount, and only then the
  // login copy and the text.
  if (!qz::ext::AllFinite({p->Amount})) return ctx_.Refuse(record, name, kLocalBadQuote);
  const qz::req::CLoginCopy login(ctx_.Data());
  // The login's password is sent again as the last field, taken from the same copy as the header,
  // so both come from one state of the login block.
  FormatRequestText(record, "R||%d|6277|" QZ_EXT_HEADER "|%.*s|%c|%d|%f|%s|%.*s|", nRequestID,
                    QZ_HEADER_R(*p, login.Get()), QZ_TEXT(p->Text1), p->ApplyType, p->Number1, p->Amount,
                    Currency(p->CurrencyID).c_str(), QZ_TEXT(login.Get().Password));
  return ctx_.QueueQuery(record, name);
}

int CVocApiImpl::ReqQryLargeWithdrawApply(CQZQryLargeWithdrawApplyField* pQryLargeWithdrawApply, int nRequestID) {
  const char* name = "ReqQryLargeWithdrawApply";
  const auto* p = pQryLargeWithdrawApply;
  SQZFMsgField record;
  int result = 0;
  if (!ctx_.AdmitQuery(p, kFnQryLargeWithdrawApply, nRequestID, name, &record, &result, 0, false,
                       {p != nullptr ? p->ApplyType : '\0'})) {
    return result;
  }
  const qz::req::CLoginCopy login(ctx_.Data());
  // The wire order is not the order of the member names: Text3 goes first, then the apply type,
  // then Text1 and Text2.
  FormatRequestText(record, "R||%d|6278|" QZ_EXT_HEADER "|%.*s|%c|%.*s|%.*s|", nRequestID, QZ_HEADER_R(*p, login.Get()),
                    QZ_TEXT(p->Text3), p->ApplyType, QZ_TEXT(p->Text1), QZ_TEXT(p->Text2));
  return ctx_.QueueQuery(record, name);
}

int CVocApiImpl::ReqQryQZOptionMargin(CQZQryOptionMarginField* pQryOptionMargin, int nRequestID) {
  const char* name = "ReqQryQZOptionMargin";
  SQZFMsgField record;
  int result = 0;
  if (!ctx_.AdmitQuery(pQryOptionMargin, kFnQryQZOptionMargin, nRequestID, name, &record, &result)) return result;
  const auto& q = *pQryOptionMargin;
  const qz::req::CLoginCopy login(ctx_.Data());
  const auto exchange = qz::req::LookupExchange(ctx_.Data(), BoundedText(q.ExchangeID), false, '\0');
  // After the header come two empty fields, the exchange number, a fixed "1", another empty field
  // and the instrument. The lookup's market and client codes are not sent.
  FormatRequestText(record, "R||%d|6018|" QZ_EXT_HEADER "|||%s|1||%.*s|", nRequestID, QZ_HEADER_R(q, login.Get()),
                    exchange.ExchangeNo.c_str(), QZ_TEXT(q.InstrumentID));
  return ctx_.QueueQuery(record, name);
}

int CVocApiImpl::ReqQryQZTradingParams(CQZQryTradingParamsField* pQryTradingParams, int nRequestID) {
  const char* name = "ReqQryQZTradingParams";
  SQZFMsgField record;
  int result = 0;
  if (!ctx_.AdmitQuery(pQryTradingParams, kFnQryQZTradingParams, nRequestID, name, &record, &result)) return result;
  const qz::req::CLoginCopy login(ctx_.Data());
  // The values after the header are fixed, so two callers' requests can differ only in the request
  // id and the header.
  FormatRequestText(record, "R||%d|6026|" QZ_EXT_HEADER "|2||EXMGN_ITM|", nRequestID,
                    QZ_HEADER_R(*pQryTradingParams, login.Get()));
  return ctx_.QueueQuery(record, name);
}

int CVocApiImpl::ReqQryQZTradingAccount(CQZQryTradingAccountField* pQryTradingAccount, int nRequestID) {
  const char* name = "ReqQryQZTradingAccount";
  const auto* p = pQryTradingAccount;
  SQZFMsgField record;
  int result = 0;
  // The answer names the request's broker: the record travels with it.
  if (!ctx_.AdmitQuery(p, kFnQryQZTradingAccount, nRequestID, name, &record, &result, sizeof(*p))) return result;
  const qz::req::CLoginCopy login(ctx_.Data());
  // The currency is sent in the back office's form, while the record that travels along keeps the
  // caller's own.
  FormatRequestText(record, "R||%d|6114|" QZ_EXT_HEADER "|%s|", nRequestID, QZ_HEADER_U(*p, login.Get()),
                    Currency(p->CurrencyID).c_str());
  return ctx_.QueueQuery(record, name);
}

int CVocApiImpl::ReqQryWithdrawReservedAccount(CQZQryWithdrawReservedAccountField* pQryWithdrawReservedAccount,
                                               int nRequestID) {
  const char* name = "ReqQryWithdrawReservedAccount";
  const auto* p = pQryWithdrawReservedAccount;
  SQZFMsgField record;
  int result = 0;
  if (!ctx_.AdmitQuery(p, kFnQryWithdrawReservedAccount, nRequestID, name, &record, &result)) return result;
  const qz::req::CLoginCopy login(ctx_.Data());
  // Same layout as the trading account query, but the record is not attached, as no size was given
  // to AdmitQuery.
  FormatRequestText(record, "R||%d|6320|" QZ_EXT_HEADER "|%s|", nRequestID, QZ_HEADER_U(*p, login.Get()),
                    Currency(p->CurrencyID).c_str());
  return ctx_.QueueQuery(record, name);
}

int CVocApiImpl::ReqWithdrawReservedApply(CQZInputWithdrawReservedApplyField* pInputWithdrawReservedApply,
                                          int nRequestID) {
  const char* name = "ReqWithdrawReservedApply";
  const auto* p = pInputWithdrawReservedApply;
  SQZFMsgField record;
  int result = 0;
  if (!ctx_.AdmitQuery(p, kFnWithdrawReservedApply, nRequestID, name, &record, &result, sizeof(*p))) return result;
  // An amount that is not finite is refused before any text is made, so nothing is queued for it.
  if (!qz::ext::AllFinite({p->Amount})) return ctx_.Refuse(record, name, kLocalBadQuote);
  const qz::req::CLoginCopy login(ctx_.Data());
  // The amount comes first and the translated currency last, with the two texts between them.
  FormatRequestText(record, "R||%d|6317|" QZ_EXT_HEADER "|%f|%.*s|%.*s|%s|", nRequestID, QZ_HEADER_E(*p, login.Get()),
                    p->Amount, QZ_TEXT(p->Text1), QZ_TEXT(p->Text2), Currency(p->CurrencyID).c_str());
  return ctx_.QueueQuery(record, name);
}

int CVocApiImpl::ReqWithdrawReservedCancel(CQZWithdrawReservedCancelField* pWithdrawReservedCancel, int nRequestID) {
  const char* name = "ReqWithdrawReservedCancel";
  const auto* p = pWithdrawReservedCancel;
  SQZFMsgField record;
  int result = 0;
  if (!ctx_.AdmitQuery(p, kFnWithdrawReservedCancel, nRequestID, name, &record, &result, sizeof(*p))) return result;
  const qz::req::CLoginCopy login(ctx_.Data());
  // The application to cancel is named by its number alone. The number is printed with %d, so a
  // zero goes out as "0" and not as an empty field.
  FormatRequestText(record, "R||%d|6318|" QZ_EXT_HEADER "|%d|", nRequestID, QZ_HEADER_E(*p, login.Get()), p->ApplyNo);
  return ctx_.QueueQuery(record, name);
}

int CVocApiImpl::ReqQryWithdrawReservedApply(CQZQryWithdrawReservedApplyField* pQryWithdrawReservedApply,
                                             int nRequestID) {
  const char* name = "ReqQryWithdrawReservedApply";
  const auto* p = pQryWithdrawReservedApply;
  SQZFMsgField record;
  int result = 0;
  if (!ctx_.AdmitQuery(p, kFnQryWithdrawReservedApply, nRequestID, name, &record, &result)) return result;
  const qz::req::CLoginCopy login(ctx_.Data());
  // An unset number is sent as "0", while an unset text leaves its field empty. No %c code is
  // printed, so AdmitQuery is given none to check.
  FormatRequestText(record, "R||%d|6319|" QZ_EXT_HEADER "|%.*s|%.*s|%d|%s|", nRequestID, QZ_HEADER_E(*p, login.Get()),
                    QZ_TEXT(p->Text1), QZ_TEXT(p->Text2), p->Number1, Currency(p->CurrencyID).c_str());
  return ctx_.QueueQuery(record, name);
}
