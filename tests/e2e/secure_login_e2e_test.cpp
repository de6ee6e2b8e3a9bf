// The second login (60111) end to end: the record the extension interface
// queues, put on queue 1 here; the alias lookup on the query channel, the
// secure login through the component on the trade channel, the
// synchronisation chain, OnRspUserLogin and state 4; its refusals; the
// re-login by step 9 after a dropped line; two instances at once; Release
// ending the component. After every road the process log shows no password,
// key password or token.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "QZTradeApiStructVoc.h"
#include "api/trader_api_impl.h"
#include "api/trader_api_mgr.h"
#include "comm/comm_wrappers.h"
#include "runtime/api_log.h"
#include "securelogin/cvl_api.h"
#include "securelogin/cvl_paths.h"
#include "tests/e2e/e2e_program.h"
#include "tests/e2e/flow_file_reader.h"
#include "tests/runtime/log_reader.h"
#include "tests/runtime/scratch_dir.h"
#include "tools/simfront/login_chain_scenario.h"
#include "tools/simfront/secure_steps.h"
#include "tools/simfront/sim_front.h"

namespace {

constexpr char kAlias[] = "trader@example.com";
constexpr char kInvestor[] = "10001";
constexpr char kAliasPassword[] = "email-pw-55";
constexpr char kPathField[] = "PATH-7781";
// A [SupplierPolicy] row gives a supplier number and then a policy number. Row 3=2,1 joins
// supplier 2 (GSDT) with policy 1 (plain), which is why kGsdtPlainOrdinal is 3. Row 2 is GSDT too,
// but with the certificate policy, and row 1 belongs to the other supplier.
constexpr char kPolicy[] =
    "[SafePolicy]\n1=plain\n2=certificate\n"
    "[SafeSupplier]\n1=Other,OTHER,1\n2=Plain,GSDT,1\n"
    "[SupplierPolicy]\n1=1,1\n2=2,2\n3=2,1\n";
constexpr int kGsdtPlainOrdinal = 3;

// A program whose flow folder (and so its process log) outlives it.
class SecureProgram {
 public:
  // dir_ is declared before program_, so the folder exists when the program is made and goes after
  // it. The keep flag leaves the files in place when the program ends, for the log and the flow to
  // be read.
  SecureProgram() : program_(std::make_unique<e2e::Program>(dir_.path(), /*keep=*/true)) {}

  e2e::Program& operator*() { return *program_; }
  e2e::Program* operator->() { return program_.get(); }
  CTraderApiImpl* instance() { return static_cast<CTraderApiImpl*>(program_->api()); }
  CTraderDataMgr& data() { return *instance()->GetDataMgr(); }

  // Queues the second login as ReqQZEMailLogin makes it and waits for the
  // next answer.
  e2e::LoginAnswer SecondLogin(const std::string& alias, int requestId) {
    SQZFMsgField record;
    std::memset(&record, 0, sizeof record);
    // The request queue is shared by all instances in the process, so the record has to say whose
    // login it is.
    record.InstanceNo = instance()->GetInstanceNo();
    record.FunctionNo = kFnExtLogin;
    record.RequestID = requestId;
    record.IsLast = 1;
    std::snprintf(record.RspInfo.ErrorMsg, sizeof record.RspInfo.ErrorMsg, "%s", "正确");
    CQZEMailLoginField request;
    std::memset(&request, 0, sizeof request);
    e2e::Copy(request.BrokerID, e2e::kBroker);
    e2e::Copy(request.EMailUser, alias);
    e2e::Copy(request.Password, kAliasPassword);
    e2e::Copy(request.Text1, kPathField);
    // The copy below is by raw size, so a request that outgrew the record area has to stop the
    // build and not overwrite the fields behind it.
    static_assert(sizeof request <= sizeof record.Record, "the record area holds the request");
    std::memcpy(record.Record, &request, sizeof request);
    std::snprintf(record.Text, sizeof record.Text,
                  "R|%s|%d|6011|%s||||%s|1|1||20091204|%d.%d.%d.%d||||||||||%s@%d@%d|", "", requestId, "", "", 2,
                  4, 10331, 0, alias.c_str(), instance()->GetChannelNo(), 4711);
    if (!CTraderApiMgr::GetInstance()->GetQueue(kQueueTradeReq)->Push(record, 3000)) return e2e::LoginAnswer();
    // answers_ counts the logins queued so far, and the wait is for that total: the second call
    // waits for answer 2 and cannot be satisfied by the first one. This holds as long as the
    // logins of one program are made one after another.
    if (!program_->spi().WaitAnswers(++answers_)) return e2e::LoginAnswer();
    return program_->spi().LastAnswer();
  }

  const std::string& dir() const { return dir_.path(); }

  // Releases the program and returns every line of the process log.
  std::vector<std::string> ReleaseAndReadLog() {
    // The path is taken while the instance is alive. The reading waits until the program is gone,
    // so that the lines written during the release are among those checked. The program cannot be
    // used after this call.
    const std::string path = ApiLog().FilePath();
    program_.reset();
    return ReadLog(path).Texts();
  }

 private:
  ScratchDir dir_;
  std::unique_ptr<e2e::Program> program_;
  int answers_ = 0;
};

// Gives each test its own policy file and, through StartFront, its own back office. The base
// folder is state outside the fixture, so TearDown sets it again before base_ is removed.
class SecureLoginEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // The stream is a temporary and closes at the end of this statement, so the policy is complete
    // on disk before the component is pointed at the folder.
    std::ofstream(base_.slash() + "Carvellan.ini") << kPolicy;
    CvlSetBaseFolder(base_.path().c_str());
  }
  void TearDown() override {
    front_.reset();
    CvlSetBaseFolder("");
  }
  // Makes a new back office each time, so Refuse and the reading of steps or tokens have to come
  // after it. Install lays the secure steps over the login chain, which knows two aliases, one for
  // each program of the two-instance test.
  void StartFront(simfront::LoginChainOptions options = simfront::LoginChainOptions()) {
    office_ = std::make_shared<simfront::SecureBackOffice>();
    simfront::LoginChainScenario chain(options);
    chain.Alias(kAlias, kInvestor).Alias("second@example.com", "20002");
    front_ = std::make_unique<simfront::Front>(office_->Install(chain.Build()));
    ASSERT_TRUE(front_->Start());
  }
  // Call it after the logins, since the tokens are collected from the back office at this moment.
  // The path field is searched without the alias, which finds the joined key password as well. An
  // empty log fails, because it would prove nothing.
  void ExpectNoSecret(const std::vector<std::string>& log) const {
    ASSERT_FALSE(log.empty());
    std::vector<std::string> secrets = {kAliasPassword, kPathField};
    for (const std::string& token : office_->Tokens()) secrets.push_back(token);
    for (const std::string& line : log) {
      for (const std::string& secret : secrets) EXPECT_EQ(std::string::npos, line.find(secret)) << line;
    }
  }

  ScratchDir base_;
  std::shared_ptr<simfront::SecureBackOffice> office_;
  std::unique_ptr<simfront::Front> front_;
};

TEST_F(SecureLoginEndToEnd, TheAliasTheSecureLoginAndTheChainReachStateFour) {
  StartFront();
  SecureProgram program;
  ASSERT_TRUE(program->Connect({front_->Port()}));
  const e2e::LoginAnswer answer = program.SecondLogin(kAlias, 21);
  ASSERT_TRUE(answer.delivered);
  EXPECT_EQ(0, answer.code) << answer.text;
  EXPECT_TRUE(answer.hadRecord);
  EXPECT_EQ(21, answer.requestId);
  EXPECT_STREQ(kInvestor, answer.record.UserID);
  EXPECT_EQ(kSessionSynchronised, program.data().GetConnectState());
  EXPECT_EQ(kLoginSecure, program.data().GetSecureLoginMode());
  EXPECT_EQ(kGsdtPlainOrdinal, program.data().GetSecureLoginPolicy());
  EXPECT_EQ(std::string(kAlias) + "\\" + kPathField, program.data().GetSecureLoginPath());

  // One secure step, number 2, was enough for a first login.
  ASSERT_EQ((std::vector<std::string>{"2"}), office_->Steps());
  const simfront::SecureStepSeen step = office_->Seen().back();
  EXPECT_EQ(kInvestor, step.Field(6));                                 // found by the alias
  EXPECT_EQ(std::string(kAlias) + "\\" + kPathField, step.Field(18));  // the key password
  EXPECT_EQ("GSDT", step.Field(21));
  EXPECT_EQ(CommLocalMacAddress(), step.Field(1));
  EXPECT_TRUE(e2e::Received(*front_, 6029));
  ExpectNoSecret(program.ReleaseAndReadLog());

  // The login answer opened the session's private flow, without the
  // request's password.
  const std::vector<e2e::FlowRecord> flow = e2e::ReadPrivateFlow(program.dir(), kInvestor);
  ASSERT_FALSE(flow.empty());
  // The first record of the flow is the login answer. Its alias is checked along with the blank
  // password, to show that the password alone was cleared and the record is not simply empty.
  EXPECT_EQ(kFnExtLogin, flow[0].record.FunctionNo);
  CQZEMailLoginField kept;
  std::memcpy(&kept, flow[0].record.Record, sizeof kept);
  EXPECT_STREQ("", kept.Password);
  EXPECT_STREQ(kAlias, kept.EMailUser);
}

TEST_F(SecureLoginEndToEnd, RefusalsAnswerOnceWithACodeAndLeaveStateThree) {
  StartFront();
  // Makes the back office refuse step 2, so the alias lookup succeeds and the failure comes from
  // the secure login itself.
  office_->Refuse(2, 1003, "密码错误");
  SecureProgram program;
  ASSERT_TRUE(program->Connect({front_->Port()}));

  const e2e::LoginAnswer refused = program.SecondLogin(kAlias, 22);
  ASSERT_TRUE(refused.delivered);
  EXPECT_EQ(1003, refused.code);
  EXPECT_EQ("密码错误", refused.text);
  EXPECT_FALSE(refused.hadRecord);
  EXPECT_EQ(kSessionFrontFound, program.data().GetConnectState());
  // A refused login has to put the mode back to plain as well as leave the state at front found,
  // so that the next attempt starts afresh, as the one below does.
  EXPECT_EQ(kLoginPlain, program.data().GetSecureLoginMode());

  // The step count is taken between the two attempts, so the comparison below covers the unknown
  // alias alone. That login ends at the lookup, with code 3 and its own text.
  const std::size_t steps = office_->Steps().size();
  const e2e::LoginAnswer unknown = program.SecondLogin("nobody@example.com", 23);
  ASSERT_TRUE(unknown.delivered);
  EXPECT_EQ(3, unknown.code);
  EXPECT_EQ("该邮箱号取不到对应客户号", unknown.text);
  EXPECT_EQ(steps, office_->Steps().size());  // nothing reached the component
  EXPECT_EQ(kSessionFrontFound, program.data().GetConnectState());
  ExpectNoSecret(program.ReleaseAndReadLog());
}

TEST_F(SecureLoginEndToEnd, WithoutTheTraderSidesPolicyNothingIsSentAndTheCodeIsNotZero) {
  // Replaces the file from SetUp before any program exists. What remains is a single row for
  // supplier OTHER, so no row fits GSDT, the policy ordinal stays at -1 and the login fails before
  // a step is sent.
  std::ofstream(base_.slash() + "Carvellan.ini") << "[SafePolicy]\n1=plain\n[SafeSupplier]\n1=O,OTHER,1\n"
                                                   "[SupplierPolicy]\n1=1,1\n";
  StartFront();
  SecureProgram program;
  ASSERT_TRUE(program->Connect({front_->Port()}));
  const e2e::LoginAnswer answer = program.SecondLogin(kAlias, 24);
  ASSERT_TRUE(answer.delivered);
  EXPECT_EQ(kCvlFailed, answer.code);
  EXPECT_NE("", answer.text);
  EXPECT_TRUE(office_->Steps().empty());
  EXPECT_EQ(-1, program.data().GetSecureLoginPolicy());
  EXPECT_EQ(kSessionFrontFound, program.data().GetConnectState());
}

TEST_F(SecureLoginEndToEnd, ADroppedLineIsLoggedInAgainByStepNineWithTheToken) {
  simfront::LoginChainOptions options;
  options.ShortPath = true;
  StartFront(options);
  SecureProgram program;
  ASSERT_TRUE(program->Connect({front_->Port()}));
  ASSERT_EQ(0, program.SecondLogin(kAlias, 25).code);
  // Taken before the line drops, so that it is surely the token of the first login and not one
  // issued later.
  const std::string token = office_->Tokens().back();

  std::shared_ptr<simfront::Session> trade = e2e::LoggedInSession(*front_);
  ASSERT_NE(trade, nullptr);
  trade->Drop();
  ASSERT_TRUE(program->spi().WaitDisconnected());
  // The count includes the first connection, so 2 means that the front was found again after the
  // drop.
  ASSERT_TRUE(program->spi().WaitConnected(2));
  // The mode has changed before the program asks for anything. It is what makes the next login go
  // by step 9 with the kept token.
  EXPECT_EQ(kLoginSecureRelogin, program.data().GetSecureLoginMode());

  const e2e::LoginAnswer again = program.SecondLogin(kAlias, 26);
  ASSERT_TRUE(again.delivered);
  EXPECT_EQ(0, again.code) << again.text;
  EXPECT_EQ(kSessionSynchronised, program.data().GetConnectState());
  const simfront::SecureStepSeen relogin = office_->Seen().back();
  EXPECT_EQ("9", relogin.Field(14));
  EXPECT_EQ(token, relogin.Field(22));
  EXPECT_EQ(kInvestor, relogin.Field(6));
  // The whole list is compared, so a second disconnection notice would fail here too.
  EXPECT_EQ(program->spi().DisconnectReasons(), std::vector<int>({0x2002}));
  ExpectNoSecret(program.ReleaseAndReadLog());
}

TEST_F(SecureLoginEndToEnd, TwoInstancesLogInSecurelyAtOnceAndReleaseEndsTheComponentWithTheLast) {
  simfront::LoginChainOptions options;
  options.ShortPath = true;
  StartFront(options);
  SecureProgram first;
  SecureProgram second;
  ASSERT_TRUE(first->Connect({front_->Port()}));
  // Both programs are connected before either thread starts, so the two logins can overlap. Each
  // thread uses its own program and writes its own answer, and the joins come before the answers
  // are read.
  ASSERT_TRUE(second->Connect({front_->Port()}));
  e2e::LoginAnswer a;
  e2e::LoginAnswer b;
  std::thread one([&] { a = first.SecondLogin(kAlias, 31); });
  std::thread two([&] { b = second.SecondLogin("second@example.com", 32); });
  one.join();
  two.join();
  EXPECT_EQ(0, a.code) << a.text;
  EXPECT_EQ(0, b.code) << b.text;
  EXPECT_STREQ(kInvestor, a.record.UserID);
  EXPECT_STREQ("20002", b.record.UserID);
  EXPECT_EQ(kSessionSynchronised, first.data().GetConnectState());
  EXPECT_EQ(kSessionSynchronised, second.data().GetConnectState());
  ASSERT_EQ(2u, office_->Tokens().size());

  SSecureLoginPolicyList list;
  // The order of the two releases is the point of the test. After the first the list still holds
  // the three [SupplierPolicy] rows; after the second the call succeeds again but the count is 0.
  first.ReleaseAndReadLog();
  ASSERT_EQ(1, CVL_GetCVLpolicyList(&list));
  EXPECT_EQ(3u, list.Count);  // the second session still uses the component
  ExpectNoSecret(second.ReleaseAndReadLog());
  ASSERT_EQ(1, CVL_GetCVLpolicyList(&list));
  EXPECT_EQ(0u, list.Count);  // ended with the last
}

}  // namespace
