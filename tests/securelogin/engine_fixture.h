// The secure-login engine against the simulated front through the real
// communication library: a base folder with the policy file and the test
// plug-in, the component started with a log function that keeps every line,
// and a back office answering the secure steps.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "comm/comm_wrappers.h"
#include "comm/slist.h"
#include "securelogin/cvl_api.h"
#include "securelogin/cvl_paths.h"
#include "tests/comm/connection_fixture.h"
#include "tests/securelogin/cvl_test_folder.h"
#include "tests/securelogin/plugins/test_plugin_texts.h"
#include "tools/simfront/login_chain_scenario.h"
#include "tools/simfront/secure_steps.h"
#include "tools/simfront/sim_front.h"

namespace cvltest {

// Ordinal 1 plain, 2 SMS token (both of supplier 1, vendor GSDT, no
// plug-in), 3 certificate (supplier 2, the complete test plug-in), 4 a
// method that does not exist.
constexpr char kEnginePolicy[] =
    "[SafePolicy]\n1=plain\n2=certificate\n3=token\n4=other\n"
    "[SafeSupplier]\n1=Plain,GSDT,1\n2=TestCa,TESTCA,2\n"
    "[SupplierPolicy]\n1=1,1\n2=1,3\n3=2,2\n4=1,4\n";
constexpr int kPlain = 1;
constexpr int kToken = 2;
constexpr int kCertificate = 3;
constexpr int kUnknownMethod = 4;
constexpr char kSharedKey[] = "0123456789ABCD";
constexpr char kPassword[] = "trade-pw-2718";

// The second login's command as the trader side makes it, with the
// customer and password filled in.
inline std::string LoginText(const std::string& password = kPassword, const std::string& customer = "10001") {
  return "R|MAC0001|7|6011|8888|other#QZF|" + customer + "|" + password +
         "|10.0.0.9|1|1||20091204|2.4.10331.0||||||||||" + customer + "@1@2|";
}

// Every slot of the server record on the loopback port.
inline SServerAddrField ServerAt(unsigned port) { return conntest::Server(static_cast<std::uint16_t>(port)); }

class LogLines {
 public:
  static void Collect(const char* text) {
    std::lock_guard<std::mutex> hold(Mutex());
    Lines().push_back(text);
  }
  static std::vector<std::string> All() {
    std::lock_guard<std::mutex> hold(Mutex());
    return Lines();
  }
  static void Clear() {
    std::lock_guard<std::mutex> hold(Mutex());
    Lines().clear();
  }
  // The first line that holds text, "" when none does.
  static std::string Holding(const std::string& text) {
    for (const std::string& line : All()) {
      if (line.find(text) != std::string::npos) return line;
    }
    return "";
  }

 private:
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QziSetConnectionTiming(20, 0);
    base_.WritePolicy(kEnginePolicy);
    plugin_ = base_.InstallPlugin("TESTCA", "TESTCA");
    probe_ = std::make_unique<PluginProbe>(plugin_);
    CvlSetBaseFolder(base_.path().c_str());
    CVL_SetSharedKeyText(kSharedKey);
    LogLines::Clear();
    ASSERT_EQ(1, CVL_InitInstance(&LogLines::Collect));
    ASSERT_EQ(0, CommInit(1, &IgnoreStatus));
  }
  void TearDown() override {
    CVL_ExitInstance();
    CommCleanUp();
    front_.reset();
    CvlSetBaseFolder("");
    CVL_SetSharedKeyText("");
  }
  void StartFront(simfront::SecureStepOptions options = Options()) {
    front_.reset();  // its sessions call the office
    office_ = std::make_shared<simfront::SecureBackOffice>(options);
    front_ = std::make_unique<simfront::Front>(office_->Install(simfront::LoginChainScenario().Build()));
    ASSERT_TRUE(front_->Start());
  }
  static simfront::SecureStepOptions Options() {
    simfront::SecureStepOptions options;
    options.AnswerKey = CVL_TEST_ANSWER_KEY;
    return options;
  }
  int Login(int connection, int ordinal, const std::string& text = LoginText(),
            const char* keyPassword = CVL_TEST_KEY_PASSWORD) {
    CommStartConnect(connection);
    const SServerAddrField server = ServerAt(front_->Port());
    return CVL_Login(connection, &server, kCommProtocolWord, nullptr, 0, text.c_str(), keyPassword, ordinal, reply_,
                     sizeof reply_, nullptr, 3000);
  }
  int ReLogin(int connection, const std::string& text = LoginText()) {
    CommStartConnect(connection);
    const SServerAddrField server = ServerAt(front_->Port());
    return CVL_ReLogin(connection, &server, text.c_str(), reply_, sizeof reply_, nullptr, 3000);
  }
  std::string ReplyField(int index) const {
    CSList fields;
    fields.Parse(reply_);
    return fields.GetAt(index);
  }
  // No line of the component's log shows any of the secrets.
  void ExpectNoSecretLogged(const std::vector<std::string>& secrets) const {
    for (const std::string& secret : secrets) {
      EXPECT_EQ("", LogLines::Holding(secret)) << secret;
    }
  }
  static void IgnoreStatus(int, int, int) {}

  BaseFolder base_;
  std::string plugin_;
  std::unique_ptr<PluginProbe> probe_;
  std::shared_ptr<simfront::SecureBackOffice> office_;
  std::unique_ptr<simfront::Front> front_;
  char reply_[1024] = {};
};

}  // namespace cvltest
