// Golden tables of the query answers: each answer handler gets one line
// whose every field holds a value of its own ("k.5" in field k, codes where
// the map reads a code, exchange numbers that name exchange "Ek"), and every
// callback it makes, with its whole record, is compared with one golden
// text. A field read from the wrong place changes the text.
//
// Records print through the call trace's field descriptors, every field in
// record order (layout-only space excepted), "Name=value" on lines of at
// most 100 columns; doubles "%f", an unset character as nothing, a value
// with a blank at either end in double quotes, line ends as \r and \n.
//
// With QZ_GOLDEN_PRINT set, each row prints its text as it is.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "api/record_fields.h"
#include "api/trace_fields.h"
#include "tests/support/answer_log.h"
#include "tests/workers/queries/answer_fixture.h"

namespace {

// The two leading blanks of a line count towards this limit.
constexpr std::size_t kWidth = 100;

// The answer line: field k holds "k.5" (fields 3 to last), the overrides win.
std::string AnswerLine(const std::map<int, std::string>& overrides, int last = 60) {
  // Two bars here and the bar put before each value place the first value in field 3: "A||" and
  // "|3.5" split at the bars into "A", "", "" and "3.5". One bar more or less would shift each
  // number in the goldens by one.
  std::string line = "A||";
  for (int k = 3; k <= last; ++k) {
    const auto it = overrides.find(k);
    // An override may be an empty string, which leaves the field empty instead of falling back to
    // "k.5". The rows use this to reach the branches for a missing value.
    line += "|" + (it != overrides.end() ? it->second : std::to_string(k) + ".5");
  }
  return line + "|";
}

// Makes one field value printable on a single line. Without it a value with a line end would break
// the golden text in two, and a blank at the edge would look like the blank between two items.
std::string Shown(const std::string& raw) {
  // Line ends show as \r and \n.
  std::string value;
  // Each arm is made a std::string so that the conditional has one type. With the two-character
  // texts in place a value "3.5" plus a line end prints as 3.5\r\n, as in the settlement row.
  for (char c : raw) value += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
  // The quotes go on after the line ends were replaced, so the test looks at the printed form.
  // Only a blank at either end counts: one inside, as in "33.5 34.5&35.5", gets no quotes. An
  // empty value is left as nothing, since front and back need a character.
  if (!value.empty() && (value.front() == ' ' || value.back() == ' ')) return "\"" + value + "\"";
  return value;
}

// Walks the descriptor and reads each field at its offset, so record must point at an object of
// the type that desc describes. Items are gathered in line and moved to out whenever the next one
// would not fit; an item is never split. Nested record arrays are left out as well as reserved
// space.
void AppendRecord(std::string* out, const qz::records::RecordDesc& desc, const void* record) {
  std::string line;
  auto add = [&](const std::string& item) {
    // Counts the line so far, one blank and the new item, so a line of exactly 100 columns is
    // kept. The test for an empty line lets an item that is too long by itself stand on its own
    // line without an empty line before it.
    if (!line.empty() && line.size() + 1 + item.size() > kWidth) {
      *out += line + "\n";
      line.clear();
    }
    // The first item on a line brings the indent of two blanks, which sets record lines apart from
    // the callback's header line; later items bring one blank.
    line += line.empty() ? "  " + item : " " + item;
  };
  for (const qz::records::FieldDesc& field : desc) {
    // An array of records has no single value to print after a name, so it is passed over. A
    // callback that fills such an array needs its own check, as the golden text would not change.
    if (field.reserved || field.kind == qz::records::FieldKind::kRecordArray) continue;
    const char* at = static_cast<const char*>(record) + field.offset;
    std::string value;
    // Single characters are handled here and do not pass through Shown, so a NUL prints as "Name="
    // and no NUL byte gets into the text. A golden text with "UserID= PriceType=1" therefore shows
    // an empty field followed by the next item.
    if (field.kind == qz::records::FieldKind::kChar) {
      if (*at != '\0') value = std::string(1, *at);
    } else {
      // The descriptor is shared and const, so the password mark is cleared on a copy. AppendField
      // then treats a password field like an ordinary one, and a wrong value in it shows up in the
      // golden text.
      qz::records::FieldDesc plain = field;
      plain.password = false;
      qz::trace::AppendField(&value, plain, record);
      // AppendField leaves one character behind the value, which must go before Shown looks at the
      // ends. The string has to hold at least that character, because pop_back on an empty string
      // is undefined.
      value.pop_back();
      value = Shown(value);
    }
    add(std::string(field.name) + "=" + value);
  }
  // Writes the last, partly filled line. A record with no printable field adds nothing, not even
  // an empty line.
  if (!line.empty()) *out += line + "\n";
}

// The program: every query callback kept with its record as text.
class GoldenSpi : public QuazmereAPI::CVarneObluTraderSpi {
 public:
// Turns one callback into an override that hands its own name and the descriptor of its record
// type to Keep. The type is known only here, which is why the descriptor is picked in the macro. A
// null record gets a null descriptor, so the two are null together.
#define GOLDEN_KEEP(name, Record)                                                                     \
  void name(const Record* record, CVarneObluRspInfoField* info, int requestId, bool isLast) override { \
    Keep(#name, record == nullptr ? nullptr : &qz::records::DescriptorOf<Record>(), record, info, requestId, isLast); \
  }
  // The list macro calls GOLDEN_KEEP once for each query callback it names, so a callback added to
  // that list is recorded here with no further change. GOLDEN_KEEP is needed just for this
  // expansion.
  QZ_TEST_QUERY_CALLBACKS(GOLDEN_KEEP)
#undef GOLDEN_KEEP

  std::string text;

 private:
  // Appends one header line and, if there is a record, its fields. Text grows from call to call,
  // so an answer that makes three callbacks leaves three blocks in the order of the calls. The
  // info block is read without a test, so it must not be null.
  void Keep(const char* name, const qz::records::RecordDesc* desc, const void* record,
            const CVarneObluRspInfoField* info, int requestId, bool isLast) {
    // The header holds everything outside the record: request id, last flag and error. For example
    // "OnRspQryOrder id=77 last=true error=0:正确". A null record is marked by " null" at the end of
    // this line, which tells it from a record without printable fields.
    text += std::string(name) + " id=" + std::to_string(requestId) + " last=" + (isLast ? "true" : "false") +
            " error=" + std::to_string(info->ErrorID) + ":" + info->ErrorMsg + (record == nullptr ? " null" : "") +
            "\n";
    if (desc != nullptr) AppendRecord(&text, *desc, record);
  }
};

// Adds the exchange table, instrument rows and a one-call way to feed an answer line to the common
// fixture, with GoldenSpi as the program that receives the callbacks. The tests fill the tables
// first and then run their rows against them.
class QueryAnswerGolden : public QueryAnswerFixture<GoldenSpi> {
 protected:
  void SetUp() override {
    // The base set-up comes first because the loop below already works with the tables behind
    // dm().
    QueryAnswerFixture::SetUp();
    // Exchange "Ek" has the number "k.5": an exchange field shows where it
    // was read from.
    for (int k = 3; k <= 60; ++k) {
      // A fresh zeroed record on each pass, so nothing of the exchange before it remains. For k =
      // 5 the row is ID "E5" with number "5.5"; a golden ExchangeID=E5 therefore says that the
      // number was read from field 5.
      SQZFExchangeInfoField exchange{};
      std::snprintf(exchange.ExchangeID, sizeof(exchange.ExchangeID), "E%d", k);
      std::snprintf(exchange.ExchangeNo, sizeof(exchange.ExchangeNo), "%d.5", k);
      // A fatal failure in SetUp makes GoogleTest skip the test body, so no golden text is
      // compared against a half-filled exchange table.
      ASSERT_TRUE(dm()->GetExchangeTable()->AddOrUpdate(exchange));
    }
  }

  // Adds the row that an answer handler may look up for the exchange's own code and the multiple.
  // The instrument name has to equal the text that the map builds from the line, or the look-up
  // finds nothing and ExchangeInstrumentID stays empty.
  void AddInstrument(const char* exchange, const char* instrument, const char* exchangeCode, int multiple) {
    SQZFInstrInfoField row{};
    std::snprintf(row.ExchangeID, sizeof(row.ExchangeID), "%s", exchange);
    std::snprintf(row.InstrumentID, sizeof(row.InstrumentID), "%s", instrument);
    std::snprintf(row.ExchangeInstrumentID, sizeof(row.ExchangeInstrumentID), "%s", exchangeCode);
    // Number7 carries the multiple, which enters the computed amounts of the position and market
    // data rows.
    row.Number7 = multiple;
    // The assertion leaves this helper, not the calling test. After a failure the rows still run,
    // and their goldens may then differ merely because the instrument is absent.
    ASSERT_TRUE(dm()->GetInstrumentTable()->AddOrUpdate(row));
  }

  // What the program is told of one answer record.
  std::string Answer(int function, const std::string& line, const void* request = nullptr, std::size_t size = 0) {
    // The text is cleared for each answer, so a row sees just its own callbacks and the rows do
    // not depend on each other's output. The text is read straight after Feed, so the callbacks
    // have to be finished when Feed returns.
    spi_.text.clear();
    Feed(function, line.c_str(), 1, 1, 0, request, size);
    return spi_.text;
  }
  // Takes the caller's record by type, so that address and size cannot disagree. Handlers that
  // copy values of the request into the answer, or choose by them, are tested through this
  // overload.
  template <typename Request>
  std::string Answer(int function, const std::string& line, const Request& request) {
    // Four arguments match the other overload alone, so this call does not come back here. The
    // pointer is good for the length of the call.
    return Answer(function, line, &request, sizeof(request));
  }
};

// One row: what it runs, and the golden text of what the program is told.
struct GoldenRow {
  // Names the row in the printed text and in the failure message; it starts with the function
  // number in each row.
  const char* name;
  // Held as a function so that the answer is fed when RunRows reaches the row, not while the table
  // is being built. The lambdas capture by reference, so they may run only while the test body and
  // its request records are alive.
  std::function<std::string()> run;
  // Must match byte for byte. The raw string starts right at the callback's name and closes after
  // the last line end, because each header and record line ends with one.
  const char* golden;
};

// Runs the rows in table order on one fixture, so the tables filled by the test stay in place from
// the first row to the last.
void RunRows(const std::vector<GoldenRow>& rows) {
  for (const GoldenRow& row : rows) {
    const std::string text = row.run();
    // Prints before the comparison, and for rows that match as well, so the output holds the full
    // set of texts after a wanted change of a map.
    if (std::getenv("QZ_GOLDEN_PRINT") != nullptr) std::printf("--- %s\n%s", row.name, text.c_str());
    // A non-fatal check, so one run shows each row that differs. The comparison is by content, as
    // the left side is a std::string.
    EXPECT_EQ(text, row.golden) << row.name;
  }
}

}  // namespace

TEST_F(QueryAnswerGolden, OrdersTradesAndPositions) {
  // The name is the text the order map builds from fields 33 to 35: "33.5", a blank, then
  // "34.5&35.5". The second order row empties field 35, gets InstrumentID=34.5, and has no
  // ExchangeInstrumentID because no such instrument was added.
  AddInstrument("E5", "33.5 34.5&35.5", "XI-order", 0);
  // Serves both trade rows, which read instrument 6.5. The exercise order row also prints XI-trade
  // although its ExchangeID is E5, so that look-up does not need the exchange to match.
  AddInstrument("E3", "6.5", "XI-trade", 0);
  // The multiple shows in the 6014 row: volume 16 times 22.5 times 10 gives Amount5=3600, and 16
  // times 23.5 times 10 gives Amount17=3760.
  AddInstrument("E3", "5.5", "XI-pos", 10);
  // Seen in the 6171 row, where volume 41 times 25.5 gives Amount5=1045.5 and 41 times 22.5 gives
  // Amount17=922.5. Taken as it stands, the 0 would turn both amounts into 0.
  AddInstrument("E4", "28.5", "XI-pos2", 0);  // a multiple of 0 counts as 1
  // Lets the 6013 row find an order reference that its line does not hold. The trade reads
  // exchange E3 and order number 18.5, which are this order's keys, and prints OrderRef=R-found.
  // The 6053 row reads order number 17.5 and prints an empty OrderRef.
  CVarneObluOrderField traded{};
  std::snprintf(traded.OrderRef, sizeof(traded.OrderRef), "R-found");
  std::snprintf(traded.ExchangeID, sizeof(traded.ExchangeID), "E3");
  std::snprintf(traded.ExchangeOrderID, sizeof(traded.ExchangeOrderID), "18.5");
  traded.FrontID = 1;
  ASSERT_TRUE(dm()->GetOrderTable()->AddOrUpdate(traded));
  // Whole-number fields keep the digits before the point, so "13.5" prints as Volume=13 and still
  // names its field. Codes are translated: in the two trade rows field 10 gives OpenCloseFlag=1
  // for "1" but 3 for "2", and field 12 gives HedgeFlag=2 for "2" but 4 for "3".
  RunRows({
      {"6145 order",
       [&] {
         // Field 46 packs front, session and reference between "#" signs: "11#22#ref33" becomes
         // FrontID=11, SessionID=22 and OrderRef=ref33. The three parts differ, so a swap of front
         // and session would show.
         return Answer(kFnQryOrder, AnswerLine({{8, "c"}, {9, "2"}, {10, "1"}, {11, "1"}, {38, "3"}, {39, "1"},
                                                {40, "1"}, {46, "11#22#ref33"}}));
       },
       R"G(OnRspQryOrder id=77 last=true error=0:正确
  BrokerID=B1 InvestorID=3.5 InstrumentID=33.5 34.5&35.5 OrderRef=ref33 UserID= PriceType=1
  Direction=1 OpenCloseFlags=3 HedgeFlags=3 LimitPrice=12.500000 Volume=13 ValidityType=3
  ValidUntilDate= FillCondition=3 MinFillVolume=55 TriggerCondition=2 TriggerPrice=41.500000
  ForcedCloseReason= AutoSuspend=0 BusinessUnit=31.5 RequestID=45 OrderLocalID=4.5 ExchangeID=E5
  MemberID= ClientID=20.5 ExchangeInstrumentID=XI-order TraderID= InstallID=0 SubmitStatus=3
  NotifySequence=0 TradingDay=20270104 SettlementID=32 ExchangeOrderID=17.5 OrderSource=0
  OrderStatus=0 OrderType=5 VolumeTraded=16 VolumeRemaining=14 InsertDate=20270104 InsertTime=18.5
  ActiveTime=42.5 SuspendTime= UpdateTime= CancelTime=23.5 ActiveTraderID= ClearingMemberID=
  SequenceNo=0 FrontID=11 SessionID=22 UserProductInfo=44.5 StatusMsg=全部成交 UserForcedClose=29
  ActiveUserID= BrokerOrderSequence=1
)G"},
      {"6145 order, longer reference, buying",
       [&] {
         // With five parts in field 46 the reference is the last one, ref-p4; ref-p3 appears
         // nowhere in the golden text, while front 1 and session 2 still come from the first two.
         // Fields 9, 10, 38 and 39 hold no code here but "9.5" and the like, and the text has "@"
         // for OpenCloseFlags, ValidityType and FillCondition.
         return Answer(kFnQryOrder, AnswerLine({{8, "n"}, {11, "0"}, {22, ""}, {35, ""}, {40, "0"},
                                                {46, "1#2#3#ref-p3#ref-p4"}}));
       },
       R"G(OnRspQryOrder id=77 last=true error=0:正确
  BrokerID=B1 InvestorID=3.5 InstrumentID=34.5 OrderRef=ref-p4 UserID= PriceType=1 Direction=0
  OpenCloseFlags=@ HedgeFlags=3 LimitPrice=12.500000 Volume=13 ValidityType=@ ValidUntilDate=
  FillCondition=@ MinFillVolume=55 TriggerCondition=2 TriggerPrice=41.500000 ForcedCloseReason=
  AutoSuspend=0 BusinessUnit=31.5 RequestID=45 OrderLocalID=4.5 ExchangeID=E5 MemberID=
  ClientID=20.5 ExchangeInstrumentID= TraderID= InstallID=0 SubmitStatus=0 NotifySequence=0
  TradingDay=20270104 SettlementID=32 ExchangeOrderID=17.5 OrderSource=0 OrderStatus=3 OrderType=3
  VolumeTraded=16 VolumeRemaining=14 InsertDate=20270104 InsertTime=18.5 ActiveTime=42.5
  SuspendTime= UpdateTime= CancelTime=23.5 ActiveTraderID= ClearingMemberID= SequenceNo=0 FrontID=1
  SessionID=2 UserProductInfo=44.5 StatusMsg=等待发出 UserForcedClose=29 ActiveUserID=
  BrokerOrderSequence=0
)G"},
      {"6013 trade", [&] { return Answer(kFnQryTrade, AnswerLine({{8, "0"}, {10, "1"}, {12, "2"}})); }, R"G(OnRspQryTrade id=77 last=true error=0:正确
  BrokerID=B1 InvestorID=U1 InstrumentID=6.5 OrderRef=R-found UserID= ExchangeID=E3 TradeID=25.5
  Direction=0 ExchangeOrderID=18.5 MemberID= ClientID=17.5 TradingRole=2
  ExchangeInstrumentID=XI-trade OpenCloseFlag=1 HedgeFlag=2 Price=15.500000 Volume=14
  TradeDate=20270104 TradeTime=21.5 TradeType=0 PriceSource=1 TraderID= OrderLocalID=5.5
  ClearingMemberID= BusinessUnit= SequenceNo=24 TradingDay=20270104 SettlementID=0
  BrokerOrderSequence=0 TradeSource=0
)G"},
      {"6053 trade", [&] { return Answer(kFnQryTradeHistory, AnswerLine({{8, "1"}, {10, "2"}, {12, "3"}})); },
       R"G(OnRspQryTrade id=77 last=true error=0:正确
  BrokerID=B1 InvestorID=U1 InstrumentID=6.5 OrderRef= UserID= ExchangeID=E3 TradeID=27.5
  Direction=1 ExchangeOrderID=17.5 MemberID= ClientID=16.5 TradingRole=2
  ExchangeInstrumentID=XI-trade OpenCloseFlag=3 HedgeFlag=4 Price=15.500000 Volume=14 TradeDate=19.5
  TradeTime=23.5 TradeType=0 PriceSource=2 TraderID= OrderLocalID=5.5 ClearingMemberID=
  BusinessUnit= SequenceNo=26 TradingDay=20270104 SettlementID=0 BrokerOrderSequence=0 TradeSource=0
)G"},
      {"6014 position", [&] { return Answer(kFnQryPosition, AnswerLine({{6, "2"}, {24, "1"}})); }, R"G(OnRspQryInvestorPosition id=77 last=true error=0:正确
  InstrumentID=5.5 BrokerID=B1 InvestorID=U1 PositionDirection=3 HedgeFlag=2 Code1=1 Number1=-25
  Number2=16 Number3=0 Number4=31 Amount1=0.000000 Amount2=0.000000 Number5=0 Number6=0
  Amount3=0.000000 Amount4=0.000000 Amount5=3600.000000 Amount6=0.000000 Amount7=27.500000
  Amount8=0.000000 Amount9=0.000000 Amount10=0.000000 Amount11=0.000000 Amount12=0.000000
  Amount13=0.000000 Amount14=46.000000 Amount15=0.000000 Amount16=0.000000 TradingDay=20270104
  Number7=0 Amount17=3760.000000 Amount18=0.000000 Number8=0 Number9=0 Number10=0 Amount19=0.000000
  Amount20=0.000000 Number11=41 Amount21=0.000000 Amount22=0.000000 Number12=32 Amount23=0.000000
  Text1=E3
)G"},
      {"6171 position", [&] { return Answer(kFnQryPositionRefusable, AnswerLine({{8, "3"}, {9, "0"}})); },
       R"G(OnRspQryInvestorPosition id=77 last=true error=0:正确
  InstrumentID=28.5 BrokerID=B1 InvestorID=U1 PositionDirection=2 HedgeFlag=4 Code1=1 Number1=-2
  Number2=41 Number3=34 Number4=0 Amount1=0.000000 Amount2=0.000000 Number5=0 Number6=0
  Amount3=0.000000 Amount4=0.000000 Amount5=1045.500000 Amount6=0.000000 Amount7=26.500000
  Amount8=41.500000 Amount9=0.000000 Amount10=0.000000 Amount11=0.000000 Amount12=0.000000
  Amount13=0.000000 Amount14=44.000000 Amount15=0.000000 Amount16=0.000000 TradingDay=20270104
  Number7=0 Amount17=922.500000 Amount18=0.000000 Number8=0 Number9=0 Number10=0 Amount19=0.000000
  Amount20=0.000000 Number11=43 Amount21=0.000000 Amount22=0.000000 Number12=35 Amount23=40.500000
  Text1=E4
)G"},
      {"6151 position detail",
       [&] {
         // The word in field 22 has a blank at each end, and the golden text holds it nowhere,
         // neither quoted nor trimmed. Exchange E9 shows that the exchange number of this answer
         // is in field 9, unlike in the rows above.
         return Answer(kFnQryPositionDetail, AnswerLine({{4, "20270104"}, {14, "1"}, {15, "0"}, {22, " Ordinary "}}));
       },
       R"G(OnRspQryInvestorPositionDetail id=77 last=true error=0:正确
  InstrumentID=30.5 BrokerID=B1 InvestorID=7.5 HedgeFlag=1 Direction=1 Text1=20270104 Text2=24.5
  Number1=16 Amount1=18.500000 Text3=3.5 Number2=5 Code1=0 Text4=26.5 Text5=E9 Amount2=0.000000
  Amount3=0.000000 Amount4=0.000000 Amount5=0.000000 Amount6=19.500000 Amount7=20.500000
  Amount8=0.000000 Amount9=0.000000 Amount10=28.500000 Amount11=27.500000 Number3=0
  Amount12=0.000000
)G"},
      {"6152 combination detail",
       [&] { return Answer(kFnQryCombPositionDetail, AnswerLine({{20, "2"}, {21, "1"}, {15, ""}})); }, R"G(OnRspQryInvestorPositionCombineDetail id=77 last=true error=0:正确
  TradingDay=3.5 Text1=12.5 Text2=E4 Number1=14 BrokerID=B1 InvestorID=3.5 Text3=10.5 Text4=14.5
  Text5=40.5 HedgeFlag=2 Direction=1 Number2=18 Amount1=30.500000 Amount2=31.500000 Amount3=0.000000
  Amount4=0.000000 LegID=8 Number3=38 CombInstrumentID=39.5 Number4=0
)G"},
      {"62572 exercise order",
       [&] {
         // Field 32 holds front, session and reference, giving FrontID=1, SessionID=2 and
         // ExecOrderRef=ER, and the letter x of field 37 passes unchanged into ActionType. The
         // lock row after this one leaves field 32 empty: its LockRef is then 4.5, the same value
         // as LockLocalID.
         return Answer(kFnQryExecOrder, AnswerLine({{7, "d"}, {8, "2"}, {16, ""}, {33, "1"}, {35, "0"}, {36, "1"},
                                                    {37, "x"}, {32, "1#2#ER"}}));
       },
       R"G(OnRspQryExecOrder id=77 last=true error=0:正确
  BrokerID=B1 InvestorID=3.5 InstrumentID=6.5 ExecOrderRef=ER UserID= Volume=9 RequestID=31
  BusinessUnit=24.5 OpenCloseFlag= HedgeFlag=2 PositionDirection=1 ExerciseFlag=2
  SecondExerciseFlag=0 ActionType=x ExecOrderLocalID=4.5 ExchangeID=E5 MemberID= ClientID=12.5
  ExchangeInstrumentID=XI-trade TraderID= InstallID=0 SubmitStatus=3 NotifySequence=0
  TradingDay=20270104 SettlementID=25 ExchangeExecOrderID=11.5 InsertDate=20270104 InsertTime=13.5
  CancelTime=17.5 ExecResult=c ClearingMemberID= SequenceNo=0 FrontID=1 SessionID=2
  UserProductInfo=30.5 StatusMsg=已经撤销 ActiveUserID= BrokerExecOrderSequence=0
)G"},
      {"62573 lock", [&] { return Answer(kFnQryLock, AnswerLine({{7, "A"}, {33, "3"}, {32, ""}})); }, R"G(OnRspQryLock id=77 last=true error=0:正确
  BrokerID=B1 InvestorID=3.5 InstrumentID=34.5 LockRef=4.5 UserID= Volume=9 RequestID=31
  BusinessUnit=24.5 LockType=1 LockLocalID=4.5 ExchangeID=E5 MemberID=12.5 ClientID=
  ExchangeInstrumentID= TraderID= InstallID=0 SubmitStatus=3 NotifySequence=21 TradingDay=20270104
  SettlementID=25 ExchangeLockID=11.5 InsertDate=20270104 InsertTime=13.5 CancelTime=17.5
  LockStatus=a ClearingMemberID= SequenceNo=21 FrontID=915612 SessionID=113303001
  UserProductInfo=30.5 StatusMsg=正在锁定 ActiveUserID= BrokerLockSequence=0
)G"},
      {"6166 quote",
       [&] {
         // Three packed references with different numbers. FrontID=5 and SessionID=6 come from
         // field 28 together with QuoteRef=QR; of fields 45 and 46 just the last part is used, as
         // BidOrderRef and AskOrderRef. Front 1 or session 2 in the text would mean that the wrong
         // field was split.
         return Answer(kFnQryQuote, AnswerLine({{7, "c"}, {14, "1"}, {17, "2"}, {28, "5#6#QR"}, {45, "1#2#BID"},
                                                {46, "1#2#ASK"}}));
       },
       R"G(OnRspQryQuote id=77 last=true error=0:正确
  BrokerID=B1 InvestorID=3.5 InstrumentID=10.5 QuoteRef=QR UserID= AskPrice=18.000000
  BidPrice=15.000000 AskVolume=19 BidVolume=16 RequestID=0 BusinessUnit=6.5 AskOpenCloseFlag=3
  BidOpenCloseFlag=1 AskHedgeFlag= BidHedgeFlag=1 QuoteLocalID=4.5 ExchangeID=E5 MemberID= ClientID=
  ExchangeInstrumentID= TraderID= InstallID=0 NotifySequence=0 SubmitStatus= TradingDay=
  SettlementID=0 ExchangeQuoteID=39.5 InsertDate=43.5 InsertTime=23.5 CancelTime=24.5 QuoteStatus=0
  ClearingMemberID= SequenceNo=0 AskExchangeOrderID= BidExchangeOrderID= FrontID=5 SessionID=6
  UserProductInfo= StatusMsg= ActiveUserID= BrokerQuoteSequence=0 AskOrderRef=ASK BidOrderRef=BID
  ForQuoteNumber=38.5
)G"},
  });
}

TEST_F(QueryAnswerGolden, AccountReferenceRatesAndMarketData) {
  // The multiple enters Amount26 of the 6150 row: 13.5 divided by volume 12 and by 10 is 0.1125.
  AddInstrument("E3", "5.5", "XI-md", 10);
  // The 6017 answer has "Y" in field 3 and its values one field later, so it reads exchange E4 and
  // instrument 6.5. Its Amount26 is 14.5 divided by volume 13 and by 4, about 0.278846.
  AddInstrument("E4", "6.5", "XI-md2", 4);
  CVarneObluQryTradingAccountField account{};
  // The account answer takes its BrokerID from the request. REQ-B differs from the B1 of the other
  // rows, so the source can be seen.
  std::snprintf(account.BrokerID, sizeof(account.BrokerID), "REQ-B");
  // The hedge flag stays unset, which asks for all of them: one answer line then makes three
  // callbacks, with HedgeFlag 1, 3 and 2 in this order, and just the third has last=true. Their
  // amounts start at fields 9, 13 and 17.
  CVarneObluQryInstrumentMarginRateField allHedges{};
  CVarneObluQryInstrumentMarginRateField covered{};
  // One named flag gives one callback, which uses the same fields 9 to 12 as flag 1 above. This
  // row keeps field 21, so InstrumentID is 21.5; the row before empties it and gets "7.58.5",
  // fields 7 and 8 joined.
  covered.HedgeFlag = '4';
  // The three maximum-volume answers hand this request back with the volume filled in, so
  // InstrumentID=al2406 and the OpenCloseFlag in their goldens come from here and not from the
  // line.
  CVarneObluQueryMaxOrderVolumeField toClose{};
  std::snprintf(toClose.InstrumentID, sizeof(toClose.InstrumentID), "al2406");
  toClose.OpenCloseFlag = '1';
  // A value that has to be overwritten. The goldens show 4, 6 and 7, read from "4.5", "6.5" and
  // "7.5"; a 9 would mean that the answer's volume was not taken over.
  toClose.MaxVolume = 9;
  CVarneObluQueryMaxOrderVolumeField comb = toClose;
  // Differs from toClose, so the combination row shows that the flag follows the request. That row
  // takes InvestorID=4.5 from the line.
  comb.OpenCloseFlag = '0';
  // Has to come before the rows: the trading account answer prints this amount as Amount20=777.25,
  // though its own line does not hold it.
  dm()->ApplyAccountExtraAnswer("A|||Y|777.25|");
  // The two 61291 rows differ in field 23 alone: "23.5" counts as a future and "m2709-C-3000" as
  // an option, which moves Amount7 from 14.5 to 22.5. In the market data rows "1500" and "2500"
  // both end as Number2=500, the part below one thousand.
  RunRows({
      {"6114 trading account", [&] { return Answer(kFnQryTradingAccount, AnswerLine({{4, "2"}}), account); },
       R"G(OnRspQryTradingAccount id=77 last=true error=0:正确
  BrokerID=REQ-B AccountID=3.5 Amount1=40.500000 Amount2=0.000000 Amount3=0.000000 Amount4=7.500000
  Amount5=0.000000 Amount6=0.000000 Amount7=0.000000 Amount8=19.500000 Amount9=20.500000
  Amount10=55.500000 Amount11=32.500000 Amount12=11.500000 Amount13=23.500000 Amount14=-1.000000
  Amount15=12.500000 Amount16=75.000000 Amount17=75.000000 Amount18=21.500000 Amount19=8.500000
  Amount20=777.250000 Amount21=0.000000 TradingDay=20270104 Number1=0 Amount22=26.500000
  Amount23=25.500000 Amount24=24.500000 Amount25=-4.500000 Amount26=0.000000 Amount27=49.500000
  Amount28=44.500000 Amount29=52.500000 Amount30=51.500000 Amount31=54.500000 Amount32=53.500000
  Amount33=50.500000
)G"},
      {"6045 investor", [&] { return Answer(kFnQryInvestor, AnswerLine({})); }, R"G(OnRspQryInvestor id=77 last=true error=0:正确
  InvestorID=3.5 BrokerID=B1 Text1=21.5 Text2=5.5 Code1=x Text3=6.5 Number1=1 Text4=8.5 Text5=12.5
  Text6=32.5 Text7=25.5 Text8=
)G"},
      {"6040 trading code", [&] { return Answer(kFnQryTradingCode, AnswerLine({{6, "2"}, {8, "3"}})); },
       R"G(OnRspQryTradingCode id=77 last=true error=0:正确
  InvestorID=3.5 BrokerID=B1 ExchangeID=E4 ClientID=5.5 Number1=50 ClientIDType=4
)G"},
      {"6038 exchange", [&] { return Answer(kFnQryExchange, AnswerLine({})); }, R"G(OnRspQryExchange id=77 last=true error=0:正确
  ExchangeID=E3 ExchangeName=4.5 Code1=0
)G"},
      {"6168 product", [&] { return Answer(kFnQryProduct, AnswerLine({{14, "7"}, {17, "2"}})); }, R"G(OnRspQryProduct id=77 last=true error=0:正确
  ProductID=5.5 ProductName=6.5 ExchangeID=E3 ProductClass=2 Number1=7 Amount1=20.000000 Number2=9
  Number3=8 Number4=10 Number5=8 Code1=1 Code2= Code3= Text1=USD Code4= Text3=4.5 Amount2=0.000000
)G"},
      {"6130 margin rates of every hedge flag",
       [&] { return Answer(kFnQryMarginRate, AnswerLine({{21, ""}}), allHedges); }, R"G(OnRspQryInstrumentMarginRate id=77 last=false error=0:正确
  InstrumentID=7.58.5 Code1=1 BrokerID=B1 Text1=4.5 HedgeFlag=1 Amount1=10.500000 Amount2=9.500000
  Amount3=12.500000 Amount4=11.500000 Number1=0
OnRspQryInstrumentMarginRate id=77 last=false error=0:正确
  InstrumentID=7.58.5 Code1=1 BrokerID=B1 Text1=4.5 HedgeFlag=3 Amount1=14.500000 Amount2=13.500000
  Amount3=16.500000 Amount4=15.500000 Number1=0
OnRspQryInstrumentMarginRate id=77 last=true error=0:正确
  InstrumentID=7.58.5 Code1=1 BrokerID=B1 Text1=4.5 HedgeFlag=2 Amount1=18.500000 Amount2=17.500000
  Amount3=20.500000 Amount4=19.500000 Number1=0
)G"},
      {"6130 margin rate, covered", [&] { return Answer(kFnQryMarginRate, AnswerLine({}), covered); }, R"G(OnRspQryInstrumentMarginRate id=77 last=true error=0:正确
  InstrumentID=21.5 Code1=1 BrokerID=B1 Text1=4.5 HedgeFlag=4 Amount1=10.500000 Amount2=9.500000
  Amount3=12.500000 Amount4=11.500000 Number1=0
)G"},
      {"6129 commission rate", [&] { return Answer(kFnQryCommissionRate, AnswerLine({})); }, R"G(OnRspQryInstrumentCommissionRate id=77 last=true error=0:正确
  InstrumentID=23.5 Code1=1 BrokerID=B1 Text1=4.5 Amount1=10.500000 Amount2=9.500000
  Amount3=10.500000 Amount4=9.500000 Amount5=12.500000 Amount6=11.500000 Text2=E5
)G"},
      {"61291 option commission rate, a future",
       [&] { return Answer(kFnQryOptionCommRate, AnswerLine({})); }, R"G(OnRspQryOptionInstrCommRate id=77 last=true error=0:正确
  Text1=23.5 BrokerID=B1 Text2=4.5 Amount1=10.500000 Amount2=9.500000 Amount3=12.500000
  Amount4=11.500000 Amount5=16.500000 Amount6=15.500000 Amount7=14.500000 Amount8=13.500000 Text3=E5
)G"},
      {"61291 option commission rate, an option",
       [&] { return Answer(kFnQryOptionCommRate, AnswerLine({{23, "m2709-C-3000"}})); }, R"G(OnRspQryOptionInstrCommRate id=77 last=true error=0:正确
  Text1=m2709-C-3000 BrokerID=B1 Text2=4.5 Amount1=10.500000 Amount2=9.500000 Amount3=10.500000
  Amount4=9.500000 Amount5=12.500000 Amount6=11.500000 Amount7=22.500000 Amount8=21.500000 Text3=E5
)G"},
      {"6150 market data", [&] { return Answer(kFnQryMarketData, AnswerLine({{47, "1500"}})); }, R"G(OnRspQryDepthMarketData id=77 last=true error=0:正确
  TradingDay=45.5 InstrumentID=5.5 ExchangeID=E3 ExchangeInstrumentID=XI-md Amount1=11.500000
  Amount2=21.500000 Amount3=7.500000 Amount4=44.500000 Amount5=8.500000 Amount6=9.500000
  Amount7=10.500000 Number1=12 Amount8=13.500000 Amount9=25.500000 Amount10=43.500000
  Amount11=22.500000 Amount12=19.500000 Amount13=20.500000 Amount14=49.500000 Amount15=48.500000
  Text1=46.5 Number2=500 Amount16=15.500000 Number3=17 Amount17=16.500000 Number4=18
  Amount18=28.500000 Number5=27 Amount19=36.500000 Number6=35 Amount20=30.500000 Number7=29
  Amount21=38.500000 Number8=37 Amount22=32.500000 Number9=31 Amount23=40.500000 Number10=39
  Amount24=34.500000 Number11=33 Amount25=42.500000 Number12=41 Amount26=0.112500
)G"},
      {"6017 market data of one instrument",
       [&] { return Answer(kFnQryInstrumentMarketData, AnswerLine({{3, "Y"}, {48, "2500"}})); }, R"G(OnRspQryDepthMarketData id=77 last=true error=0:正确
  TradingDay=46.5 InstrumentID=6.5 ExchangeID=E4 ExchangeInstrumentID=XI-md2 Amount1=12.500000
  Amount2=22.500000 Amount3=8.500000 Amount4=45.500000 Amount5=9.500000 Amount6=10.500000
  Amount7=11.500000 Number1=13 Amount8=14.500000 Amount9=26.500000 Amount10=44.500000
  Amount11=23.500000 Amount12=20.500000 Amount13=21.500000 Amount14=50.500000 Amount15=49.500000
  Text1=47.5 Number2=500 Amount16=16.500000 Number3=18 Amount17=17.500000 Number4=19
  Amount18=29.500000 Number5=28 Amount19=37.500000 Number6=36 Amount20=31.500000 Number7=30
  Amount21=39.500000 Number8=38 Amount22=33.500000 Number9=32 Amount23=41.500000 Number10=40
  Amount24=35.500000 Number11=34 Amount25=43.500000 Number12=42 Amount26=0.278846
)G"},
      {"6072 settlement line", [&] { return Answer(kFnQrySettlementInfo, AnswerLine({})); }, R"G(OnRspQrySettlementInfo id=77 last=true error=0:正确
  TradingDay=20270104 SettlementID=0 BrokerID=B1 InvestorID=U1 SequenceNo=0 Content=3.5\r\n
)G"},
      {"6044 maximum volume", [&] { return Answer(kFnMaxOrderVolume, AnswerLine({{3, "Y"}}), toClose); },
       R"G(OnRspQueryMaxOrderVolume id=77 last=true error=0:正确
  BrokerID= InvestorID= InstrumentID=al2406 Direction= OpenCloseFlag=1 HedgeFlag= MaxVolume=4
  ExchangeID=
)G"},
      {"6068 maximum volume to close", [&] { return Answer(kFnMaxOrderVolumeClose, AnswerLine({}), toClose); },
       R"G(OnRspQueryMaxOrderVolume id=77 last=true error=0:正确
  BrokerID= InvestorID= InstrumentID=al2406 Direction= OpenCloseFlag=1 HedgeFlag= MaxVolume=6
  ExchangeID=
)G"},
      {"6108 maximum volume of a combination",
       [&] { return Answer(kFnCombMaxOrderVolume, AnswerLine({{3, "Y"}}), comb); }, R"G(OnRspQueryMaxOrderVolume id=77 last=true error=0:正确
  BrokerID= InvestorID=4.5 InstrumentID=al2406 Direction= OpenCloseFlag=0 HedgeFlag= MaxVolume=7
  ExchangeID=
)G"},
      {"6056 margin-monitor key", [&] { return Answer(kFnQryMarginMonitorKey, AnswerLine({{3, "Y"}})); },
       R"G(OnRspQryCFMMCTradingAccountKey id=77 last=true error=0:正确
  BrokerID=B1 MemberID=5.5 AccountID=4.5 Number1=6 Text1=7.58.59.5
)G"},
      {"6097 warrant offset", [&] { return Answer(kFnQryWarrantOffset, AnswerLine({{7, "1"}, {8, "0"}})); },
       R"G(OnRspQryEWarrantOffset id=77 last=true error=0:正确
  TradingDay=3.5 BrokerID=B1 InvestorID=4.5 ExchangeID=E5 InstrumentID=6.5 Direction=1 HedgeFlag=1
  Number1=9
)G"},
  });
}

TEST_F(QueryAnswerGolden, BanksNoticesAndTheRest) {
  // The bank balance answer copies BankBranchID and UserID from this request; BR1 and REQ-U in the
  // golden text cannot come from the line.
  CVarneObluBankAccountQueryField balance{};
  std::snprintf(balance.BankBranchID, sizeof(balance.BankBranchID), "BR1");
  std::snprintf(balance.UserID, sizeof(balance.UserID), "REQ-U");
  // The instrument is printed as Text1=cu2409 from the request, while the unset hedge flag is
  // filled from field 8 of the answer.
  CVarneObluQryExchangeMarginRateField anyHedge{};
  std::snprintf(anyHedge.InstrumentID, sizeof(anyHedge.InstrumentID), "cu2409");
  // With no hedge flag set, one line gives three callbacks for flags 1, 3 and 2. Amount1 moves
  // through 6.5, 7.5 and 8.5, while Amount2 and Amount3 are the same in each.
  CVarneObluQryOptionInstrTradeCostField allCosts{};
  // Found by the request-for-quote row, whose instrument is 7.5 but whose ExchangeID prints as
  // E12: the exchange of this entry does not have to match.
  AddInstrument("E7", "7.5", "XI-fq", 0);
  // Long numbers are cut after the date: "20270104000123" gives Text5=000123 and Number1=123, and
  // "2027010400009876" gives Text3=00009876 and Number1=9876. BankID=14. in the transfer row is
  // "14.5" cut to three characters, and Text11 joins fields 12 and 13 with a colon.
  RunRows({
      {"6042 contract bank", [&] { return Answer(kFnQryContractBank, AnswerLine({})); }, R"G(OnRspQryContractBank id=77 last=true error=0:正确
  BrokerID=B1 BankID=4.5 BankBranchID= BankName=5.5
)G"},
      {"60421 account register", [&] { return Answer(kFnQryAccountregister, AnswerLine({{7, "3"}})); },
       R"G(OnRspQryAccountregister id=77 last=true error=0:正确
  TradingDay=20270104 BankID=4.5 BankBranchID= BankAccount=6.5 BrokerID=B1 Text1= AccountID=3.5
  Code1= Text2= Text3= Text4=HKD Code2= Text5= Text6= Number1=0 Code3= Code4=8
)G"},
      {"6043 transfer serial",
       [&] { return Answer(kFnQryTransferSerial, AnswerLine({{3, "20270104000123"}, {16, "3"}, {17, "02"}})); },
       R"G(OnRspQryTransferSerial id=77 last=true error=0:正确
  Number1=123 Text1=8.5 Text2=8.5 Text3=18.5 Text4=202002 Number2=0 BankID=14. BankBranchID= Code1=1
  BankAccount=6.5 Text5=000123 BrokerID=B1 Text6= Code2= AccountID=4.5 InvestorID=U1 Number3=123
  Code3= Text7= Text8= Amount1=11.500000 Amount2=0.000000 Amount3=0.000000 Code4=2 Text9=7.5 Text10=
  Number4=3 Text11=12.5:13.5
)G"},
      {"60415 bank balance",
       [&] { return Answer(kFnQueryBankAccount, AnswerLine({{3, "Y"}, {5, "2027010400009876"}}), balance); },
       R"G(OnRspQueryBankAccountMoneyByFuture id=77 last=true error=0:正确
  TradeCode=204002 BankID=7.5 BankBranchID=BR1 BrokerID=B1 Text1= TradingDay=20270104 Text2=9.5
  Text3=00009876 Text4=20270104 Number1=9876 Code1= Number2=0 Text5= Code2= Text6= Code3=0
  BankAccount=8.5 BankPassword= AccountID=4.5 Password= Number3=9876 Number4=0 UserID=REQ-U Code4=
  CurrencyID= Text8=12.5 Code6=1 Text9= Code7= Text10= Text11= Code8= Code9= Text12= RequestID=0
  Number5=0
)G"},
      {"6090 trading notice", [&] { return Answer(kFnQryTradingNotice, AnswerLine({})); }, R"G(OnRspQryTradingNotice id=77 last=true error=0:正确
  BrokerID=B1 Code1=1 InvestorID=3.5 ShortNumber1=0 Text1= Text2=8.5 Number1=9 Content=6.5
)G"},
      {"6091 notice", [&] { return Answer(kFnQryNotice, AnswerLine({})); }, R"G(OnRspQryNotice id=77 last=true error=0:正确
  BrokerID=B1 Content=3.5 Text1=
)G"},
      {"6128 exchange margin rate",
       [&] { return Answer(kFnQryExchangeMarginRate, AnswerLine({{8, "2"}}), anyHedge); }, R"G(OnRspQryExchangeMarginRate id=77 last=true error=0:正确
  BrokerID=B1 Text1=cu2409 HedgeFlag=2 Amount1=15.500000 Amount2=16.500000 Amount3=17.500000
  Amount4=18.500000
)G"},
      {"6329 combination action",
       [&] {
         // Field 39 unpacks to FrontID=1, SessionID=2 and CombActionRef=CR. The s of field 52
         // reaches Direction as it is, while the 1 of field 17 is translated to HedgeFlag=3. The
         // instrument name is built like that of a combination order, here from fields 11 to 13.
         return Answer(kFnQryCombAction, AnswerLine({{16, "0"}, {17, "1"}, {27, "c"}, {39, "1#2#CR"}, {52, "s"}}));
       },
       R"G(OnRspQryCombAction id=77 last=true error=0:正确
  BrokerID=B1 InvestorID=9.5 InstrumentID=11.5 12.5&13.5 CombActionRef=CR UserID=6.5 Direction=s
  Volume=20 CombDirection=0 HedgeFlag=3 ActionLocalID=5.5 ExchangeID=E7 MemberID= ClientID=8.5
  ExchangeInstrumentID= TraderID= InstallID=0 ActionStatus=b NotifySequence=34 TradingDay=3.5
  SettlementID=36 SequenceNo=34 FrontID=1 SessionID=2 UserProductInfo=37.5 StatusMsg=全部成交
)G"},
      {"6284 option trade costs of every hedge flag",
       [&] { return Answer(kFnQryOptionTradeCost, AnswerLine({}), allCosts); }, R"G(OnRspQryOptionInstrTradeCost id=77 last=false error=0:正确
  BrokerID=B1 InvestorID=U1 InstrumentID=5.5 HedgeFlag=1 Amount1=6.500000 Amount2=9.500000
  Amount3=10.500000 Amount4=0.000000 Amount5=0.000000 Text1=E4
OnRspQryOptionInstrTradeCost id=77 last=false error=0:正确
  BrokerID=B1 InvestorID=U1 InstrumentID=5.5 HedgeFlag=3 Amount1=7.500000 Amount2=9.500000
  Amount3=10.500000 Amount4=0.000000 Amount5=0.000000 Text1=E4
OnRspQryOptionInstrTradeCost id=77 last=true error=0:正确
  BrokerID=B1 InvestorID=U1 InstrumentID=5.5 HedgeFlag=2 Amount1=8.500000 Amount2=9.500000
  Amount3=10.500000 Amount4=0.000000 Amount5=0.000000 Text1=E4
)G"},
      {"6283 request for quote", [&] { return Answer(kFnQryForQuote, AnswerLine({{8, "e"}})); }, R"G(OnRspQryForQuote id=77 last=true error=0:正确
  BrokerID=B1 InvestorID=4.5 InstrumentID=7.5 ForQuoteRef= UserID= ForQuoteLocalID=3.5
  ExchangeID=E12 MemberID= ClientID=6.5 ExchangeInstrumentID=XI-fq TraderID= InstallID=0
  InsertDate=9.5 InsertTime=9.5 ForQuoteStatus=c FrontID=0 SessionID=0 StatusMsg=11.5 ActiveUserID=
  BrokerForQuoteSequence=3
)G"},
      {"6026 broker parameters", [&] { return Answer(kFnQryBrokerParams, AnswerLine({{5, "T1"}})); }, R"G(OnRspQryBrokerTradingParams id=77 last=true error=0:正确
  BrokerID=B1 InvestorID=U1 MarginPriceType=4 Algorithm=2 AvailIncludeCloseProfit=0
)G"},
      {"6169 product exchange rate", [&] { return Answer(kFnQryProductExchangeRate, AnswerLine({})); },
       R"G(OnRspQryProductExchangeRate id=77 last=true error=0:正确
  ProductID=5.5 CurrencyID=RMB ExchangeRate=6.500000
)G"},
      {"6256", [&] { return Answer(kFnQry6256, AnswerLine({})); }, R"G(OnRspQryFn6256 id=77 last=true error=0:正确
  BrokerID=B1 Text1=4.5 Amount1=8.500000
)G"},
  });
}
