// Opening connections against the simulated front: handshake, login, the
// reported states, and the failures of a bad login command or a dead port.
#include "tests/comm/connection_fixture.h"

namespace conntest {
namespace {

// Pairs a protocol word with the cipher and compression flag that the front must then see in the
// handshake. Word 1002, for example, stands for cipher 2 without compression, and 1258 for cipher
// 2 with it.
struct ProtocolCase {
  int protocolWord;
  int cipher;
  int compressed;
};

class OpenProtocols : public ConnectionTest, public ::testing::WithParamInterface<ProtocolCase> {};

TEST_P(OpenProtocols, HandshakesLogsInAndCarriesARequest) {
  simfront::Scenario scenario;
  // The answer repeats fields 1 and 2 of the request. "R||7|6060|..." therefore comes back as
  // "A||7|Y|0|ok|", which ties the reply to this request.
  scenario.On(6060, [](const simfront::Request& r) { return simfront::Answer::Raw("A|" + r.Field(1) + "|" + r.Field(2) + "|Y|0|ok|"); });
  Start(scenario);
  const ProtocolCase& c = GetParam();
  ASSERT_EQ(0, Open(0, c.protocolWord));
  EXPECT_EQ(kStateLoggedIn, QZI_GetConnectStatus(0));
  EXPECT_STREQ("A|00AABBCCDDEE|1|Y|1|正确|", loginReply_);
  // Open reports one change, from the state at entry to logged in.
  EXPECT_TRUE(Recorder::Get().WaitTransition(0, kStateWaiting, kStateLoggedIn));

  auto session = front_->SessionAt(0);
  ASSERT_TRUE(session);
  const SHandshakeRequestInfo hello = session->Hello();
  EXPECT_EQ(c.cipher, hello.CipherKind);
  EXPECT_EQ(c.compressed, hello.Compressed);
  // The handshake already carries the user and password, taken from fields 6 and 7 of the login
  // command.
  EXPECT_STREQ("u1001", hello.LoginField1);
  EXPECT_STREQ("s3cret!", hello.LoginField2);

  char reply[8193];
  ASSERT_EQ(0, QZI_SendToServer_B2C(0, 6060, "R||7|6060|9999||u1001|s3cret!|x|", reply, nullptr, -2));
  EXPECT_STREQ("A||7|Y|0|ok|", reply);

  // The front saw the login and the request with the password masked.
  const std::vector<std::string> log = front_->RequestLog();
  // Exactly two lines are expected, the login and one request, so nothing was sent twice.
  ASSERT_EQ(2u, log.size());
  EXPECT_EQ(std::string::npos, log[0].find("s3cret!"));
  EXPECT_NE(std::string::npos, log[0].find("|u1001|********|"));
  EXPECT_NE(std::string::npos, log[1].find("|6060|"));
  for (const std::string& line : Recorder::Get().Log()) EXPECT_EQ(std::string::npos, line.find("s3cret!")) << line;
}

// The first case adds an option bit to the usual word. The cipher and compression must still be
// read correctly from the rest.
INSTANTIATE_TEST_SUITE_P(Protocols, OpenProtocols,
                         ::testing::Values(ProtocolCase{kProtocolDes | kOptionTimedConnect, 1, 1},
                                           ProtocolCase{1000, 0, 0}, ProtocolCase{1002, 2, 0},
                                           ProtocolCase{1258, 2, 1}));

TEST_F(ConnectionTest, RefusesACommandThatIsNoLoginAndHidesItsPassword) {
  Start();
  // Field 3 is 6012 where a login has 6011. The command is refused before any connection is made,
  // so the front counts no session, and the line logged about it must have field 7 masked.
  const std::string notLogin = "R||1|6012|9999|other#pi|u1001|s3cret!|x|";
  EXPECT_EQ(QZI_BAD_ARGUMENT, Open(0, kProtocolDes, notLogin));
  EXPECT_EQ(kStateWaiting, QZI_GetConnectStatus(0));
  EXPECT_TRUE(Recorder::Get().LogContains("szLoginCmd[R||1|6012|9999|other#pi|u1001|********|x|] is not a Login Command."));
  EXPECT_FALSE(Recorder::Get().LogContains("s3cret!"));
  EXPECT_EQ(0, front_->SessionCount());
}

TEST_F(ConnectionTest, OpenWithoutStartedConnectingFails) {
  Start();
  // The library is called directly because the fixture's Open() would start connecting first.
  SServerAddrField server = Server(front_->Port());
  char reply[8193];
  EXPECT_EQ(QZI_START_FAILED, QZI_Open_B2C(0, &server, kProtocolDes, nullptr, 0, LoginCommand().c_str(), reply, nullptr, -2));
}

TEST_F(ConnectionTest, DeadPortGivesTheConnectCode) {
  Start();
  // Stopping the front frees its port, so the number is kept beforehand. The host still answers
  // but nobody listens there, which gives the refused code.
  const std::uint16_t port = front_->Port();
  front_->Stop();
  ASSERT_EQ(0, QZI_StartConnect_B2C(1));
  SServerAddrField server = Server(port);
  char reply[8193];
  EXPECT_EQ(QZI_CONNECTION_REFUSED,
            QZI_Open_B2C(1, &server, kProtocolDes, nullptr, 0, LoginCommand().c_str(), reply, nullptr, -2));
  EXPECT_EQ(kStateWaiting, QZI_GetConnectStatus(1));
}

TEST_F(ConnectionTest, CloseKeepsTheInitialKeyForTheNextOpen) {
  // Only 17 of the 24 bytes are written out. The language fills the other 7 with zeros, and both
  // sides use the whole array.
  const std::uint8_t key[24] = {'k', 'e', 'y', '-', '1', '2', '3', '4', 9, 8, 7, 6, 5, 4, 3, 2, 1};
  simfront::Scenario scenario;
  scenario.InitialKey(key);
  Start(scenario);
  ASSERT_EQ(0, QZI_StartConnect_B2C(0));
  // The key is set once, after connecting has started. The second Open() succeeds only if closing
  // has left it alone, because the front still expects it.
  ASSERT_EQ(0, QZI_SetInitKey(0, key));
  ASSERT_EQ(0, Open(0));
  EXPECT_EQ(0, QZI_Close_B2C(0));
  EXPECT_EQ(kStateWaiting, QZI_GetConnectStatus(0));
  ASSERT_EQ(0, Open(0));
  EXPECT_EQ(kStateLoggedIn, QZI_GetConnectStatus(0));
  EXPECT_EQ(2, front_->SessionCount());
}

}  // namespace
}  // namespace conntest

namespace conntest {
namespace {

TEST_F(ConnectionTest, AFullKeyBlobGivesTheHandshakeIdentifiers) {
  Start();
  ASSERT_EQ(0, QZI_StartConnect_B2C(0));
  std::string blob(8192, '\0');
  // The identifiers are decimal text at fixed places in the blob. Leading blanks are skipped, so "
  // 42" gives 42, and reading stops at the first character that is no digit, so "-5x" gives -5,
  // which as an unsigned 32-bit value is 4294967291.
  blob.replace(8132, 4, "  42");
  blob.replace(8162, 3, "-5x");
  SServerAddrField server = Server(front_->Port());
  char reply[8193];
  ASSERT_EQ(0, QZI_Open_B2C(0, &server, kProtocolDes, blob.data(), 8192, LoginCommand().c_str(), reply, nullptr, -2));
  SHandshakeRequestInfo hello = front_->SessionAt(0)->Hello();
  EXPECT_EQ(42u, hello.Id1);
  EXPECT_EQ(static_cast<std::uint32_t>(-5), hello.Id2);
  // A blob of any other length is kept without identifiers; an impossible
  // length is refused with a log line.
  ASSERT_EQ(0, QZI_Open_B2C(0, &server, kProtocolDes, blob.data(), 9000, LoginCommand().c_str(), reply, nullptr, -2));
  EXPECT_TRUE(Recorder::Get().LogContains("[0]CA_KeySize[9000] is out of range, reset to 0."));
  hello = front_->SessionAt(1)->Hello();
  EXPECT_EQ(0u, hello.Id1);
  EXPECT_EQ(0u, hello.Id2);
}

TEST_F(ConnectionTest, AnUnknownProtocolFallsBackToAnUnframedLine) {
  Start();
  // The front speaks only framed packages, so the unframed login fails.
  EXPECT_EQ(QZI_LOGIN_FAILED, Open(0, 1003));
  EXPECT_TRUE(Recorder::Get().LogContains("[0]不支持的通讯协议[1003]，reset to 0."));
  EXPECT_EQ(kStateWaiting, QZI_GetConnectStatus(0));
}

}  // namespace
}  // namespace conntest
