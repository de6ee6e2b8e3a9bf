#pragma once
// The second login's end-to-end tests share this: a program that logs in
// through ReqQZEMailLogin of the further-requests interface, a front whose
// back office runs the secure steps (optionally answering the trader
// queries too), a policy file of our own, and the checks that no password,
// key password or token reached the process log or any file the library
// wrote.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "QZTradeApiStructVoc.h"
#include "QZVocApi.h"
#include "api/trader_api_impl.h"
#include "runtime/api_log.h"
#include "securelogin/cvl_paths.h"
#include "tests/e2e/e2e_program.h"
#include "tests/runtime/log_reader.h"
#include "tests/runtime/scratch_dir.h"
#include "tools/simfront/login_chain_scenario.h"
#include "tools/simfront/query_answers.h"
#include "tools/simfront/secure_steps.h"
#include "tools/simfront/sim_front.h"
#include "tools/simfront/sim_session.h"

namespace secure_e2e {

constexpr char kAlias[] = "trader@example.com";
constexpr char kInvestor[] = "10001";
constexpr char kAliasPassword[] = "email-pw-55";
constexpr char kPathField[] = "PATH-7781";  // with the alias, the key password
constexpr char kPolicy[] =
    "[SafePolicy]\n1=plain\n2=certificate\n"
    "[SafeSupplier]\n1=Other,OTHER,1\n2=Plain,GSDT,1\n"
    "[SupplierPolicy]\n1=1,1\n2=2,2\n3=2,1\n";
constexpr int kGsdtPlainOrdinal = 3;

inline std::string KeyPassword() { return std::string(kAlias) + "\\" + kPathField; }

// A program whose flow folder (and so its process log) outlives it.
class SecureProgram {
 public:
  SecureProgram() : program_(std::make_unique<e2e::Program>(dir_.path(), /*keep=*/true)) {}

  e2e::Program& operator*() { return *program_; }
  e2e::Program* operator->() { return program_.get(); }
  CTraderApiImpl* instance() { return static_cast<CTraderApiImpl*>(program_->api()); }
  CTraderDataMgr& data() { return *instance()->GetDataMgr(); }

  // The second login through the further-requests interface; waits for the
  // next answer (delivered false: refused at once or none came).
  e2e::LoginAnswer SecondLogin(const std::string& alias, int requestId) {
    if (voc_ == nullptr) voc_ = program_->api()->LoadVocApi(&vocSpi_);
    if (voc_ == nullptr) return e2e::LoginAnswer();
    CQZEMailLoginField request;
    std::memset(&request, 0, sizeof request);
    e2e::Copy(request.BrokerID, e2e::kBroker);
    e2e::Copy(request.EMailUser, alias);
    e2e::Copy(request.Password, kAliasPassword);
    e2e::Copy(request.Text1, kPathField);
    if (voc_->ReqQZEMailLogin(&request, requestId) != 0) return e2e::LoginAnswer();
    if (!program_->spi().WaitAnswers(++answers_)) return e2e::LoginAnswer();
    return program_->spi().LastAnswer();
  }

  const std::string& dir() const { return dir_.path(); }

  // Releases the program and returns every line of the process log.
  std::vector<std::string> ReleaseAndReadLog() {
    const std::string path = ApiLog().FilePath();
    program_.reset();
    return ReadLog(path).Texts();
  }

 private:
  struct VocSpi : QuazmereAPI::CQZVocSpi {};

  ScratchDir dir_;
  std::unique_ptr<e2e::Program> program_;
  VocSpi vocSpi_;
  QuazmereAPI::CQZVocApi* voc_ = nullptr;
  int answers_ = 0;
};

class SecureFrontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(base_.slash() + "Carvellan.ini") << kPolicy;
    CvlSetBaseFolder(base_.path().c_str());
  }
  void TearDown() override {
    front_.reset();
    CvlSetBaseFolder("");
  }
  // A front for the alias kAlias (and "second@example.com"); with
  // answerQueries it answers the trader queries as well. adjust may change
  // the scenario last, under the secure steps.
  void StartFront(simfront::LoginChainOptions options = simfront::LoginChainOptions(), bool answerQueries = false,
                  const std::function<void(simfront::Scenario&)>& adjust = {}) {
    office_ = std::make_shared<simfront::SecureBackOffice>();
    chain_ = std::make_unique<simfront::LoginChainScenario>(options);
    chain_->Alias(kAlias, kInvestor).Alias("second@example.com", "20002");
    simfront::Scenario scenario = chain_->Build();
    if (answerQueries) {
      answers_ = std::make_unique<simfront::QueryAnswers>(*chain_);
      answers_->Install(scenario);
    }
    if (adjust) adjust(scenario);
    front_ = std::make_unique<simfront::Front>(office_->Install(scenario));
    ASSERT_TRUE(front_->Start());
  }

  // Drops the trade channel's connection (the session of the first secure
  // step) and waits until the program was told and found the front again.
  bool DropTradeLine(SecureProgram& program) {
    const std::vector<simfront::SecureStepSeen> seen = office_->Seen();
    if (seen.empty()) return false;
    std::shared_ptr<simfront::Session> trade = front_->SessionAt(seen.front().Session, 1000);
    if (trade == nullptr) return false;
    trade->Drop();
    return program->spi().WaitDisconnected() && program->spi().WaitConnected(2);
  }

  // The secrets of the roads: the password and key password of the second
  // login, every token the back office issued, and the extra ones given.
  std::vector<std::string> Secrets(const std::vector<std::string>& extra = {}) const {
    std::vector<std::string> secrets = {kAliasPassword, kPathField};
    for (const std::string& token : office_->Tokens()) secrets.push_back(token);
    secrets.insert(secrets.end(), extra.begin(), extra.end());
    return secrets;
  }
  void ExpectNoSecret(const std::vector<std::string>& log, const std::vector<std::string>& extra = {}) const {
    ASSERT_FALSE(log.empty());
    const std::vector<std::string> secrets = Secrets(extra);
    for (const std::string& line : log) {
      for (const std::string& secret : secrets) EXPECT_EQ(std::string::npos, line.find(secret)) << line;
    }
  }
  // No file under dir (the flow files, the lock files, the process log both
  // as bytes and decoded) shows a secret.
  void ExpectNoSecretInFiles(const std::string& dir, const std::vector<std::string>& extra = {}) const {
    const std::vector<std::string> secrets = Secrets(extra);
    bool logRead = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
      if (!entry.is_regular_file()) continue;
      const std::string path = entry.path().string();
      std::ifstream in(path, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      for (const std::string& secret : secrets) EXPECT_EQ(std::string::npos, bytes.find(secret)) << path;
      if (entry.path().extension() == ".qlg") {
        ExpectNoSecret(ReadLog(path).Texts(), extra);
        logRead = true;
      }
    }
    EXPECT_TRUE(logRead) << "the process log is among the files";
  }

  ScratchDir base_;
  std::shared_ptr<simfront::SecureBackOffice> office_;
  std::unique_ptr<simfront::LoginChainScenario> chain_;
  std::unique_ptr<simfront::QueryAnswers> answers_;
  std::unique_ptr<simfront::Front> front_;
};

}  // namespace secure_e2e
