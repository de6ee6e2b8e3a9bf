// The loaders in login order against the simulated front, over loopback and
// through the trader-side wrappers, as the login chain runs them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "comm/comm_wrappers.h"
#include "comm/line_fields.h"
#include "session/fields/field_utils.h"
#include "tests/workers/login/loader_fixture.h"
#include "tests/workers/loopback_front.h"
#include "tools/simfront/login_chain_scenario.h"
#include "tools/simfront/sim_front.h"
#include "workers/login/login_loaders.h"
#include "workers/login/login_sync_binding.h"

namespace {

constexpr int kChannel = 0;

// Runs the loaders over a real loopback connection. LogIn starts the scripted front and keeps its
// login answer in login_, Synchronise takes the day and time from that answer and drives the
// loaders, and Functions reads back from the front which requests arrived and in what order. LogIn
// must therefore come before the other two.
class LoaderSequenceTest : public ::testing::Test, public LoaderSession {
 protected:
  void SetUp() override {
    loopback_ = std::make_unique<LoopbackFront>();
    Wire(ChannelSend(CommTradeChannel(), kChannel));
  }
  // Destroying the LoopbackFront cleans up the wrappers before it drops the front, so the client
  // side stops first. front_ dangles from here until the next LogIn.
  void TearDown() override { loopback_.reset(); }

  // A fresh session for the next case of a table.
  void Restart() {
    // The connection goes down before the session is reset, and SetUp wires the sender again
    // afterwards, since each case needs its own front and request log.
    TearDown();
    ResetSession();
    SetUp();
  }

  // Starts the front and logs the trade channel in; the login answer stays
  // in login_.
  void LogIn(const simfront::LoginChainScenario& chain) {
    ASSERT_TRUE(loopback_->Start(chain));
    // Taken only after Start, which creates the Front; before that there is nothing to point to.
    front_ = &loopback_->Front();
    ASSERT_EQ(0, CommStartConnect(kChannel));
    // Fields are counted from 0 and split at the bars, so 6011, the function number, is field 3
    // here as in every later request.
    const std::string login = "R|0|1|6011|8000|other#QZF|u1001|pw||1|1|1||||||||||||";
    ASSERT_EQ(0, CommOpen(kChannel, "127.0.0.1", front_->Port(), 0, "", 0, "", "", login.c_str(), login_))
        << login_;
  }

  // The login chain's synchronisation steps, in its order; the name of the
  // failed step (its code in failedCode_), or "" when all passed.
  std::string Synchronise() {
    // Cleared first so that a run that passes does not show the code of an earlier one.
    failedCode_ = 0;
    const std::string failed = RunSteps();
    return failed;
  }
  // Keeps the code and hands back the step's name, so RunSteps can leave from any step with one
  // return.
  std::string Fail(const SLoaderResult& r) {
    failedCode_ = r.Code;
    return r.Step;
  }
  std::string RunSteps() {
    const std::string day = LineField(login_, 8);
    const std::string time = LineField(login_, 44);
    // A failure here is not reported as a failed step; it only selects the long path, which is why
    // 9901 can follow 6250 in the request log.
    const bool shortPath = QrySystemInfo(ctx_, day.c_str(), time.c_str()).Ok();
    if (shortPath) {
      // With sequenced push the short path ends after 6250; without it the exchanges are still
      // asked for with 6038.
      if (ctx_.Values.SequencedPush != 0) return "";
      const SLoaderResult r = QryExchanges(ctx_);
      return r.Ok() ? "" : Fail(r);
    }
    // The order matters: QryExchangeTimes matches its offsets to exchanges by market code, so
    // QryExchanges must have stored them already. The first failure ends the chain.
    for (auto* step : {&QrySystemParams, &QryExchanges, &QryExchangeTimes}) {
      const SLoaderResult r = step(ctx_);
      if (!r.Ok()) return Fail(r);
    }
    if (QryInstrumentChanges(ctx_, ctx_.Send, "", "") == EInstrumentSync::kReloadAll) {
      // Without the clear, instruments that came with the changes would remain beside the full
      // load.
      instruments_.Clear();
      const SLoaderResult r = LoadAllInstruments(ctx_, ctx_.Send);
      if (!r.Ok()) return Fail(r);
    } else {
      // Here the instruments on hand are kept, so only combinations (6105) and products (6168) are
      // queried again.
      for (auto* step : {&QryCombInstruments, &QryProducts}) {
        const SLoaderResult r = step(ctx_, ctx_.Send);
        if (!r.Ok()) return Fail(r);
      }
      // Set by hand because LoadAllInstruments is not run on this branch, and only once both
      // queries have passed.
      loaded_ = true;
    }
    const SLoaderResult codes = QryTradingCodes(ctx_);
    if (!codes.Ok()) return Fail(codes);
    // The result is not looked at, so a refused 6042 would not make the chain fail.
    QryAccountRegisters(ctx_);
    return "";
  }

  // The function numbers the front received, fetches left out.
  std::vector<int> Functions() const {
    std::vector<int> out;
    for (const std::string& line : front_->RequestLog()) {
      // "R||0|6250|8000|" gives 6250, while a fetch such as "R||0|0|8000|" gives 0 and is dropped.
      const int f = std::atoi(LineField(line.c_str(), 3).c_str());
      if (f != 0) out.push_back(f);
    }
    return out;
  }
  bool HasInstrument(const std::string& exchangeId, const std::string& code) {
    SQZFInstrInfoField wanted{};
    std::strcpy(wanted.ExchangeID, exchangeId.c_str());
    std::strcpy(wanted.InstrumentID, code.c_str());
    SQZFInstrInfoField found;
    // The exchange is compared again on the record found, so a match on the instrument code alone
    // would not count.
    return instruments_.Find(wanted, &found) && exchangeId == found.ExchangeID;
  }

  std::unique_ptr<LoopbackFront> loopback_;
  simfront::Front* front_ = nullptr;
  char login_[kCommReplySize] = {};
  int failedCode_ = 0;
};

TEST_F(LoaderSequenceTest, LongPathWithChangesLoadsEverything) {
  simfront::LoginChainOptions options;
  options.InstrumentCount = 12;
  options.SequencedPush = true;
  options.SystemMode = 3;
  const simfront::LoginChainScenario chain(options);
  LogIn(chain);
  // The login answer carries the session values where the chain reads them.
  EXPECT_EQ("20270104", LineField(login_, 8));
  EXPECT_EQ("1", LineField(login_, 14));
  EXPECT_EQ("cache-tag", LineField(login_, 23));
  EXPECT_EQ("3", LineField(login_, 38));
  EXPECT_EQ("17", LineField(login_, 41));
  EXPECT_EQ("welcome", LineField(login_, 43));
  EXPECT_EQ("09:00:00", LineField(login_, 44));
  ASSERT_EQ("", Synchronise());

  // The order is checked too. 9901 to 6037 fill session values, exchanges and times, 6218 asks for
  // changes, 6118, 6168, 6105 and 6018 make up the full load, and 6040 and 6042 close the chain.
  EXPECT_EQ((std::vector<int>{6011, 6250, 9901, 6038, 6030, 6037, 6218, 6118, 6168, 6105, 6018, 6040, 6042}),
            Functions());
  EXPECT_EQ(0, ctx_.Values.SyncBy6250);
  EXPECT_EQ(1, ctx_.Values.SequencedPush);
  EXPECT_EQ(3, ctx_.Values.SystemMode);
  // FrontID holds a hash of the front text, not the text. The long path takes it from the 9901
  // answer, the short path from 6250.
  EXPECT_EQ(BKDRHash(simfront::LoginChainScenario::SystemParamsFrontText()), ctx_.Values.FrontID);
  EXPECT_STREQ("20270104", ctx_.Times.TradingDay);
  EXPECT_STREQ("09:00:00", ctx_.Times.LoginTime);
  EXPECT_STREQ("09:00:05", ctx_.Times.DCETime);
  EXPECT_STREQ("08:59:55", ctx_.Times.CZCETime);
  EXPECT_STREQ("09:00:10", ctx_.Times.FFEXTime);

  EXPECT_EQ(simfront::LoginChainScenario::Exchanges().size(), exchanges_.Count());  // the closed one left out
  const auto& exchanges = simfront::LoginChainScenario::Exchanges();
  for (std::size_t i = 0; i < 5; ++i) {
    SQZFExchangeInfoField wanted{};
    std::strcpy(wanted.ExchangeNo, exchanges[i].No);
    SQZFExchangeInfoField e;
    ASSERT_TRUE(exchanges_.Find(wanted, &e));
    EXPECT_STREQ(exchanges[i].Id, e.ExchangeID);
    EXPECT_EQ(simfront::LoginChainScenario::ClientCode(exchanges[i]), e.ClientCode);
  }

  // The changes were loaded and handed on, then the full load replaced them.
  EXPECT_EQ(static_cast<std::size_t>(options.ChangeCount), saved_.size());
  EXPECT_FALSE(HasInstrument("SHFE", chain.ChangeCodes()[0]));
  EXPECT_TRUE(loaded_);
  const std::size_t expected =
      static_cast<std::size_t>(options.InstrumentCount + options.ProductCount + options.CombinationCount +
                               options.OptionCount);
  EXPECT_EQ(expected, instruments_.Count());
  const std::vector<std::string> futures = chain.FutureCodes();
  EXPECT_TRUE(HasInstrument("SHFE", futures[0]));
  EXPECT_TRUE(HasInstrument("CZCE", futures[2]));
  EXPECT_TRUE(HasInstrument("SSE", chain.ProductCodes()[0]));
  EXPECT_TRUE(HasInstrument("SZSE", chain.ProductCodes()[1]));
  EXPECT_TRUE(HasInstrument("DCE", chain.CombinationCodes()[0]));
  EXPECT_TRUE(HasInstrument("DCE", chain.OptionCodes()[1]));

  EXPECT_EQ(5u, codes_.Count());
  EXPECT_EQ(static_cast<std::size_t>(options.AccountCount), accounts_.Count());
}

TEST_F(LoaderSequenceTest, LongPathWithoutChangesKeepsTheCacheAndLoadsTheRest) {
  simfront::LoginChainOptions options;
  options.Changes = simfront::InstrumentChanges::kRefused;
  const simfront::LoginChainScenario chain(options);
  LogIn(chain);
  ASSERT_EQ("", Synchronise());
  // 6118 and 6018 are absent, and 6105 now comes before 6168, the reverse of the full load.
  EXPECT_EQ((std::vector<int>{6011, 6250, 9901, 6038, 6030, 6037, 6218, 6105, 6168, 6040, 6042}), Functions());
  EXPECT_EQ(1, cacheResets_);
  EXPECT_TRUE(saved_.empty());
  EXPECT_EQ(static_cast<std::size_t>(options.ProductCount + options.CombinationCount), instruments_.Count());
  EXPECT_EQ(0, ctx_.Values.SequencedPush);
}

TEST_F(LoaderSequenceTest, ShortPathAsksOnlyForTheExchangesUnlessPushesAreSequenced) {
  for (const bool sequenced : {false, true}) {
    SCOPED_TRACE(sequenced);
    simfront::LoginChainOptions options;
    options.ShortPath = true;
    options.SequencedPush = sequenced;
    options.SystemMode = 2;
    LogIn(simfront::LoginChainScenario(options));
    ASSERT_EQ("", Synchronise());
    const std::vector<int> expected =
        sequenced ? std::vector<int>{6011, 6250} : std::vector<int>{6011, 6250, 6038};
    EXPECT_EQ(expected, Functions());
    EXPECT_EQ(1, ctx_.Values.SyncBy6250);
    EXPECT_EQ(sequenced ? 1 : 0, ctx_.Values.SequencedPush);
    EXPECT_EQ(2, ctx_.Values.SystemMode);
    EXPECT_EQ(BKDRHash(simfront::LoginChainScenario::SystemInfoFrontText()), ctx_.Values.FrontID);
    EXPECT_STREQ("09:00:05", ctx_.Times.DCETime);
    // Holds for the sequenced case as well, where 6038 is never sent: the records of 6250 already
    // fill the exchanges.
    EXPECT_EQ(simfront::LoginChainScenario::Exchanges().size(), exchanges_.Count());
    EXPECT_EQ(0u, instruments_.Count());
    Restart();
  }
}

TEST_F(LoaderSequenceTest, EachFailingStepStopsTheChainWithItsCode) {
  struct Case {
    int function;
    const char* step;
  };
  // 6030 and 6037 are both sent by QryExchangeTimes and so report the same step. 6218 and 6042 are
  // not listed because a refusal of either does not stop the chain.
  const Case cases[] = {{9901, "QrySystemParams"}, {6038, "QryExchanges"},  {6030, "QryExchangeTimes"},
                        {6037, "QryExchangeTimes"}, {6118, "QryInstruments"}, {6018, "QryOptionInstruments"},
                        {6040, "QryTradingCodes"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    simfront::LoginChainScenario chain;
    chain.FailStep(c.function, 1201, "拒绝");
    LogIn(chain);
    EXPECT_EQ(c.step, Synchronise());
    EXPECT_EQ(1201, failedCode_);
    const std::vector<int> sent = Functions();
    // The refused request is the last one in the log, which proves that no later step was sent.
    EXPECT_EQ(c.function, sent.back());
    // Only bites for 6118: when the first query of the full load is refused, loaded_ must stay
    // false.
    EXPECT_FALSE(c.function == 6118 && loaded_);
    Restart();
  }
}

TEST_F(LoaderSequenceTest, FrontAnswersTheTopicStepAndTheQueryChannelLogin) {
  simfront::LoginChainScenario chain;
  chain.TopicRows(6145, {"o1|", "o2|"}).FailQueryLogin(1003, "查询通道拒绝");
  LogIn(chain);
  char answer[kCommReplySize];
  ASSERT_EQ(0, CommSend(kChannel, "R||0|5457|8000|other#QZF|u1001|pw|", answer));
  EXPECT_EQ("Y", LineField(answer, 3));
  ASSERT_EQ(0, CommSend(kChannel, "R||0|6026|8000|other#QZF|u1001|pw|", answer));
  EXPECT_EQ("0", LineField(answer, 4));
  // Field 4 of the answer is the number of rows waiting; the request with function 0 below then
  // fetches the first, whose own fields start at field 3.
  ASSERT_EQ(0, CommSend(kChannel, "R||0|6145|8000|other#QZF|u1001|pw|", answer));
  ASSERT_EQ("2", LineField(answer, 4));
  ASSERT_EQ(0, CommSend(kChannel, "R||0|0|8000|other#QZF|u1001|pw|", answer));
  EXPECT_EQ("o1", LineField(answer, 3));

  // The query channel's own login is refused; the trade channel stays in.
  const int query = 511 - kChannel;
  ASSERT_EQ(0, CommStartConnect(query));
  const std::string login = "R|0|1|6011|8000|other#QZF|u1001|pw||1|1|1||||||||||||";
  char reply[kCommReplySize] = {};
  // The return value is left unchecked because the refusal is read from the reply text, fields 3
  // and 4.
  CommOpen(query, "127.0.0.1", front_->Port(), 0, "", 0, "", "", login.c_str(), reply);
  EXPECT_EQ("N", LineField(reply, 3)) << reply;
  EXPECT_EQ("1003", LineField(reply, 4));
  ASSERT_EQ(0, CommSend(kChannel, "R||0|6013|8000|other#QZF|u1001|pw|", answer));
  EXPECT_EQ("Y", LineField(answer, 3));
}

}  // namespace
