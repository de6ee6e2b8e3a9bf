// What the call trace must never do: take a field as a format, read past a
// field or a record, show a secret, lose a line, or drop a member's name.
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "api/record_fields.h"
#include "api/trace_fields.h"
#include "api/trader_log.h"
#include "runtime/qlg_file.h"
#include "runtime/text_utils.h"
#include "tests/api/trace_log_fixture.h"

namespace {

using qz::records::AllRecords;
using qz::records::DescriptorOf;
using qz::records::FieldDesc;
using qz::records::FieldKind;
using qz::records::RecordDesc;

using TraceSafetyTest = TraceLogTest;

// Each call puts conversion specifiers in a different place: record fields, an error message, a
// front address, an operation name and the text given to LogError. Had any of them been taken as a
// format, %n would write through an argument that was never passed and %s would read one, so the
// damage could be a crash as well as a wrong line.
TEST_F(TraceSafetyTest, PercentSignsAreData) {
  CVarneObluInputOrderField order{};
  Set(order.BrokerID, "100%");
  Set(order.InstrumentID, "%s%n%d%%");
  CTraderLog::ReqOrderInsert_Log(&order, 1);
  CVarneObluRspInfoField refused{};
  refused.ErrorID = 5;
  Set(refused.ErrorMsg, "%s at %n");
  // The order is passed along with an error, yet lines[1] holds only the request number, the last
  // flag, the code and the message. With a non-zero ErrorID the record's own fields stay off the
  // line.
  CTraderLog::OnRspOrderInsert_Log(&order, &refused, 2, true);
  CTraderLog::RegisterFront_Log("tcp://%s:%d");
  // Null for both the record and the info is accepted: the line then ends in code 0 and an empty
  // message, as lines[3] shows.
  CTraderLog::OnRspCommon_Log("%n%s", nullptr, nullptr, 3, false);
  CTraderLog::LogError("%s", "%n%s");

  const std::vector<std::string> lines = Lines();
  // ASSERT, not EXPECT, because the checks below index lines[0] to lines[4].
  ASSERT_EQ(lines.size(), 5u);
  // rfind with position 0 is a prefix test, used because the order's remaining fields follow. The
  // empty piece between the two pipes is a field left zeroed. Both closing percent signs must
  // survive, whereas formatting would fold %% into one.
  EXPECT_EQ(lines[0].rfind(Stored("CTraderLog::ReqOrderInsert_Log:$1|100%||%s%n%d%%|"), 0), 0u)
      << lines[0];
  EXPECT_EQ(lines[1], Stored("ErrorOnRspOrderInsert$2|true|5|%s at %n|"));
  EXPECT_EQ(lines[2], Stored("CTraderLog::RegisterFront_Log:$tcp://%s:%d|"));
  EXPECT_EQ(lines[3], Stored("Error%n%s$3|false|0||"));
  // The expected line is the second argument alone, unchanged, so its specifiers are not expanded
  // a second time.
  EXPECT_EQ(lines[4], "%n%s");
}

// Every byte of the record is 'A': no text is terminated, and the last field
// ends the record (and its heap block, so a read past it is caught by the
// address sanitizer).
TEST_F(TraceSafetyTest, UnterminatedTextsStopAtTheirField) {
  auto login = std::make_unique<CVarneObluReqUserLoginField>();
  // The fill covers the password fields too, so their masking is tried on unterminated text as
  // well.
  std::memset(login.get(), 'A', sizeof(*login));
  CTraderLog::ReqUserLogin_Log(login.get(), 1);

  auto refused = std::make_unique<CVarneObluRspInfoField>();
  // This also fills ErrorID with 'E' bytes, which makes it non-zero, so the response is traced as
  // an error.
  std::memset(refused.get(), 'E', sizeof(*refused));
  CTraderLog::OnRspQryQuote_Log(nullptr, refused.get(), 2, true);

  auto fens = std::make_unique<CVarneObluFensUserInfoField>();
  std::memset(fens.get(), 'F', sizeof(*fens));
  CTraderLog::RegisterFensUserInfo_Log(fens.get());

  const auto a = [](std::size_t n) { return std::string(n, 'A'); };
  int error_code;
  // Rebuilds the number the trace must print from the same bytes. With a four-byte int that is
  // 0x45454545, or 1162167621, and byte order does not matter because the bytes are equal.
  std::memset(&error_code, 'E', sizeof(error_code));
  // Each expected length is the full width of its field, so one character more or less fails. The
  // two passwords show six stars whatever their width, which keeps the length hidden too. The last
  // line carries no request number, and its one-character field prints as a single F.
  EXPECT_EQ(
      Lines(),
      Stored({Line("CTraderLog::ReqUserLogin_Log:$", {"1", a(9), a(11), a(16), "******", a(11),
                                                      a(11), a(11), a(21), "******", a(16)}),
              Line("ErrorOnRspQryQuote$",
                   {"2", "true", std::to_string(error_code), std::string(256, 'E')}),
              Line("CTraderLog::RegisterFensUserInfo_Log:$", {std::string(16, 'F'), "F"})}));
}

TEST_F(TraceSafetyTest, OverlongLineIsCutNotLost) {
  // With the 37 characters of the prefix in front, the full text is 30037 characters long. If
  // kQlgMaxPayload ever grew past that, substr below would return the whole text and the cut would
  // no longer be tested.
  const std::string path(30000, 'p');
  CTraderLog::CreateObluTraderApi_Log(path.c_str());
  // A second, short line shows that the cut record does not spoil the one after it.
  CTraderLog::Init_Log();
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  // The prefix counts towards the limit, so the path loses its tail. One character less than
  // kQlgMaxPayload is kept.
  EXPECT_EQ(lines[0],
            ("CTraderLog::CreateObluTraderApi_Log:$" + path).substr(0, kQlgMaxPayload - 1));
  EXPECT_EQ(lines[1], "Init");
}

// ---- Secrets ----

constexpr char kCanary[] = "Zq7CanarySecret";

// Zeroes record, gives every text "x" and fills every secret to its full
// width with the canary, unterminated.
void FillWithSecrets(const RecordDesc& desc, void* record) {
  auto* bytes = static_cast<unsigned char*>(record);
  // Zeroing first terminates the one-letter texts written below and leaves every field that is not
  // text at zero.
  std::memset(bytes, 0, desc.size);
  for (const FieldDesc& f : desc) {
    // Only text fields are filled, so a secret of another kind would stay zero and go unnoticed by
    // the canary search.
    if (f.kind != FieldKind::kText) continue;
    char* text = reinterpret_cast<char*>(bytes + f.offset);
    if (f.password) {
      // The canary repeats from its first letter: a field 20 wide gets all 15 letters and then
      // Zq7Ca. Taking 1 from sizeof leaves out the terminator, which would otherwise land at index
      // 15 and end the text early.
      for (std::uint32_t i = 0; i < f.width; ++i) text[i] = kCanary[i % (sizeof(kCanary) - 1)];
    } else {
      text[0] = 'x';
    }
  }
}

// The descriptor is chosen by the same type that is allocated, so the offsets FillWithSecrets
// writes to belong to this record. The caller owns the result.
template <typename Record>
std::unique_ptr<Record> SecretRecord() {
  auto record = std::make_unique<Record>();
  FillWithSecrets(DescriptorOf<Record>(), record.get());
  return record;
}

// Pairs a record's name, needed for the coverage check, with the calls that trace it.
// std::function hides the record type, so cases for different records fit in one vector.
struct SecretCase {
  // Borrowed from the descriptor, not owned.
  const char* record;
  // Nothing is traced until this is called, which lets the coverage check run first.
  std::function<void()> trace;
};

// Builds the case for request members that take the same record. The shared signature lets the
// compiler reject a member listed under the wrong record type.
template <typename Record>
SecretCase Requests(std::initializer_list<void (*)(const Record*, int)> members) {
  // Copied into a vector because the array behind an initializer_list ends with the expression
  // that made it, while the lambda runs later. Capturing the list itself would leave it dangling.
  std::vector<void (*)(const Record*, int)> calls(members);
  return {DescriptorOf<Record>().name, [calls] {
            const auto record = SecretRecord<Record>();
            for (auto* call : calls) call(record.get(), 1);
          }};
}

// The counterpart of Requests for members that also take an error info and a last flag.
template <typename Record>
SecretCase Responses(
    std::initializer_list<void (*)(const Record*, const CVarneObluRspInfoField*, int, bool)>
        members) {
  std::vector<void (*)(const Record*, const CVarneObluRspInfoField*, int, bool)> calls(members);
  return {DescriptorOf<Record>().name, [calls] {
            const auto record = SecretRecord<Record>();
            // ErrorID must stay 0 here. An error leaves only code and message on the line, as
            // PercentSignsAreData shows, so the secrets would never be put to the test.
            CVarneObluRspInfoField ok{};
            for (auto* call : calls) call(record.get(), &ok, 1, true);
          }};
}

// Works in two steps: first it proves that the list of cases covers the records with secrets, then
// it runs the cases and searches the log for the canary.
TEST_F(TraceSafetyTest, NoSecretReachesTheLog) {
  const std::vector<SecretCase> cases = {
      Requests<CVarneObluReqUserLoginField>({&CTraderLog::ReqUserLogin_Log}),
      Requests<CVarneObluUserPasswordUpdateField>({&CTraderLog::ReqUserPasswordUpdate_Log}),
      Responses<CVarneObluUserPasswordUpdateField>({&CTraderLog::OnRspUserPasswordUpdate_Log}),
      Requests<CVarneObluTradingAccountPasswordUpdateField>(
          {&CTraderLog::ReqTradingAccountPasswordUpdate_Log}),
      Responses<CVarneObluTradingAccountPasswordUpdateField>(
          {&CTraderLog::OnRspTradingAccountPasswordUpdate_Log}),
      Requests<CVarneObluBankTransferField>({&CTraderLog::ReqFromBankToFutureByFuture_Log,
                                             &CTraderLog::ReqFromFutureToBankByFuture_Log}),
      Responses<CVarneObluBankTransferField>({&CTraderLog::OnRspFromBankToFutureByFuture_Log,
                                              &CTraderLog::OnRspFromFutureToBankByFuture_Log}),
      Requests<CVarneObluBankAccountQueryField>(
          {&CTraderLog::ReqQueryBankAccountMoneyByFuture_Log}),
      Responses<CVarneObluBankAccountQueryField>(
          {&CTraderLog::OnRspQueryBankAccountMoneyByFuture_Log}),
      Requests<CQZEMailLoginField>({&CTraderLog::ReqQZEMailLogin_Log}),
      Responses<CVarneObluCFMMCTradingAccountKeyField>(
          {&CTraderLog::OnRspQryCFMMCTradingAccountKey_Log}),
  };
  // Records with secrets that no trace member is given.
  const std::set<std::string> untraced = {
      "CVarneObluBankTransferNoticeField",  "CVarneObluBankAccountMoneyField",
      "CQZQryWithdrawReservedAccountField", "CQZInputWithdrawReservedApplyField",
      "CQZWithdrawReservedCancelField",     "CQZQryWithdrawReservedApplyField",
  };

  // Every record with a secret is either traced here or known to be untraced.
  std::set<std::string> with_secrets;
  for (const RecordDesc* r : AllRecords()) {
    for (const FieldDesc& f : *r) {
      // A record with several secrets is inserted several times, and the set keeps one.
      if (f.password) with_secrets.insert(r->name);
    }
  }
  // Starting from the untraced names and adding the cases gives the full list. A record with both
  // a request and a response case counts once.
  std::set<std::string> covered = untraced;
  for (const SecretCase& c : cases) covered.insert(c.record);
  // Equality works in both directions. A new record with a password field fails until it is
  // listed, and a listed name fails once its record has no secret left.
  EXPECT_EQ(covered, with_secrets);

  for (const SecretCase& c : cases) c.trace();
  const std::vector<std::string> lines = Lines();
  // With no lines the loop below would pass without having checked anything.
  ASSERT_FALSE(lines.empty());
  // Only the first four letters, Zq7C, are searched for, so a secret that was cut short is still
  // found.
  const std::string canary_start(kCanary, 4);
  std::size_t masked = 0;
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find(canary_start), std::string::npos) << line;
    // The pipes on both sides make sure the stars fill a whole field. A mask right after the
    // dollar sign would not be counted.
    if (line.find("|******|") != std::string::npos) ++masked;
  }
  // Shows that masks really are written, and that the search did not pass merely because the
  // fields were dropped.
  EXPECT_GT(masked, 0u);
}

// ---- Names and selections ----

struct NamedCall {
  std::function<void()> call;
  // The text before Stored is applied to it.
  std::string line;
};

// Op is both pasted into the member's name and turned into the expected text, so call and
// expectation cannot drift apart. A null request writes this message in place of a field line.
#define NULL_REQUEST(Op)                                                                          \
  NamedCall {                                                                                     \
    [] { CTraderLog::Op##_Log(nullptr, 1); }, "The input parameters of function " #Op " is NULL!" \
  }
// A null response record is not reported as bad input. The null info becomes code 0 and an empty
// message, and the line still carries the name, the request number and the last flag.
#define NULL_RESPONSE(Op)                                                              \
  NamedCall {                                                                          \
    [] { CTraderLog::Op##_Log(nullptr, nullptr, 1, true); }, "Error" #Op "$1|true|0||" \
  }
// Notifications take the record alone, so there is no request number to pass.
#define NULL_RETURN(Op)                                                                        \
  NamedCall {                                                                                  \
    [] { CTraderLog::Op##_Log(nullptr); }, "The input parameters of function " #Op " is NULL!" \
  }

// Each member writes its own operation's name: a member copied from its
// neighbour and left with the neighbour's name is caught here.
TEST_F(TraceSafetyTest, EveryMemberNamesItsOwnOperation) {
  // The order of the entries is the order of the expected lines. A new member needs one entry
  // here, with the macro that fits its signature. OnRtnCombAction is spelled out because the cast
  // gives its null argument a definite type.
  const std::vector<NamedCall> calls = {
      // Requests.
      NULL_REQUEST(ReqUserLogin),
      NULL_REQUEST(ReqUserLogout),
      NULL_REQUEST(ReqUserPasswordUpdate),
      NULL_REQUEST(ReqTradingAccountPasswordUpdate),
      NULL_REQUEST(ReqOrderInsert),
      NULL_REQUEST(ReqOrderAction),
      NULL_REQUEST(ReqQueryMaxOrderVolume),
      NULL_REQUEST(ReqSettlementInfoConfirm),
      NULL_REQUEST(ReqExecOrderInsert),
      NULL_REQUEST(ReqExecOrderAction),
      NULL_REQUEST(ReqForQuoteInsert),
      NULL_REQUEST(ReqQuoteInsert),
      NULL_REQUEST(ReqQuoteAction),
      NULL_REQUEST(ReqLockInsert),
      NULL_REQUEST(ReqQryOrder),
      NULL_REQUEST(ReqQryTrade),
      NULL_REQUEST(ReqQryInvestorPosition),
      NULL_REQUEST(ReqQryTradingAccount),
      NULL_REQUEST(ReqQryInvestor),
      NULL_REQUEST(ReqQryTradingCode),
      NULL_REQUEST(ReqQryInstrumentMarginRate),
      NULL_REQUEST(ReqQryInstrumentCommissionRate),
      NULL_REQUEST(ReqQryExchange),
      NULL_REQUEST(ReqQryProduct),
      NULL_REQUEST(ReqQryInstrument),
      NULL_REQUEST(ReqQryDepthMarketData),
      NULL_REQUEST(ReqQrySettlementInfo),
      NULL_REQUEST(ReqQryInvestorPositionDetail),
      NULL_REQUEST(ReqQryNotice),
      NULL_REQUEST(ReqQrySettlementInfoConfirm),
      NULL_REQUEST(ReqQryInvestorPositionCombineDetail),
      NULL_REQUEST(ReqQryCFMMCTradingAccountKey),
      NULL_REQUEST(ReqQryEWarrantOffset),
      NULL_REQUEST(ReqQryExchangeMarginRate),
      NULL_REQUEST(ReqQryOptionInstrCommRate),
      NULL_REQUEST(ReqQryExecOrder),
      NULL_REQUEST(ReqQryForQuote),
      NULL_REQUEST(ReqQryQuote),
      NULL_REQUEST(ReqQryLock),
      NULL_REQUEST(ReqQryLockPosition),
      NULL_REQUEST(ReqQryTransferSerial),
      NULL_REQUEST(ReqQryAccountregister),
      NULL_REQUEST(ReqQryContractBank),
      NULL_REQUEST(ReqQryTradingNotice),
      NULL_REQUEST(ReqQryBrokerTradingParams),
      NULL_REQUEST(ReqQryBrokerTradingAlgos),
      NULL_REQUEST(ReqFromBankToFutureByFuture),
      NULL_REQUEST(ReqFromFutureToBankByFuture),
      NULL_REQUEST(ReqQueryBankAccountMoneyByFuture),
      NULL_REQUEST(ReqQueryInvestorOpenPosition),
      NULL_REQUEST(ReqQueryInvestorOpenCombinePosition),
      NULL_REQUEST(ReqBulkCancelOrder),
      NULL_REQUEST(ReqQryCloseStrategy),
      NULL_REQUEST(ReqQryCombStrategy),
      NULL_REQUEST(ReqQryOptionCombStrategy),
      NULL_REQUEST(ReqQZEMailLogin),
      // Responses.
      NULL_RESPONSE(OnRspUserLogin),
      NULL_RESPONSE(OnRspUserLogout),
      NULL_RESPONSE(OnRspUserPasswordUpdate),
      NULL_RESPONSE(OnRspTradingAccountPasswordUpdate),
      NULL_RESPONSE(OnRspOrderInsert),
      NULL_RESPONSE(OnRspOrderAction),
      NULL_RESPONSE(OnRspQueryMaxOrderVolume),
      NULL_RESPONSE(OnRspSettlementInfoConfirm),
      NULL_RESPONSE(OnRspExecOrderInsert),
      NULL_RESPONSE(OnRspExecOrderAction),
      NULL_RESPONSE(OnRspForQuoteInsert),
      NULL_RESPONSE(OnRspQuoteInsert),
      NULL_RESPONSE(OnRspQuoteAction),
      NULL_RESPONSE(OnRspLockInsert),
      NULL_RESPONSE(OnRspQryOrder),
      NULL_RESPONSE(OnRspQryTrade),
      NULL_RESPONSE(OnRspQryInvestorPosition),
      NULL_RESPONSE(OnRspQryTradingAccount),
      NULL_RESPONSE(OnRspQryInvestor),
      NULL_RESPONSE(OnRspQryTradingCode),
      NULL_RESPONSE(OnRspQryInstrumentMarginRate),
      NULL_RESPONSE(OnRspQryInstrumentCommissionRate),
      NULL_RESPONSE(OnRspQryExchange),
      NULL_RESPONSE(OnRspQryProduct),
      NULL_RESPONSE(OnRspQryInstrument),
      NULL_RESPONSE(OnRspQryDepthMarketData),
      NULL_RESPONSE(OnRspQrySettlementInfo),
      NULL_RESPONSE(OnRspQryInvestorPositionDetail),
      NULL_RESPONSE(OnRspQryNotice),
      NULL_RESPONSE(OnRspQrySettlementInfoConfirm),
      NULL_RESPONSE(OnRspQryInvestorPositionCombineDetail),
      NULL_RESPONSE(OnRspQryCFMMCTradingAccountKey),
      NULL_RESPONSE(OnRspQryEWarrantOffset),
      NULL_RESPONSE(OnRspQryOptionInstrTradeCost),
      NULL_RESPONSE(OnRspQryExecOrder),
      NULL_RESPONSE(OnRspQryForQuote),
      NULL_RESPONSE(OnRspQryQuote),
      NULL_RESPONSE(OnRspQryLock),
      NULL_RESPONSE(OnRspQryLockPosition),
      NULL_RESPONSE(OnRspQryTransferSerial),
      NULL_RESPONSE(OnRspQryAccountregister),
      NULL_RESPONSE(OnRspQryContractBank),
      NULL_RESPONSE(OnRspQryTradingNotice),
      NULL_RESPONSE(OnRspQryBrokerTradingParams),
      NULL_RESPONSE(OnRspQryBrokerTradingAlgos),
      NULL_RESPONSE(OnRspFromBankToFutureByFuture),
      NULL_RESPONSE(OnRspFromFutureToBankByFuture),
      NULL_RESPONSE(OnRspQueryBankAccountMoneyByFuture),
      NULL_RESPONSE(OnRspQryInvestorOpenPosition),
      NULL_RESPONSE(OnRspQryInvestorOpenCombinePosition),
      NULL_RESPONSE(OnRspQryCloseStrategy),
      NULL_RESPONSE(OnRspQryCombStrategy),
      NULL_RESPONSE(OnRspQryUserProductUrl),
      NULL_RESPONSE(OnRspQryQZTradingParams),
      NULL_RESPONSE(OnRspInsertProfitAndLossOrder),
      // Notifications.
      NULL_RETURN(OnRtnOrder),
      NULL_RETURN(OnRtnTrade),
      NULL_RETURN(OnRtnExecOrder),
      NULL_RETURN(OnRtnLock),
      NamedCall{
          [] { CTraderLog::OnRtnCombAction_Log(static_cast<const CQZCombActionField*>(nullptr)); },
          "The input parameters of function OnRtnCombAction is NULL!"},
  };
  std::vector<std::string> expected;
  for (const NamedCall& c : calls) {
    c.call();
    expected.push_back(Stored(c.line));
  }
  // Whole lists are compared, so a member that writes nothing, or writes two lines, fails as well
  // as one with a wrong name.
  EXPECT_EQ(Lines(), expected);
}

#undef NULL_REQUEST
#undef NULL_RESPONSE
#undef NULL_RETURN

// Compared with an empty list and not by size, so a failure prints the names that do not exist.
TEST(TraceSelections, EveryNamedFieldExists) {
  EXPECT_EQ(qz::trace::UnknownTraceFieldNames(), std::vector<std::string>{});
}

// ---- Threads ----

// Members share no state: lines traced at once on several threads arrive
// whole, each as one record.
TEST_F(TraceSafetyTest, LinesFromSeveralThreadsStayWhole) {
  constexpr int kThreads = 4;
  constexpr int kLines = 100;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      // Each thread fills a record of its own, so the log is the only thing the threads meet at.
      CVarneObluTradeField trade{};
      Set(trade.BrokerID, "9999");
      for (int i = 0; i < kLines; ++i) {
        // The id joins thread and round, such as 2-57, which makes all 400 lines different. A
        // lost, doubled or mixed line can therefore be told from the rest.
        SafeFormat(trade.TradeID, sizeof(trade.TradeID), "%d-%d", t, i);
        CTraderLog::OnRtnTrade_Log(&trade);
      }
    });
  }
  // The log is read only after the joins, when every line has been handed over.
  for (std::thread& thread : threads) thread.join();

  // Arrival order between threads is not fixed, so order is ignored, but a multiset still counts
  // duplicates.
  std::multiset<std::string> expected;
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kLines; ++i) {
      CVarneObluTradeField trade{};
      Set(trade.BrokerID, "9999");
      SafeFormat(trade.TradeID, sizeof(trade.TradeID), "%d-%d", t, i);
      std::string line = "CTraderLog::OnRtnTrade_Log:$";
      // The expected text comes from AppendFields run on one thread with an equal record, so a
      // change to the field selection does not break this test.
      qz::trace::AppendFields(&line, DescriptorOf<CVarneObluTradeField>(), &trade);
      expected.insert(Stored(line));
    }
  }
  const std::vector<std::string> lines = Lines();
  EXPECT_EQ(std::multiset<std::string>(lines.begin(), lines.end()), expected);
}

}  // namespace
