// The engine's plain and SMS-token methods, its refusals and its login state
// per connection, against the simulated front.
#include <string>
#include <vector>

#include "tests/securelogin/engine_fixture.h"

namespace cvltest {
namespace {

TEST_F(EngineTest, PlainLoginIsStepTwoAndItsTokenServesTheReLogin) {
  StartFront();
  for (int ordinal : {kPlain, kToken}) {
    SCOPED_TRACE(ordinal);
    const std::size_t before = office_->Seen().size();
    ASSERT_EQ(kCvlSuccess, Login(0, ordinal)) << reply_;
    const std::vector<simfront::SecureStepSeen> seen = office_->Seen();
    ASSERT_EQ(before + 1, seen.size());
    const simfront::SecureStepSeen& step = seen.back();
    EXPECT_EQ("3", step.Field(11));
    EXPECT_EQ("2", step.Field(14));
    EXPECT_EQ("1", step.Field(15));                               // supplier id
    EXPECT_EQ(CVL_TEST_KEY_PASSWORD, step.Field(18));             // the key password
    EXPECT_EQ(ordinal == kPlain ? "1" : "3", step.Field(19));     // the method
    EXPECT_EQ("GSDT", step.Field(21));
    EXPECT_EQ(kPassword, step.Field(7));
    const std::string token = office_->Tokens().back();
    EXPECT_EQ(token, ReplyField(39));
    EXPECT_EQ(5, CommGetStatus(0));

    ASSERT_EQ(kCvlSuccess, ReLogin(0)) << reply_;
    const simfront::SecureStepSeen relogin = office_->Seen().back();
    EXPECT_EQ("9", relogin.Field(14));
    EXPECT_EQ(token, relogin.Field(22));
    EXPECT_EQ(CVL_TEST_KEY_PASSWORD, relogin.Field(18));
    ExpectNoSecretLogged({kPassword, CVL_TEST_KEY_PASSWORD, token, office_->Tokens().back()});
  }
  // The log shows the steps, masked.
  EXPECT_NE("", LogLines::Holding("[CVL][5001-2]请求(CID=0):R|MAC0001|7|6011|8888|other#QZF|10001|******|"));
  EXPECT_NE("", LogLines::Holding("[CVL][5001-9]应答(CID=0):A|"));
}

TEST_F(EngineTest, AnUnknownMethodSendsNothingAndClosesTheConnection) {
  StartFront();
  for (int ordinal : {kUnknownMethod, 99}) {
    ASSERT_EQ(kCvlFailed, Login(0, ordinal));
    EXPECT_EQ(0, std::string(reply_).find("未知类型的安全登录方式:")) << reply_;
    EXPECT_LE(CommGetStatus(0), 2);
  }
  EXPECT_TRUE(office_->Seen().empty());
  EXPECT_NE("", LogLines::Holding("[CVL]未知类型的安全登录方式:"));
}

TEST_F(EngineTest, ARefusedStepClosesTheConnectionAndACommunicationErrorSaysSo) {
  StartFront();
  office_->Refuse(2, 1003, "密码错误");
  ASSERT_EQ(kCvlRefused, Login(0, kPlain));
  EXPECT_EQ("N", ReplyField(3));
  EXPECT_EQ("1003", ReplyField(4));
  EXPECT_LE(CommGetStatus(0), 2);

  const unsigned port = front_->Port();
  front_->Stop();
  CommStartConnect(1);
  const SServerAddrField server = ServerAt(port);
  EXPECT_EQ(kCvlCommError, CVL_Login(1, &server, kCommProtocolWord, nullptr, 0, LoginText().c_str(),
                                     CVL_TEST_KEY_PASSWORD, kPlain, reply_, sizeof reply_, nullptr, 3000));
  EXPECT_EQ(0, std::string(reply_).find("[QZI]")) << reply_;
}

TEST_F(EngineTest, EachConnectionKeepsItsOwnTokenAndItsPartnerMayUseIt) {
  StartFront();
  ASSERT_EQ(kCvlSuccess, Login(0, kPlain));
  const std::string first = office_->Tokens().back();
  ASSERT_EQ(kCvlSuccess, Login(1, kToken, LoginText(kPassword, "20002")));
  const std::string second = office_->Tokens().back();
  ASSERT_NE(first, second);

  ASSERT_EQ(kCvlSuccess, ReLogin(1, LoginText(kPassword, "20002")));
  EXPECT_EQ(second, office_->Seen().back().Field(22));
  EXPECT_EQ("3", office_->Seen().back().Field(19));
  ASSERT_EQ(kCvlSuccess, ReLogin(0));
  EXPECT_EQ(first, office_->Seen().back().Field(22));
  EXPECT_EQ("1", office_->Seen().back().Field(19));
  const std::string renewed = office_->Tokens().back();  // the re-login's answer brought a new one

  // The query channel of connection 0's instance has not logged in itself.
  ASSERT_EQ(kCvlSuccess, ReLogin(511));
  EXPECT_EQ(renewed, office_->Seen().back().Field(22));
  // A connection of neither has nothing to log in again with.
  const std::size_t seen = office_->Seen().size();
  EXPECT_EQ(kCvlFailed, ReLogin(7));
  EXPECT_EQ(seen, office_->Seen().size());
}

TEST_F(EngineTest, AReLoginTextWithoutCustomerOrAddressesTakesTheLastLogins) {
  StartFront();
  ASSERT_EQ(kCvlSuccess, Login(0, kPlain));
  ASSERT_EQ(kCvlSuccess, ReLogin(0, "R||8|6011|8888|||||1|1||20091204|2.4.10331.0||||||||||x@1@2|"));
  const simfront::SecureStepSeen relogin = office_->Seen().back();
  EXPECT_EQ("10001", relogin.Field(6));
  EXPECT_EQ("MAC0001", relogin.Field(1));
  EXPECT_EQ("10.0.0.9", relogin.Field(8));
}

TEST_F(EngineTest, ALoginTextTooLongForTheConnectionIsRefusedNotCut) {
  StartFront();
  const std::string customer(460, '7');
  ASSERT_EQ(kCvlFailed, Login(0, kPlain, LoginText(kPassword, customer)));
  EXPECT_EQ(0, std::string(reply_).find("登录串过长:")) << reply_;
  EXPECT_TRUE(office_->Seen().empty());
}

TEST_F(EngineTest, AKeyPasswordThatWouldAddAFieldIsRefused) {
  StartFront();
  EXPECT_EQ(kCvlFailed, Login(0, kPlain, LoginText(), "pin|extra"));
  EXPECT_TRUE(office_->Seen().empty());
}

TEST_F(EngineTest, TheComponentLivesUntilItsLastUserEnds) {
  StartFront();
  ASSERT_EQ(1, CVL_InitInstance(&LogLines::Collect));  // a second user
  ASSERT_EQ(kCvlSuccess, Login(0, kPlain));
  SSecureLoginPolicyList list;
  ASSERT_EQ(1, CVL_GetCVLpolicyList(&list));
  EXPECT_EQ(4u, list.Count);
  EXPECT_STREQ("GSDT", list.Entries[0].VendorCode);

  ASSERT_EQ(1, CVL_ExitInstance());  // the first user ends: the login stands
  ASSERT_EQ(kCvlSuccess, ReLogin(0));
  ASSERT_EQ(1, CVL_ExitInstance());  // the last: every login goes
  ASSERT_EQ(1, CVL_GetCVLpolicyList(&list));
  EXPECT_EQ(0u, list.Count);
  EXPECT_EQ(kCvlFailed, ReLogin(0));
  ASSERT_EQ(1, CVL_InitInstance(&LogLines::Collect));  // for the fixture's end
  EXPECT_EQ(kCvlFailed, ReLogin(0));                   // a fresh start knows no login
  EXPECT_NE("", LogLines::Holding("[CVL]version:1.1.2012.0718"));
  EXPECT_NE("", LogLines::Holding("[CVL]ExitInstance..."));
}

}  // namespace
}  // namespace cvltest
