/*
 * Turns calls into the trader API, and the callbacks coming out of it, into text lines for the
 * process log. The CTraderLog members, largely stamped out by macros, test the log level first,
 * deal with a null record or an error reply, then build a line from a head and the record's fields
 * and pass it to Emit, which keeps it within what the log file accepts. Which fields are printed
 * is decided by a pick tied to the record type. Picks name fields as text, so
 * UnknownTraceFieldNames exists to compare those names with the record descriptors. Nothing is
 * kept here between calls; the shared state is the process log behind ApiLog().
 */
#include "api/trader_log.h"

#include <cstdarg>
#include <cstring>
#include <vector>

#include "api/record_fields.h"
#include "api/trace_fields.h"
#include "runtime/api_log.h"
#include "runtime/qlg_file.h"
#include "runtime/text_utils.h"

using qz::records::DescriptorOf;
using qz::records::RecordDesc;
using qz::trace::AppendBool;
using qz::trace::AppendFields;
using qz::trace::AppendInt;
using qz::trace::AppendText;
using qz::trace::FieldPick;

namespace {

// A lower number is more detailed: with the log at level 0 trace lines are built, with the log at
// level 1 Tracing() is false and they are not.
constexpr int kTraceLevel = 0;
// Used by LogError alone; it also makes Emit take the direct write instead of the batched one.
constexpr int kErrorLevel = 1;
// Largest nCount for which ReqBulkCancelOrder_Log walks the key array; a larger count is reported
// but not used as an index bound.
constexpr int kBulkCancelKeys = 20;

// A field selection bound to the record type it selects from, so that a
// member cannot be handed the selection of another record.
template <typename Record>
struct Pick {
  // A default-made Pick prints the whole record, which is what the macros without the _PICK suffix
  // rely on.
  FieldPick fields = qz::trace::kAllFields;
};

// Lines below the log's threshold are not worth building.
bool Tracing() { return ApiLog().Level() <= kTraceLevel; }

// One line is one call of the process log, and so one log record; the line
// is handed over as data, never as a format. The log file refuses a record
// longer than its payload limit, and the process log may lengthen a line (an
// empty piece between two "|" is stored as a blank), so a line that could
// end up too long is cut to what the file takes instead of being lost.
//
// Trace lines wait in the process log's batch; error lines are written at once.
void Emit(int level, const std::string& line) {
  // Both ways out of Emit go through this one choice, so a shortened line is batched or written
  // directly by the same rule as a short one.
  auto write = [level](const char* text) {
    if (level == kTraceLevel) {
      ApiLog().WriteTextBatched(level, text);
    } else {
      ApiLog().WriteText(level, text);
    }
  };
  // Doubling covers the worst growth, a line made only of "|" that gains one blank for each of
  // them; 32 more are kept spare. A line of 100 characters therefore passes if the limit is at
  // least 232. Ordinary lines leave here without the cost of building the stored form.
  if (line.size() * 2 + 32 <= kQlgMaxPayload) {
    write(line.c_str());
    return;
  }
  // The length is measured on the lengthened text, because a line that fits as built may no longer
  // fit once blanks have been put between its bars.
  std::string stored = CAPILog::MaskLine(line.c_str());
  // One short of the limit: a cut right after a "|" leaves an empty last
  // piece, which the process log turns into one blank.
  if (stored.size() > kQlgMaxPayload) stored.resize(kQlgMaxPayload - 1);
  // A stored form that is exactly at the limit, or below it, arrives here uncut.
  write(stored.c_str());
}
// Short form for trace lines. It does not test the level itself, so callers go through Tracing()
// first to save building the text.
void Emit(const std::string& line) { Emit(kTraceLevel, line); }

// "CTraderLog::<op>_Log:$"
std::string MemberHead(const char* op) {
  // For op "ReqOrderInsert" the result is "CTraderLog::ReqOrderInsert_Log:$". The caller appends
  // its values directly behind the "$".
  std::string line;
  line.reserve(1024);  // a record's line, grown once rather than field by field
  line += "CTraderLog::";
  line += op;
  line += "_Log:$";
  return line;
}

// Written at trace level, and without a level test of its own: each caller has already returned if
// tracing is off. The line replaces the normal one, so a null record never reaches AppendFields.
void NullArgument(const char* op) {
  Emit(std::string("The input parameters of function ") + op + " is NULL!");
}

// A missing error block counts as success (code 0, no text).
bool Failed(const void* record, const CVarneObluRspInfoField* info) {
  // A null record counts as failed even when the error block is missing or carries code 0, so
  // callers may read the record freely once this returns false.
  return record == nullptr || (info != nullptr && info->ErrorID != 0);
}

// Writes "Error<op>$" followed by the request id, the last flag, the error code and the error
// text, without the "CTraderLog::" head. Both info and the record may be missing here: a null
// record with a null info gives code 0 and an empty text, so code 0 on such a line means that
// there was no record to print.
void FailedReply(const char* op, const CVarneObluRspInfoField* info, int id, bool last) {
  std::string line = "Error";
  line += op;
  line += '$';
  AppendInt(&line, id);
  AppendBool(&line, last);
  AppendInt(&line, info != nullptr ? info->ErrorID : 0);
  // sizeof does not evaluate its operand, so taking the width of ErrorMsg through info is valid
  // even when info is null.
  AppendText(&line, info != nullptr ? info->ErrorMsg : "", sizeof(info->ErrorMsg));
  Emit(line);
}

// Record is deduced from the record pointer and from the pick together, so handing over a pick
// made for another record type does not compile. The same holds for Response, Return and
// BareRequest.
template <typename Record>
void Request(const char* op, const Record* record, int id, const Pick<Record>& pick = {}) {
  // The level test comes before the null test, so with tracing off a null record leaves no line
  // either.
  if (!Tracing()) return;
  if (record == nullptr) return NullArgument(op);
  std::string line = MemberHead(op);
  AppendInt(&line, id);
  AppendFields(&line, DescriptorOf<Record>(), record, pick.fields);
  Emit(line);
}

// Like Request, but with the last flag after the id and with a separate line for failures. On a
// failure the record's fields are not printed, even if a record came along with the error.
template <typename Record>
void Response(const char* op, const Record* record, const CVarneObluRspInfoField* info, int id,
              bool last, const Pick<Record>& pick = {}) {
  if (!Tracing()) return;
  // This must precede AppendFields, since it is also the only null test for the record in this
  // function.
  if (Failed(record, info)) return FailedReply(op, info, id, last);
  std::string line = MemberHead(op);
  AppendInt(&line, id);
  AppendBool(&line, last);
  AppendFields(&line, DescriptorOf<Record>(), record, pick.fields);
  Emit(line);
}

// Pushed notices have no request id and no error block, so the fields follow the head directly.
template <typename Record>
void Return(const char* op, const Record* record, const Pick<Record>& pick = {}) {
  if (!Tracing()) return;
  if (record == nullptr) return NullArgument(op);
  std::string line = MemberHead(op);
  AppendFields(&line, DescriptorOf<Record>(), record, pick.fields);
  Emit(line);
}

// "CTraderLog::<op>_Log:$<text or NULL>|"
void TextLine(const char* op, const char* text) {
  // The text may be null; it is then logged as the word NULL, so callers can pass on their
  // argument unchecked.
  if (!Tracing()) return;
  std::string line = MemberHead(op);
  // A caller's text has no width of its own; the process log cuts the line.
  AppendText(&line, text != nullptr ? text : "NULL", kApiLogLineSize);
  Emit(line);
}

// Writes the word as it stands, with no head and no "$", for events that have no values to report.
void WordLine(const char* word) {
  if (Tracing()) Emit(word);
}

// ---- Field selections of the members that do not print every field ----

constexpr const char* kMaxOrderVolumeRequestNames[] = {"BrokerID",  "InvestorID",    "InstrumentID",
                                                       "Direction", "OpenCloseFlag", "HedgeFlag"};
// The request's six names plus MaxVolume, the figure that the answer adds. Both lists select from
// the same record type.
constexpr const char* kMaxOrderVolumeAnswerNames[] = {"BrokerID",  "InvestorID",    "InstrumentID",
                                                      "Direction", "OpenCloseFlag", "HedgeFlag",
                                                      "MaxVolume"};
constexpr const char* kAccountPasswordNames[] = {"BrokerID", "AccountID", "OldPassword",
                                                 "NewPassword"};
// These lists are plain strings that the compiler cannot compare with the record's members. After
// renaming a field or editing a list, UnknownTraceFieldNames shows which names no longer match.
constexpr const char* kOrderInsertAnswerNames[] = {
    "BrokerID",  "InvestorID",   "InstrumentID",   "OrderRef",   "UserID",
    "PriceType", "Direction",    "OpenCloseFlags", "HedgeFlags", "LimitPrice",
    "Volume",    "ValidityType", "TriggerPrice"};
constexpr const char* kOrderActionAnswerNames[] = {
    "BrokerID",     "InvestorID", "OrderRef",        "FrontID",    "SessionID", "ExchangeID",
    "InstrumentID", "UserID",     "ExchangeOrderID", "LimitPrice", "ActionFlag"};
// The lists whose names end in Skipped go to Except and name what is left out of the line; the
// ones ending in Names go to Only and name what is printed.
constexpr const char* kInputExecOrderSkipped[] = {"ExchangeID"};
constexpr const char* kExecOrderAnswerSkipped[] = {"ExtraText"};
// The notice leaves out ExchangeExecOrderID in addition to what the query answer leaves out.
constexpr const char* kExecOrderNoticeSkipped[] = {"ExchangeExecOrderID", "ExtraText"};
constexpr const char* kInputLockNames[] = {
    "BrokerID", "InvestorID", "InstrumentID", "LockRef",    "UserID",
    "Volume",   "RequestID",  "BusinessUnit", "ExchangeID", "LockType"};
constexpr const char* kLockAnswerNames[] = {"BrokerID",    "InvestorID",     "InstrumentID",
                                            "LockRef",     "UserID",         "Volume",
                                            "RequestID",   "BusinessUnit",   "LockType",
                                            "LockLocalID", "ExchangeID",     "ExchangeInstrumentID",
                                            "InstallID",   "SubmitStatus",   "NotifySequence",
                                            "TradingDay",  "ExchangeLockID", "LockStatus",
                                            "FrontID",     "SessionID",      "StatusMsg"};
// Five fields of the record for which a query answer prints the longer list above.
constexpr const char* kLockNoticeNames[] = {"LockStatus", "SubmitStatus", "LockType", "LockRef",
                                            "ExchangeLockID"};
constexpr const char* kForQuoteNames[] = {"BrokerID", "InvestorID", "InstrumentID", "ForQuoteRef",
                                          "UserID"};
// Seventeen names; the answer's list below has fifteen, because AskOrderRef and BidOrderRef are
// printed for the request only.
constexpr const char* kQuoteRequestNames[] = {
    "BrokerID",     "InvestorID",  "InstrumentID", "QuoteRef",         "AskOrderRef",
    "BidOrderRef",  "UserID",      "AskPrice",     "BidPrice",         "AskVolume",
    "BidVolume",    "RequestID",   "BusinessUnit", "AskOpenCloseFlag", "BidOpenCloseFlag",
    "AskHedgeFlag", "BidHedgeFlag"};
constexpr const char* kQuoteAnswerNames[] = {
    "BrokerID",     "InvestorID",       "InstrumentID",     "QuoteRef",     "UserID",
    "AskPrice",     "BidPrice",         "AskVolume",        "BidVolume",    "RequestID",
    "BusinessUnit", "AskOpenCloseFlag", "BidOpenCloseFlag", "AskHedgeFlag", "BidHedgeFlag"};
constexpr const char* kLoginAnswerSkipped[] = {"IneTime"};
constexpr const char* kAccountregisterQueryNames[] = {"BrokerID", "AccountID", "BankID"};
// Shared by the picks of two record types, the bank transfer and the bank account query, so both
// records must have these two fields.
constexpr const char* kBankAnswerNames[] = {"BankID", "AccountID"};
constexpr const char* kProfitAndLossAnswerNames[] = {
    "BrokerID", "InvestorID", "Text6",   "ExchangeID", "ProfitAndLossOrderNo",
    "OrderRef", "Amount1",    "Amount2", "Number1",    "Direction",
    "Amount5",  "Number2",    "Code4",   "Amount6",    "Amount7"};
// Applies to the CQZCombActionField overload of OnRtnCombAction; the overload for
// CVarneObluCombActionField prints its whole record.
constexpr const char* kOptionCombActionSkipped[] = {"CombInstrumentID", "Leg1InstrumentID",
                                                    "Leg2InstrumentID", "Leg3InstrumentID",
                                                    "Leg4InstrumentID"};
// Also shared by two record types, the open position query and the open combined position query.
constexpr const char* kOpenPositionQueryNames[] = {"BrokerID", "InvestorID", "InstrumentID"};
// Covers the head of a bulk cancel only. The order keys have a record type of their own and get
// their own lines in ReqBulkCancelOrder_Log.
constexpr const char* kBulkCancelHeadNames[] = {"BrokerID", "InvestorID", "UserID", "CancelKind",
                                                "nCount"};
constexpr const char* kCommonAnswerNames[] = {"BrokerID", "InvestorID", "ProfitAndLossOrderNo"};

using qz::trace::Except;
using qz::trace::Only;
using qz::trace::UpTo;

// Request and answer picks of one record type, as here, are interchangeable for the compiler. The
// type check in Request and Response does not notice if the two are swapped, so the right one has
// to be chosen by hand where the member is defined. The exec order, lock and quote pairs are in
// the same position.
const Pick<CVarneObluQueryMaxOrderVolumeField> kMaxOrderVolumeRequest{
    Only(kMaxOrderVolumeRequestNames)};
const Pick<CVarneObluQueryMaxOrderVolumeField> kMaxOrderVolumeAnswer{
    Only(kMaxOrderVolumeAnswerNames)};
const Pick<CVarneObluTradingAccountPasswordUpdateField> kAccountPassword{
    Only(kAccountPasswordNames)};
const Pick<CVarneObluInputOrderField> kOrderInsertAnswer{Only(kOrderInsertAnswerNames)};
const Pick<CVarneObluInputOrderActionField> kOrderActionAnswer{Only(kOrderActionAnswerNames)};
// Serves both ReqExecOrderInsert and OnRspExecOrderInsert, so a change to its list alters both
// lines. kInputLock and kForQuote are shared between request and answer in the same way.
const Pick<CVarneObluInputExecOrderField> kInputExecOrder{Except(kInputExecOrderSkipped)};
const Pick<CVarneObluExecOrderField> kExecOrderAnswer{Except(kExecOrderAnswerSkipped)};
const Pick<CVarneObluExecOrderField> kExecOrderNotice{Except(kExecOrderNoticeSkipped)};
const Pick<CVarneObluInputLockField> kInputLock{Only(kInputLockNames)};
const Pick<CVarneObluLockField> kLockAnswer{Only(kLockAnswerNames)};
const Pick<CVarneObluLockField> kLockNotice{Only(kLockNoticeNames)};
const Pick<CVarneObluInputForQuoteField> kForQuote{Only(kForQuoteNames)};
const Pick<CVarneObluInputQuoteField> kQuoteRequest{Only(kQuoteRequestNames)};
const Pick<CVarneObluInputQuoteField> kQuoteAnswer{Only(kQuoteAnswerNames)};
const Pick<CVarneObluQuoteField> kQuoteQueryAnswer{UpTo("BrokerQuoteSequence")};
const Pick<CVarneObluRspUserLoginField> kLoginAnswer{Except(kLoginAnswerSkipped)};
const Pick<CVarneObluInstrumentField> kInstrumentAnswer{UpTo("Amount3")};
const Pick<CVarneObluInstrumentCommissionRateField> kCommissionRateAnswer{UpTo("Amount6")};
const Pick<CVarneObluInvestorPositionField> kPositionAnswer{UpTo("Amount22")};
const Pick<CVarneObluInvestorPositionCombineDetailField> kCombineDetailAnswer{
    UpTo("CombInstrumentID")};
const Pick<CVarneObluTradingAccountField> kTradingAccountAnswer{UpTo("Amount26")};
const Pick<CVarneObluQryAccountregisterField> kAccountregisterQuery{
    Only(kAccountregisterQueryNames)};
const Pick<CVarneObluBankTransferField> kBankTransferAnswer{Only(kBankAnswerNames)};
const Pick<CVarneObluBankAccountQueryField> kBankQueryAnswer{Only(kBankAnswerNames)};
const Pick<CQZProfitAndLossOrderField> kProfitAndLossAnswer{Only(kProfitAndLossAnswerNames)};
const Pick<CQZCombActionField> kOptionCombAction{Except(kOptionCombActionSkipped)};
const Pick<CQZCombStrategyField> kCombStrategyAnswer{UpTo("Number1")};
const Pick<CQZQryInvestorOpenPositionField> kOpenPositionQuery{Only(kOpenPositionQueryNames)};
const Pick<CQZQryInvestorOpenCombinePositionField> kOpenCombinePositionQuery{
    Only(kOpenPositionQueryNames)};
const Pick<CQZBulkCancelOrderField> kBulkCancelHead{Only(kBulkCancelHeadNames)};
// OnRspCommon_Log builds its line by hand and passes on the fields member directly, so the type
// check done by the helper templates does not cover this pick.
const Pick<CQZProfitAndLossOrderActionField> kCommonAnswer{Only(kCommonAnswerNames)};

// One row of the self-check. It drops the record type, so that picks of different records fit into
// one array.
struct PickCheck {
  const char* member;
  // The descriptor is held as a function and fetched only when the row is checked.
  const RecordDesc& (*record)();
  // Points into the Pick that was given to Check and does not own it. That Pick must outlive the
  // row, which holds for the constants of this namespace but would not for a temporary.
  const FieldPick* fields;
};

// Takes descriptor and selection from the same Record, so a row cannot pair a pick with another
// record's descriptor.
template <typename Record>
PickCheck Check(const char* member, const Pick<Record>& pick) {
  return PickCheck{member, &DescriptorOf<Record>, &pick.fields};
}

// "<op>$<id>|<fields>": the lines that carry neither prefix nor colon.
template <typename Record>
void BareRequest(const char* op, const Record* record, int id, const Pick<Record>& pick) {
  // Same order of tests as in Request; a null record produces the shared NULL line rather than a
  // bare one.
  if (!Tracing()) return;
  if (record == nullptr) return NullArgument(op);
  std::string line = op;
  line += '$';
  AppendInt(&line, id);
  AppendFields(&line, DescriptorOf<Record>(), record, pick.fields);
  Emit(line);
}

}  // namespace

namespace qz::trace {

// Returns each picked name that the record's descriptor does not know, as "<member>.<field>", for
// example "OnRtnLock.LockRef" if LockRef were missing from that record. An empty result means that
// the listed picks all match. The function writes nothing to the log and does not depend on the
// log level.
std::vector<std::string> UnknownTraceFieldNames() {
  // A pick that is missing from this table is not checked, so a new constant above needs a row
  // here. A pick used by several members has one row, under the name of one of them; a reported
  // name can therefore concern other members as well.
  const PickCheck checks[] = {
      Check("ReqQueryMaxOrderVolume", kMaxOrderVolumeRequest),
      Check("OnRspQueryMaxOrderVolume", kMaxOrderVolumeAnswer),
      Check("ReqTradingAccountPasswordUpdate", kAccountPassword),
      Check("OnRspOrderInsert", kOrderInsertAnswer),
      Check("OnRspOrderAction", kOrderActionAnswer),
      Check("ReqExecOrderInsert", kInputExecOrder),
      Check("OnRspQryExecOrder", kExecOrderAnswer),
      Check("OnRtnExecOrder", kExecOrderNotice),
      Check("ReqLockInsert", kInputLock),
      Check("OnRspQryLock", kLockAnswer),
      Check("OnRtnLock", kLockNotice),
      Check("ReqForQuoteInsert", kForQuote),
      Check("ReqQuoteInsert", kQuoteRequest),
      Check("OnRspQuoteInsert", kQuoteAnswer),
      Check("OnRspQryQuote", kQuoteQueryAnswer),
      Check("OnRspUserLogin", kLoginAnswer),
      Check("OnRspQryInstrument", kInstrumentAnswer),
      Check("OnRspQryInstrumentCommissionRate", kCommissionRateAnswer),
      Check("OnRspQryInvestorPosition", kPositionAnswer),
      Check("OnRspQryInvestorPositionCombineDetail", kCombineDetailAnswer),
      Check("OnRspQryTradingAccount", kTradingAccountAnswer),
      Check("ReqQryAccountregister", kAccountregisterQuery),
      Check("OnRspFromBankToFutureByFuture", kBankTransferAnswer),
      Check("OnRspQueryBankAccountMoneyByFuture", kBankQueryAnswer),
      Check("OnRspInsertProfitAndLossOrder", kProfitAndLossAnswer),
      Check("OnRtnCombAction", kOptionCombAction),
      Check("OnRspQryCombStrategy", kCombStrategyAnswer),
      Check("ReqQueryInvestorOpenPosition", kOpenPositionQuery),
      Check("ReqQueryInvestorOpenCombinePosition", kOpenCombinePositionQuery),
      Check("ReqBulkCancelOrder", kBulkCancelHead),
      Check("OnRspCommon", kCommonAnswer),
  };
  std::vector<std::string> unknown;
  for (const PickCheck& check : checks) {
    // One pick can contribute several names; they come out in table order, grouped by pick.
    for (const std::string& name : UnknownPickNames(check.record(), *check.fields)) {
      unknown.push_back(std::string(check.member) + "." + name);
    }
  }
  return unknown;
}

}  // namespace qz::trace

CTraderLog::CTraderLog() = default;
CTraderLog::~CTraderLog() = default;

// ---- Instance set-up ----

void CTraderLog::CreateObluTraderApi_Log(const char* pszFlowPath) {
  // Tested here because this member builds its line itself instead of going through TextLine,
  // which can carry only one value.
  if (!Tracing()) return;
  std::string line = MemberHead("CreateObluTraderApi");
  AppendText(&line, pszFlowPath != nullptr ? pszFlowPath : "NULL", kApiLogLineSize);
  // The second value is constant: this function receives no flag that it could print.
  AppendBool(&line, false);
  Emit(line);
}

// Release() calls this before anything else, because the process log may be closed by the time the
// manager has let go of the last instance.
void CTraderLog::Release_Log() { WordLine("Release"); }
void CTraderLog::Init_Log() { WordLine("Init"); }
// Receives the text that GetTradingDay is about to return, so before the session is synchronised
// the line holds the not-logged-in text instead of a day.
void CTraderLog::GetTradingDay_Log(const char* pszTradingDay) {
  TextLine("GetTradingDay", pszTradingDay);
}
// Called before the address goes to the front registry, so the line records what the caller passed
// in; a null address appears as NULL.
void CTraderLog::RegisterFront_Log(const char* pszFrontAddress) {
  TextLine("RegisterFront", pszFrontAddress);
}
void CTraderLog::RegisterNameServer_Log(const char* pszNsAddress) {
  TextLine("RegisterNameServer", pszNsAddress);
}

void CTraderLog::RegisterFensUserInfo_Log(const CVarneObluFensUserInfoField* pFensUserInfo) {
  if (!Tracing()) return;
  std::string line = MemberHead("RegisterFensUserInfo");
  // A null argument keeps the usual head and prints NULL as its value, unlike the request members,
  // which switch to the NullArgument line.
  if (pFensUserInfo == nullptr) {
    AppendText(&line, "NULL", sizeof("NULL"));
  } else {
    // This selection is used in one place and stays local, so it has no row in the
    // UnknownTraceFieldNames table; a renamed field has to be followed here by hand.
    static constexpr const char* kNames[] = {"UserID", "LoginMode"};
    AppendFields(&line, DescriptorOf<CVarneObluFensUserInfoField>(), pFensUserInfo, Only(kNames));
  }
  Emit(line);
}

void CTraderLog::RegisterSpi_Log(const QuazmereAPI::CVarneObluTraderSpi* pSpi) {
  // The pointer is only compared with null and never followed. Both texts are complete lines,
  // hence the written-out prefix and the missing ":$".
  WordLine(pSpi != nullptr ? "CTraderLog::RegisterSpi_Log"
                           : "CTraderLog::RegisterSpi_Log is NULL!");
}

void CTraderLog::SubscribePrivateTopic_Log(int nResumeType) {
  if (!Tracing()) return;
  std::string line = MemberHead("SubscribePrivateTopic");
  // The number is logged as the caller gave it, before it is passed to SetResumeType, so an
  // unusual value can be seen here unchanged.
  AppendInt(&line, nResumeType);
  Emit(line);
}

void CTraderLog::SubscribePublicTopic_Log(int nResumeType) {
  if (!Tracing()) return;
  std::string line = MemberHead("SubscribePublicTopic");
  AppendInt(&line, nResumeType);
  Emit(line);
}

void CTraderLog::LoadExtApi_Log(const void* pSpi) {
  // The line tells only whether a callback object was given. The requested API type is not handed
  // to this function.
  WordLine(pSpi != nullptr ? "LoadExtApi" : "LoadExtApi is NULL!");
}

// ---- Connection callbacks ----

void CTraderLog::OnFrontConnected_Log() { WordLine("OnFrontConnected"); }

void CTraderLog::OnFrontDisconnected_Log(int nReason) {
  if (!Tracing()) return;
  // The longest result for a 32-bit value is "0xffffffff", ten characters and the terminator, so
  // 16 is enough.
  char reason[16];
  // The cast gives %x the unsigned argument it expects and shows negative reasons as their bit
  // pattern: 4097 becomes "0x1001" and -1 becomes "0xffffffff".
  SafeFormat(reason, sizeof(reason), "0x%x", static_cast<unsigned>(nReason));
  std::string line = MemberHead("OnFrontDisconnected");
  AppendText(&line, reason, sizeof(reason));
  Emit(line);
}

// ---- Members that print every field of their record ----

#define QZ_TRACE_REQUEST_PICK(Op, Record, pick)                      \
  void CTraderLog::Op##_Log(const Record* pRecord, int nRequestID) { \
    Request(#Op, pRecord, nRequestID, pick);                         \
  }
// Op gives both the member's name and, through #Op, the name in the log line, so the two cannot
// drift apart. The pick is a macro argument as well: an expression with a comma outside
// parentheses would be split in two, so pass a named constant.
#define QZ_TRACE_RESPONSE_PICK(Op, Record, pick)                                           \
  void CTraderLog::Op##_Log(const Record* pRecord, const CVarneObluRspInfoField* pRspInfo, \
                            int nRequestID, bool bIsLast) {                                \
    Response(#Op, pRecord, pRspInfo, nRequestID, bIsLast, pick);                           \
  }
// Two uses with the same Op but different records define two overloads, as OnRtnCombAction does;
// both log under the same name.
#define QZ_TRACE_RETURN_PICK(Op, Record, pick) \
  void CTraderLog::Op##_Log(const Record* pRecord) { Return(#Op, pRecord, pick); }
// The empty Pick means that fields added to the record's descriptor later show up in these lines
// without a change here.
#define QZ_TRACE_REQUEST(Op, Record) QZ_TRACE_REQUEST_PICK(Op, Record, Pick<Record>{})
#define QZ_TRACE_RESPONSE(Op, Record) QZ_TRACE_RESPONSE_PICK(Op, Record, Pick<Record>{})
#define QZ_TRACE_RETURN(Op, Record) QZ_TRACE_RETURN_PICK(Op, Record, Pick<Record>{})
// Defines the member with an empty body, so callers can treat it like the other responses. Neither
// the record nor an error reply leaves a line.
#define QZ_TRACE_SILENT(Op, Record) \
  void CTraderLog::Op##_Log(const Record*, const CVarneObluRspInfoField*, int, bool) {}

// Each use defines one CTraderLog member and must agree with the class declaration in name and
// record type, or the build fails. To print fewer fields, move the member to the _PICK group below
// and add its pick to the check table.
QZ_TRACE_REQUEST(ReqUserLogin, CVarneObluReqUserLoginField)
QZ_TRACE_REQUEST(ReqUserLogout, CVarneObluUserLogoutField)
QZ_TRACE_REQUEST(ReqUserPasswordUpdate, CVarneObluUserPasswordUpdateField)
QZ_TRACE_REQUEST(ReqOrderInsert, CVarneObluInputOrderField)
QZ_TRACE_REQUEST(ReqOrderAction, CVarneObluInputOrderActionField)
QZ_TRACE_REQUEST(ReqSettlementInfoConfirm, CVarneObluSettlementInfoConfirmField)
QZ_TRACE_REQUEST(ReqExecOrderAction, CVarneObluInputExecOrderActionField)
QZ_TRACE_REQUEST(ReqQuoteAction, CVarneObluInputQuoteActionField)
QZ_TRACE_REQUEST(ReqQryOrder, CVarneObluQryOrderField)
QZ_TRACE_REQUEST(ReqQryTrade, CVarneObluQryTradeField)
QZ_TRACE_REQUEST(ReqQryInvestorPosition, CVarneObluQryInvestorPositionField)
QZ_TRACE_REQUEST(ReqQryTradingAccount, CVarneObluQryTradingAccountField)
QZ_TRACE_REQUEST(ReqQryInvestor, CVarneObluQryInvestorField)
QZ_TRACE_REQUEST(ReqQryTradingCode, CVarneObluQryTradingCodeField)
QZ_TRACE_REQUEST(ReqQryInstrumentMarginRate, CVarneObluQryInstrumentMarginRateField)
QZ_TRACE_REQUEST(ReqQryInstrumentCommissionRate, CVarneObluQryInstrumentCommissionRateField)
QZ_TRACE_REQUEST(ReqQryExchange, CVarneObluQryExchangeField)
QZ_TRACE_REQUEST(ReqQryProduct, CVarneObluQryProductField)
QZ_TRACE_REQUEST(ReqQryInstrument, CVarneObluQryInstrumentField)
QZ_TRACE_REQUEST(ReqQryDepthMarketData, CVarneObluQryDepthMarketDataField)
QZ_TRACE_REQUEST(ReqQrySettlementInfo, CVarneObluQrySettlementInfoField)
QZ_TRACE_REQUEST(ReqQryInvestorPositionDetail, CVarneObluQryInvestorPositionDetailField)
QZ_TRACE_REQUEST(ReqQryNotice, CVarneObluQryNoticeField)
QZ_TRACE_REQUEST(ReqQrySettlementInfoConfirm, CVarneObluQrySettlementInfoConfirmField)
QZ_TRACE_REQUEST(ReqQryInvestorPositionCombineDetail,
                 CVarneObluQryInvestorPositionCombineDetailField)
QZ_TRACE_REQUEST(ReqQryCFMMCTradingAccountKey, CVarneObluQryCFMMCTradingAccountKeyField)
QZ_TRACE_REQUEST(ReqQryEWarrantOffset, CVarneObluQryEWarrantOffsetField)
QZ_TRACE_REQUEST(ReqQryExchangeMarginRate, CVarneObluQryExchangeMarginRateField)
QZ_TRACE_REQUEST(ReqQryOptionInstrCommRate, CVarneObluQryOptionInstrCommRateField)
QZ_TRACE_REQUEST(ReqQryExecOrder, CVarneObluQryExecOrderField)
QZ_TRACE_REQUEST(ReqQryForQuote, CVarneObluQryForQuoteField)
QZ_TRACE_REQUEST(ReqQryQuote, CVarneObluQryQuoteField)
QZ_TRACE_REQUEST(ReqQryLock, CVarneObluQryLockField)
QZ_TRACE_REQUEST(ReqQryLockPosition, CVarneObluQryLockPositionField)
QZ_TRACE_REQUEST(ReqQryTransferSerial, CVarneObluQryTransferSerialField)
QZ_TRACE_REQUEST(ReqQryContractBank, CVarneObluQryContractBankField)
QZ_TRACE_REQUEST(ReqQryTradingNotice, CVarneObluQryTradingNoticeField)
QZ_TRACE_REQUEST(ReqQryBrokerTradingParams, CVarneObluQryBrokerTradingParamsField)
QZ_TRACE_REQUEST(ReqQryBrokerTradingAlgos, CVarneObluQryBrokerTradingAlgosField)
QZ_TRACE_REQUEST(ReqFromBankToFutureByFuture, CVarneObluBankTransferField)
QZ_TRACE_REQUEST(ReqFromFutureToBankByFuture, CVarneObluBankTransferField)
QZ_TRACE_REQUEST(ReqQueryBankAccountMoneyByFuture, CVarneObluBankAccountQueryField)
QZ_TRACE_REQUEST(ReqQryCloseStrategy, CQZQryCloseStrategyField)
QZ_TRACE_REQUEST(ReqQryCombStrategy, CQZQryCombStrategyField)
QZ_TRACE_REQUEST(ReqQryOptionCombStrategy, CQZQryOptionCombStrategyField)
QZ_TRACE_REQUEST(ReqQZEMailLogin, CQZEMailLoginField)

QZ_TRACE_RESPONSE(OnRspUserLogout, CVarneObluUserLogoutField)
QZ_TRACE_RESPONSE(OnRspUserPasswordUpdate, CVarneObluUserPasswordUpdateField)
QZ_TRACE_RESPONSE(OnRspSettlementInfoConfirm, CVarneObluSettlementInfoConfirmField)
QZ_TRACE_RESPONSE(OnRspExecOrderAction, CVarneObluInputExecOrderActionField)
QZ_TRACE_RESPONSE(OnRspQuoteAction, CVarneObluInputQuoteActionField)
QZ_TRACE_RESPONSE(OnRspQryOrder, CVarneObluOrderField)
QZ_TRACE_RESPONSE(OnRspQryTrade, CVarneObluTradeField)
QZ_TRACE_RESPONSE(OnRspQryInvestor, CVarneObluInvestorField)
QZ_TRACE_RESPONSE(OnRspQryTradingCode, CVarneObluTradingCodeField)
QZ_TRACE_RESPONSE(OnRspQryInstrumentMarginRate, CVarneObluInstrumentMarginRateField)
QZ_TRACE_RESPONSE(OnRspQryExchange, CVarneObluExchangeField)
QZ_TRACE_RESPONSE(OnRspQryProduct, CVarneObluProductField)
QZ_TRACE_RESPONSE(OnRspQryDepthMarketData, CVarneObluDepthMarketDataField)
QZ_TRACE_RESPONSE(OnRspQrySettlementInfo, CVarneObluSettlementInfoField)
QZ_TRACE_RESPONSE(OnRspQryInvestorPositionDetail, CVarneObluInvestorPositionDetailField)
QZ_TRACE_RESPONSE(OnRspQryNotice, CVarneObluNoticeField)
QZ_TRACE_RESPONSE(OnRspQrySettlementInfoConfirm, CVarneObluSettlementInfoConfirmField)
QZ_TRACE_RESPONSE(OnRspQryCFMMCTradingAccountKey, CVarneObluCFMMCTradingAccountKeyField)
QZ_TRACE_RESPONSE(OnRspQryEWarrantOffset, CVarneObluEWarrantOffsetField)
QZ_TRACE_RESPONSE(OnRspQryOptionInstrTradeCost, CVarneObluOptionInstrTradeCostField)
QZ_TRACE_RESPONSE(OnRspQryForQuote, CVarneObluForQuoteField)
QZ_TRACE_RESPONSE(OnRspQryLockPosition, CVarneObluLockPositionField)
QZ_TRACE_RESPONSE(OnRspQryTransferSerial, CVarneObluTransferSerialField)
QZ_TRACE_RESPONSE(OnRspQryAccountregister, CVarneObluAccountregisterField)
QZ_TRACE_RESPONSE(OnRspQryContractBank, CVarneObluContractBankField)
QZ_TRACE_RESPONSE(OnRspQryTradingNotice, CVarneObluTradingNoticeField)
QZ_TRACE_RESPONSE(OnRspQryBrokerTradingParams, CVarneObluBrokerTradingParamsField)
QZ_TRACE_RESPONSE(OnRspQryBrokerTradingAlgos, CVarneObluBrokerTradingAlgosField)
QZ_TRACE_RESPONSE(OnRspQryInvestorOpenPosition, CVarneObluInvestorPositionDetailField)
// Up to CombInstrumentID and the last int field after it: the whole record.
QZ_TRACE_RESPONSE(OnRspQryInvestorOpenCombinePosition, CVarneObluInvestorPositionCombineDetailField)
QZ_TRACE_RESPONSE(OnRspQryCloseStrategy, CQZCloseStrategyField)
QZ_TRACE_RESPONSE(OnRspQryUserProductUrl, CQZUserProductUrlField)
QZ_TRACE_RESPONSE(OnRspQryQZTradingParams, CQZTradingParamsField)

QZ_TRACE_RETURN(OnRtnOrder, CVarneObluOrderField)
QZ_TRACE_RETURN(OnRtnTrade, CVarneObluTradeField)
QZ_TRACE_RETURN(OnRtnCombAction, CVarneObluCombActionField)

QZ_TRACE_SILENT(OnRspBulkCancelOrder, CQZBulkCancelOrderField)
QZ_TRACE_SILENT(OnRspQryExchangeMarginRate, CVarneObluExchangeMarginRateField)
QZ_TRACE_SILENT(OnRspQryOptionInstrCommRate, CVarneObluOptionInstrCommRateField)
QZ_TRACE_SILENT(OnRspQryOptionCombStrategy, CQZOptionCombStrategyField)

// ---- Members with their own selection of fields ----

QZ_TRACE_REQUEST_PICK(ReqTradingAccountPasswordUpdate, CVarneObluTradingAccountPasswordUpdateField,
                      kAccountPassword)
QZ_TRACE_REQUEST_PICK(ReqQueryMaxOrderVolume, CVarneObluQueryMaxOrderVolumeField,
                      kMaxOrderVolumeRequest)
QZ_TRACE_REQUEST_PICK(ReqExecOrderInsert, CVarneObluInputExecOrderField, kInputExecOrder)
QZ_TRACE_REQUEST_PICK(ReqForQuoteInsert, CVarneObluInputForQuoteField, kForQuote)
QZ_TRACE_REQUEST_PICK(ReqQuoteInsert, CVarneObluInputQuoteField, kQuoteRequest)
QZ_TRACE_REQUEST_PICK(ReqLockInsert, CVarneObluInputLockField, kInputLock)
QZ_TRACE_REQUEST_PICK(ReqQryAccountregister, CVarneObluQryAccountregisterField,
                      kAccountregisterQuery)

QZ_TRACE_RESPONSE_PICK(OnRspUserLogin, CVarneObluRspUserLoginField, kLoginAnswer)
QZ_TRACE_RESPONSE_PICK(OnRspOrderInsert, CVarneObluInputOrderField, kOrderInsertAnswer)
QZ_TRACE_RESPONSE_PICK(OnRspOrderAction, CVarneObluInputOrderActionField, kOrderActionAnswer)
QZ_TRACE_RESPONSE_PICK(OnRspQueryMaxOrderVolume, CVarneObluQueryMaxOrderVolumeField,
                       kMaxOrderVolumeAnswer)
QZ_TRACE_RESPONSE_PICK(OnRspExecOrderInsert, CVarneObluInputExecOrderField, kInputExecOrder)
QZ_TRACE_RESPONSE_PICK(OnRspForQuoteInsert, CVarneObluInputForQuoteField, kForQuote)
QZ_TRACE_RESPONSE_PICK(OnRspQuoteInsert, CVarneObluInputQuoteField, kQuoteAnswer)
QZ_TRACE_RESPONSE_PICK(OnRspLockInsert, CVarneObluInputLockField, kInputLock)
QZ_TRACE_RESPONSE_PICK(OnRspQryInvestorPosition, CVarneObluInvestorPositionField, kPositionAnswer)
QZ_TRACE_RESPONSE_PICK(OnRspQryTradingAccount, CVarneObluTradingAccountField, kTradingAccountAnswer)
QZ_TRACE_RESPONSE_PICK(OnRspQryInstrument, CVarneObluInstrumentField, kInstrumentAnswer)
QZ_TRACE_RESPONSE_PICK(OnRspQryInvestorPositionCombineDetail,
                       CVarneObluInvestorPositionCombineDetailField, kCombineDetailAnswer)
QZ_TRACE_RESPONSE_PICK(OnRspQryExecOrder, CVarneObluExecOrderField, kExecOrderAnswer)
QZ_TRACE_RESPONSE_PICK(OnRspQryQuote, CVarneObluQuoteField, kQuoteQueryAnswer)
QZ_TRACE_RESPONSE_PICK(OnRspQryLock, CVarneObluLockField, kLockAnswer)
QZ_TRACE_RESPONSE_PICK(OnRspQueryBankAccountMoneyByFuture, CVarneObluBankAccountQueryField,
                       kBankQueryAnswer)
QZ_TRACE_RESPONSE_PICK(OnRspQryCombStrategy, CQZCombStrategyField, kCombStrategyAnswer)
QZ_TRACE_RESPONSE_PICK(OnRspTradingAccountPasswordUpdate,
                       CVarneObluTradingAccountPasswordUpdateField, kAccountPassword)
QZ_TRACE_RESPONSE_PICK(OnRspQryInstrumentCommissionRate, CVarneObluInstrumentCommissionRateField,
                       kCommissionRateAnswer)
QZ_TRACE_RESPONSE_PICK(OnRspFromBankToFutureByFuture, CVarneObluBankTransferField,
                       kBankTransferAnswer)
QZ_TRACE_RESPONSE_PICK(OnRspFromFutureToBankByFuture, CVarneObluBankTransferField,
                       kBankTransferAnswer)
QZ_TRACE_RESPONSE_PICK(OnRspInsertProfitAndLossOrder, CQZProfitAndLossOrderField,
                       kProfitAndLossAnswer)

QZ_TRACE_RETURN_PICK(OnRtnExecOrder, CVarneObluExecOrderField, kExecOrderNotice)
QZ_TRACE_RETURN_PICK(OnRtnLock, CVarneObluLockField, kLockNotice)
QZ_TRACE_RETURN_PICK(OnRtnCombAction, CQZCombActionField, kOptionCombAction)

#undef QZ_TRACE_REQUEST_PICK
#undef QZ_TRACE_RESPONSE_PICK
#undef QZ_TRACE_RETURN_PICK
#undef QZ_TRACE_REQUEST
#undef QZ_TRACE_RESPONSE
#undef QZ_TRACE_RETURN
#undef QZ_TRACE_SILENT

// ---- Members with lines of their own ----

void CTraderLog::ReqQueryInvestorOpenPosition_Log(
    const CQZQryInvestorOpenPositionField* pQryInvestorOpenPosition, int nRequestID) {
  // With request id 7 the line begins "ReqQueryInvestorOpenPosition$7|", without the
  // "CTraderLog::" prefix that the macro-made requests have.
  BareRequest("ReqQueryInvestorOpenPosition", pQryInvestorOpenPosition, nRequestID,
              kOpenPositionQuery);
}
void CTraderLog::ReqQueryInvestorOpenCombinePosition_Log(
    const CQZQryInvestorOpenCombinePositionField* pQryInvestorOpenCombinePosition, int nRequestID) {
  // The record type differs from the one above although the field names are the same, hence a pick
  // of its own.
  BareRequest("ReqQueryInvestorOpenCombinePosition", pQryInvestorOpenCombinePosition, nRequestID,
              kOpenCombinePositionQuery);
}

void CTraderLog::ReqBulkCancelOrder_Log(const CQZBulkCancelOrderField* pBulkCancelOrder,
                                        int nRequestID) {
  if (!Tracing()) return;
  if (pBulkCancelOrder == nullptr) return NullArgument("ReqBulkCancelOrder");
  // Read once, so that the limit test and the loop work with the same number.
  const int count = pBulkCancelOrder->nCount;
  // The count comes from the caller and has to be tested before it bounds the loop over OrderKeys.
  // With nCount 21 a single line gives the request id and 21, and neither head nor keys follow; 20
  // is still printed in full.
  if (count > kBulkCancelKeys) {
    std::string line = "pBulkCancelOrder->nCount is large:$";
    AppendInt(&line, nRequestID);
    AppendInt(&line, count);
    Emit(line);
    return;
  }
  // Writes the head line first. nCount is among its fields, so a reader of the log knows how many
  // key lines to expect.
  Request("ReqBulkCancelOrder", pBulkCancelOrder, nRequestID, kBulkCancelHead);
  const RecordDesc& key = DescriptorOf<CQZBulkCancelOrderKeyField>();
  // One line for each key: nCount 3 gives the head and three key lines. A count of zero or below
  // leaves just the head.
  for (int i = 0; i < count; ++i) {
    std::string line = "ReqBulkCancelOrder_Key$";
    // Every key line repeats the request id, which ties it to its head line even if other lines
    // are written in between.
    AppendInt(&line, nRequestID);
    AppendFields(&line, key, &pBulkCancelOrder->OrderKeys[i]);
    Emit(line);
  }
}

void CTraderLog::OnRspCommon_Log(const char* pszName,
                                 const CQZProfitAndLossOrderActionField* pProfitAndLossOrderAction,
                                 const CVarneObluRspInfoField* pRspInfo, int nRequestID,
                                 bool bIsLast) {
  if (!Tracing()) return;
  // The name is supplied by the caller and may be null; an empty one takes its place, because
  // building a std::string from a null pointer is undefined.
  const char* name = pszName != nullptr ? pszName : "";
  if (Failed(pProfitAndLossOrderAction, pRspInfo)) {
    // The failure line has the usual form, with the caller's name after "Error".
    return FailedReply(name, pRspInfo, nRequestID, bIsLast);
  }
  // A successful line starts with the bare name, as in BareRequest, but carries the last flag
  // after the id.
  std::string line = name;
  line += '$';
  AppendInt(&line, nRequestID);
  AppendBool(&line, bIsLast);
  AppendFields(&line, DescriptorOf<CQZProfitAndLossOrderActionField>(), pProfitAndLossOrderAction,
               kCommonAnswer.fields);
  Emit(line);
}

// ---- Error texts ----

void CTraderLog::LogError(const char* format, ...) {
  // A null format is ignored without a line. There is no trace test here, so errors are handed to
  // the process log even when trace lines are switched off.
  if (format == nullptr) return;
  // Holds one log line and lives on the heap, so a call from a thread with a small stack does not
  // need that space there. Each call has its own buffer, so concurrent calls do not share it.
  std::vector<char> buffer(kApiLogLineSize);
  va_list args;
  va_start(args, format);
  SafeVFormat(buffer.data(), buffer.size(), format, args);
  va_end(args);
  // The text is already formatted at this point; a percent sign that came in through an argument
  // is not interpreted again.
  Emit(kErrorLevel, buffer.data());
}
