// The instrument loaders: the four lists of the full load, the change query
// and the load sequence.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/workers/login/loader_fixture.h"
#include "workers/login/login_loaders.h"

namespace {

// Feeds scripted rows to the instrument loaders and checks the records left in instruments_, the
// request text sent and the path chosen. The constructor fills the exchange table first, because
// the loaders turn a row's exchange number (F1) into a code (SHFE) through it, and the exchange
// also affects the product class and the shortening of codes. A test builds sparse rows with Line,
// scripts them into office_, calls a loader with ctx_.Send and looks the result up with Get.
// Tables keep their contents within a test, so some cases build on an earlier load.
class LoaderInstrumentsTest : public LoaderTest {
 protected:
  LoaderInstrumentsTest() {
    AddExchange("F1", "SHFE");
    AddExchange("F2", "DCE");
    AddExchange("F3", "CZCE");
    AddExchange("F5", "CFFEX");
    AddExchange("S1", "SSE");
    AddExchange("S2", "SZSE");
  }
  // A miss is recorded as a non-fatal failure and yields a zeroed record, so the caller's
  // remaining checks still run and no empty optional is dereferenced. The result is a copy;
  // callers that bind it to a const reference extend its lifetime to the end of their scope.
  SQZFInstrInfoField Get(const char* exchangeId, const char* id) {
    const std::optional<SQZFInstrInfoField> found = Instrument(exchangeId, id);
    if (!found) {
      ADD_FAILURE() << "no instrument " << exchangeId << " " << id;
      return SQZFInstrInfoField{};
    }
    return *found;
  }
};

// Every instrument of the full list, the options and the change records
// carries these.
void ExpectListedFlags(const SQZFInstrInfoField& i) {
  // These values do not come from the scripted rows. Product rows are not checked with this
  // helper, as they leave Code2 at zero.
  EXPECT_EQ('1', i.Code2);
  EXPECT_EQ(1, i.Number8);
  EXPECT_EQ('2', i.Code3);
  EXPECT_EQ('1', i.Code4);
}

TEST_F(LoaderInstrumentsTest, InstrumentListFillsEveryField) {
  office_.Records(6118, {
      // A CFFEX option row: product class 2, underlying text "IO-C".
      Line({{3, "IO2406-C-3600"}, {4, "F5"}, {5, "沪深300期权"}, {6, "IO-C"}, {7, "2"}, {8, "2024"}, {9, "6"},
            {10, "1"}, {11, "2"}, {12, "3"}, {13, "4"}, {14, "100"}, {15, "0.2"}, {16, "20240101"},
            {17, "20240102"}, {18, "20240103"}, {19, "20240104"}, {20, "20240105"}, {21, "1"}, {23, "3600"},
            {24, "C"}, {25, "0"}, {26, "2"}, {27, "5"}, {28, "6"}, {36, "IO2406-C-3600"}}),
      // A CZCE future: the exchange code loses its first digit; f14 × f25.
      Line({{3, "SR2409"}, {4, "F3"}, {5, "白糖"}, {6, "SR"}, {7, "1"}, {14, "10"}, {25, "2"}}),
      // A combination: its product is the code without digits.
      Line({{3, "SP cu2406&cu2407"}, {4, "F1"}, {6, "cu"}, {7, "3"}}),
  });
  ASSERT_TRUE(QryInstruments(ctx_, ctx_.Send).Ok());
  EXPECT_EQ("R||0|6118|8000|other#QZF|u1001|pw|", office_.Requests.front());
  EXPECT_EQ(3u, instruments_.Count());

  const SQZFInstrInfoField& io = Get("CFFEX", "IO2406-C-3600");
  EXPECT_STREQ("F5", io.ExchangeNo);
  EXPECT_STREQ("沪深300期权", io.InstrumentName);
  EXPECT_STREQ("IO2406-C-3600", io.ExchangeInstrumentID);
  EXPECT_STREQ("IO-C", io.ProductID);
  // Row class 2 alone would give '2'; on CFFEX it becomes '6'. The underlying is then cut at the
  // "-", so "IO-C" gives "IO" in Text6 while ProductID keeps the whole text.
  EXPECT_EQ('6', io.Code1);
  EXPECT_STREQ("IO", io.Text6);
  EXPECT_EQ(2024, io.Number1);
  EXPECT_EQ(6, io.Number2);
  EXPECT_EQ(1, io.Number3);
  EXPECT_EQ(4, io.Number6);
  // Number7 is f14 times f25, but here f25 is 0 and the result is still 100, so a zero factor must
  // leave f14 as it is. The SR2409 row shows the product: 10 × 2 = 20. Amount5 holds the plain f25
  // in both cases.
  EXPECT_EQ(100, io.Number7);
  EXPECT_DOUBLE_EQ(0.2, io.Amount1);
  EXPECT_STREQ("20240101", io.Text1);
  EXPECT_STREQ("20240105", io.Text5);
  EXPECT_EQ('1', io.Code5);
  EXPECT_DOUBLE_EQ(3600.0, io.Amount4);
  EXPECT_EQ('1', io.OptionType);  // C through the option-type map
  EXPECT_DOUBLE_EQ(0.0, io.Amount5);
  EXPECT_EQ('2', io.Code6);
  EXPECT_EQ(5, io.Number9);
  EXPECT_EQ(6, io.Number10);
  EXPECT_STREQ("IO2406-C-3600", io.Text7);
  ExpectListedFlags(io);

  const SQZFInstrInfoField& sr = Get("CZCE", "SR2409");
  EXPECT_EQ('1', sr.Code1);
  // The shortening touches ExchangeInstrumentID alone; the record is still found under its full
  // code SR2409.
  EXPECT_STREQ("SR409", sr.ExchangeInstrumentID);
  EXPECT_STREQ("SR", sr.Text6);
  EXPECT_EQ(20, sr.Number7);
  EXPECT_DOUBLE_EQ(2.0, sr.Amount5);

  const SQZFInstrInfoField& sp = Get("SHFE", "SP cu2406&cu2407");
  EXPECT_EQ('3', sp.Code1);
  // ProductID is derived from the instrument code in f3 with its digits dropped, not from f6: "SP
  // cu2406&cu2407" becomes "SP cu&cu". The f6 text "cu" goes to Text6.
  EXPECT_STREQ("SP cu&cu", sp.ProductID);
  EXPECT_STREQ("cu", sp.Text6);
}

TEST_F(LoaderInstrumentsTest, InstrumentListProductClasses) {
  struct Case {
    const char* cls;
    const char* exchangeNo;
    char code;
  };
  // The exchange matters for class 2: '2' on F1, '6' on F5. Classes 3 and 5 share '3', and an
  // unknown or empty class gives 0 but the row is still stored. Class 4 becomes '7' and, unlike
  // '2' and '6', keeps "AB-C" whole in Text6.
  const Case cases[] = {{"1", "F1", '1'}, {"2", "F1", '2'}, {"2", "F5", '6'}, {"3", "F1", '3'},
                        {"5", "F1", '3'}, {"4", "F1", '7'}, {"7", "F1", '8'}, {"9", "F1", 0}, {"", "F1", 0}};
  std::vector<std::string> rows;
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    // The index in the code gives each row a key of its own, so no case overwrites another and the
    // loop below can find its record again.
    rows.push_back(Line({{3, "X" + std::to_string(i)}, {4, cases[i].exchangeNo}, {6, "AB-C"}, {7, cases[i].cls}}));
  }
  office_.Records(6118, rows);
  ASSERT_TRUE(QryInstruments(ctx_, ctx_.Send).Ok());
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    SCOPED_TRACE(i);
    const SQZFInstrInfoField& x =
        Get(std::strcmp(cases[i].exchangeNo, "F5") == 0 ? "CFFEX" : "SHFE", ("X" + std::to_string(i)).c_str());
    EXPECT_EQ(cases[i].code, x.Code1);
    // Only options take the part before "-" as their underlying.
    EXPECT_STREQ(x.Code1 == '2' || x.Code1 == '6' ? "AB" : "AB-C", x.Text6);
  }
}

TEST_F(LoaderInstrumentsTest, DamagedRowsAreSkippedAndTheRestKept) {
  // The first two rows have no instrument code in f3 and are dropped. The third has an unknown
  // exchange number, and the last ends after f4; both have a code and are kept, which makes two
  // records.
  office_.Records(6118, {"A|||", Line({{4, "F1"}, {7, "1"}}), Line({{3, "ag2406"}, {4, "F9"}, {7, "1"}}),
                         "A|||cu2406|F1|"});
  ASSERT_TRUE(QryInstruments(ctx_, ctx_.Send).Ok());
  EXPECT_EQ(2u, instruments_.Count());
  // An unknown exchange number leaves the exchange code empty.
  SQZFInstrInfoField wanted{};
  // ExchangeID stays empty in the search key, matching how a row with an unknown exchange number
  // is stored.
  std::strcpy(wanted.InstrumentID, "ag2406");
  SQZFInstrInfoField found;
  ASSERT_TRUE(instruments_.Find(wanted, &found));
  EXPECT_STREQ("", found.ExchangeID);
  EXPECT_STREQ("F9", found.ExchangeNo);
  EXPECT_STREQ("cu2406", Get("SHFE", "cu2406").InstrumentID);
}

TEST_F(LoaderInstrumentsTest, ProductsKeepOnlyStockExchangesAndTheirTicks) {
  // f3 exchange number, f5 code, f6 name, f7 multiplier, f14 class, f20 tick.
  office_.Records(6168, {Line({{3, "S1"}, {5, "510050"}, {6, "50ETF"}, {7, "10"}, {14, "5"}, {20, "0.5"}}),
                         Line({{3, "S2"}, {5, "159919"}, {6, "300ETF"}, {7, "10"}, {14, "6"}, {20, "0.5"}}),
                         Line({{3, "S1"}, {5, "600000"}, {7, "7"}, {14, "4"}, {20, "0.25"}}),
                         Line({{3, "S1"}, {5, "000001"}, {7, "7"}, {14, "1"}, {20, "0.25"}}),
                         Line({{3, "F1"}, {5, "cu"}, {14, "4"}})});
  const SLoaderResult r = QryProducts(ctx_, ctx_.Send);
  ASSERT_TRUE(r.Ok());
  // After the login header this query sends one empty field and then "a"; the combination and
  // option queries send three empty fields before it.
  EXPECT_EQ("R||0|6168|8000|other#QZF|u1001|pw||a|", office_.Requests.front());
  // Four of the five rows remain: the F1 row belongs to SHFE, which is not a stock exchange.
  EXPECT_EQ(4u, instruments_.Count());
  const SQZFInstrInfoField& etf = Get("SSE", "510050");
  EXPECT_EQ('8', etf.Code1);
  // For class 5 the row's tick 0.5 and multiplier 10 do not come through unchanged: 0.001 and 100
  // are expected. Class 6 likewise gets 0.01 instead of its 0.5, while class 4 below keeps the
  // row's 0.25 and 7.
  EXPECT_DOUBLE_EQ(0.001, etf.Amount1);
  EXPECT_EQ(100, etf.Number7);
  EXPECT_STREQ("50ETF", etf.InstrumentName);
  EXPECT_STREQ("510050", etf.ExchangeInstrumentID);
  EXPECT_EQ(1, etf.Number8);
  EXPECT_EQ(0, etf.Code2);
  EXPECT_DOUBLE_EQ(0.01, Get("SZSE", "159919").Amount1);
  EXPECT_EQ('1', Get("SSE", "600000").Code1);
  EXPECT_EQ(7, Get("SSE", "600000").Number7);
  EXPECT_DOUBLE_EQ(0.25, Get("SSE", "600000").Amount1);
  // Row class 1 has no product class here, so Code1 is 0, yet the instrument is stored.
  EXPECT_EQ(0, Get("SSE", "000001").Code1);
  EXPECT_FALSE(Instrument("SHFE", "cu"));
}

TEST_F(LoaderInstrumentsTest, CombinationsAreClassThreeWithUnitNumbers) {
  // f3 exchange number, f6 code, f7 name, f14 tick.
  office_.Records(6105, {Line({{3, "F2"}, {6, "SP a2405&a2409"}, {7, "豆一价差"}, {14, "1"}})});
  ASSERT_TRUE(QryCombInstruments(ctx_, ctx_.Send).Ok());
  EXPECT_EQ("R||0|6105|8000|other#QZF|u1001|pw||||a|", office_.Requests.front());
  const SQZFInstrInfoField& sp = Get("DCE", "SP a2405&a2409");
  EXPECT_STREQ("豆一价差", sp.InstrumentName);
  // Derived as in the full list, by dropping the digits of the code: "SP a2405&a2409" gives "SP
  // a&a".
  EXPECT_STREQ("SP a&a", sp.ProductID);
  EXPECT_EQ('3', sp.Code1);
  EXPECT_DOUBLE_EQ(1.0, sp.Amount1);
  // The row carries none of these numbers; the loader sets them to 1 itself.
  EXPECT_EQ(1, sp.Number7);
  EXPECT_EQ(1, sp.Number4);
  EXPECT_EQ(1, sp.Number6);
  EXPECT_EQ(1, sp.Number8);
  EXPECT_STREQ("", sp.ExchangeInstrumentID);
}

TEST_F(LoaderInstrumentsTest, OptionsByExchangeAndDeliveryMonth) {
  // f3 exchange number, f5 code, f6 name, f7 multiplier, f10 month, f13 underlying,
  // f22 class, f24 option type, f25 strike, f29 stock product, f46 Amount5.
  const auto row = [](const char* no, const char* code, const char* cls, const char* month) {
    // The values 11, 32, 33 and 34 repeat their field numbers, so a number read from a
    // neighbouring position shows up in the checks.
    return Line({{3, no}, {5, code}, {6, "n"}, {7, "10"}, {10, month}, {11, "11"}, {13, "m2409"}, {15, "0.5"},
                 {21, "1"}, {22, cls}, {24, "P"}, {25, "3000"}, {27, "t2"}, {28, "t3"}, {29, "510050"},
                 {32, "32"}, {33, "33"}, {34, "34"}, {35, "t4"}, {36, "t5"}, {46, "4.5"}});
  };
  // The months cover the forms of f10: "2406" and "202406" both give 2024 and 6, "0000" gives 0
  // and 0, and "2413" keeps the year 2024 but gets month 0 because 13 is no month.
  office_.Records(6018, {row("F2", "m2409-C-3000", "2", "2406"), row("F2", "m2409-P-3000", "2", "0000"),
                         row("F2", "m2413-P-3000", "2", "2413"), row("F5", "IO2406-C-3600", "2", "2406"),
                         row("S1", "10007000", "2", "202406"), row("F3", "SR2409", "1", "2409")});
  ASSERT_TRUE(QryOptionInstruments(ctx_, ctx_.Send).Ok());
  EXPECT_EQ("R||0|6018|8000|other#QZF|u1001|pw||||a|", office_.Requests.front());

  const SQZFInstrInfoField& m = Get("DCE", "m2409-C-3000");
  EXPECT_EQ('2', m.Code1);
  EXPECT_EQ(2024, m.Number1);
  EXPECT_EQ(6, m.Number2);
  EXPECT_STREQ("m2409", m.ProductID);
  EXPECT_STREQ("m2409", m.Text6);
  EXPECT_EQ(33, m.Number3);
  EXPECT_EQ(34, m.Number4);
  EXPECT_EQ(11, m.Number5);
  EXPECT_EQ(32, m.Number6);
  EXPECT_EQ(10, m.Number7);
  EXPECT_DOUBLE_EQ(0.5, m.Amount1);
  // This list has no source for Text1, so it stays empty while Text2 to Text5 are filled.
  EXPECT_STREQ("", m.Text1);
  EXPECT_STREQ("t2", m.Text2);
  EXPECT_STREQ("t5", m.Text5);
  EXPECT_EQ('2', m.OptionType);
  EXPECT_DOUBLE_EQ(3000.0, m.Amount4);
  EXPECT_DOUBLE_EQ(4.5, m.Amount5);
  EXPECT_STREQ("510050", m.Text7);
  ExpectListedFlags(m);

  EXPECT_EQ(0, Get("DCE", "m2409-P-3000").Number1);
  EXPECT_EQ(0, Get("DCE", "m2409-P-3000").Number2);
  EXPECT_EQ(2024, Get("DCE", "m2413-P-3000").Number1);
  EXPECT_EQ(0, Get("DCE", "m2413-P-3000").Number2);
  EXPECT_EQ('6', Get("CFFEX", "IO2406-C-3600").Code1);

  // The same f22 class 2 becomes '7' on a stock exchange. ProductID then comes from f29 instead of
  // f13, while Text6 still takes the underlying from f13.
  const SQZFInstrInfoField& etf = Get("SSE", "10007000");
  EXPECT_EQ('7', etf.Code1);
  EXPECT_STREQ("510050", etf.ProductID);
  EXPECT_STREQ("m2409", etf.Text6);
  EXPECT_EQ(2024, etf.Number1);
  EXPECT_EQ(6, etf.Number2);

  const SQZFInstrInfoField& sr = Get("CZCE", "SR2409");
  EXPECT_EQ('1', sr.Code1);
  EXPECT_STREQ("SR409", sr.ExchangeInstrumentID);
}

// A change record: f5 1 removes, f6 exchange number, f7 code, f8 name, f9
// multiplier, f11 product, f13 tick, f18 class, f20 option type, f40/f41 year
// and month.
std::string Change(const char* remove, const char* no, const char* code, const char* cls = "2") {
  return Line({{5, remove}, {6, no}, {7, code}, {8, "名"}, {9, "5"}, {11, "cu-x"}, {13, "10"}, {17, "1"}, {18, cls},
               {20, "C"}, {21, "70000"}, {23, "t2"}, {25, "cu2406C70000"}, {28, "28"}, {29, "29"}, {30, "30"},
               {31, "31"}, {33, "t3"}, {39, "1.5"}, {40, "2024"}, {41, "6"}, {42, "t1"}, {43, "t4"}, {44, "t5"},
               {46, "46"}, {47, "47"}});
}

TEST_F(LoaderInstrumentsTest, ChangesAreLoadedRemovedAndHandedOnForTheCache) {
  // old1 is loaded first so that the removal record below has something to delete; without it, the
  // later check for its absence would prove nothing.
  office_.Records(6118, {Line({{3, "old1"}, {4, "F1"}, {7, "1"}})});
  ASSERT_TRUE(QryInstruments(ctx_, ctx_.Send).Ok());
  ASSERT_TRUE(Instrument("SHFE", "old1"));

  const std::vector<std::string> changes = {Change("0", "F1", "cu2406C70000"), Change("1", "F1", "old1"),
                                            Change("0", "F3", "SR2409", "1")};
  office_.Records(6218, changes);
  EXPECT_EQ(EInstrumentSync::kReloadAll, QryInstrumentChanges(ctx_, ctx_.Send, "20261201", "000123"));
  // Index 2, because the 6118 query and the fetch of its single record went out before. The two
  // arguments of the call follow the login header in the order given.
  EXPECT_EQ("R||0|6218|8000|other#QZF|u1001|pw|20261201|000123|a|", office_.Requests[2]);
  EXPECT_FALSE(Instrument("SHFE", "old1"));

  const SQZFInstrInfoField& cu = Get("SHFE", "cu2406C70000");
  EXPECT_STREQ("名", cu.InstrumentName);
  EXPECT_EQ('2', cu.Code1);
  // The full text stays in ProductID; Text6 is cut at the "-" because this is an option.
  EXPECT_STREQ("cu-x", cu.ProductID);
  EXPECT_STREQ("cu", cu.Text6);
  EXPECT_EQ(2024, cu.Number1);
  EXPECT_EQ(6, cu.Number2);
  EXPECT_EQ(30, cu.Number3);
  EXPECT_EQ(31, cu.Number4);
  EXPECT_EQ(28, cu.Number5);
  EXPECT_EQ(29, cu.Number6);
  EXPECT_EQ(5, cu.Number7);
  EXPECT_DOUBLE_EQ(10.0, cu.Amount1);
  EXPECT_STREQ("t1", cu.Text1);
  EXPECT_STREQ("t2", cu.Text2);
  EXPECT_STREQ("t3", cu.Text3);
  EXPECT_STREQ("t4", cu.Text4);
  EXPECT_STREQ("t5", cu.Text5);
  EXPECT_EQ('1', cu.Code5);
  EXPECT_DOUBLE_EQ(70000.0, cu.Amount4);
  EXPECT_EQ('1', cu.OptionType);
  EXPECT_DOUBLE_EQ(1.5, cu.Amount5);
  EXPECT_EQ(46, cu.Number9);
  EXPECT_EQ(47, cu.Number10);
  EXPECT_STREQ("cu2406C70000", cu.Text7);
  ExpectListedFlags(cu);
  EXPECT_STREQ("SR409", Get("CZCE", "SR2409").ExchangeInstrumentID);
  EXPECT_STREQ("cu-x", Get("CZCE", "SR2409").Text6);  // futures keep the whole text

  // Every change goes on to the cache, the last one marked.
  ASSERT_EQ(3u, saved_.size());
  // The saved text is the unchanged row, the removal of old1 included, so the cache can repeat the
  // same steps. InstanceNo 3 comes from the context, and IsLast runs 0, 0, 1.
  for (std::size_t i = 0; i < saved_.size(); ++i) {
    EXPECT_EQ(3, saved_[i].InstanceNo);
    EXPECT_EQ(6218, saved_[i].FunctionNo);
    EXPECT_EQ(2001, saved_[i].RequestID);
    EXPECT_EQ(i == 2 ? 1 : 0, saved_[i].IsLast);
    EXPECT_EQ(changes[i], saved_[i].Text);
  }
  EXPECT_EQ(0, cacheResets_);
}

TEST_F(LoaderInstrumentsTest, ChangeQueryOutcomesChooseThePath) {
  struct Case {
    const char* name;
    std::string answer;
    bool sendFails;
    EInstrumentSync path;
    int resets;
  };
  // Zero changes or a failed send give kReloadAll and leave the cache alone. A refusal or an empty
  // answer gives kKeepCache with one cache reset.
  const Case cases[] = {
      {"no changes", Line({{3, "Y"}, {4, "0"}}), false, EInstrumentSync::kReloadAll, 0},
      {"refused", Line({{3, "N"}, {4, "5"}, {5, "x"}}), false, EInstrumentSync::kKeepCache, 1},
      {"empty answer", "", false, EInstrumentSync::kKeepCache, 1},
      {"not sent", "", true, EInstrumentSync::kReloadAll, 0},
  };
  AddExchange("F1", "SHFE");
  office_.Records(6118, {Line({{3, "kept"}, {4, "F1"}, {7, "1"}})});
  ASSERT_TRUE(QryInstruments(ctx_, ctx_.Send).Ok());
  // Baseline taken after "kept" was fetched. The comparison at the end shows that none of the four
  // outcomes fetched a record.
  const int fetches = Sent(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cacheResets_ = 0;
    // Failures scripted for one case must not leak into the next, and the reset counter starts
    // again from zero for the same reason.
    office_.ClearFailures();
    office_.Answer(6218, c.answer);
    if (c.sendFails) office_.FailSend(6218, -3);
    EXPECT_EQ(c.path, QryInstrumentChanges(ctx_, ctx_.Send, "", ""));
    EXPECT_EQ(c.resets, cacheResets_);
    // Whatever the outcome, the change query itself does not empty the instrument table.
    EXPECT_TRUE(Instrument("SHFE", "kept"));
  }
  EXPECT_EQ(fetches, Sent(0));
}

TEST_F(LoaderInstrumentsTest, FullLoadRunsTheFourListsAndFailsOnTheFirstFailure) {
  const auto script = [this] {
    office_.Records(6118, {Line({{3, "cu2406"}, {4, "F1"}, {7, "1"}})});
    office_.Records(6168, {Line({{3, "S1"}, {5, "510050"}, {14, "5"}})});
    office_.Records(6105, {Line({{3, "F2"}, {6, "SP a2405&a2409"}})});
    office_.Records(6018, {Line({{3, "F2"}, {5, "m2409-C-3000"}, {22, "2"}})});
  };
  script();
  SLoaderResult r = LoadAllInstruments(ctx_, ctx_.Send);
  ASSERT_TRUE(r.Ok()) << r.Step << " " << r.Code;
  EXPECT_TRUE(loaded_);
  std::vector<int> queries;
  for (int f : office_.Functions) {
    // Function 0 is a record fetch; leaving it out keeps just the order of the list queries.
    if (f != 0) queries.push_back(f);
  }
  EXPECT_EQ((std::vector<int>{6118, 6168, 6105, 6018}), queries);
  EXPECT_EQ(4u, instruments_.Count());

  struct Case {
    int failing;
    std::vector<int> sent;
  };
  // The expected queries grow by one list per case, because the load stops at the first refused
  // list and does not send the later ones.
  const Case cases[] = {{6118, {6118}}, {6168, {6118, 6168}}, {6105, {6118, 6168, 6105}},
                        {6018, {6118, 6168, 6105, 6018}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    // Scripting all four lists again undoes the refusal of the preceding case. The refusal has to
    // come after it, or the good answer would replace it.
    script();
    office_.Answer(c.failing, Line({{3, "N"}, {4, "77"}, {5, "x"}}));
    office_.Functions.clear();
    // The successful load above left the flag true, so it is lowered here; otherwise the check
    // below could not tell an old flag from a new one.
    loaded_ = false;
    r = LoadAllInstruments(ctx_, ctx_.Send);
    // A failed list is a failed load, whichever it is: no "loaded" flag.
    EXPECT_EQ(77, r.Code);
    // The code is the back office's own 77, but the failure text is the same for whichever list
    // failed.
    EXPECT_STREQ("合约查询失败", r.Failure);
    EXPECT_FALSE(loaded_);
    queries.clear();
    for (int f : office_.Functions) {
      if (f != 0) queries.push_back(f);
    }
    EXPECT_EQ(c.sent, queries);
  }
}

}  // namespace
