// Golden records of the login loaders. Each row scripts the back office's
// answers to one loader, each answer and record a line whose field i holds
// "f<i>" (a field the loader reads as a number or a code holds one of those;
// one read by its first character holds a letter of its own). After the
// loader ran, its result, the session values and login times it set, and
// every exchange, instrument, trading code, account register and cache
// record it stored or changed must equal the row's golden text (records with
// every field, see tests/workers/golden_text.h), so a field read from a
// neighbouring position fails its row.
//
// The tables start with the exchanges of kExchanges, the login times with
// trading day 20260105 and login time 08:00:00; what the loader left as it
// was (a record, the session values, the login times) is not shown.
//
// Adding a row: one line {number, input, golden} in kRows; the number picks
// the loader (Run). The input holds, for each request the loader sends, a
// line "<function>: <answer>" followed by the records that answer offers
// ("\n" between lines). Write the golden text empty, run the test with
// QZ_GOLDEN_PRINT=1, and check the text it prints field by field against the
// loader's field map before taking it as golden.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/workers/golden_text.h"
#include "tests/workers/login/loader_fixture.h"

namespace {

struct LoaderRow {
  int number;
  std::string input;
  const char* golden;
};
// Names a row in the test list by its number (its input is in the failure text).
void PrintTo(const LoaderRow& row, std::ostream* os) { *os << row.number; }

using golden::Record;
using golden::With;
// "<function>: <answer>" and the records of that answer.
std::string Answer(int function, const std::string& answer, const std::vector<std::string>& records = {}) {
  std::string text = std::to_string(function) + ": " + answer;
  for (const std::string& r : records) text += "\n" + r;
  return text;
}
std::string Offers(int function, const std::vector<std::string>& records) {
  return Answer(function, "A|||Y|" + std::to_string(records.size()) + "|", records);
}

// Exchange number, code and market code of the exchanges the tables start with.
const struct {
  const char* no;
  const char* id;
  const char* market;
} kExchanges[] = {{"f3", "SSE", "m3"}, {"f4", "X4", "m4"}, {"f6", "X6", "m6"}, {"n1", "DCE", "f3"}};

// The fields of an instrument row read as numbers, codes and first
// characters, in the row kinds that carry them.
const golden::FieldSet kInstrumentRow = {
    {6, "f6-x"}, {7, "2"},    {8, "8"},  {9, "9"},    {10, "10"},   {11, "11"}, {12, "12"}, {13, "13"},
    {14, "14"},  {15, "15.5"}, {21, "k"}, {23, "23.5"}, {24, "C"}, {25, "25"}, {26, "m"},  {27, "27"},
    {28, "28"}};
const golden::FieldSet kOptionRow = {{7, "7"},     {10, "202406"}, {11, "11"}, {15, "15.5"}, {21, "k"},
                                     {24, "P"},    {25, "25.5"},   {32, "32"}, {33, "33"},   {34, "34"},
                                     {46, "46.5"}};
const golden::FieldSet kChangeRow = {{9, "9"},   {13, "13.5"}, {17, "k"},  {20, "P"},  {21, "21.5"},
                                     {28, "28"}, {29, "29"},   {30, "30"}, {31, "31"}, {39, "39.5"},
                                     {40, "40"}, {41, "41"},   {46, "46"}, {47, "47"}};

const std::vector<LoaderRow> kRows = {
    {6250, Answer(6250, "A|||Y|1|5|f6|PA5457=YES|", {Record(7, {{3, "sfe"}, {6, "6"}})}), R"(
result 0
values
  SystemMode=5 FrontID=13416 SequencedPush=1 SyncBy6250=1
times
  TradingDay=20260105 LoginTime=09:00:00 SHFETime=09:00:06 DCETime= CZCETime= FFEXTime= INETime=
exchange
  ExchangeID=SHFE ExchangeName= ExchangeProperty= ExchangeNo=f4 ExchangeCode=sfe MarketCode=f5
  ClientCode=
)"},
    {9901, Answer(9901, "A|||Y|0|f5|f6|f7|f8|SYS_MODE=3,PA5457=YES|"), R"(
result 0
values
  SystemMode=3 FrontID=13418 SequencedPush=1 SyncBy6250=0
)"},
    {6038, Offers(6038, {Record(8, {{5, "czce"}, {7, "1"}})}), R"(
result 0
exchange
  ExchangeID=CZCE ExchangeName=f4 ExchangeProperty= ExchangeNo=f3 ExchangeCode=czce MarketCode=f6
  ClientCode=
)"},
    {6030, Answer(6030, "A|||Y|20260106|f5|f6|f7|f8|09:30:00|") + "\n" + Offers(6037, {Record(6, {{5, "5"}})}),
     R"(
result 0
times
  TradingDay=20260106 LoginTime=09:30:00 SHFETime= DCETime=09:30:05 CZCETime= FFEXTime= INETime=
)"},
    // Change records: an option whose underlying is field 11 up to the "-", a
    // futures instrument (field 18), and one removed (field 5).
    {6218, Offers(6218, {Record(48, With(kChangeRow, {{11, "f11-x"}}))}), R"(
result reload all
instrument
  InstrumentID=f7 ExchangeID=X6 InstrumentName=f8 ExchangeInstrumentID=f7 ProductID=f11-x Code1=2
  Number1=40 Number2=41 Number3=30 Number4=31 Number5=28 Number6=29 Number7=9 Amount1=13.500000
  Text1=f42 Text2=f23 Text3=f33 Text4=f43 Text5=f44 Code2=1 Number8=1 Code3=2 Code4=1
  Amount2=0.000000 Amount3=0.000000 Code5=k Text6=f11 Amount4=21.500000 OptionType=2
  Amount5=39.500000 Code6= Number9=46 Number10=47 Text7=f25
  ExchangeNo=f6
saved: 6218 id=2001 last=1
  [48] 0=A 3=f3 4=f4 5=f5 6=f6 7=f7 8=f8 9=9 10=f10 11=f11-x 12=f12 13=13.5 14=f14 15=f15 16=f16
  17=k 18=f18 19=f19 20=P 21=21.5 22=f22 23=f23 24=f24 25=f25 26=f26 27=f27 28=28 29=29 30=30 31=31
  32=f32 33=f33 34=f34 35=f35 36=f36 37=f37 38=f38 39=39.5 40=40 41=41 42=f42 43=f43 44=f44 45=f45
  46=46 47=47
)"},
    {6218, Offers(6218, {Record(48, With(kChangeRow, {{18, "1"}}))}), R"(
result reload all
instrument
  InstrumentID=f7 ExchangeID=X6 InstrumentName=f8 ExchangeInstrumentID=f7 ProductID=f11 Code1=1
  Number1=40 Number2=41 Number3=30 Number4=31 Number5=28 Number6=29 Number7=9 Amount1=13.500000
  Text1=f42 Text2=f23 Text3=f33 Text4=f43 Text5=f44 Code2=1 Number8=1 Code3=2 Code4=1
  Amount2=0.000000 Amount3=0.000000 Code5=k Text6=f11 Amount4=21.500000 OptionType=2
  Amount5=39.500000 Code6= Number9=46 Number10=47 Text7=f25
  ExchangeNo=f6
saved: 6218 id=2001 last=1
  [48] 0=A 3=f3 4=f4 5=f5 6=f6 7=f7 8=f8 9=9 10=f10 11=f11 12=f12 13=13.5 14=f14 15=f15 16=f16 17=k
  18=1 19=f19 20=P 21=21.5 22=f22 23=f23 24=f24 25=f25 26=f26 27=f27 28=28 29=29 30=30 31=31 32=f32
  33=f33 34=f34 35=f35 36=f36 37=f37 38=f38 39=39.5 40=40 41=41 42=f42 43=f43 44=f44 45=f45 46=46
  47=47
)"},
    {6218, Offers(6218, {Record(48, With(kChangeRow, {{5, "1"}}))}), R"(
result reload all
saved: 6218 id=2001 last=1
  [48] 0=A 3=f3 4=f4 5=1 6=f6 7=f7 8=f8 9=9 10=f10 11=f11 12=f12 13=13.5 14=f14 15=f15 16=f16 17=k
  18=f18 19=f19 20=P 21=21.5 22=f22 23=f23 24=f24 25=f25 26=f26 27=f27 28=28 29=29 30=30 31=31
  32=f32 33=f33 34=f34 35=f35 36=f36 37=f37 38=f38 39=39.5 40=40 41=41 42=f42 43=f43 44=f44 45=f45
  46=46 47=47
)"},
    // An option instrument: its underlying is field 6 up to the "-".
    {6118, Offers(6118, {Record(37, kInstrumentRow)}), R"(
result 0
instrument
  InstrumentID=f3 ExchangeID=X4 InstrumentName=f5 ExchangeInstrumentID=f3 ProductID=f6-x Code1=2
  Number1=8 Number2=9 Number3=10 Number4=11 Number5=12 Number6=13 Number7=350 Amount1=15.500000
  Text1=f16 Text2=f17 Text3=f18 Text4=f19 Text5=f20 Code2=1 Number8=1 Code3=2 Code4=1
  Amount2=0.000000 Amount3=0.000000 Code5=k Text6=f6 Amount4=23.500000 OptionType=1
  Amount5=25.000000 Code6=m Number9=27 Number10=28 Text7=f36
  ExchangeNo=f4
)"},
    // A futures instrument keeps field 6 whole.
    {6118, Offers(6118, {Record(37, With(kInstrumentRow, {{7, "1"}}))}), R"(
result 0
instrument
  InstrumentID=f3 ExchangeID=X4 InstrumentName=f5 ExchangeInstrumentID=f3 ProductID=f6-x Code1=1
  Number1=8 Number2=9 Number3=10 Number4=11 Number5=12 Number6=13 Number7=350 Amount1=15.500000
  Text1=f16 Text2=f17 Text3=f18 Text4=f19 Text5=f20 Code2=1 Number8=1 Code3=2 Code4=1
  Amount2=0.000000 Amount3=0.000000 Code5=k Text6=f6-x Amount4=23.500000 OptionType=1
  Amount5=25.000000 Code6=m Number9=27 Number10=28 Text7=f36
  ExchangeNo=f4
)"},
    {6168, Offers(6168, {Record(21, {{7, "7"}, {14, "4"}, {20, "20.5"}})}), R"(
result 0
instrument
  InstrumentID=f5 ExchangeID=SSE InstrumentName=f6 ExchangeInstrumentID=f5 ProductID= Code1=1
  Number1=0 Number2=0 Number3=0 Number4=0 Number5=0 Number6=0 Number7=7 Amount1=20.500000 Text1=
  Text2= Text3= Text4= Text5= Code2= Number8=1 Code3= Code4= Amount2=0.000000 Amount3=0.000000
  Code5= Text6= Amount4=0.000000 OptionType= Amount5=0.000000 Code6= Number9=0 Number10=0 Text7=
  ExchangeNo=f3
)"},
    {6105, Offers(6105, {Record(15, {{6, "ab6"}, {14, "14.5"}})}), R"(
result 0
instrument
  InstrumentID=ab6 ExchangeID=SSE InstrumentName=f7 ExchangeInstrumentID= ProductID=ab Code1=3
  Number1=0 Number2=0 Number3=0 Number4=1 Number5=0 Number6=1 Number7=1 Amount1=14.500000 Text1=
  Text2= Text3= Text4= Text5= Code2= Number8=1 Code3= Code4= Amount2=0.000000 Amount3=0.000000
  Code5= Text6= Amount4=0.000000 OptionType= Amount5=0.000000 Code6= Number9=0 Number10=0 Text7=
  ExchangeNo=f3
)"},
    // An option of SSE, and a futures option (field 22) of another exchange.
    {6018, Offers(6018, {Record(47, kOptionRow)}), R"(
result 0
instrument
  InstrumentID=f5 ExchangeID=SSE InstrumentName=f6 ExchangeInstrumentID=f5 ProductID=f29 Code1=7
  Number1=2024 Number2=6 Number3=33 Number4=34 Number5=11 Number6=32 Number7=7 Amount1=15.500000
  Text1= Text2=f27 Text3=f28 Text4=f35 Text5=f36 Code2=1 Number8=1 Code3=2 Code4=1 Amount2=0.000000
  Amount3=0.000000 Code5=k Text6=f13 Amount4=25.500000 OptionType=2 Amount5=46.500000 Code6=
  Number9=0 Number10=0 Text7=f29
  ExchangeNo=f3
)"},
    {6018, Offers(6018, {Record(47, With(kOptionRow, {{3, "f4"}, {5, "f5-C"}, {10, "2406"}, {22, "1"}}))}), R"(
result 0
instrument
  InstrumentID=f5-C ExchangeID=X4 InstrumentName=f6 ExchangeInstrumentID=f5-C ProductID=f13 Code1=1
  Number1=2024 Number2=6 Number3=33 Number4=34 Number5=11 Number6=32 Number7=7 Amount1=15.500000
  Text1= Text2=f27 Text3=f28 Text4=f35 Text5=f36 Code2=1 Number8=1 Code3=2 Code4=1 Amount2=0.000000
  Amount3=0.000000 Code5=k Text6=f13 Amount4=25.500000 OptionType=2 Amount5=46.500000 Code6=
  Number9=0 Number10=0 Text7=f29
  ExchangeNo=f4
)"},
    {6040, Offers(6040, {Record(10, {{8, "3"}})}), R"(
result 0
exchange
  ExchangeID=X4 ExchangeName= ExchangeProperty= ExchangeNo=f4 ExchangeCode= MarketCode=m4
  ClientCode=f9
trading code
  InvestorID=f3 BrokerID=8000 ExchangeID=X4 ClientID=f5 Number1=0 ClientIDType=4
)"},
    // The count of this answer is one above its records.
    {6042, Answer(6042, "A|||Y|2|", {Record(9, {{7, "1"}, {8, "k"}})}), R"(
result 0
account register
  TradingDay=20260105 BankID=f4 BankBranchID= BankAccount=f6 BrokerID=8000 Text1= AccountID=f3
  Code1= Text2= Text3= Text4=RMB Code2= Text5= Text6= Number1=0 Code3= Code4=k
)"},
};

class LoaderGolden : public ::testing::TestWithParam<LoaderRow>, public LoaderSession {
 protected:
  LoaderGolden() { Wire(office_.Sender()); }
  void SetUp() override {
    std::strcpy(ctx_.Times.TradingDay, "20260105");
    std::strcpy(ctx_.Times.LoginTime, "08:00:00");
    for (const auto& e : kExchanges) {
      SQZFExchangeInfoField exchange{};
      std::strcpy(exchange.ExchangeNo, e.no);
      std::strcpy(exchange.ExchangeID, e.id);
      std::strcpy(exchange.MarketCode, e.market);
      ASSERT_TRUE(exchanges_.AddOrUpdate(exchange));
    }
  }
  // Scripts the back office from the row's input.
  void Script(const std::string& input) {
    int function = -1;
    std::string answer;
    std::vector<std::string> records;
    const auto flush = [&] {
      if (function >= 0) office_.Answer(function, answer, records);
    };
    for (const std::string& line : golden::Lines(input)) {
      const std::size_t colon = line.find(": ");
      if (colon != std::string::npos && colon > 0 && line.compare(0, 1, "A") != 0) {
        flush();
        function = std::atoi(line.substr(0, colon).c_str());
        answer = line.substr(colon + 2);
        records.clear();
      } else {
        records.push_back(line);
      }
    }
    flush();
  }
  // Runs the loader of `number`; its result as text.
  std::string Run(int number) {
    const SyncSend& send = ctx_.Send;
    SLoaderResult r;
    switch (number) {
      case 6250: r = QrySystemInfo(ctx_, "20260105", "09:00:00"); break;
      case 9901: r = QrySystemParams(ctx_); break;
      case 6038: r = QryExchanges(ctx_); break;
      case 6030: r = QryExchangeTimes(ctx_); break;
      case 6218:
        return QryInstrumentChanges(ctx_, send, "p1", "p2") == EInstrumentSync::kReloadAll ? "reload all"
                                                                                           : "keep cache";
      case 6118: r = QryInstruments(ctx_, send); break;
      case 6168: r = QryProducts(ctx_, send); break;
      case 6105: r = QryCombInstruments(ctx_, send); break;
      case 6018: r = QryOptionInstruments(ctx_, send); break;
      case 6040: r = QryTradingCodes(ctx_); break;
      case 6042: r = QryAccountRegisters(ctx_); break;
      default: return "no loader";
    }
    return std::to_string(r.Code);
  }

  std::string Values() const {
    const SLoginSyncValues& v = ctx_.Values;
    std::string text = "values\n";
    golden::AppendItems(&text, {{"SystemMode", std::to_string(v.SystemMode)},
                                {"FrontID", std::to_string(v.FrontID)},
                                {"SequencedPush", std::to_string(v.SequencedPush)},
                                {"SyncBy6250", std::to_string(v.SyncBy6250)}});
    return text;
  }
  std::string Times() const {
    const SQZFLoginTimeField& t = ctx_.Times;
    std::string text = "times\n";
    golden::AppendItems(&text, {{"TradingDay", t.TradingDay},
                                {"LoginTime", t.LoginTime},
                                {"SHFETime", t.SHFETime},
                                {"DCETime", t.DCETime},
                                {"CZCETime", t.CZCETime},
                                {"FFEXTime", t.FFEXTime},
                                {"INETime", t.INETime}});
    return text;
  }
  static void AppendExchange(std::string* out, const SQZFExchangeInfoField& e) {
    *out += "exchange\n";
    golden::AppendItems(out, {{"ExchangeID", e.ExchangeID},
                              {"ExchangeName", e.ExchangeName},
                              {"ExchangeProperty", e.ExchangeProperty ? std::string(1, e.ExchangeProperty) : ""},
                              {"ExchangeNo", e.ExchangeNo},
                              {"ExchangeCode", e.ExchangeCode},
                              {"MarketCode", e.MarketCode},
                              {"ClientCode", e.ClientCode}});
  }

  FakeBackOffice office_;
};

TEST_P(LoaderGolden, StoresEveryFieldFromItsPlace) {
  const LoaderRow& row = GetParam();
  Script(row.input);
  std::string before;
  exchanges_.ForEachInKeyOrder([&](const SQZFExchangeInfoField& e) { AppendExchange(&before, e); });

  const std::string valuesBefore = Values();
  const std::string timesBefore = Times();
  std::string text = "result " + Run(row.number) + "\n";
  if (Values() != valuesBefore) text += Values();
  if (Times() != timesBefore) text += Times();
  exchanges_.ForEachInKeyOrder([&](const SQZFExchangeInfoField& e) {
    std::string one;
    AppendExchange(&one, e);
    if (before.find(one) == std::string::npos) text += one;
  });
  instruments_.ForEachInKeyOrder([&](const SQZFInstrInfoField& i) {
    text += "instrument\n";
    golden::AppendRecord(&text, static_cast<const CVarneObluInstrumentField&>(i));
    golden::AppendItems(&text, {{"ExchangeNo", i.ExchangeNo}});
  });
  codes_.ForEachInKeyOrder([&](const CVarneObluTradingCodeField& c) {
    text += "trading code\n";
    golden::AppendRecord(&text, c);
  });
  accounts_.ForEachInKeyOrder([&](const CVarneObluAccountregisterField& a) {
    text += "account register\n";
    golden::AppendRecord(&text, a);
  });
  for (const SQZFMsgField& m : saved_) golden::AppendMessage(&text, "saved", m);
  if (cacheResets_ != 0) text += "cache resets " + std::to_string(cacheResets_) + "\n";
  golden::ExpectGolden(text, row.golden, row.input);
}

INSTANTIATE_TEST_SUITE_P(Rows, LoaderGolden, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<LoaderRow>& info) {
                           return std::to_string(info.param.number) + "_row" + std::to_string(info.index);
                         });

}  // namespace
