// Connections opened through a relaying proxy in front of the simulated
// front: every proxy kind carries the handshake, the login and a request end
// to end, and a proxy that refuses the credentials fails the open.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "comm/socket.h"
#include "tests/comm/connection_fixture.h"
#include "tests/support/relay_proxy.h"
#include "tests/support/scripted_peer.h"

namespace conntest {
namespace {

struct ProxyCase {
  const char* name;
  std::uint32_t proxyType;  // as the caller puts it in the server record
  RelayProxy::Kind kind;
  const char* user;  // empty: the proxy asks for no credentials
  const char* password;
};

class ProxyTest : public ConnectionTest {
 protected:
  void TearDown() override {
    ConnectionTest::TearDown();  // the client and the front go first
    relay_.reset();
  }

  void StartRelay(RelayProxy::Kind kind, const std::string& user, const std::string& password) {
    RelayProxy::Config config;
    config.kind = kind;
    config.user = user;
    config.password = password;
    config.targetPort = front_->Port();
    relay_ = std::make_unique<RelayProxy>(config);
  }

  int OpenThrough(int connection, std::uint32_t proxyType, const std::string& user, const std::string& password) {
    const int started = QZI_StartConnect_B2C(connection);
    if (started != 0 && started != QZI_ALREADY_STARTED) return started;
    SServerAddrField server = Server(front_->Port());
    server.ProxyType = proxyType;
    std::strcpy(server.ProxyHost, "127.0.0.1");
    server.ProxyPort = relay_->port();
    std::snprintf(server.ProxyUser, sizeof server.ProxyUser, "%s", user.c_str());
    std::snprintf(server.ProxyPassword, sizeof server.ProxyPassword, "%s", password.c_str());
    return QZI_Open_B2C(connection, &server, kProtocolDes, nullptr, 0, LoginCommand().c_str(), loginReply_, nullptr,
                        -2);
  }

  std::unique_ptr<RelayProxy> relay_;
};

class ProxyKinds : public ProxyTest, public ::testing::WithParamInterface<ProxyCase> {};

TEST_P(ProxyKinds, OpensLogsInAndCarriesARequest) {
  simfront::Scenario scenario;
  scenario.On(6060, [](const simfront::Request& r) { return simfront::Answer::Raw("A|" + r.Field(1) + "|" + r.Field(2) + "|Y|0|ok|"); });
  Start(scenario);
  const ProxyCase& c = GetParam();
  StartRelay(c.kind, c.user, c.password);

  ASSERT_EQ(0, OpenThrough(0, c.proxyType, c.user, c.password));
  EXPECT_EQ(kStateLoggedIn, QZI_GetConnectStatus(0));
  EXPECT_STREQ("A|00AABBCCDDEE|1|Y|1|正确|", loginReply_);
  EXPECT_TRUE(Recorder::Get().WaitTransition(0, kStateWaiting, kStateLoggedIn));

  char reply[8193];
  ASSERT_EQ(0, QZI_SendToServer_B2C(0, 6060, "R||7|6060|9999||u1001|s3cret!|x|", reply, nullptr, -2));
  EXPECT_STREQ("A||7|Y|0|ok|", reply);

  // The proxy was asked for the front, with the credentials when it wants them.
  const std::vector<RelayProxy::Handshake> handshakes = relay_->Handshakes();
  ASSERT_EQ(1u, handshakes.size());
  const RelayProxy::Handshake& h = handshakes[0];
  EXPECT_EQ("127.0.0.1", h.host);
  EXPECT_EQ(front_->Port(), h.port);
  EXPECT_TRUE(h.tunnelled);
  const bool auth = c.user[0] != '\0';
  EXPECT_EQ(auth, h.offeredCredentials);
  if (auth) {
    EXPECT_EQ(c.user, h.user);
    EXPECT_EQ(c.password, h.password);
  }

  // The front saw the client's handshake, its login and its request.
  ASSERT_EQ(1, front_->SessionCount());
  const SHandshakeRequestInfo hello = front_->SessionAt(0)->Hello();
  EXPECT_EQ(1, hello.CipherKind);
  EXPECT_EQ(1, hello.Compressed);
  EXPECT_STREQ("u1001", hello.LoginField1);
  const std::vector<std::string> log = front_->RequestLog();
  ASSERT_EQ(2u, log.size());
  EXPECT_NE(std::string::npos, log[0].find("|6011|"));
  EXPECT_NE(std::string::npos, log[1].find("|6060|"));
  if (auth) {
    for (const std::string& line : Recorder::Get().Log()) EXPECT_EQ(std::string::npos, line.find(c.password)) << line;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ProxyKinds,
    ::testing::Values(ProxyCase{"Socks4", 1, RelayProxy::Kind::kSocks4, "", ""},
                      ProxyCase{"Socks5", 2, RelayProxy::Kind::kSocks5, "", ""},
                      ProxyCase{"Socks5Auth", 3, RelayProxy::Kind::kSocks5, "relayuser", "pr0xy-Pass"},
                      // A user given with the plain kind still offers the credentials.
                      ProxyCase{"Socks5WithUserGiven", 2, RelayProxy::Kind::kSocks5, "relayuser", "pr0xy-Pass"},
                      ProxyCase{"Http", 4, RelayProxy::Kind::kHttp, "", ""},
                      // The password's own colon stays in it.
                      ProxyCase{"HttpBasic", 5, RelayProxy::Kind::kHttp, "relayuser", "pr0xy:Pass"}),
    [](const ::testing::TestParamInfo<ProxyCase>& info) { return std::string(info.param.name); });

// The open's time-out bounds the whole open, the proxy's handshake included:
// a proxy that takes the connection and never answers costs the open its
// time-out, not the proxy wait of 300 s (for each of the three slots).
TEST_F(ProxyTest, ASilentProxyCostsTheOpenItsTimeOut) {
  Start();
  ScriptedPeer silent({ScriptedPeer::Drain()});
  ASSERT_EQ(0, QZI_StartConnect_B2C(0));
  SServerAddrField server = Server(front_->Port());
  server.ProxyType = kProxySocks5;
  std::strcpy(server.ProxyHost, "127.0.0.1");
  server.ProxyPort = silent.port();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(kSockSocksRecvFailed,
            QZI_Open_B2C(0, &server, kProtocolDes, nullptr, 0, LoginCommand().c_str(), loginReply_, nullptr, 300));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(0, front_->SessionCount());
}

struct RefusalCase {
  const char* name;
  std::uint32_t proxyType;
  RelayProxy::Kind kind;
  int code;
};

class ProxyRefusals : public ProxyTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ProxyRefusals, WrongCredentialsFailTheOpenWithTheSocketCode) {
  Start();
  const RefusalCase& c = GetParam();
  StartRelay(c.kind, "relayuser", "right-pass");

  EXPECT_EQ(c.code, OpenThrough(0, c.proxyType, "relayuser", "wrong-pass"));
  EXPECT_EQ(kStateWaiting, QZI_GetConnectStatus(0));
  EXPECT_EQ(0, front_->SessionCount());
  // All three server slots go through the same proxy with the same
  // credentials: the first refusal ends the open, one failed login there.
  ASSERT_TRUE(relay_->WaitHandshakes(1, 5000));
  EXPECT_FALSE(relay_->WaitHandshakes(2, 200)) << "a second attempt with the refused credentials";
  const std::vector<RelayProxy::Handshake> handshakes = relay_->Handshakes();
  ASSERT_EQ(handshakes.size(), 1u);
  EXPECT_FALSE(handshakes[0].tunnelled);
  EXPECT_EQ("wrong-pass", handshakes[0].password);
  for (const std::string& line : Recorder::Get().Log()) EXPECT_EQ(std::string::npos, line.find("wrong-pass")) << line;
}

INSTANTIATE_TEST_SUITE_P(Refusals, ProxyRefusals,
                         ::testing::Values(RefusalCase{"Socks5Auth", 3, RelayProxy::Kind::kSocks5, kSockSocksAuthFailed},
                                           RefusalCase{"HttpBasic", 5, RelayProxy::Kind::kHttp, kSockHttpAuthFailed}),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace conntest
