// Golden table of the extension interfaces' query answers: each answer
// number gets a line whose every field holds a value of its own (field k
// holds "k", a number and a text at once; exchange numbers "k" name exchange
// "Ek"; codes where a map reads one), and every callback the program's
// object of that interface is told, its whole record printed, is compared
// with one golden text. A field read from the wrong place changes the text.
// Then the cases where one answer line is not one callback: expansions, the
// session's own combinations, empty and refused answers, the layouts'
// reserved bytes.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "QZCosApi.h"
#include "QZOptionApi.h"
#include "QZVocApi.h"
#include "session/queues/ext_query_numbers.h"
#include "session/tables/comb_legs.h"
#include "tests/workers/golden_text.h"
#include "tests/workers/queries/answer_fixture.h"

namespace {

// Every query response of the three interfaces, written down as it came.
class Transcript {
 public:
  // Takes the record type as a template so that one body serves the callbacks of all three
  // keepers. The record may be null, which is a normal answer here, but info is read without a
  // check, so a callback must come with its error record even when there is no error.
  template <typename Record>
  void Keep(const char* name, const Record* record, const CVarneObluRspInfoField* info, int id, bool last) {
    // One call makes one header line, for example "OnRspQryCombStrategy id=77 last=true
    // error=0:refused null" with the error text as the session gave it. The word null is written
    // out so that a call without a record differs in the text from a call whose record is zero.
    text += std::string(name) + " id=" + std::to_string(id) + " last=" + (last ? "true" : "false") +
            " error=" + std::to_string(info->ErrorID) + ":" + info->ErrorMsg + (record == nullptr ? " null" : "") +
            "\n";
    // The record's fields go below the header, so a null record leaves exactly one line per call.
    // EmptyAndRefusedAnswers counts lines on that basis.
    if (record != nullptr) golden::AppendRecord(&text, *record);
  }
  // Grows by one entry per callback, in call order, until Answer clears it. Order and number of
  // calls are therefore part of what a golden text checks.
  std::string text;
};

// Stringizing Name puts the callback's own name in the transcript, so an answer routed to the
// wrong callback shows up even if both take the same record type. With override, a changed
// signature in the API header stops the build instead of leaving a function that is never called.
// The body follows log without a check, so log must be set first.
#define QZ_KEEP(Name, Record)                                                              \
  void Name(const Record* r, CVarneObluRspInfoField* info, int id, bool last) override { \
    log->Keep(#Name, r, info, id, last);                                                  \
  }

// Must have log set before the session can call it; the fixture's SetUp does that for the three
// keepers together.
struct CosKeeper : QuazmereAPI::CQZCosSpi {
  QZ_KEEP(OnRspQueryConditionalOrder, CQZConditionalOrderField)
  QZ_KEEP(OnRspQueryProfitAndLossOrder, CQZProfitAndLossOrderField)
  Transcript* log = nullptr;
};

// The T and S limit queries share their record types in pairs, so for those the printed callback
// name is what tells one answer from the other.
struct OptionKeeper : QuazmereAPI::CQZOptionSpi {
  QZ_KEEP(OnRspQryOptionFn6256, CQZOptionFn6256Field)
  QZ_KEEP(OnRspQryOptionFn6258, CQZOptionFn6258Field)
  QZ_KEEP(OnRspQryExecOrderVolume, CQZExecOrderVolumeField)
  QZ_KEEP(OnRspQryStockOptionAssignment, CQZStockOptionAssignmentField)
  QZ_KEEP(OnRspQryInvestorTradeLevel, CQZInvestorTradeLevelField)
  QZ_KEEP(OnRspQryPurchaseLimitAmtT, CQZPurchaseLimitAmtField)
  QZ_KEEP(OnRspQryPositionLimitVolT, CQZPositionLimitVolField)
  QZ_KEEP(OnRspQryPurchaseLimitAmtS, CQZPurchaseLimitAmtField)
  QZ_KEEP(OnRspQryPositionLimitVolS, CQZPositionLimitVolField)
  QZ_KEEP(OnRspQryHistoryOrder, CQZHistoryOrderField)
  QZ_KEEP(OnRspQryHistoryTrade, CQZHistoryTradeField)
  QZ_KEEP(OnRspQryStockOptionHistoryAssignment, CQZStockOptionHistoryAssignmentField)
  QZ_KEEP(OnRspQryStockOptionDelivDetail, CQZStockOptionDelivDetailField)
  QZ_KEEP(OnRspQryInvestorCombinePosition, CQZInvestorCombinePositionField)
  QZ_KEEP(OnRspQryCombActionVolume, CQZCombActionVolumeField)
  Transcript* log = nullptr;
};

// The two open-position callbacks take the trader API's own record types, unlike the rest, which
// have records of this interface.
struct VocKeeper : QuazmereAPI::CQZVocSpi {
  QZ_KEEP(OnRspQryInvestorOpenPosition, CVarneObluInvestorPositionDetailField)
  QZ_KEEP(OnRspQryInvestorOpenCombinePosition, CVarneObluInvestorPositionCombineDetailField)
  QZ_KEEP(OnRspQryCloseStrategy, CQZCloseStrategyField)
  QZ_KEEP(OnRspQryCombStrategy, CQZCombStrategyField)
  QZ_KEEP(OnRspQryOptionCombStrategy, CQZOptionCombStrategyField)
  QZ_KEEP(OnRspQryTransferInfo, CQZTransferInfoField)
  QZ_KEEP(OnRspQryQZTradingNotice, CQZTradingNoticeField)
  QZ_KEEP(OnRspQryUserProductUrl, CQZUserProductUrlField)
  QZ_KEEP(OnRspQryMaxCombActionVolume, CQZMaxCombActionVolumeField)
  QZ_KEEP(OnRspQryQZInstrCommRate, CQZInstrCommRateField)
  QZ_KEEP(OnRspQryQZETFOptionInstrCommRate, CQZETFOptionInstrCommRateField)
  QZ_KEEP(OnRspQryQZInstrumentMarginRate, CQZInstrumentMarginRateField)
  QZ_KEEP(OnRspWithdrawCreditApply, CQZInputWithdrawCreditApplyField)
  QZ_KEEP(OnRspQryWithdrawCredit, CQZWithdrawCreditField)
  QZ_KEEP(OnRspQryWithdrawCreditApply, CQZWithdrawCreditApplyField)
  QZ_KEEP(OnRspLargeWithdrawApply, CQZInputLargeWithdrawApplyField)
  QZ_KEEP(OnRspQryLargeWithdrawApply, CQZLargeWithdrawApplyField)
  QZ_KEEP(OnRspQryQZOptionMargin, CQZOptionMarginField)
  QZ_KEEP(OnRspQryQZTradingParams, CQZTradingParamsField)
  QZ_KEEP(OnRspQryQZTradingAccount, CQZTradingAccountField)
  QZ_KEEP(OnRspQryWithdrawReservedAccount, CQZWithdrawReservedAccountField)
  QZ_KEEP(OnRspWithdrawReservedApply, CQZInputWithdrawReservedApplyField)
  QZ_KEEP(OnRspWithdrawReservedCancel, CQZWithdrawReservedCancelField)
  QZ_KEEP(OnRspQryWithdrawReservedApply, CQZWithdrawReservedApplyField)
  Transcript* log = nullptr;
};

#undef QZ_KEEP

// The trader's callback object: none of these answers may reach it.
struct NoTraderSpi : QuazmereAPI::CVarneObluTraderSpi {};

// An answer line of fields 0 to 60: "A", two empty fields, then field k
// holding "k" unless set.
std::string Line(const golden::FieldSet& set = {}) {
  // The caller's fields are appended behind the three defaults. The tables in this file set fields
  // from 4 upwards, so fields 0 to 2 keep these values and no entry here is given twice.
  golden::FieldSet all = {{0, "A"}, {1, ""}, {2, ""}};
  all.insert(all.end(), set.begin(), set.end());
  // 61 is a count, not an index: the fields run from 0 to 60. A parser that reads past field 60
  // needs a larger count here and more exchanges in SetUp.
  return golden::Distinct(61, all);
}

// Joins the base fixture, which feeds answers to a session, with one keeper per extension
// interface. The keepers belong to this derived class and so are destroyed before the base's
// members, while the session has been given their addresses: no answer may be fed after the test
// body ends.
class ExtAnswerGolden : public QueryAnswerFixture<NoTraderSpi> {
 protected:
  // The base goes first because the rest works through session_ and dm().
  void SetUp() override {
    QueryAnswerFixture::SetUp();
    // All three keepers write to one transcript, so calls on different interfaces land in one text
    // in the order they came. This has to precede any answer, since the callbacks follow log
    // unchecked.
    cos_.log = option_.log = voc_.log = &log_;
    session_->SetCosSpi(&cos_);
    session_->SetOptionSpi(&option_);
    session_->SetVocSpi(&voc_);
    // Starts at 3 because Line leaves fields 1 and 2 empty and puts "A" in field 0. Number "5"
    // becomes "E5", so 6078 printing ExchangeID=E5 shows that field 5 was read and mapped, while
    // 6266 printing ExchangeID=3 shows a number passed on unmapped.
    for (int k = 3; k <= 60; ++k) {
      // Zeroed for each number, so nothing but the two texts is set in the table's entry.
      SQZFExchangeInfoField exchange{};
      std::snprintf(exchange.ExchangeID, sizeof(exchange.ExchangeID), "E%d", k);
      std::snprintf(exchange.ExchangeNo, sizeof(exchange.ExchangeNo), "%d", k);
      // A fatal failure here makes gtest skip the test body, so a missing exchange is reported
      // once instead of as many wrong golden texts.
      ASSERT_TRUE(dm()->GetExchangeTable()->AddOrUpdate(exchange));
    }
  }

  // What the program is told of one answer record (is-last as given).
  std::string Answer(int function, const std::string& line, const void* request = nullptr, std::size_t size = 0,
                     char isLast = 1, char hasRecord = 1, int error = 0) {
    // Cleared before each feed, so the returned text holds the callbacks of this one answer and
    // rows do not see each other's output. An empty result means that nothing was called.
    log_.text.clear();
    Feed(function, line.c_str(), isLast, hasRecord, error, request, size);
    return log_.text;
  }
  // For answers that depend on what was asked. The request travels as a bare address and size, so
  // the compiler cannot check that its type is the one the function number expects; the caller has
  // to pair them correctly.
  template <typename Request>
  std::string Asked(int function, const std::string& line, const Request& request, char isLast = 1) {
    return Answer(function, line, &request, sizeof(request), isLast);
  }

  // Declared before the keepers that point to it, and therefore destroyed after them.
  Transcript log_;
  CosKeeper cos_;
  OptionKeeper option_;
  VocKeeper voc_;
};

// One line of a golden table. The name labels both the trace and the comparison.
struct Row {
  const char* name;
  // Run by RunRows, not while the table is being built. The lambdas capture by reference, so a
  // table must be used up while the test's locals still exist, as RunRows does by finishing before
  // it returns.
  std::function<std::string()> run;
  const char* golden;
};

// The rows run in order on one fixture. The transcript is cleared between them, but whatever a row
// leaves in the session or the data manager stays for the rows after it.
void RunRows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    golden::ExpectGolden(row.run(), row.golden, row.name);
  }
}

}  // namespace

// The numbers show where each value came from. 6161 takes investor and exchange from fields 4 and
// 3, 6281 from 3 and 4; 6161 leaves Amount2 to Amount4 zero where 6281 fills them from 7 to 9. U1
// is in no line, so it comes from elsewhere than the answer. 62591 arrives at the 6258 callback,
// with its exchange from field 4, not 3. In 6262 "14.75" is told as 14.000000: the fraction is
// cut. In 6263 "7#9#123" splits into Number4=7, Number5=9 and Text9=123, while a text without #
// takes the fallback. Currency codes 1, 2, 3 become RMB, USD, HKD.
TEST_F(ExtAnswerGolden, ConditionalOrderAndOptionAnswers) {
  RunRows({
      {"6078 conditional order, trigger kind 0",
       [&] {
         // The first two rows form a pair around the trigger. Here field 27 holds 4012.5 and field
         // 26 holds 99999: the kind is 0, the price 4012.5, and 99999 appears nowhere. In the next
         // row field 27 is "0" and field 26 keeps its own "26": the kind is 1 and the price 26.
         return Answer(kFnQryConditionalOrder,
                       Line({{8, "a"}, {9, "1"}, {10, "3"}, {11, "1"}, {21, "4"}, {26, "99999"}, {27, "4012.5"}}));
       },
       R"G(
OnRspQueryConditionalOrder id=77 last=true error=0:正确
  BrokerID=B1 InvestorID=U1 ConditionalOrderNo=3 Text1=4 ExchangeID=E5 InstrumentID=7 Code1=3
  OpenCloseFlag=1 HedgeFlag=4 Direction=1 Amount1=12.000000 Number1=13 Text2=14 Text3=16 Text4=17
  Text5=18 ConditionalOrderStatus=1 Text6=22 Code2=2 Number2=39 Code3=4 Text7=41 Text8=42 Text9=43
  TriggerKind=0 TriggerPrice=4012.500000
)G"},
      {"6078 conditional order, trigger kind 1, blank status",
       [&] { return Answer(kFnQryConditionalOrder, Line({{8, " "}, {10, "1"}, {21, "2"}, {27, "0"}})); }, R"G(
OnRspQueryConditionalOrder id=77 last=true error=0:正确
  BrokerID=B1 InvestorID=U1 ConditionalOrderNo=3 Text1=4 ExchangeID=E5 InstrumentID=7 Code1=b
  OpenCloseFlag=@ HedgeFlag=3 Direction=1 Amount1=12.000000 Number1=13 Text2=14 Text3=16 Text4=17
  Text5=18 ConditionalOrderStatus=3 Text6=22 Code2=2 Number2=39 Code3=4 Text7=41 Text8=42 Text9=43
  TriggerKind=1 TriggerPrice=26.000000
)G"},
      {"6074 profit-and-loss order",
       [&] { return Answer(kFnQryProfitAndLossOrder, Line({{25, "1"}, {26, "0"}, {27, "2"}})); }, R"G(
OnRspQueryProfitAndLossOrder id=77 last=true error=0:正确
  BrokerID=B1 InvestorID=5 ProfitAndLossOrderNo=3 Text1=4 InstrumentID=6 OrderRef=7 Amount1=8.000000
  Amount2=9.000000 Code1=1 Amount3=13.000000 Amount4=14.000000 Text2=15 Text3=16 Text4=17 Code2=1
  Number1=19 ExchangeID=E21 Text5=23 Text6=24 OpenCloseFlag=0 HedgeFlag=2 Direction=1
  Amount5=29.000000 Number2=28 Code3=3 Text7=22 Code4=3 Amount6=34.000000 Amount7=35.000000 Code5=3
)G"},
      {"6253 exercise volume", [&] { return Answer(kFnQryExecOrderVolume, Line({{8, "1"}, {15, "0"}})); }, R"G(
OnRspQryExecOrderVolume id=77 last=true error=0:正确
  BrokerID=B1 InvestorID=4 Text1=7 Text2=14 HedgeFlag=3 Number1=9 Number2=10 Number3=11 Number4=12
  Direction=0
)G"},
      {"6262 assignment", [&] { return Answer(kFnQryStockOptionAssignment, Line({{8, "1"}, {9, "2"}, {14, "14.75"}})); },
       R"G(
OnRspQryStockOptionAssignment id=77 last=true error=0:正确
  BrokerID=B1 InvestorID=3 Text1=5 Direction=1 Text2=E4 Text3=6 Text4=10 HedgeFlag=2 Number1=17
  Number2=12 Number3=13 Amount1=14.000000 Code1=1 Text5=15 Text6=7
)G"},
      {"6266 historical assignment",
       [&] { return Answer(kFnQryStockOptionHistoryAssignment, Line({{14, "0"}, {15, "1"}})); }, R"G(
OnRspQryStockOptionHistoryAssignment id=77 last=true error=0:正确
  BrokerID=B1 InvestorID=5 ExchangeID=3 Text1=7 Text2=8 Text3=10 Text4=12 HedgeFlag=1 Code1=@
  Code2=1 Amount1=18.000000 Number1=16 Number2=17 Amount2=19.000000 Text5=20
)G"},
      {"6267 delivery detail", [&] { return Answer(kFnQryStockOptionDelivDetail, Line()); }, R"G(
OnRspQryStockOptionDelivDetail id=77 last=true error=0:正确
  BrokerID=B1 InvestorID=4 Text1=E6 Text2=9 Number1=11 Number2=12 Amount1=13.000000
  Amount2=14.000000 Text3=15 Text4=16
)G"},
      {"6161 purchase limit T", [&] { return Answer(kFnQryPurchaseLimitAmtT, Line()); }, R"G(
OnRspQryPurchaseLimitAmtT id=77 last=true error=0:正确
  BrokerID=B1 InvestorID=4 Text1=E3 Amount1=6.000000 Amount2=0.000000 Amount3=0.000000
  Amount4=0.000000
)G"},
      {"6281 purchase limit S", [&] { return Answer(kFnQryPurchaseLimitAmtS, Line()); }, R"G(
OnRspQryPurchaseLimitAmtS id=77 last=true error=0:正确
  BrokerID=B1 InvestorID=3 Text1=E4 Amount1=6.000000 Amount2=7.000000 Amount3=8.000000
  Amount4=9.000000
)G"},
      {"6162 trade level", [&] { return Answer(kFnQryInvestorTradeLevel, Line({{7, "g"}})); }, R"G(
OnRspQryInvestorTradeLevel id=77 last=true error=0:正确
  BrokerID=B1 InvestorID=4 Text1=E3 Text2=6 Code1=g
)G"},
      {"6163 position limit T, its third code has no place",
       [&] { return Answer(kFnQryPositionLimitVolT, Line({{7, "p"}, {8, "1"}, {9, "q"}})); }, R"G(
OnRspQryPositionLimitVolT id=77 last=true error=0:正确
  BrokerID=B1 InvestorID=3 Text1=E4 Text2=5 Code1=p Code2=@ Number1=6 Number2=0
)G"},
      {"6279 position limit S", [&] { return Answer(kFnQryPositionLimitVolS, Line({{6, "u"}, {8, "v"}})); }, R"G(
OnRspQryPositionLimitVolS id=77 last=true error=0:正确
  BrokerID=B1 InvestorID=5 Text1=E3 Text2=7 Code1=u Code2=v Number1=9 Number2=10
)G"},
      {"6263 historical order, a 7#9#123 reference",
       [&] { return Answer(kFnQryHistoryOrder, Line({{15, "2"}, {17, "1"}, {21, "7#9#123"}, {27, "0"}, {30, "2"}})); },
       R"G(
OnRspQryHistoryOrder id=77 last=true error=0:正确
  BrokerID=B1 InvestorID=3 Text1=4 Text2=5 Text3=6 Text4=9 Text5=10 Amount1=11.000000
  Amount2=12.000000 Number1=13 Amount3=14.000000 Text6=USD Number2=16 Direction=1 Text7=SSE Text8=19
  Number3=20 Text9=123 Number4=7 Number5=9 Amount4=22.000000 Text10=24 Text11=25 Number6=26
  OrderStatus=a Text12=28 Text13=29 ProductClass=1 Text14=31 Text15=32
)G"},
      {"6263 historical order, the fallback reference",
       [&] { return Answer(kFnQryHistoryOrder, Line({{15, "1"}, {17, "0"}, {21, "no-hash"}, {27, "5"}, {30, "1"}})); },
       R"G(
OnRspQryHistoryOrder id=77 last=true error=0:正确
  BrokerID=B1 InvestorID=3 Text1=4 Text2=5 Text3=6 Text4=9 Text5=10 Amount1=11.000000
  Amount2=12.000000 Number1=13 Amount3=14.000000 Text6=RMB Number2=16 Direction=0 Text7=SSE Text8=19
  Number3=20 Text9=6 Number4=1435305 Number5=0 Amount4=22.000000 Text10=24 Text11=25 Number6=26
  OrderStatus=@ Text12=28 Text13=29 ProductClass=1 Text14=31 Text15=32
)G"},
      {"6264 historical trade", [&] { return Answer(kFnQryHistoryTrade, Line({{6, "3"}, {22, "1"}, {23, "0"}})); },
       R"G(
OnRspQryHistoryTrade id=77 last=true error=0:正确
  BrokerID=B1 InvestorID=3 Text1=4 Text2=5 Text3=HKD Text4=SSE Text5=9 Text6=10 Number1=11
  Amount1=12.000000 Text7=13 Text8=14 Text9=16 Amount2=17.000000 Text10=18 Text11=19
  Amount3=20.000000 Text12=21 StrategyOptionType=@ HedgeFlag=1 Number2=24 Number3=25
  Amount4=26.000000 Amount5=27.000000 Text13=28 Text14=15
)G"},
      {"62561 option 6256", [&] { return Answer(kFnQryOptionFn6256, Line()); }, R"G(
OnRspQryOptionFn6256 id=77 last=true error=0:正确
  BrokerID=B1 Text1=4 Amount1=5.000000 Amount2=8.000000
)G"},
      {"62581 option 6258", [&] { return Answer(kFnQryOptionFn6258, Line(), nullptr, 0, 0); }, R"G(
OnRspQryOptionFn6258 id=77 last=false error=0:正确
  BrokerID=B1 Text1=E3 Text2=5 Number1=6 Number2=7 Amount1=8.000000
)G"},
      {"62591 option 6259", [&] { return Answer(kFnQryOptionFn6259, Line()); }, R"G(
OnRspQryOptionFn6258 id=77 last=true error=0:正确
  BrokerID=B1 Text1=E4 Text2=5 Number1=6 Number2=7 Amount1=8.000000
)G"},
      {"6270 combination position",
       [&] { return Answer(kFnQryInvestorCombinePosition, Line({{15, "1"}, {17, "a"}, {18, "b"}, {19, "c"}, {20, "d"}, {21, "e"}}), nullptr, 0, 0); },
       R"G(
OnRspQryInvestorCombinePosition id=77 last=false error=0:正确
  BrokerID=B1 InvestorID=U1 Text1=E5 Text2=6 Text3=7 Text4=8 Text5=9 Text6=10 Text7=11 Text8=12
  Amount1=13.000000 Number1=14 HedgeFlag=3 Number2=16 Code1=a Code2=b Code3=c Code4=d Code5=e
)G"},
      {"6271 combination volume", [&] { return Answer(kFnQryCombActionVolume, Line()); }, R"G(
OnRspQryCombActionVolume id=77 last=true error=0:正确
  BrokerID=B1 InvestorID=U1 Number1=4 Number2=5
)G"},
  });
}

// Three sources meet in these rows: the answer line, the request passed through Asked, and data
// stored earlier in the data manager. The requests carry values that no line field has, so the
// golden text shows which source each printed value came from.
TEST_F(ExtAnswerGolden, FurtherRequestAnswers) {
  // 61142 prints BrokerID=REQ-B where other rows print B1, which shows that this broker is taken
  // from the request.
  CQZQryTradingAccountField account{};
  std::snprintf(account.BrokerID, sizeof(account.BrokerID), "REQ-B");
  // Must run before the table: 777.25 from this separate answer is what 61142 prints as Amount3,
  // between the line's fields 8 and 9. Without it that amount would have no source in the row.
  dm()->ApplyAccountExtraAnswer("A|||Y|777.25|");
  // 6274 is told as an echo of this record. The texts left unset here come back empty although the
  // line has values for its fields, so the line does not fill them.
  CQZInputWithdrawCreditApplyField credit{};
  std::snprintf(credit.BrokerID, sizeof(credit.BrokerID), "CR-B");
  credit.Amount = 12.5;
  credit.ApplyType = 'c';
  credit.Number1 = 4;
  // Only the investor and the amount are set; the 6277 echo prints the other members as blank or
  // zero, and 2e6 as 2000000.000000.
  CQZInputLargeWithdrawApplyField large{};
  std::snprintf(large.InvestorID, sizeof(large.InvestorID), "LG-I");
  large.Amount = 2e6;
  CQZInputWithdrawReservedApplyField reserved{};
  std::snprintf(reserved.BrokerID, sizeof(reserved.BrokerID), "RS-B");
  reserved.Amount = 10.5;
  // Deliberately unlike the line's field 4. The echo keeps the request's broker and amount but
  // prints ApplyNo=4, so the number in the answer replaces the one in the request.
  reserved.ApplyNo = 99;
  CQZWithdrawReservedCancelField cancel{};
  std::snprintf(cancel.InvestorID, sizeof(cancel.InvestorID), "RC-I");
  // The same check for the cancel: 98 goes in, 4 comes back.
  cancel.ApplyNo = 98;
  // 6034 takes the fifth character of field 5: "abcdefg" gives e, and "ab", being too short, gives
  // a blank code. 61292 has field 23 blanked, and its instrument is then fields 7 and 8 joined,
  // "78"; ReservedBytesKeepTheirLayout leaves field 23 filled and gets "23". 6035 and 6036 join
  // fields in the same way, giving "1213" and "1516". In 61142 "35.9" goes into a whole number and
  // is cut to 35.
  RunRows({
      {"6034 close strategy", [&] { return Answer(kFnQryCloseStrategy, Line({{5, "abcdefg"}})); }, R"G(
OnRspQryCloseStrategy id=77 last=true error=0:正确
  Text1=E3 Text2=4 Code1=e
)G"},
      {"6034 close strategy, a short f5", [&] { return Answer(kFnQryCloseStrategy, Line({{5, "ab"}})); }, R"G(
OnRspQryCloseStrategy id=77 last=true error=0:正确
  Text1=E3 Text2=4 Code1=
)G"},
      {"6104 combination strategy",
       [&] {
         // Each leg takes five fields, starting at 9, 14, 19 and 24: direction, open-close,
         // amount, code, amount. Open-close "1" stays 1, while "2", "20" and "25" become 3. The
         // code "-1" in field 12 becomes 2, while "17", "22" and "27" become 1. Field 29, right
         // after the fourth leg, is Text4.
         return Answer(kFnQryCombStrategy, Line({{5, "c"}, {6, "1"}, {7, "3"}, {9, "0"}, {10, "1"}, {12, "-1"},
                                                 {14, "1"}, {15, "2"}, {19, "0"}, {24, "1"}}));
       },
       R"G(
OnRspQryCombStrategy id=77 last=true error=0:正确
  Text1=E3 Text2=4 Code1=c Code2=1 Text3=@ Number1=8 Leg1Direction=0 Leg1OpenCloseFlag=1
  Leg1Amount1=11.000000 Leg1Code=2 Leg1Amount2=13.000000 Leg2Direction=1 Leg2OpenCloseFlag=3
  Leg2Amount1=16.000000 Leg2Code=1 Leg2Amount2=18.000000 Leg3Direction=0 Leg3OpenCloseFlag=3
  Leg3Amount1=21.000000 Leg3Code=1 Leg3Amount2=23.000000 Leg4Direction=1 Leg4OpenCloseFlag=3
  Leg4Amount1=26.000000 Leg4Code=1 Leg4Amount2=28.000000 Text4=29
)G"},
      {"6167 option combination strategy",
       [&] {
         // Here a leg takes seven fields, starting at 9, 16, 23 and 30: direction, option type,
         // code, open-close, two amounts, code. Codes keep one character, so the unset fields 18,
         // 22 and 36 print as 1, 2 and 3. Values that the maps do not know come out as @, for
         // example the direction of leg three from "23".
         return Answer(kFnQryOptionCombStrategy,
                       Line({{5, "1"}, {9, "0"}, {10, "1"}, {11, "m"}, {12, "1"}, {15, "n"}, {16, "1"}, {17, "2"}}));
       },
       R"G(
OnRspQryOptionCombStrategy id=77 last=true error=0:正确
  Text1=E3 Text2=4 Direction=1 Text3=6 Number1=8 Direction2=0 StrategyOptionType=@ Code1=m
  OpenCloseFlag=1 Amount1=13.000000 Amount2=14.000000 Code2=n Direction3=1 StrategyOptionType2=@
  Code3=1 OpenCloseFlag2=1 Amount3=20.000000 Amount4=21.000000 Code4=2 Direction4=@
  StrategyOptionType3=@ Code5=2 OpenCloseFlag3=3 Amount5=27.000000 Amount6=28.000000 Code6=2
  Direction5=@ StrategyOptionType4=@ Code7=3 OpenCloseFlag4=@ Amount7=34.000000 Amount8=35.000000
  Code8=3
)G"},
      {"6093 transfer info", [&] { return Answer(kFnQryTransferInfo, Line({{14, "2"}})); }, R"G(
OnRspQryTransferInfo id=77 last=true error=0:正确
  Text1=4 Text2=5 Text3=6 Text4=7 Amount1=8.000000 Amount2=9.000000 Amount3=10.000000
  Amount4=11.000000 Amount5=12.000000 Amount6=13.000000 Text5=USD
)G"},
      {"60901 trading notice", [&] { return Answer(kFnQryQZTradingNotice, Line({{4, "k"}, {10, "m"}})); }, R"G(
OnRspQryQZTradingNotice id=77 last=true error=0:正确
  BrokerID=B1 InvestorID=3 Code1=k Text1=5 Text2=6 Text3=7 Text4=8 Number1=9 Code2=m
)G"},
      {"3001 product address", [&] { return Answer(kFnQryUserProductUrl, Line({{7, "https://x.example/u"}})); }, R"G(
OnRspQryUserProductUrl id=77 last=true error=0:正确
  BrokerID=B1 Text1= Text2= Text3= Text4= Amount1=0.000000 Text5= Text6= Text7=https://x.example/u
)G"},
      {"6035 open position",
       [&] { return Answer(kFnQryInvestorOpenPosition, Line({{14, "1"}, {15, "0"}, {22, " ORDINARY "}, {25, ""}}), nullptr, 0, 0); },
       R"G(
OnRspQryInvestorOpenPosition id=77 last=false error=0:正确
  InstrumentID=1213 BrokerID=B1 InvestorID=7 HedgeFlag=1 Direction=1 Text1=4 Text2=5 Number1=16
  Amount1=18.000000 Text3=20270104 Number2=0 Code1=0 Text4= Text5=E9 Amount2=0.000000
  Amount3=0.000000 Amount4=0.000000 Amount5=0.000000 Amount6=19.000000 Amount7=20.000000
  Amount8=0.000000 Amount9=0.000000 Amount10=17.000000 Amount11=0.000000 Number3=0 Amount12=0.000000
)G"},
      {"6036 open combination position",
       [&] { return Answer(kFnQryInvestorOpenCombPosition, Line({{20, "2"}, {21, "1"}, {40, ""}})); }, R"G(
OnRspQryInvestorOpenCombinePosition id=77 last=true error=0:正确
  TradingDay=20270104 Text1=12 Text2=E4 Number1=0 BrokerID=B1 InvestorID=6 Text3=10 Text4=14
  Text5=1516 HedgeFlag=2 Direction=1 Number2=18 Amount1=30.000000 Amount2=31.000000
  Amount3=29.000000 Amount4=0.000000 LegID=8 Number3=38 CombInstrumentID=39 Number4=0
)G"},
      {"6331 combination action volume", [&] { return Answer(kFnQryMaxCombActionVolume, Line()); }, R"G(
OnRspQryMaxCombActionVolume id=77 last=true error=0:正确
  BrokerID=B1 InvestorID=U1 Number1=4 Number2=5
)G"},
      {"61292 option commission rate", [&] { return Answer(kFnQryQZETFOptionInstrCommRate, Line({{23, ""}})); }, R"G(
OnRspQryQZETFOptionInstrCommRate id=77 last=true error=0:正确
  Text1=78 BrokerID=B1 Text2=4 Amount1=10.000000 Amount2=9.000000 Amount3=12.000000
  Amount4=11.000000 Amount5=25.000000 Amount6=24.000000 Amount7=22.000000 Amount8=21.000000
  Amount9=16.000000 Amount10=15.000000 Amount11=18.000000 Amount12=17.000000 Amount13=20.000000
  Amount14=19.000000 Text3=E5
)G"},
      {"6274 credit application echoed", [&] { return Asked(kFnWithdrawCreditApply, Line(), credit); }, R"G(
OnRspWithdrawCreditApply id=77 last=true error=0:正确
  BrokerID=CR-B InvestorID= Text1= Amount=12.500000 ApplyType=c Number1=4
)G"},
      {"6275 credit", [&] { return Answer(kFnQryWithdrawCredit, Line(), nullptr, 0, 0); }, R"G(
OnRspQryWithdrawCredit id=77 last=false error=0:正确
  BrokerID=B1 InvestorID=U1 Amount1=7.000000 Amount2=8.000000 Text1=9 Text2=11 Text3=12
)G"},
      {"6276 credit application", [&] { return Answer(kFnQryWithdrawCreditApply, Line(), nullptr, 0, 0); }, R"G(
OnRspQryWithdrawCreditApply id=77 last=false error=0:正确
  BrokerID=B1 InvestorID=U1 Number1=3 Amount1=8.000000 Code1=9 Text1=10 Text2=11 Text3=13 Text4=14
)G"},
      {"6277 large withdrawal echoed", [&] { return Asked(kFnLargeWithdrawApply, Line(), large); }, R"G(
OnRspLargeWithdrawApply id=77 last=true error=0:正确
  BrokerID= InvestorID=LG-I Text1= ApplyType= Number1=0 Amount=2000000.000000 CurrencyID=
)G"},
      {"6278 large withdrawal", [&] { return Answer(kFnQryLargeWithdrawApply, Line({{13, "3"}}), nullptr, 0, 0); }, R"G(
OnRspQryLargeWithdrawApply id=77 last=false error=0:正确
  BrokerID=B1 InvestorID=U1 Number1=3 Code1=8 Text1=9 Text2=HKD Amount1=10.000000 Text3=11 Text4=12
  Text5=16 Text6=17
)G"},
      {"60181 option margin", [&] { return Answer(kFnQryQZOptionMargin, Line()); }, R"G(
OnRspQryQZOptionMargin id=77 last=true error=0:正确
  InstrumentID=5 ExchangeID=E3 Amount1=39.000000
)G"},
      {"60262 trading parameters", [&] { return Answer(kFnQryQZTradingParams, Line({{5, "z"}})); }, R"G(
OnRspQryQZTradingParams id=77 last=true error=0:正确
  BrokerID=B1 InvestorID=U1 Code1=z
)G"},
      {"61142 trading account", [&] { return Asked(kFnQryQZTradingAccount, Line({{4, "2"}, {27, "w"}, {35, "35.9"}}), account); },
       R"G(
OnRspQryQZTradingAccount id=77 last=true error=0:正确
  BrokerID=REQ-B InvestorID=3 Text1=USD TradingDay=20270104 Amount1=7.000000 Amount2=8.000000
  Amount3=777.250000 Amount4=9.000000 Amount5=10.000000 Amount6=11.000000 Amount7=12.000000
  Amount8=13.000000 Amount9=14.000000 Amount10=15.000000 Amount11=16.000000 Amount12=17.000000
  Amount13=18.000000 Amount14=19.000000 Amount15=20.000000 Amount16=21.000000 Amount17=22.000000
  Amount18=23.000000 Amount19=24.000000 Amount20=25.000000 Amount21=26.000000 Code1=w
  Amount22=28.000000 Amount23=29.000000 Amount24=30.000000 Amount25=31.000000 Amount26=32.000000
  Amount27=33.000000 Amount28=34.000000 Number1=35 Amount29=36.000000 Amount30=37.000000
  Amount31=38.000000 Amount32=39.000000 Amount33=40.000000 Amount34=41.000000 Amount35=42.000000
  Amount36=43.000000 Amount37=44.000000 Amount38=45.000000 Amount39=46.000000 Amount40=47.000000
  Amount41=48.000000 Amount42=49.000000 Amount43=50.000000 Amount44=51.000000 Amount45=52.000000
  Amount46=53.000000 Amount47=54.000000 Amount48=55.000000 Amount49=56.000000 Amount50=57.000000
  Amount51=58.000000 Amount52=59.000000
)G"},
      {"6320 reserved-withdrawal account", [&] { return Answer(kFnQryWithdrawReservedAccount, Line({{8, "1"}})); }, R"G(
OnRspQryWithdrawReservedAccount id=77 last=true error=0:正确
  BrokerID=B1 InvestorID=3 Text1=5 Text2=6 Text3=4 Text4=7 Text5=RMB
)G"},
      {"6317 reserved withdrawal echoed with its number", [&] { return Asked(kFnWithdrawReservedApply, Line(), reserved); },
       R"G(
OnRspWithdrawReservedApply id=77 last=true error=0:正确
  BrokerID=RS-B InvestorID= Password= Amount=10.500000 Text1= Text2= CurrencyID= ApplyNo=4
)G"},
      {"6318 reserved-withdrawal cancel echoed with its number",
       [&] { return Asked(kFnWithdrawReservedCancel, Line(), cancel); }, R"G(
OnRspWithdrawReservedCancel id=77 last=true error=0:正确
  BrokerID= InvestorID=RC-I Password= ApplyNo=4
)G"},
      {"6319 reserved withdrawal", [&] { return Answer(kFnQryWithdrawReservedApply, Line({{13, "2"}})); }, R"G(
OnRspQryWithdrawReservedApply id=77 last=true error=0:正确
  BrokerID=B1 InvestorID=4 Text1=5 Text2=6 Text3=12 Amount1=7.000000 Text4=8 Text5=9 Text6=10
  Text7=11 Number1=3 Text8=USD
)G"},
  });
}

// The rate expansions by the request's hedge flag: one line, one to three
// records, only the last carrying the line's flag; a flag outside the table
// gives nothing until the answer's last line, which ends it with one null
// record.
TEST_F(ExtAnswerGolden, RateExpansionsFollowTheRequestsHedgeFlag) {
  // A zeroed request has NUL as its hedge flag, which asks for all three records. They come in the
  // order Code1 1, 3, 2, not in numeric order.
  CQZQryInstrCommRateField all{};
  // The same line is fed twice, first as a middle line and then as the last one. The separator
  // marks where the second answer starts, so the text shows that the records are equal and that
  // just the sixth differs in its last flag. Field 23 is blank so that the instrument is built
  // from fields 7 and 8.
  const std::string both = Asked(kFnQryQZInstrCommRate, Line({{23, ""}}), all, 0) + "--- last line\n" +
                           Asked(kFnQryQZInstrCommRate, Line({{23, ""}}), all, 1);
  // Each record reads its own block of four rates, 9 to 12, 13 to 16 and 17 to 20, with the two
  // values of a pair swapped: fields 9 and 10 print as Amount1=10, Amount2=9. Amount5 and Amount6
  // come from the pairs 21/22, 24/25 and 26/27 in the same swapped way; field 23 between them
  // holds the instrument.
  golden::ExpectGolden(both, R"G(
OnRspQryQZInstrCommRate id=77 last=false error=0:正确
  InstrumentID=78 Code0=1 BrokerID=B1 Text1=4 Amount1=10.000000 Amount2=9.000000 Amount3=12.000000
  Amount4=11.000000 Amount5=22.000000 Amount6=21.000000 Text2=E5 Code1=1
OnRspQryQZInstrCommRate id=77 last=false error=0:正确
  InstrumentID=78 Code0=1 BrokerID=B1 Text1=4 Amount1=14.000000 Amount2=13.000000 Amount3=16.000000
  Amount4=15.000000 Amount5=25.000000 Amount6=24.000000 Text2=E5 Code1=3
OnRspQryQZInstrCommRate id=77 last=false error=0:正确
  InstrumentID=78 Code0=1 BrokerID=B1 Text1=4 Amount1=18.000000 Amount2=17.000000 Amount3=20.000000
  Amount4=19.000000 Amount5=27.000000 Amount6=26.000000 Text2=E5 Code1=2
--- last line
OnRspQryQZInstrCommRate id=77 last=false error=0:正确
  InstrumentID=78 Code0=1 BrokerID=B1 Text1=4 Amount1=10.000000 Amount2=9.000000 Amount3=12.000000
  Amount4=11.000000 Amount5=22.000000 Amount6=21.000000 Text2=E5 Code1=1
OnRspQryQZInstrCommRate id=77 last=false error=0:正确
  InstrumentID=78 Code0=1 BrokerID=B1 Text1=4 Amount1=14.000000 Amount2=13.000000 Amount3=16.000000
  Amount4=15.000000 Amount5=25.000000 Amount6=24.000000 Text2=E5 Code1=3
OnRspQryQZInstrCommRate id=77 last=true error=0:正确
  InstrumentID=78 Code0=1 BrokerID=B1 Text1=4 Amount1=18.000000 Amount2=17.000000 Amount3=20.000000
  Amount4=19.000000 Amount5=27.000000 Amount6=26.000000 Text2=E5 Code1=2
)G", "61293 NUL");
  CQZQryInstrumentMarginRateField hedge{};
  // A set flag selects one record. '3' picks the second block, fields 13 to 16, the same block
  // that Code1=3 has in the commission rates above, and that single record carries the line's last
  // flag.
  hedge.HedgeFlag = '3';
  golden::ExpectGolden(Asked(kFnQryQZInstrumentMarginRate, Line({{21, ""}}), hedge), R"G(
OnRspQryQZInstrumentMarginRate id=77 last=true error=0:正确
  Text1=78 BrokerID=B1 Text2=4 Code1=3 Amount1=14.000000 Amount2=13.000000 Amount3=16.000000
  Amount4=15.000000 Text3=E5
)G", "61301 hedge");
  // '4' is the digit just past the three known flags, and 'x' is no digit at all, so both a range
  // check and a lookup are exercised.
  for (char outside : {'4', 'x'}) {
    SCOPED_TRACE(outside);
    CQZQryInstrCommRateField rate{};
    rate.HedgeFlag = outside;
    CQZQryInstrumentMarginRateField margin{};
    margin.HedgeFlag = outside;
    // A middle line must stay silent: a null record here would look to the program like an end of
    // the answer while more lines may follow.
    EXPECT_EQ(Asked(kFnQryQZInstrCommRate, Line(), rate, 0), "");
    // The last line must still tell something, or a program waiting for is-last would wait
    // forever. The error stays 0, so this reads as an empty result and not as a refusal.
    EXPECT_EQ(Asked(kFnQryQZInstrCommRate, Line(), rate, 1),
              "OnRspQryQZInstrCommRate id=77 last=true error=0:正确 null\n");
    EXPECT_EQ(Asked(kFnQryQZInstrumentMarginRate, Line(), margin, 0), "");
    EXPECT_EQ(Asked(kFnQryQZInstrumentMarginRate, Line(), margin, 1),
              "OnRspQryQZInstrumentMarginRate id=77 last=true error=0:正确 null\n");
  }
}

// Without sequenced push the open combinations come from the legs the
// login's catch-up stored: in key order, each key's legs in their order,
// each with its combination's instrument text; only the last is last.
TEST_F(ExtAnswerGolden, SessionCombinationsWalkTheStoredLegsInKeyOrder) {
  // Holds no position data, so whatever the callbacks tell below must come from the stored legs.
  const std::string asked = "77|";
  // Has to come before any leg is added. The answer is fed with is-last 0 and yet is told as
  // last=true, so the flag comes from the walk over the stored legs and not from the line.
  EXPECT_EQ(Answer(kFnQryOpenCombPositions, asked, nullptr, 0, 0, 0),
            "OnRspQryInvestorOpenCombinePosition id=77 last=true error=0:正确 null\n");
  // K2 is stored before K1 on purpose: a walk in storing order would begin with K2 and fail the
  // golden text.
  for (const char* id : {"K2", "K1"}) {
    for (int legNo = 1; legNo <= 2; ++legNo) {
      // The key is zeroed and then made of both the id and the code. The two legs of one id build
      // equal keys and so fall under one combination.
      CombPositionKey key{};
      std::snprintf(key.CombID, sizeof(key.CombID), "%s", id);
      std::snprintf(key.CombCode, sizeof(key.CombCode), "SP");
      CVarneObluInvestorPositionCombineDetailField leg{};
      // Text3 repeats the id, and Text5 names the leg; Text5 is the part that shows up again in
      // the combination's instrument text.
      std::snprintf(leg.Text3, sizeof(leg.Text3), "%s", id);
      std::snprintf(leg.Text5, sizeof(leg.Text5), "%s-leg%d", id, legNo);
      leg.LegID = legNo;
      dm()->AddCombLeg(key, leg);
    }
  }
  // Must follow the whole loop, because the text of a combination is built from its legs together:
  // code SP with K1-leg1 and K1-leg2 gives "SP K1-leg1&K1-leg2". Both legs are then told with that
  // same text.
  dm()->BuildCombInstruments();
  std::string walked;
  // Reduces each record to the parts this test is about, so the golden text does not depend on the
  // many members left at zero.
  for (const std::string& line : golden::Lines(Answer(kFnQryOpenCombPositions, asked, nullptr, 0, 0, 0))) {
    // The call, its leg and the combination's instrument text.
    if (line.rfind("OnRsp", 0) == 0) walked += line + "\n";
    // Cut at the next blank, which works because the leg names contain none. At the end of a line
    // find gives npos, and substr then takes the rest.
    const std::size_t leg = line.find("Text5=");
    if (leg != std::string::npos) walked += "  " + line.substr(leg, line.find(' ', leg) - leg) + "\n";
    // This text has a blank after SP, so it cannot be cut at the next blank as the leg is; the
    // name of the following member marks its end instead.
    const std::size_t comb = line.find("CombInstrumentID=");
    if (comb != std::string::npos) walked += "  " + line.substr(comb, line.find(" Number4=") - comb) + "\n";
  }
  // Four legs, four calls, and last=true on the fourth alone, although K1 is already complete
  // after the second.
  golden::ExpectGolden(walked, R"G(
OnRspQryInvestorOpenCombinePosition id=77 last=false error=0:正确
  Text5=K1-leg1
  CombInstrumentID=SP K1-leg1&K1-leg2
OnRspQryInvestorOpenCombinePosition id=77 last=false error=0:正确
  Text5=K1-leg2
  CombInstrumentID=SP K1-leg1&K1-leg2
OnRspQryInvestorOpenCombinePosition id=77 last=false error=0:正确
  Text5=K2-leg1
  CombInstrumentID=SP K2-leg1&K2-leg2
OnRspQryInvestorOpenCombinePosition id=77 last=true error=0:正确
  Text5=K2-leg2
  CombInstrumentID=SP K2-leg1&K2-leg2
)G", "60362");
}

// Empty and refused answers: one null record, is-last true, for every
// answer with an empty-answer step (the fetched 62591 and 60262 too); the
// one-answer queries parse the empty line as their record.
TEST_F(ExtAnswerGolden, EmptyAndRefusedAnswers) {
  // A line with no record fields behind its header. The one-answer queries below read their
  // numbers from it, hence the zeros.
  const std::string empty = "A|||Y|0||";
  // Takes in functions of all three interfaces, since each has its own callback for the null
  // record.
  for (int function : {kFnQryConditionalOrder, kFnQryOptionFn6259, kFnQryQZTradingParams,
                       kFnQryInvestorCombinePosition, kFnQryWithdrawCredit}) {
    SCOPED_TRACE(function);
    const std::string told = Answer(function, empty, nullptr, 0, 1, 0);
    // Searched for and not compared whole, because the callback name in front differs from
    // function to function.
    EXPECT_NE(told.find(" last=true error=0:正确 null\n"), std::string::npos) << told;
    // The split also counts the empty piece behind the final line break, so 2 means a single call
    // with a null record. A second call would make it 3.
    EXPECT_EQ(golden::Lines(told).size(), 2u) << told;
  }
  // These two are told a real record although hasRecord is 0. Number1=0 and, for 6253,
  // InvestorID=0 are read from the line's "0" in field 4 or from fields it does not have; text
  // fields past its end print as a single blank.
  golden::ExpectGolden(Answer(kFnQryCombActionVolume, empty, nullptr, 0, 1, 0) +
                           Answer(kFnQryExecOrderVolume, empty, nullptr, 0, 1, 0),
                       R"G(
OnRspQryCombActionVolume id=77 last=true error=0:正确
  BrokerID=B1 InvestorID=U1 Number1=0 Number2=0
OnRspQryExecOrderVolume id=77 last=true error=0:正确
  BrokerID=B1 InvestorID=0 Text1=" " Text2=" " HedgeFlag=1 Number1=0 Number2=0 Number3=0 Number4=0
  Direction=
)G", "one answers");
  // Includes functions that otherwise echo or depend on a request, here without one: a refusal has
  // to be told with a null record and must not need the request.
  for (int function : {kFnQryProfitAndLossOrder, kFnQryHistoryOrder, kFnWithdrawReservedCancel,
                       kFnQryOpenCombPositions, kFnQryQZInstrCommRate}) {
    SCOPED_TRACE(function);
    // Error 15 has to reach the program together with is-last, so that a refused query also ends
    // for the caller.
    EXPECT_NE(Answer(function, empty, nullptr, 0, 1, 0, 15).find(" last=true error=15:refused null\n"),
              std::string::npos);
  }
}

// Bytes the records keep for their layout: the '1' a 61292 and a 61301
// answer would put after the instrument stays out of the reserved byte, a
// 6263 record's one-character text takes its '0', and 6163's third code
// has no byte (the padding after the two codes stays zero).
TEST_F(ExtAnswerGolden, ReservedBytesKeepTheirLayout) {
  // Golden texts print members by name, which is too coarse here, so these objects keep whole
  // records for a look at single bytes. The record is copied inside the callback, and a null
  // record leaves the previous copy in place.
  struct Bytes : QuazmereAPI::CQZVocSpi {
    void OnRspQryQZETFOptionInstrCommRate(const CQZETFOptionInstrCommRateField* r, CVarneObluRspInfoField*, int,
                                          bool) override {
      if (r != nullptr) etf = *r;
    }
    void OnRspQryQZInstrumentMarginRate(const CQZInstrumentMarginRateField* r, CVarneObluRspInfoField*, int,
                                        bool) override {
      if (r != nullptr) margin = *r;
    }
    CQZETFOptionInstrCommRateField etf{};
    CQZInstrumentMarginRateField margin{};
  } voc;
  struct OptionBytes : QuazmereAPI::CQZOptionSpi {
    void OnRspQryHistoryOrder(const CQZHistoryOrderField* r, CVarneObluRspInfoField*, int, bool) override {
      if (r != nullptr) order = *r;
    }
    void OnRspQryPositionLimitVolT(const CQZPositionLimitVolField* r, CVarneObluRspInfoField*, int, bool) override {
      // Copied as raw bytes because a struct assignment need not carry padding over, and the
      // padding byte is what is checked below.
      if (r != nullptr) std::memcpy(limit, r, sizeof(limit));
    }
    CQZHistoryOrderField order{};
    // Starts as zeros, so a zero padding byte alone would not prove that a record arrived; the
    // check for 'p' at the end does.
    unsigned char limit[sizeof(CQZPositionLimitVolField)] = {};
  } option;
  // From here on the session calls these locals instead of the fixture's keepers, so log_ stays
  // empty and Answer's result is of no use. They live as long as the test body, and no answer may
  // be fed after that.
  session_->SetVocSpi(&voc);
  session_->SetOptionSpi(&option);
  CQZQryInstrumentMarginRateField speculation{};
  // With a flag set, one record is told. Each callback overwrites the copy, so an answer of
  // several records would leave just the last one to look at.
  speculation.HedgeFlag = '1';
  Answer(kFnQryQZETFOptionInstrCommRate, Line());
  Asked(kFnQryQZInstrumentMarginRate, Line(), speculation);
  Answer(kFnQryHistoryOrder, Line());
  Answer(kFnQryPositionLimitVolT, Line({{7, "p"}, {8, "1"}, {9, "q"}}));
  // Field 23 is filled this time and becomes the instrument directly, instead of fields 7 and 8
  // joined.
  EXPECT_STREQ(voc.etf.Text1, "23");
  EXPECT_EQ(voc.etf.Reserved[0], '\0');
  // For the margin rate the field that plays this part is 21.
  EXPECT_STREQ(voc.margin.Text1, "21");
  EXPECT_EQ(voc.margin.Reserved[0], '\0');
  // Built with an explicit length so that the NULs are compared too; a reserved block of another
  // size than four bytes would fail as well.
  EXPECT_EQ(std::string(voc.margin.Reserved2, sizeof(voc.margin.Reserved2)), std::string(4, '\0'));
  // The digit '0', not a NUL: the character counts as content of the record.
  EXPECT_EQ(option.order.Reserved[0], '0');
  // Code2 is one character wide, so the byte after it is the first one that belongs to no member.
  const std::size_t afterCodes = offsetof(CQZPositionLimitVolField, Code2) + 1;
  // Pins the layout that the next check relies on: if a member were added here, that byte would no
  // longer be padding.
  EXPECT_EQ(offsetof(CQZPositionLimitVolField, Number1), afterCodes + 1) << "one padding byte";
  // Field 9 held 'q', the third code. Had it been written behind the two others, it would show up
  // in this byte.
  EXPECT_EQ(option.limit[afterCodes], 0);
  EXPECT_EQ(option.limit[offsetof(CQZPositionLimitVolField, Code1)], 'p');
}

// The answers reach the interfaces' callback objects through the instance's
// callback gate: once the release has closed it, nothing is called.
TEST_F(ExtAnswerGolden, NothingIsCalledOnceTheReleaseClosedTheGate) {
  // Proves first that this answer does get through while the gate is open; otherwise the empty
  // texts below could pass for another reason. ASSERT ends the test if that does not hold.
  ASSERT_NE(Answer(kFnQryConditionalOrder, Line()), "");
  dm()->GetReleaseDrain().Callbacks().Close();
  // One answer for each interface follows, since each has its own callback object and all must be
  // held back.
  EXPECT_EQ(Answer(kFnQryConditionalOrder, Line()), "");
  EXPECT_EQ(Answer(kFnQryHistoryOrder, Line()), "");
  // With no legs stored this query would otherwise tell a null record, as the combinations test
  // shows, so the empty text means that even the closing call is held back.
  EXPECT_EQ(Answer(kFnQryOpenCombPositions, "77|", nullptr, 0, 0, 0), "");
}
