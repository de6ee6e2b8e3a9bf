/*
 * Drives the channel wrappers against a simulated front on a loopback port, and checks the error
 * texts and the separator check without a connection. A channel is used in a fixed order:
 * initialise, start connecting, open with a login line, send or receive, close, stop, clean up.
 * Results are read in up to three places: the return code, the flushed process log, and the lines
 * and handshake the front recorded. Several tests end by searching the whole log for a password or
 * token, so that the search covers what every earlier step wrote.
 */
#include "comm/comm_wrappers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "comm/line_fields.h"
#include "runtime/api_log.h"
#include "runtime/platform/net.h"
#include "tests/comm/connection_fixture.h"
#include "tests/runtime/log_reader.h"
#include "tests/runtime/scratch_dir.h"
#include "tools/simfront/sim_front.h"

namespace {

using conntest::Recorder;

// Given both to the front's scenario and to the client's handshake settings. The two sides must
// hold the same 24 bytes, or opening fails.
const std::uint8_t kKey[24] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC,
                               0xDD, 0xEE, 0xF0, 0x01, 0x12, 0x23, 0x34, 0x45, 0x56, 0x67, 0x78, 0x89};
constexpr char kPassword[] = "s3cret!";

// Login text: field 1 the MAC (mac), field 6 the customer, field 7 the
// password, field 8 the IP (ip), field 11 the login kind.
std::string Login(const std::string& mac = "0", const std::string& ip = "", const std::string& kind = "1") {
  // Fields count from 0, the leading R. The defaults "0" and "" for MAC and IP both count as not
  // given, so a default login makes the wrapper fill in the local addresses.
  return "R|" + mac + "|1|6011|9999|pi|u1001|" + kPassword + "|" + ip + "|1|1|" + kind + "||||||||||||";
}

std::string Request(const std::string& customer, int function = 6060) {
  // Field 1 is only a filler "x", which the wrapper replaces with the local MAC. Field 6 is the
  // customer that is compared with the one logged in on the channel.
  return "R|x|2|" + std::to_string(function) + "|9999|pi|" + customer + "|pw|1|";
}

// Gives each test its own log directory, front and reply buffer. The handshake settings and the
// library itself are shared by the process, so TearDown has to put them back.
class CommWrappersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Recorder::Get().Reset();
    ASSERT_TRUE(ApiLog().Open(logDir_.path().c_str(), "commtest", 0, 30));
    QziSetConnectionTiming(20, 0);
    // Set under channel -1, these values serve the tests on channels 0 and 1, which never set
    // their own.
    CommSetHandshake(-1, "LV1", kKey);
  }
  void TearDown() override {
    // The connections end while the front still exists, and the log is closed last so that lines
    // written during clean-up still find it open.
    CommCleanUp();
    CommSetHandshakeSettings("", nullptr);
    front_.reset();
    ApiLog().Close();
  }

  void StartFront(simfront::Scenario scenario = simfront::Scenario()) {
    // The scenario is taken by value, so the key can be added to whatever script a test passes.
    // Without it the front would not share the client's key.
    scenario.InitialKey(kKey);
    front_ = std::make_unique<simfront::Front>(std::move(scenario));
    ASSERT_TRUE(front_->Start());
  }
  int Open(int channel, const std::string& login = Login()) {
    // Needs a started front, because the port is asked from it. The answer lands in reply_, which
    // CommSend overwrites later, so a login answer must be checked before the next request.
    return CommOpen(channel, "127.0.0.1", front_->Port(), 0, "", 0, "", "", login.c_str(), reply_);
  }
  // The live log: its batched lines are written first.
  static std::vector<std::string> LogLines() {
    ApiLog().Flush();
    return ReadLog(ApiLog().FilePath()).Texts();
  }
  static bool Logged(const std::string& text) {
    for (const std::string& line : LogLines()) {
      // A match anywhere in a line is enough. Texts that end in a line break also pin down the end
      // of the message.
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
  // No line of the process log shows the secret.
  static void ExpectNotLogged(const std::string& secret) {
    for (const std::string& line : LogLines()) EXPECT_EQ(std::string::npos, line.find(secret)) << line;
  }

  ScratchDir logDir_;
  std::unique_ptr<simfront::Front> front_;
  char reply_[kCommReplySize] = {};
};

TEST_F(CommWrappersTest, OpensSendsReceivesAndClosesAgainstAFront) {
  StartFront(simfront::Scenario().Rows(6060, {"r1|", "r2|"}));
  ASSERT_EQ(0, CommInit(1, &Recorder::OnStatus));
  EXPECT_TRUE(Logged("QZI_InitSystem_B2C success!\n"));
  // The wrapper's MAC text must equal what the library reports, because the checks further down
  // use the wrapper's text as the expected value.
  char mac[22] = {};
  QZI_GetMacAddress_M(mac);
  EXPECT_STREQ(mac, CommLocalMacAddress());

  EXPECT_EQ(0, CommStartConnect(0));
  EXPECT_TRUE(Logged("[0]QZI_StartConnect_B2C success\n"));
  EXPECT_EQ(kStateWaiting, CommGetStatus(0));
  ASSERT_EQ(0, Open(0)) << reply_;
  EXPECT_EQ(kStateLoggedIn, CommGetStatus(0));
  EXPECT_EQ(0, std::strncmp(reply_, "A|", 2)) << reply_;

  // The login went out with the local addresses, the handshake with the MAC
  // and IP texts the library found.
  const std::vector<std::string> received = front_->RequestLog();
  ASSERT_FALSE(received.empty());
  // Login() passed "0" as MAC and no IP, so real addresses in fields 1 and 8 can only have been
  // filled in on the way out. Field 5 left as "pi" and arrives as the "LV1" from SetUp.
  EXPECT_EQ(std::string(CommLocalMacAddress()), LineField(received[0].c_str(), 1));
  EXPECT_EQ(std::string(CommLocalIpAddress()), LineField(received[0].c_str(), 8));
  EXPECT_EQ("LV1", LineField(received[0].c_str(), 5));
  EXPECT_STREQ(CommLocalMacAddress(), front_->SessionAt(0)->Hello().MacAddress);
  EXPECT_STREQ(CommLocalIpAddress(), front_->SessionAt(0)->Hello().IpAddress);

  ASSERT_EQ(0, CommSend(0, Request("u1001").c_str(), reply_));
  EXPECT_EQ("Y", LineField(reply_, 3));
  EXPECT_TRUE(Logged("[0]" + std::string(reply_)));
  // The request was built with "x" in field 1, so finding the MAC here shows that requests are
  // rewritten too, not just logins.
  EXPECT_EQ(std::string(CommLocalMacAddress()), LineField(front_->RequestLog().back().c_str(), 1));

  // Another customer's request is refused before it is sent.
  const std::size_t sent = front_->RequestLog().size();
  EXPECT_EQ(kCommCustomerMismatch, CommSend(0, Request("u9999").c_str(), reply_));
  EXPECT_TRUE(Logged("[0]QZI_SendToServer_B2C error:[QZF]客户号校验失败.\n"));
  EXPECT_EQ(sent, front_->RequestLog().size());

  // A push of the back office arrives with its number raised by 1000.
  front_->SessionAt(0)->Push("B|1|7|15002|x|");
  int channel = 0;
  int length = 0;
  char push[kCommReplySize] = {};
  // The wait is long because the push has to cross the socket first. The empty call below waits
  // only 30 ms, since it is meant to run out.
  ASSERT_EQ(0, CommReceivePush(&channel, push, &length, nullptr, 5000));
  EXPECT_EQ(0, channel);
  EXPECT_EQ("16002", LineField(push, 3));
  EXPECT_TRUE(Logged("[0]" + std::string(push)));
  // Nothing pushed: -2, and no line for it.
  EXPECT_EQ(QZI_TIMEOUT, CommReceivePush(&channel, push, &length, nullptr, 30));
  EXPECT_FALSE(Logged("QZI_ReceivePushData_B2C error"));

  // Closed and opened again: the configured initial key is still there.
  EXPECT_EQ(0, CommClose(0));
  EXPECT_TRUE(Logged("[0]QZI_Close_B2C success\n"));
  // Closing leads back to waiting, not to stopped, which is why the next open needs no new
  // CommStartConnect.
  EXPECT_EQ(kStateWaiting, CommGetStatus(0));
  ASSERT_EQ(0, Open(0)) << reply_;
  EXPECT_EQ(kStateLoggedIn, CommGetStatus(0));
  EXPECT_EQ(0, CommClose(0));

  EXPECT_EQ(0, CommStopConnect(0));
  EXPECT_TRUE(Logged("[0]QZI_StopConnect_B2C success\n"));
  EXPECT_EQ(kStateStopped, CommGetStatus(0));
  EXPECT_EQ(0, CommCleanUp());
  EXPECT_TRUE(Logged("QZI_CleanUp_B2C success!"));
  ExpectNotLogged(kPassword);
}

TEST_F(CommWrappersTest, AWrongInitialKeyFailsTheHandshake) {
  StartFront();
  ASSERT_EQ(0, CommInit(1, nullptr));
  ASSERT_EQ(0, CommStartConnect(2));
  CommSetHandshake(2, "LV1", nullptr);  // 24 zero bytes, not the front's key
  const int rc = Open(2);
  EXPECT_NE(0, rc);
  char text[1024];
  // The expected log lines are built from the code that came back, so the test does not depend on
  // which handshake error it is.
  GetErrorText(rc, text, sizeof text);
  EXPECT_TRUE(Logged("Open error:" + std::string(text) + "\n"));
  EXPECT_TRUE(Logged("[2]QZI_Open_B2C error:" + std::string(text) + "\n"));
  // The channel was neither stopped nor started again, so a failed handshake must leave it ready
  // for another open.
  CommSetHandshake(2, "LV1", kKey);
  EXPECT_EQ(0, Open(2)) << reply_;
}

TEST_F(CommWrappersTest, FillsInTheLocalAddressesOnlyWhereTheLoginHasNone) {
  StartFront();
  ASSERT_EQ(0, CommInit(1, nullptr));
  ASSERT_EQ(0, CommStartConnect(1));
  const std::string mac = CommLocalMacAddress();
  const std::string ip = CommLocalIpAddress();
  // Empty and "0" both mean no address. Any other text is kept as it is: "12AB" goes out unchanged
  // although it is shorter than a MAC.
  struct Case {
    const char* mac;
    const char* ip;
    std::string expectedMac;
    std::string expectedIp;
  } const cases[] = {
      {"", "", mac, ip},
      {"0", "0", mac, ip},
      {"12AB", "10.9.8.7", "12AB", "10.9.8.7"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(0, Open(1, Login(c.mac, c.ip))) << c.mac;
    // Nothing is sent after the login in this loop, so the last line the front recorded is the
    // login of this pass.
    const std::string login = front_->RequestLog().back();
    EXPECT_EQ(c.expectedMac, LineField(login.c_str(), 1)) << c.mac;
    EXPECT_EQ(c.expectedIp, LineField(login.c_str(), 8)) << c.ip;
    ASSERT_EQ(0, CommClose(1));
  }
  ExpectNotLogged(kPassword);
}

TEST_F(CommWrappersTest, ATokenLoginKeepsTheTokenOutOfTheLog) {
  std::string tail;
  // The tail starts at field 6 of the answer. The loop adds the 33 fields f6 to f38, which puts
  // the token at field 39.
  for (int field = 6; field < 39; ++field) tail += "f" + std::to_string(field) + "|";
  tail += "TOKEN-4711|";
  StartFront(simfront::Scenario().LoginAnswer(tail));
  ASSERT_EQ(0, CommInit(1, nullptr));
  ASSERT_EQ(0, CommStartConnect(0));
  ASSERT_EQ(0, Open(0, Login("0", "", "3"))) << reply_;
  // The caller still gets the token in clear. Only the log line is masked, and the readable f38
  // before it shows that the mask covers just that field.
  EXPECT_EQ("TOKEN-4711", LineField(reply_, 39));
  EXPECT_TRUE(Logged("|f38|********|"));
  ExpectNotLogged("TOKEN-4711");
  ExpectNotLogged(kPassword);
}

TEST_F(CommWrappersTest, ChannelsNeverStartedCloseAndStopAsSuccess) {
  ASSERT_EQ(0, CommInit(1, nullptr));
  // A second start-up is refused, but the first stays in force: the calls below still work on it.
  EXPECT_EQ(QZI_ALREADY_INITIALISED, CommInit(1, nullptr));
  EXPECT_TRUE(Logged("QZI_InitSystem_B2C error:[QZI]已经初始化过了.\n"));
  EXPECT_EQ(kStateStopped, CommGetStatus(5));
  EXPECT_EQ(0, CommClose(5));
  EXPECT_TRUE(Logged("[5]QZI_Close_B2C Yet"));
  EXPECT_EQ(0, CommStopConnect(5));
  EXPECT_TRUE(Logged("[5]QZI_StopConnect_B2C Yet"));
  // 512 and -1 lie outside the channel numbers. The status call has no error code for that and
  // gives 0, while send and open report the bad number.
  EXPECT_EQ(0, CommGetStatus(512));
  EXPECT_EQ(QZI_BAD_CONNECTION_NUMBER, CommSend(512, Request("").c_str(), reply_));
  EXPECT_EQ(QZI_BAD_CONNECTION_NUMBER, CommOpen(-1, "127.0.0.1", 1, 0, "", 0, "", "", Login().c_str(), reply_));
  // Before any open the channel has no customer number.
  EXPECT_EQ(kCommCustomerMismatch, CommSend(7, Request("u1001").c_str(), reply_));
  // The customer check runs before the connection check. Without a customer number the request
  // passes the first and is stopped by the second.
  EXPECT_EQ(QZI_NOT_CONNECTED, CommSend(7, Request("").c_str(), reply_));
}

TEST_F(CommWrappersTest, TestsALiveAndADeadFront) {
  StartFront();
  ASSERT_EQ(0, CommInit(1, nullptr));
  ASSERT_EQ(0, CommStartConnect(1));
  EXPECT_EQ(0, CommTestServer(1, "127.0.0.1", front_->Port(), 0, "", 0, "", "", 3000));
  // A successful server test writes no line. Only failures are logged.
  EXPECT_FALSE(Logged("QZI_TestServer_B2C"));

  // A port that nobody listens on any more.
  std::uint16_t deadPort = front_->Port();
  front_.reset();
  const int rc = CommTestServer(1, "127.0.0.1", deadPort, 0, "", 0, "", "", 3000);
  EXPECT_NE(0, rc);
  char text[1024];
  GetErrorText(rc, text, sizeof text);
  // Only the prefix is compared. "[QZI]" marks a text of the library, while the wrappers' own
  // codes give "[QZF]".
  EXPECT_EQ(0, std::strncmp(text, "[QZI]", 5)) << text;
  EXPECT_TRUE(Logged("[1]QZI_TestServer_B2C error:" + std::string(text) + "\n"));
}

// GetErrorText returns the code it was given and puts the text in the buffer. Code -3002 gives the
// same general failure text as -7.
TEST(CommErrorTextTest, OwnCodesAndLibraryCodes) {
  struct Case {
    int code;
    const char* text;
  } const cases[] = {
      {kCommCustomerMismatch, "[QZF]客户号校验失败."},
      {kCommSubscribeFailed, "[QZF]订阅行情失败."},
      {kCommUnsubscribeFailed, "[QZF]注销行情失败."},
      {kCommSubscribeLimit, "[QZF]订阅行情个数超限."},
      {kCommFlowLimit, "[QZF]超出流控."},
      {QZI_TIMEOUT, "[QZI]通讯超时."},
      {-7, "[QZI]失败."},
      {-3002, "[QZI]失败."},
  };
  for (const Case& c : cases) {
    char text[1024];
    EXPECT_EQ(c.code, GetErrorText(c.code, text, sizeof text));
    EXPECT_STREQ(c.text, text) << c.code;
  }
  // Six bytes hold five characters and the terminator, so the text is cut after "[QZF]" and still
  // ends properly.
  char small[6];
  GetErrorText(kCommCustomerMismatch, small, sizeof small);
  EXPECT_STREQ("[QZF]", small);
}

// A lead byte such as 0xD5 takes the next byte with it. In "\xD5\x7C|" the first two bytes form
// one character and only the third is a separator. A lone lead byte must not carry the scan past
// the terminator.
TEST(CheckNoSeparatorTest, SkipsTheSecondByteOfDoubleByteCharacters) {
  struct Case {
    const char* text;
    bool clean;
  } const cases[] = {
      {"", true},
      {"plain text", true},
      {"a|b", false},
      {"\xD5\x7C", true},         // trail byte 0x7C is part of a character
      {"\xD5\x7C|", false},
      {"\xD5\xFD\xC8\xB7", true},
      {"\xD5", true},             // a lone lead byte at the end
      {nullptr, true},
  };
  // The replacement text is needed because a null char pointer must not be streamed into the
  // message.
  for (const Case& c : cases) EXPECT_EQ(c.clean, CheckNoSeparator(c.text, '|')) << (c.text ? c.text : "null");
}

TEST(CheckNoSeparatorTest, RefusesALoginWithASeparatorInAnyTextField) {
  CVarneObluReqUserLoginField login;
  std::memset(&login, 0, sizeof login);
  std::strcpy(login.UserID, "u1001");
  std::strcpy(login.Password, "\xD5\x7C\xC8\xB7");  // a GBK text whose trail byte is 0x7C
  EXPECT_TRUE(CheckLoginNoSeparator(login));
  char* fields[] = {login.TradingDay,     login.BrokerID,     login.UserID,     login.Password,
                    login.UserProductInfo, login.ApiProductInfo, login.ProtocolInfo, login.MacAddress,
                    login.OneTimePassword, login.ClientIpAddress};
  for (char* field : fields) {
    const char saved = field[0];
    // Just one field is spoiled at a time and then restored, so a refusal can only come from that
    // field. On failure the message gives its byte offset in the struct.
    field[0] = '|';
    EXPECT_FALSE(CheckLoginNoSeparator(login)) << (field - reinterpret_cast<char*>(&login));
    field[0] = saved;
  }
  // A field filled to its last byte is read no further.
  std::memset(login.ClientIpAddress, '1', sizeof login.ClientIpAddress);
  EXPECT_TRUE(CheckLoginNoSeparator(login));
}

}  // namespace
