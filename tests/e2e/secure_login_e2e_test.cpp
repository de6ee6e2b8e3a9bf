// The second login (60111) end to end: ReqQZEMailLogin of the
// further-requests interface; the alias lookup on the query channel, the
// secure login through the component on the trade channel, the
// synchronisation chain, OnRspUserLogin and state 4; its refusals; the
// re-login by step 9 after a dropped line; two instances at once; Release
// ending the component. After every road the process log shows no password,
// key password or token.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "QZTradeApiStructVoc.h"
#include "api/trader_api_impl.h"
#include "comm/comm_wrappers.h"
#include "securelogin/cvl_api.h"
#include "tests/e2e/e2e_program.h"
#include "tests/e2e/flow_file_reader.h"
#include "tests/e2e/secure_program.h"
#include "tools/simfront/login_chain_scenario.h"
#include "tools/simfront/secure_steps.h"

namespace {

using secure_e2e::kAlias;
using secure_e2e::kGsdtPlainOrdinal;
using secure_e2e::kInvestor;
using secure_e2e::kPathField;
using secure_e2e::SecureProgram;

using SecureLoginEndToEnd = secure_e2e::SecureFrontTest;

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
  EXPECT_EQ(kFnExtLogin, flow[0].record.FunctionNo);
  CQZEMailLoginField kept;
  std::memcpy(&kept, flow[0].record.Record, sizeof kept);
  EXPECT_STREQ("", kept.Password);
  EXPECT_STREQ("", kept.Text1);  // the secret half of the key password
  EXPECT_STREQ(kAlias, kept.EMailUser);
  ExpectNoSecretInFiles(program.dir());
}

TEST_F(SecureLoginEndToEnd, RefusalsAnswerOnceWithACodeAndLeaveStateThree) {
  StartFront();
  office_->Refuse(2, 1003, "密码错误");
  SecureProgram program;
  ASSERT_TRUE(program->Connect({front_->Port()}));

  const e2e::LoginAnswer refused = program.SecondLogin(kAlias, 22);
  ASSERT_TRUE(refused.delivered);
  EXPECT_EQ(1003, refused.code);
  EXPECT_EQ("密码错误", refused.text);
  EXPECT_FALSE(refused.hadRecord);
  EXPECT_EQ(kSessionFrontFound, program.data().GetConnectState());
  EXPECT_EQ(kLoginPlain, program.data().GetSecureLoginMode());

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
  const std::string token = office_->Tokens().back();

  ASSERT_TRUE(DropTradeLine(program));
  EXPECT_EQ(kLoginSecureRelogin, program.data().GetSecureLoginMode());

  const e2e::LoginAnswer again = program.SecondLogin(kAlias, 26);
  ASSERT_TRUE(again.delivered);
  EXPECT_EQ(0, again.code) << again.text;
  EXPECT_EQ(kSessionSynchronised, program.data().GetConnectState());
  const simfront::SecureStepSeen relogin = office_->Seen().back();
  EXPECT_EQ("9", relogin.Field(14));
  EXPECT_EQ(token, relogin.Field(22));
  EXPECT_EQ(kInvestor, relogin.Field(6));
  EXPECT_EQ(program->spi().DisconnectReasons(), std::vector<int>({0x2002}));
  ExpectNoSecret(program.ReleaseAndReadLog());
  ExpectNoSecretInFiles(program.dir());
}

TEST_F(SecureLoginEndToEnd, TwoInstancesLogInSecurelyAtOnceAndReleaseEndsTheComponentWithTheLast) {
  simfront::LoginChainOptions options;
  options.ShortPath = true;
  StartFront(options);
  SecureProgram first;
  SecureProgram second;
  ASSERT_TRUE(first->Connect({front_->Port()}));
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
  first.ReleaseAndReadLog();
  ASSERT_EQ(1, CVL_GetCVLpolicyList(&list));
  EXPECT_EQ(3u, list.Count);  // the second session still uses the component
  ExpectNoSecret(second.ReleaseAndReadLog());
  ASSERT_EQ(1, CVL_GetCVLpolicyList(&list));
  EXPECT_EQ(0u, list.Count);  // ended with the last
}

}  // namespace
