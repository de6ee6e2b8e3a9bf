// The loaders of the session values, the exchanges and the clock times.
#include <gtest/gtest.h>

#include <string>

#include "session/fields/field_utils.h"
#include "tests/workers/login/loader_fixture.h"
#include "workers/login/login_loaders.h"

namespace {

using LoaderSessionTest = LoaderTest;

// A 6250 answer: field 5 the system mode, 6 the front text, 7 the push text;
// records: f3 exchange code, f4 number, f5 market, f6 clock offset (s).
std::string SystemInfoAnswer(int records, const std::string& push) {
  // The count in field 4 is passed separately from the records, so a test can announce more than
  // it supplies.
  return Line({{3, "Y"}, {4, std::to_string(records)}, {5, "2"}, {6, "front-a"}, {7, push}});
}

TEST_F(LoaderSessionTest, SystemInfoStoresSessionValuesExchangesAndClockTimes) {
  struct Case {
    const char* push;
    int sequenced;
  };
  // Only the exact text "PA5457=YES" sets the flag. A further item after it gives 0, so this field
  // is not read as a list, unlike the items of 9901.
  for (const Case c : {Case{"PA5457=YES", 1}, Case{"PA5457=NO", 0}, Case{"", 0}, Case{"PA5457=YES,X=1", 0}}) {
    SCOPED_TRACE(c.push);
    office_.Answer(6250, SystemInfoAnswer(3, c.push),
                   {Line({{3, "sfe"}, {4, "F1"}, {5, "M1"}, {6, "45"}}),
                    Line({{3, "czce"}, {4, "F3"}, {5, "M3"}, {6, "-45"}}),
                    Line({{3, "sse"}, {4, "S1"}, {5, "M9"}, {6, "7"}})});
    // Reset so that a flag set by the previous case cannot satisfy this one.
    ctx_.Values = SLoginSyncValues();
    const SLoaderResult r = QrySystemInfo(ctx_, "20261228", "23:59:30");
    ASSERT_TRUE(r.Ok()) << r.Code;
    // One query and three record fetches were sent, so the query is the fourth request from the
    // end.
    EXPECT_EQ("R||0|6250|8000|other#QZF|u1001|pw|", office_.Requests[office_.Requests.size() - 4]);
    EXPECT_EQ(2, ctx_.Values.SystemMode);
    EXPECT_EQ(BKDRHash("front-a"), ctx_.Values.FrontID);
    EXPECT_EQ(c.sequenced, ctx_.Values.SequencedPush);
    EXPECT_EQ(1, ctx_.Values.SyncBy6250);
    EXPECT_STREQ("20261228", ctx_.Times.TradingDay);
    EXPECT_STREQ("23:59:30", ctx_.Times.LoginTime);
    // 23:59:30 plus 45 s passes midnight and wraps to 00:00:15, while TradingDay stays as passed
    // in. The offset of -45 gives 23:58:45.
    EXPECT_STREQ("00:00:15", ctx_.Times.SHFETime);
    EXPECT_STREQ("23:58:45", ctx_.Times.CZCETime);
    // No record for this exchange was sent, so its time stays empty rather than falling back to
    // the login time.
    EXPECT_STREQ("", ctx_.Times.DCETime);
    ASSERT_TRUE(Exchange("F3"));
    // ExchangeID is the mapped upper-case name, while ExchangeCode keeps the text as received.
    EXPECT_STREQ("CZCE", Exchange("F3")->ExchangeID);
    EXPECT_STREQ("czce", Exchange("F3")->ExchangeCode);
    EXPECT_STREQ("M3", Exchange("F3")->MarketCode);
    ASSERT_TRUE(Exchange("S1"));
    EXPECT_STREQ("SSE", Exchange("S1")->ExchangeID);
  }
}

TEST_F(LoaderSessionTest, SystemInfoFailureLeavesNoShortPathFlag) {
  struct Case {
    const char* name;
    std::string answer;
    int failingFunction;  // 6250, 0 (the second fetch) or none (-1)
    int code;
  };
  // A refusal passes on the front's own code, or kAnswerWithoutCode when field 4 is empty; a
  // failed send passes on its -5. The last case announces three records but two exist, so the
  // third fetch comes back empty.
  const Case cases[] = {
      {"refused", Line({{3, "N"}, {4, "2001"}, {5, "不支持"}}), -1, 2001},
      {"refused without code", Line({{3, "N"}, {5, "x"}}), -1, kAnswerWithoutCode},
      {"empty answer", "", -1, kAnswerEmpty},
      {"send fails", SystemInfoAnswer(1, "PA5457=YES"), 6250, -5},
      {"fetch fails", SystemInfoAnswer(2, "PA5457=YES"), 0, -5},
      {"fewer records than announced", SystemInfoAnswer(3, "PA5457=YES"), -1, kAnswerEmpty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Otherwise the send failure set for one case would carry over into the next.
    office_.ClearFailures();
    office_.Answer(6250, c.answer, {Line({{3, "sfe"}, {4, "F1"}, {5, "M1"}, {6, "0"}}),
                                    Line({{3, "dce"}, {4, "F2"}, {5, "M2"}, {6, "0"}})});
    // For fetches the last argument lets one through, so the failure strikes with one record
    // already received.
    if (c.failingFunction >= 0) office_.FailSend(c.failingFunction, -5, c.failingFunction == 0 ? 1 : 0);
    ctx_.Values.SyncBy6250 = 1;  // left from an earlier login
    const SLoaderResult r = QrySystemInfo(ctx_, "20261228", "09:00:00");
    EXPECT_EQ(c.code, r.Code);
    EXPECT_EQ(0, ctx_.Values.SyncBy6250);
    EXPECT_STREQ("09:00:00", ctx_.Times.LoginTime);  // stored before the send
  }
}

TEST_F(LoaderSessionTest, SystemParamsReadTheFrontAndTheItemList) {
  struct Case {
    const char* items;
    int mode;
    int sequenced;
  };
  // SYS_MODE counts only as the first item, so the second case gives mode 0, whereas PA5457 is
  // also found in second place. Its value is case-sensitive, and a name without "=" sets nothing.
  const Case cases[] = {
      {"SYS_MODE=3,PA5457=YES", 3, 1}, {"PA5457=YES,SYS_MODE=2", 0, 1}, {"SYS_MODE=3", 3, 0},
      {"PA5457=yes,OTHER=3", 0, 0},    {"", 0, 0},                      {"SYS_MODE,PA5457", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    office_.Answer(9901, Line({{3, "Y"}, {4, "0"}, {8, "front-b"}, {9, c.items}}));
    ctx_.Values = SLoginSyncValues();
    // Set beforehand so that the 0 expected below shows the long path clearing it.
    ctx_.Values.SyncBy6250 = 1;
    const SLoaderResult r = QrySystemParams(ctx_);
    ASSERT_TRUE(r.Ok());
    // The answer announces 0 records, so no fetch follows and the query is the last request.
    EXPECT_EQ("R||0|9901|8000|other#QZF|u1001|pw|", office_.Requests.back());
    EXPECT_EQ(BKDRHash("front-b"), ctx_.Values.FrontID);
    EXPECT_EQ(c.mode, ctx_.Values.SystemMode);
    EXPECT_EQ(c.sequenced, ctx_.Values.SequencedPush);
    EXPECT_EQ(0, ctx_.Values.SyncBy6250);
  }
  office_.Answer(9901, Line({{3, "N"}, {4, "88"}, {5, "无前置"}}));
  const SLoaderResult r = QrySystemParams(ctx_);
  EXPECT_EQ(88, r.Code);
  EXPECT_STREQ("前置机查询失败", r.Failure);
}

TEST_F(LoaderSessionTest, ExchangesKeepOnlyTheOpenOnesWithAnInterfaceCode) {
  // f3 number, f4 name, f5 code, f6 market, f7 open (1).
  office_.Records(6038, {Line({{3, "F1"}, {4, "上期所"}, {5, "sfe"}, {6, "M1"}, {7, "1"}}),
                         Line({{3, "F2"}, {4, "大商所"}, {5, "dce"}, {6, "M2"}, {7, "0"}}),
                         Line({{3, "F4"}, {4, "x"}, {5, ""}, {6, "M4"}, {7, "1"}}),
                         Line({{3, ""}, {4, "y"}, {5, "ine"}, {6, "M5"}, {7, "1"}}),
                         "A|||F6|short|"});
  const SLoaderResult r = QryExchanges(ctx_);
  ASSERT_TRUE(r.Ok()) << r.Code;
  ASSERT_TRUE(Exchange("F1"));
  EXPECT_STREQ("SHFE", Exchange("F1")->ExchangeID);
  EXPECT_STREQ("上期所", Exchange("F1")->ExchangeName);
  EXPECT_STREQ("M1", Exchange("F1")->MarketCode);
  EXPECT_FALSE(Exchange("F2"));  // closed
  EXPECT_FALSE(Exchange("F4"));  // no code
  EXPECT_FALSE(Exchange("F6"));  // short record: not open
  // Also covers the record with an empty number, which the lookups above do not try.
  EXPECT_EQ(1u, exchanges_.Count());

  office_.Answer(6038, Line({{3, "N"}, {4, "12"}, {5, "x"}}));
  EXPECT_EQ(12, QryExchanges(ctx_).Code);
  office_.Answer(6038, "");
  EXPECT_EQ(kAnswerEmpty, QryExchanges(ctx_).Code);
}

TEST_F(LoaderSessionTest, ExchangeTimesFollowTheMarketCodes) {
  // The exchanges must be stored first: a 6037 record names only a market, and M1 leads to SHFE
  // through this entry.
  AddExchange("F1", "SHFE", "M1");
  AddExchange("F2", "DCE", "M2");
  AddExchange("F9", "SSE", "M9");
  // 6030: f4 trading day, f9 login time; 6037 records: f3 market, f5 offset.
  office_.Answer(6030, Line({{3, "Y"}, {4, "20270104"}, {9, "00:00:10"}}));
  // M7 belongs to no stored exchange; its record is passed over and the query still succeeds.
  office_.Records(6037, {Line({{3, "M1"}, {5, "-20"}}), Line({{3, "M2"}, {5, "3600"}}),
                         Line({{3, "M9"}, {5, "5"}}), Line({{3, "M7"}, {5, "5"}})});
  const SLoaderResult r = QryExchangeTimes(ctx_);
  ASSERT_TRUE(r.Ok()) << r.Code;
  EXPECT_STREQ("20270104", ctx_.Times.TradingDay);
  EXPECT_STREQ("00:00:10", ctx_.Times.LoginTime);
  // 00:00:10 less 20 s wraps back over midnight to 23:59:50; plus 3600 s it is 01:00:10.
  EXPECT_STREQ("23:59:50", ctx_.Times.SHFETime);
  EXPECT_STREQ("01:00:10", ctx_.Times.DCETime);
  EXPECT_STREQ("", ctx_.Times.CZCETime);

  office_.Answer(6030, Line({{3, "N"}, {4, "31"}, {5, "x"}}));
  // An unchanged count shows that a refused 6030 ends the step before the offsets are asked for.
  const int before = Sent(6037);
  const SLoaderResult refused = QryExchangeTimes(ctx_);
  EXPECT_EQ(31, refused.Code);
  EXPECT_STREQ("时间查询失败", refused.Failure);
  EXPECT_EQ(before, Sent(6037));
  // 6030 has to succeed again, or the refusal of 6037 would never be reached.
  office_.Answer(6030, Line({{3, "Y"}, {4, "20270104"}, {9, "00:00:10"}}));
  office_.Answer(6037, Line({{3, "N"}, {4, "32"}}));
  EXPECT_EQ(32, QryExchangeTimes(ctx_).Code);
}

}  // namespace
