// The trader queries end to end: through the public interface, the
// query-request thread on the query channel's own connection, the simulated
// front's answers and the query-reply thread, to the program's callbacks.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

#include "tests/e2e/e2e_program.h"
#include "tools/simfront/trading_front.h"

namespace {

using e2e::Answer;
using e2e::Program;

// A query record of the login's broker and investor, the rest zero.
template <typename Record>
Record Asking() {
  Record r;
  std::memset(&r, 0, sizeof r);
  e2e::Copy(r.BrokerID, e2e::kBroker);
  e2e::Copy(r.InvestorID, e2e::kUser);
  return r;
}

// The sessions the front's request log shows for a function.
std::vector<int> SessionsOf(simfront::Front& front, int function) {
  std::vector<int> sessions;
  for (const simfront::Request& r : front.Requests()) {
    if (r.Function == function) sessions.push_back(r.Session);
  }
  return sessions;
}


class QueryEndToEnd : public ::testing::Test {
 protected:
  // A program logged in against a trading front (long path unless short).
  void LogIn(simfront::LoginChainOptions options = simfront::LoginChainOptions(), int limitFill = 0) {
    trading_ = std::make_unique<simfront::TradingFront>(options, limitFill);
    ASSERT_TRUE(trading_->front.Start());
    program_ = std::make_unique<Program>();
    ASSERT_TRUE(program_->ok());
    ASSERT_TRUE(program_->Connect({trading_->front.Port()}));
    const e2e::LoginAnswer login = program_->Login();
    ASSERT_TRUE(login.delivered);
    ASSERT_EQ(login.code, 0) << login.text;
  }
  QuazmereAPI::CVarneObluTraderApi& Api() { return *program_->api(); }
  e2e::ProgramSpi& Spi() { return program_->spi(); }

  // The answers of request `id` once its last one came.
  std::vector<Answer> AnswersOf(int id) {
    EXPECT_TRUE(Spi().WaitLastAnswer(id)) << "no last answer for request " << id;
    return Spi().Answers(id);
  }

  std::unique_ptr<simfront::TradingFront> trading_;
  std::unique_ptr<Program> program_;
};

TEST_F(QueryEndToEnd, PositionsComeOnTheQueryChannelToTheQueryReplyThread) {
  LogIn();
  auto query = Asking<CVarneObluQryInvestorPositionField>();
  ASSERT_EQ(Api().ReqQryInvestorPosition(&query, 31), 0);
  const std::vector<Answer> answers = AnswersOf(31);
  ASSERT_EQ(answers.size(), 3u);
  for (std::size_t i = 0; i < answers.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(answers[i].name, "OnRspQryInvestorPosition");
    EXPECT_EQ(answers[i].thread, "CTraderRspQryThread");
    EXPECT_EQ(answers[i].code, 0);
    EXPECT_EQ(answers[i].isLast, i == 2);
    const auto p = answers[i].As<CVarneObluInvestorPositionField>();
    EXPECT_STREQ(p.InstrumentID, trading_->chain.FutureCodes()[i].c_str());
    EXPECT_EQ(p.Number2, 3 + static_cast<int>(i) + 2);  // f7 + f9
    EXPECT_EQ(p.Number11, 2);                           // f20 + f21
  }
  // On the query channel's own connection, which logged in once.
  const std::vector<int> sessions = SessionsOf(trading_->front, 6014);
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_NE(sessions[0], SessionsOf(trading_->front, 6250).front());
}

}  // namespace
