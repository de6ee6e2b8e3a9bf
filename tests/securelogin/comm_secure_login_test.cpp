// The trader side's secure-login open: the login text prepared as CommOpen
// prepares it, the component's result passed on, and a process log that
// shows no secret.
#include <string>
#include <vector>

#include "runtime/api_log.h"
#include "securelogin/comm_secure_login.h"
#include "tests/runtime/log_reader.h"
#include "tests/runtime/scratch_dir.h"
#include "tests/securelogin/engine_fixture.h"

namespace cvltest {
namespace {

// Runs the engine fixture with the component's lines going to a process log in a scratch folder,
// so that a test can search the file as a whole.
class CommSecureLoginTest : public EngineTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ApiLog().Open(logDir_.path().c_str(), "cvl", 0, 30));
    // The base fixture starts the component with its own collecting log function. It is therefore
    // ended and started again with none, after the process log has been opened.
    EngineTest::SetUp();
    // The component logs through the process log, as on the trader side.
    CVL_ExitInstance();
    CVL_InitInstance(nullptr);
  }
  void TearDown() override {
    // The component ends first, so the process log is still open for whatever it writes on its way
    // out.
    EngineTest::TearDown();
    ApiLog().Close();
  }
  int Open(int channel, const std::string& text, int policy, const char* keyPassword = CVL_TEST_KEY_PASSWORD) {
    CommStartConnect(channel);
    return CommOpenSecureLogin(channel, "127.0.0.1", front_->Port(), 0, "", 0, "", "proxy-secret", text.c_str(),
                               keyPassword, policy, reply_, sizeof reply_);
  }
  // Closes the log while its file is read, then opens it again with the same arguments so that
  // later opens and the teardown can still log. The path is fetched before the close.
  std::vector<std::string> ProcessLog() {
    const std::string path = ApiLog().FilePath();
    ApiLog().Close();
    const std::vector<std::string> texts = ReadLog(path).Texts();
    ApiLog().Open(logDir_.path().c_str(), "cvl", 0, 30);
    return texts;
  }

  ScratchDir logDir_;
};

bool Holds(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& line : lines) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

TEST_F(CommSecureLoginTest, TheLoginTextIsPreparedAndTheResultPassedOn) {
  StartFront();
  // Field 1 is only "0" and field 8, after the password, is blank. The step the office receives
  // must hold the local MAC address and IP address in those places.
  const std::string text = "R|0|7|6011|8888|other#QZF|10001|" + std::string(kPassword) +
                           "||1|1||20091204|2.4.10331.0||||||||||10001@1@2|";
  ASSERT_EQ(kCvlSuccess, Open(0, text, kPlain)) << reply_;
  const simfront::SecureStepSeen step = office_->Seen().back();
  EXPECT_EQ(CommLocalMacAddress(), step.Field(1));
  EXPECT_EQ(CommLocalIpAddress(), step.Field(8));
  EXPECT_STREQ("10001", CommCustomerNumber(0));
  const std::string token = office_->Tokens().back();
  EXPECT_EQ(token, ReplyField(39));

  EXPECT_EQ(kCvlFailed, Open(1, LoginText(kPassword, "20002"), kUnknownMethod));
  EXPECT_STREQ("20002", CommCustomerNumber(1));  // kept before the open, whatever its outcome

  // Read after both opens, so the search for secrets covers the successful login and the failed
  // one. The token is issued during the run and had to be fetched from the office first.
  const std::vector<std::string> log = ProcessLog();
  EXPECT_TRUE(Holds(log, "CVL_Login success"));
  EXPECT_TRUE(Holds(log, "CVL_Login error:-2,未知类型的安全登录方式:"));
  EXPECT_TRUE(Holds(log, "[CVL][5001-2]请求(CID=0):"));
  for (const std::string& secret : {std::string(kPassword), std::string(CVL_TEST_KEY_PASSWORD), token}) {
    EXPECT_FALSE(Holds(log, secret)) << secret;
  }
}

}  // namespace
}  // namespace cvltest
