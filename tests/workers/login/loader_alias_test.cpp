// The investor behind an alias, asked on the query channel of a session.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "comm/comm_wrappers.h"
#include "comm/line_fields.h"
#include "session/queues/msg_queues.h"
#include "session/datamgr/trader_data_mgr.h"
#include "tests/runtime/scratch_dir.h"
#include "tests/workers/loopback_front.h"
#include "workers/core/answer_line.h"
#include "workers/login/investor_alias.h"

namespace {

constexpr char kLoginText[] = "R|mac|1|6011|8000||||10.0.0.1|1|1||20091204|2.4.10331.0||||||||||a@b.c@0@1|";

class LoaderAliasTest : public ::testing::Test {
 protected:
  // Only the broker is set and the rest is zeroed, so a user id or password read back later was
  // put there by the lookup.
  LoaderAliasTest() {
    SQZFLoginInfoField login;
    std::memset(&login, 0, sizeof login);
    std::strcpy(login.BrokerID, "8000");
    mgr_.SetLoginInfo(login);
  }
  // Starts the front and points the session's current front at it.
  void Serve(const simfront::LoginChainScenario& chain) {
    ASSERT_TRUE(loopback_.Start(chain));
    SQZFFrontAddressField front;
    std::memset(&front, 0, sizeof front);
    std::strcpy(front.Host, "127.0.0.1");
    front.Port = loopback_.Front().Port();
    mgr_.SetCurrentFront(front);
  }
  SQZFMsgField Message(const char* alias) {
    SQZFMsgField message;
    std::memset(static_cast<void*>(&message), 0, sizeof message);
    message.FunctionNo = 60111;
    CQZEMailLoginField request;
    std::memset(&request, 0, sizeof request);
    std::strcpy(request.BrokerID, "8000");
    std::strcpy(request.EMailUser, alias);
    std::strcpy(request.Password, "s3cret");
    std::memcpy(message.Record, &request, sizeof request);
    std::strcpy(message.Text, kLoginText);
    return message;
  }
  // Goes by what reached the front, so a request refused before sending counts as none.
  std::vector<std::string> Sent(int function) {
    std::vector<std::string> out;
    for (const std::string& line : loopback_.Front().RequestLog()) {
      if (LineField(line.c_str(), 3) == std::to_string(function)) out.push_back(line);
    }
    return out;
  }

  LoopbackFront loopback_;
  ScratchDir dir_;
  SQZFSessionField session_{};  // trade channel 0: the query channel is 511
  CMsgQueues queues_;
  // Declared last because it takes the addresses of the session and the queues and the directory's
  // path; it is also destroyed before them.
  CTraderDataMgr mgr_{&session_, dir_.path().c_str(), &queues_};
};

TEST_F(LoaderAliasTest, FindsTheInvestorAndMakesTheLoginBlock) {
  Serve(simfront::LoginChainScenario().Alias("a@b.c", "u2002"));
  SQZFMsgField message = Message("a@b.c");
  EXPECT_EQ("u2002", QueryInvestorByAlias(mgr_, CommTradeChannel(), message));
  EXPECT_EQ(0, message.RspInfo.ErrorID);

  const std::vector<std::string> logins = Sent(6011);
  ASSERT_EQ(1u, logins.size());
  // Field 11 is empty in kLoginText, so the 2 is written on the way to the front, while the date
  // in field 12 passes through unchanged.
  EXPECT_EQ("2", LineField(logins[0].c_str(), 11));
  EXPECT_EQ("20091204", LineField(logins[0].c_str(), 12));
  const std::vector<std::string> queries = Sent(6029);
  ASSERT_EQ(1u, queries.size());
  EXPECT_EQ("8000", LineField(queries[0].c_str(), 4));
  EXPECT_EQ("a@b.c", LineField(queries[0].c_str(), 10));
  EXPECT_NE(5, CommGetStatus(511));  // closed again for the queries' own login

  SQZFLoginInfoField login;
  mgr_.GetLoginInfo(&login);
  EXPECT_STREQ("8000", login.BrokerID);
  EXPECT_STREQ("u2002", login.UserID);
  // The password appears nowhere in the text, so it can only come from the request record.
  EXPECT_STREQ("s3cret", login.Password);
  EXPECT_STREQ("", login.ProductInfo);
  EXPECT_EQ("u2002", LineField(message.Text, 6));
  EXPECT_EQ("a@b.c@0@1", LineField(message.Text, 23));
}

TEST_F(LoaderAliasTest, EveryStepRunsAndTheLastFailureStaysInTheRecord) {
  struct Case {
    const char* name;
    const char* alias;
    bool refuseLogin;
    const char* investor;
    int code;
    std::size_t queries;
  };
  // The last failing step decides the code: a refused login alone leaves 1003, but an unknown
  // alias after it replaces that with 1. An alias holding the field separator is never sent, hence
  // no query at all.
  const Case cases[] = {
      {"unknown alias", "x@y.z", false, "", 1, 1},
      {"alias with a separator", "a|b", false, "", kAnswerWithoutCode, 0},
      // The alias is asked for whatever the login gave; the login's error stays.
      {"login refused", "a@b.c", true, "u2002", 1003, 1},
      {"login refused and unknown alias", "x@y.z", true, "", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    simfront::LoginChainScenario chain;
    chain.Alias("a@b.c", "u2002");
    if (c.refuseLogin) chain.FailStep(6011, 1003, "拒绝");
    // The query count is compared per case, so each start has to begin with an empty request log.
    Serve(chain);
    SQZFMsgField message = Message(c.alias);
    EXPECT_EQ(c.investor, QueryInvestorByAlias(mgr_, CommTradeChannel(), message));
    EXPECT_EQ(c.code, message.RspInfo.ErrorID);
    EXPECT_EQ(c.queries, Sent(6029).size());
    EXPECT_EQ(c.investor, LineField(message.Text, 6));
    SQZFLoginInfoField login;
    mgr_.GetLoginInfo(&login);
    // The manager is shared by all cases. The last case expects an empty user id although the case
    // before it stored u2002, so a failed lookup must overwrite the old one.
    EXPECT_STREQ(c.investor, login.UserID);
    CommCleanUp();
  }
}

}  // namespace
