// The query channel of a session that logged in through the second login,
// end to end: the first query logs the query channel's own connection in
// through the secure-login component (the second login's key password and
// policy), and the query is answered there; a refused login of the query
// channel answers the query with its code and the next query logs in again;
// after a lost line and the re-login of the trade channel, the query channel
// logs in again by step 9. After every road neither the process log nor any
// file the library wrote shows a password, key password or token, not even
// a late answer carrying a token that the library drops.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "QZTradeApi.h"
#include "tests/e2e/e2e_program.h"
#include "tests/e2e/secure_program.h"
#include "tools/simfront/login_chain_scenario.h"
#include "tools/simfront/secure_steps.h"
#include "tools/simfront/sim_front.h"
#include "tools/simfront/sim_session.h"

namespace {

using secure_e2e::kAlias;
using secure_e2e::kInvestor;
using secure_e2e::SecureProgram;

constexpr char kStaleToken[] = "TK-STALE-CANARY-9";

// An answer that is not the one awaited (another request's sequence word),
// carrying a token in field 39 as a login answer does.
std::string StaleLoginAnswer() { return "A|||Y|1|正确|" + std::string(33, '|') + kStaleToken + "|"; }

class SecureQueryEndToEnd : public secure_e2e::SecureFrontTest {
 protected:
  // A front that answers the queries; with staleFirst the first position
  // query is answered late, after a stale answer with a token.
  void StartQueryFront(bool staleFirst = false) {
    StartFront(simfront::LoginChainOptions(), /*answerQueries=*/true, [this, staleFirst](simfront::Scenario& s) {
      if (!staleFirst) return;
      const simfront::Handler positions = s.HandlerOf(6014);
      s.On(6014, [this, positions](const simfront::Request& r) {
        simfront::Answer answer = positions(r);
        if (staleSent_.exchange(true)) return answer;
        std::shared_ptr<simfront::Session> session = front_->SessionAt(r.Session, 1000);
        if (session != nullptr) session->SendData(StaleLoginAnswer(), r.Sequence + 1000);
        return answer.Delay(300);
      });
    });
  }

  // A position query of the investor; its answers once the last came.
  std::vector<e2e::Answer> Positions(SecureProgram& program, int requestId) {
    CVarneObluQryInvestorPositionField query;
    std::memset(&query, 0, sizeof query);
    e2e::Copy(query.BrokerID, e2e::kBroker);
    e2e::Copy(query.InvestorID, kInvestor);
    if (program->api()->ReqQryInvestorPosition(&query, requestId) != 0) return {};
    EXPECT_TRUE(program->spi().WaitLastAnswer(requestId)) << "no last answer for request " << requestId;
    return program->spi().Answers(requestId);
  }

  // The sessions the front saw a function on.
  std::vector<int> SessionsOf(int function) const {
    std::vector<int> sessions;
    for (const simfront::Request& r : front_->Requests()) {
      if (r.Function == function) sessions.push_back(r.Session);
    }
    return sessions;
  }

  static void ExpectPositions(const std::vector<e2e::Answer>& answers) {
    ASSERT_EQ(answers.size(), 3u);
    for (std::size_t i = 0; i < answers.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(answers[i].name, "OnRspQryInvestorPosition");
      EXPECT_EQ(answers[i].code, 0) << answers[i].text;
      EXPECT_TRUE(answers[i].hadRecord());
      EXPECT_EQ(answers[i].isLast, i == 2);
    }
  }

  std::atomic<bool> staleSent_{false};
};

TEST_F(SecureQueryEndToEnd, AQueryIsAnsweredOnTheQueryChannelsOwnSecureLogin) {
  StartQueryFront(/*staleFirst=*/true);
  SecureProgram program;
  ASSERT_TRUE(program->Connect({front_->Port()}));
  ASSERT_EQ(0, program.SecondLogin(kAlias, 21).code);

  ExpectPositions(Positions(program, 31));
  // The trade channel's secure login, then the query channel's own.
  ASSERT_EQ((std::vector<std::string>{"2", "2"}), office_->Steps());
  const std::vector<simfront::SecureStepSeen> seen = office_->Seen();
  const std::vector<int> sessions = SessionsOf(6014);
  ASSERT_FALSE(sessions.empty());
  for (int session : sessions) EXPECT_EQ(seen[1].Session, session);
  EXPECT_NE(seen[0].Session, seen[1].Session);
  EXPECT_EQ(kInvestor, seen[1].Field(6));
  EXPECT_EQ(secure_e2e::KeyPassword(), seen[1].Field(18));
  EXPECT_EQ("GSDT", seen[1].Field(21));
  EXPECT_EQ("3", seen[1].Field(11));

  // A second query goes out on the logged-in channel without a new login.
  ExpectPositions(Positions(program, 32));
  EXPECT_EQ(2u, office_->Steps().size());

  const std::vector<std::string> log = program.ReleaseAndReadLog();
  bool loggedIn = false;
  bool dropped = false;
  for (const std::string& line : log) {
    loggedIn = loggedIn || line.find("CVL_Login4Qry return yes") != std::string::npos;
    dropped = dropped || line.find("丢弃一个序号不对的应答包") != std::string::npos;
  }
  EXPECT_TRUE(loggedIn);
  EXPECT_TRUE(dropped) << "the stale answer reached the log, so the check below means something";
  ExpectNoSecret(log, {kStaleToken});
  ExpectNoSecretInFiles(program.dir(), {kStaleToken});
}

TEST_F(SecureQueryEndToEnd, ARefusedQueryChannelLoginAnswersTheQueryAndTheNextQueryLogsInAgain) {
  StartQueryFront();
  SecureProgram program;
  ASSERT_TRUE(program->Connect({front_->Port()}));
  ASSERT_EQ(0, program.SecondLogin(kAlias, 21).code);

  office_->Refuse(2, 1003, "密码错误");
  const std::vector<e2e::Answer> refused = Positions(program, 41);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].name, "OnRspQryInvestorPosition");
  EXPECT_EQ(refused[0].code, 1003);
  EXPECT_EQ(refused[0].text, "密码错误");
  EXPECT_FALSE(refused[0].hadRecord());
  EXPECT_TRUE(refused[0].isLast);
  EXPECT_TRUE(SessionsOf(6014).empty()) << "nothing was asked on a channel that is not logged in";

  office_->Allow(2);
  ExpectPositions(Positions(program, 42));
  EXPECT_EQ((std::vector<std::string>{"2", "2", "2"}), office_->Steps());
  const std::vector<simfront::SecureStepSeen> seen = office_->Seen();
  EXPECT_EQ(SessionsOf(6014), std::vector<int>({seen[2].Session}));
  EXPECT_NE(seen[1].Session, seen[2].Session) << "the refused connection was closed";

  ExpectNoSecret(program.ReleaseAndReadLog());
  ExpectNoSecretInFiles(program.dir());
}

// After a lost line the trade channel logs in again by step 9; so does the
// query channel at the next query: with its own token when it had logged in
// before, else with the trade channel's (the same customer's login).
TEST_F(SecureQueryEndToEnd, AfterALostLineTheQueryChannelLogsInAgainByStepNine) {
  for (bool queriedBefore : {true, false}) {
    SCOPED_TRACE(queriedBefore ? "queried before the line was lost" : "first query after it");
    StartQueryFront();
    SecureProgram program;
    ASSERT_TRUE(program->Connect({front_->Port()}));
    ASSERT_EQ(0, program.SecondLogin(kAlias, 21).code);
    if (queriedBefore) ExpectPositions(Positions(program, 51));

    ASSERT_TRUE(DropTradeLine(program));
    EXPECT_EQ(kLoginSecureRelogin, program.data().GetSecureLoginMode());
    const e2e::LoginAnswer again = program.SecondLogin(kAlias, 52);
    ASSERT_EQ(0, again.code) << again.text;

    ExpectPositions(Positions(program, 53));
    const std::vector<simfront::SecureStepSeen> seen = office_->Seen();
    const simfront::SecureStepSeen& trade9 = seen[seen.size() - 2];
    const simfront::SecureStepSeen& query9 = seen.back();
    EXPECT_EQ("9", trade9.Step);
    EXPECT_EQ("9", query9.Step);
    EXPECT_NE(trade9.Session, query9.Session);
    EXPECT_EQ(SessionsOf(6014).back(), query9.Session);
    EXPECT_EQ(kInvestor, query9.Field(6));
    // Either way the second token issued: the query channel's own from its
    // first login, or the trade channel's from its re-login.
    ASSERT_GE(office_->Tokens().size(), 2u);
    EXPECT_EQ(office_->Tokens()[1], query9.Field(22));

    ExpectNoSecret(program.ReleaseAndReadLog());
    ExpectNoSecretInFiles(program.dir());
  }
}

}  // namespace
