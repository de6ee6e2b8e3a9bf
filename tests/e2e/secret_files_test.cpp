// Secrets end to end: a program logs in with a one-time password, changes
// both its passwords and trades; then no file the library wrote (the flow
// files, the lock files, the process log decoded) and no line of the front's
// request log shows any of the five secrets. The request texts carry them to
// the front inside the enciphered connection only.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "tests/e2e/e2e_program.h"
#include "tests/runtime/log_reader.h"
#include "tools/simfront/login_chain_scenario.h"
#include "tools/simfront/order_book.h"
#include "tools/simfront/sim_front.h"

namespace {

// The order matters, since the test picks them by index: 0 is the login password and later the old
// user password, 1 the one-time password, 2 the new user password, 3 and 4 the old and new account
// passwords. Each text is different, so a hit in a failure message tells which one leaked.
const char* const kSecrets[] = {"PW-CANARY-1", "OTP-CANARY-2", "NEWPW-CANARY-3", "ACCOLD-CANARY-4",
                                "ACCNEW-CANARY-5"};

// Adds to the shared program object a count of the answers to the two password changes. The
// answers and the waiting test may be on different threads, so both counters are touched under
// mutex_ alone.
class PasswordSpi : public e2e::ProgramSpi {
 public:
  void OnRspUserPasswordUpdate(const CVarneObluUserPasswordUpdateField*, CVarneObluRspInfoField* info, int,
                               bool) override {
    Note(info);
  }
  void OnRspTradingAccountPasswordUpdate(const CVarneObluTradingAccountPasswordUpdateField*,
                                         CVarneObluRspInfoField* info, int, bool) override {
    Note(info);
  }
  // The count is the total since the object was made, not since this call, and both kinds of
  // change add to it. An answer that came before the wait began still satisfies the condition.
  // False means that kWaitMs passed first.
  bool WaitChanges(int count) {
    std::unique_lock<std::mutex> hold(mutex_);
    return changed_.wait_for(hold, std::chrono::milliseconds(e2e::kWaitMs), [&] { return changes_ >= count; });
  }
  int failures() {
    std::lock_guard<std::mutex> hold(mutex_);
    return failures_;
  }

 private:
  // A refused change is counted as an answer too, so the waiting test goes on at once and sees the
  // refusal in failures() instead of running into the timeout. A missing info record counts as a
  // failure.
  void Note(const CVarneObluRspInfoField* info) {
    std::lock_guard<std::mutex> hold(mutex_);
    ++changes_;
    if (info == nullptr || info->ErrorID != 0) ++failures_;
    changed_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  int changes_ = 0;
  int failures_ = 0;
};

// Which of the secrets the text shows.
std::vector<std::string> Shown(const std::string& text) {
  // The search covers the whole length of the string, zero bytes included, so it serves for the
  // raw bytes of a file as well as for a log line. An empty result means that no secret stands
  // there in plain form.
  std::vector<std::string> shown;
  for (const char* secret : kSecrets) {
    if (text.find(secret) != std::string::npos) shown.push_back(secret);
  }
  return shown;
}

TEST(SecretFiles, NoFileTheLibraryWritesAndNoFrontLogLineShowsAPassword) {
  simfront::LoginChainOptions options;
  options.ShortPath = true;
  options.InstrumentCount = 2;
  simfront::LoginChainScenario chain(options);
  simfront::Scenario scenario = chain.Build();
  simfront::OrderBookRules rules;
  // The order further down uses this same first future code, so the book has to know it.
  rules.Instruments.insert(chain.FutureCodes().front());
  rules.LimitFillVolume = 1000;  // fills at once
  simfront::OrderBook book(rules);
  book.Install(scenario);
  // The answer repeats fields 1 and 2 of the request and reports code 0 with its text. The
  // password fields are not echoed, so the answer itself brings no secret into the library's log.
  scenario.On(6023, [](const simfront::Request& r) {
    return simfront::Answer::Raw("A|" + r.Field(1) + "|" + r.Field(2) + "|Y|0|正确|");
  });
  // The scenario is moved into the front, so the book's handlers and the one for 6023 have to be
  // in it by now. The book is attached once the front exists and before it starts to serve.
  simfront::Front front(std::move(scenario));
  book.Attach(front);
  ASSERT_TRUE(front.Start());

  const std::string dir = e2e::MakeFlowDir();
  ASSERT_FALSE(dir.empty());
  std::size_t filesRead = 0;
  {
    // Declared ahead of the instance and in the same block, so that it outlives the Release at the
    // block's end.
    PasswordSpi spi;
    QuazmereAPI::CVarneObluTraderApi* api = QuazmereAPI::CVarneObluTraderApi::CreateObluTraderApi((dir + "/").c_str());
    ASSERT_NE(api, nullptr);
    api->RegisterSpi(&spi);
    api->RegisterFront(e2e::FrontAddress(front.Port()).c_str());
    ASSERT_EQ(api->Init(), 1);
    ASSERT_TRUE(spi.WaitConnected());

    CVarneObluReqUserLoginField login = e2e::LoginRecord();
    e2e::Copy(login.Password, kSecrets[0]);
    e2e::Copy(login.OneTimePassword, kSecrets[1]);
    e2e::Copy(login.ApiProductInfo, "1x");
    ASSERT_EQ(api->ReqUserLogin(&login, 1), 0);
    ASSERT_TRUE(spi.WaitAnswers(1));
    ASSERT_EQ(spi.LastAnswer().code, 0) << spi.LastAnswer().text;

    CVarneObluUserPasswordUpdateField user{};
    e2e::Copy(user.BrokerID, e2e::kBroker);
    e2e::Copy(user.UserID, e2e::kUser);
    // The same text the login used: the old password must also stay out of the files when it is
    // sent a second time, in another request.
    e2e::Copy(user.OldPassword, kSecrets[0]);
    e2e::Copy(user.NewPassword, kSecrets[2]);
    ASSERT_EQ(api->ReqUserPasswordUpdate(&user, 2), 0);
    CVarneObluTradingAccountPasswordUpdateField account{};
    e2e::Copy(account.BrokerID, e2e::kBroker);
    e2e::Copy(account.AccountID, e2e::kUser);
    e2e::Copy(account.OldPassword, kSecrets[3]);
    e2e::Copy(account.NewPassword, kSecrets[4]);
    ASSERT_EQ(api->ReqTradingAccountPasswordUpdate(&account, 3), 0);
    // Both answers are awaited before the order goes out, so that the order's requests are made
    // after the changes have taken effect.
    ASSERT_TRUE(spi.WaitChanges(2));
    EXPECT_EQ(spi.failures(), 0);

    // An order that fills: records for the flow file, requests with the new
    // password in their header.
    CVarneObluInputOrderField order =
        e2e::LimitOrder(chain.FutureCodes().front(), simfront::LoginChainScenario::Exchanges().front().Id, "");
    ASSERT_EQ(api->ReqOrderInsert(&order, 4), 0);
    ASSERT_TRUE(spi.WaitCalls(3));  // accepted, filled, the trade
    api->Release();  // the files are closed, the process log too
  }

  // Runs after Release, when the files are closed and hold all that was written. Each one is
  // searched as raw bytes, whatever its kind.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    const std::string path = entry.path().string();
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(Shown(bytes), std::vector<std::string>()) << path;
    // A search of the raw bytes proves little for the process log, whose lines have to be decoded
    // first, so its texts are searched again after ReadLog.
    if (entry.path().extension() == ".qlg") {
      const LogContents log = ReadLog(path);
      ASSERT_TRUE(log.opened) << path;
      EXPECT_FALSE(log.damaged) << path;
      bool loginLogged = false;
      for (const std::string& line : log.Texts()) {
        EXPECT_EQ(Shown(line), std::vector<std::string>()) << line;
        loginLogged = loginLogged || line.find("|6011|") != std::string::npos;
      }
      EXPECT_TRUE(loginLogged) << "the login text was logged, so the check above means something";
    }
    ++filesRead;
  }
  // Without a lower bound an empty folder would pass the loop above with nothing checked.
  EXPECT_GE(filesRead, 3u) << "the process log and the flow files";

  // The same safeguard for the front's log: at least one 6023 request must be in it, or the search
  // for secrets would have had no password change to look at.
  bool changesLogged = false;
  for (const std::string& line : front.RequestLog()) {
    EXPECT_EQ(Shown(line), std::vector<std::string>()) << line;
    changesLogged = changesLogged || line.find("|6023|") != std::string::npos;
  }
  EXPECT_TRUE(changesLogged);
  std::filesystem::remove_all(dir);
}

}  // namespace
