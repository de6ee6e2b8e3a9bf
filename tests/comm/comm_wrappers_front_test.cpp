// The trader side's wrappers over the library, against the simulated front:
// login text preparation, the customer-number check, the re-login token, the
// "Yet" cases and the shared table of texts.
#include <cstring>
#include <string>

#include "comm/comm_wrappers.h"
#include "comm/line_fields.h"
#include "tests/comm/connection_fixture.h"

namespace conntest {
namespace {

class CommWrappersFrontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QziSetConnectionTiming(20, 0);
    ASSERT_EQ(0, CommInit(1, &Recorder::OnStatus));
  }
  void TearDown() override {
    // The library is shut down while the front still exists, and only then is the front destroyed.
    // The handshake settings outlive a single test, so a key set in one of them has to be cleared
    // for the next.
    CommCleanUp();
    CommSetHandshakeSettings("", nullptr);
    front_.reset();
  }
  void StartFront(simfront::Scenario scenario) {
    front_ = std::make_unique<simfront::Front>(std::move(scenario));
    ASSERT_TRUE(front_->Start());
  }
  int Open(int channel, const std::string& login) {
    const int started = CommStartConnect(channel);
    // A channel that is already started counts as ready, so a test can close a channel and open it
    // again through this helper.
    if (started != 0 && started != QZI_ALREADY_STARTED) return started;
    return CommOpen(channel, "127.0.0.1", front_->Port(), 0, "", 0, "", "", login.c_str(), reply_);
  }
  std::unique_ptr<simfront::Front> front_;
  char reply_[8193] = {};
};

TEST_F(CommWrappersFrontTest, LoginTextGetsTheLocalAddressesAndRequestsTheCustomerCheck) {
  simfront::Scenario scenario;
  scenario.On(6060, [](const simfront::Request& r) {
    // The answer repeats field 1 of the request as its own field 5, which lets the test see what
    // the front really received.
    return simfront::Answer::Raw("A|" + r.Field(1) + "|" + r.Field(2) + "|Y|0|" + r.Field(1) + "|");
  });
  StartFront(scenario);
  char mac[22] = {};
  char ip[20] = {};
  QZI_GetMacAddress_M(mac);
  QZI_GetIPAddress_M(ip);
  // Field 1 "0" and field 8 empty take the local addresses; a field 1 of 12 stays.
  ASSERT_EQ(0, Open(0, "R|0|1|6011|9999|other#pi|u1001|pw|||1|||||||||||"));
  ASSERT_EQ(0, Open(1, "R|12|1|6011|9999|other#pi|u2002|pw|10.1.2.3|1|1|||||||||||"));
  const std::vector<std::string> log = front_->RequestLog();
  ASSERT_EQ(2u, log.size());
  EXPECT_EQ(mac, LineField(log[0].c_str(), 1));
  EXPECT_EQ(ip, LineField(log[0].c_str(), 8));
  EXPECT_EQ("12", LineField(log[1].c_str(), 1));
  EXPECT_EQ("10.1.2.3", LineField(log[1].c_str(), 8));
  // The customer number is taken from field 6 of the login text and kept per channel.
  EXPECT_STREQ("u1001", CommCustomerNumber(0));

  char reply[8193];
  // u2002 is logged in on channel 1 but not on channel 0, so the request is refused. The unchanged
  // log length below shows that it never reached the front.
  EXPECT_EQ(kCommCustomerMismatch, CommSend(0, "R||2|6060|9999||u2002|pw|", reply));
  EXPECT_EQ(2u, front_->RequestLog().size());
  ASSERT_EQ(0, CommSend(0, "R|anything|2|6060|9999||u1001|pw|", reply));
  // The caller's "anything" in field 1 was replaced by the local address before sending.
  EXPECT_EQ(mac, LineField(reply, 5));
  char text[256];
  // GetErrorText returns the code it was given, not a success flag, and fills in the text beside
  // it.
  EXPECT_EQ(kCommCustomerMismatch, GetErrorText(kCommCustomerMismatch, text, sizeof text));
  EXPECT_STREQ("[QZF]客户号校验失败.", text);
  EXPECT_EQ(-2, GetErrorText(-2, text, sizeof text));
  EXPECT_STREQ("[QZI]通讯超时.", text);
}

TEST_F(CommWrappersFrontTest, TheLoginAnswersTokenServesTheRelogin) {
  simfront::Scenario scenario;
  std::string secondToken;
  int logins = 0;
  scenario.On(6011, [&](const simfront::Request& r) {
    // Only the second login is of interest: its field 22 must carry the token that the first
    // answer gave out.
    if (++logins == 2) secondToken = r.Field(22);
    std::string answer = "A|" + r.Field(1) + "|" + r.Field(2) + "|Y|1|正确|";
    // The text so far ends fields 0 to 5. The loop adds 33 empty ones, 6 to 38, and so puts the
    // token into field 39.
    for (int f = 6; f < 39; ++f) answer += "|";
    return simfront::Answer::Raw(answer + "TK-77|");
  });
  StartFront(scenario);
  ASSERT_EQ(0, Open(0, "R|0|1|6011|9999|other#pi|u1001|pw||1|1|3|||2|||||||||"));
  EXPECT_EQ("TK-77", LineField(reply_, 39));
  // Dropping the connection makes the library connect and log in again by itself, as the test
  // makes no second call to Open.
  front_->SessionAt(0)->Drop();
  auto second = front_->SessionAt(1);
  ASSERT_TRUE(second);
  // The token may be compared only after this wait, because the front's handler fills it in during
  // the second login.
  ASSERT_TRUE(front_->WaitUntil([&] { return second->LoggedIn(); }));
  EXPECT_EQ("TK-77", secondToken);
}

TEST_F(CommWrappersFrontTest, CloseKeepsTheConfiguredKeyAndNeverStartedChannelsAreYet) {
  const std::uint8_t key[24] = {'c', 'o', 'n', 'f', 'i', 'g', 'k', 'y'};
  CommSetHandshakeSettings("", key);
  simfront::Scenario scenario;
  scenario.InitialKey(key);
  StartFront(scenario);
  // Channel 5 was never started. Closing or stopping it counts as success, not as an error.
  EXPECT_EQ(0, CommClose(5));
  EXPECT_EQ(0, CommStopConnect(5));
  ASSERT_EQ(0, Open(0, LoginCommand()));
  EXPECT_EQ(0, CommClose(0));
  // The front accepts only the configured key, so this second login would fail if closing the
  // channel had put another key in its place.
  ASSERT_EQ(0, Open(0, LoginCommand()));
  EXPECT_EQ(kStateLoggedIn, CommGetStatus(0));
  ASSERT_EQ(0, CommStartConnect(1));
  // Channel 1 is started but not opened, which is enough for testing a server.
  EXPECT_EQ(0, CommTestServer(1, "127.0.0.1", front_->Port(), 0, "", 0, "", "", 1000));
}

TEST(CommSeparator, DoubleByteTrailBytesAreNotSeparators) {
  // 0x81 is a GBK lead byte, and the '|' after it (0x7C) is the second half of that character. The
  // check has to step over both bytes together.
  const char gbk[] = {'a', static_cast<char>(0x81), '|', 'b', 0};
  EXPECT_TRUE(CheckNoSeparator(gbk, 4, '|'));
  EXPECT_FALSE(CheckNoSeparator("a|b", 3, '|'));
  // Only the given length is examined, so the separator just behind it does not count.
  EXPECT_TRUE(CheckNoSeparator("a|b", 1, '|'));
}

}  // namespace
}  // namespace conntest
