// The bank transfers, the bank queries and the polled balance end to end:
// through the public interface to the simulated front's bank side (6041 by
// its kind, 6043 rows of the balance's serial that turn final after some
// polls) and back to the program's callbacks.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/e2e_program.h"
#include "tests/runtime/log_reader.h"
#include "tools/simfront/bank_answers.h"
#include "tools/simfront/login_chain_scenario.h"
#include "tools/simfront/order_book.h"
#include "tools/simfront/query_answers.h"
#include "workers/queries/bank_poll.h"

namespace {

using e2e::Answer;

constexpr int kIntervalMs = 100;
constexpr int kBoundMs = 1500;
const char kFundPassword[] = "FUND-CANARY-1";
const char kBankPassword[] = "BANK-CANARY-2";

// A front with the login chain, the query answers and the bank side.
struct BankFront {
  BankFront(const simfront::BankScript& script, const simfront::LoginChainOptions& options,
            const std::function<void(simfront::Scenario&)>& adjust)
      : chain(options), answers(chain), book(simfront::OrderBookRules()), bank(script), front(Build(adjust)) {}
  simfront::Scenario Build(const std::function<void(simfront::Scenario&)>& adjust) {
    simfront::Scenario scenario = chain.Build();
    answers.Install(scenario);
    book.Install(scenario);
    bank.Install(scenario);
    if (adjust) adjust(scenario);
    return scenario;
  }
  simfront::LoginChainScenario chain;
  simfront::QueryAnswers answers;
  simfront::OrderBook book;
  simfront::BankAnswers bank;
  simfront::Front front;
};

template <typename Record>
Record BankRecord() {
  Record r{};
  e2e::Copy(r.BrokerID, e2e::kBroker);
  e2e::Copy(r.BankID, "012");
  e2e::Copy(r.AccountID, e2e::kUser);
  e2e::Copy(r.Password, kFundPassword);
  e2e::Copy(r.BankPassword, kBankPassword);
  e2e::Copy(r.CurrencyID, "RMB");
  return r;
}

class BankEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override { SetBankPollTiming(kIntervalMs, kBoundMs); }
  void TearDown() override {
    End();
    SetBankPollTiming(SBankPollTiming().intervalMs, SBankPollTiming().boundMs);
  }
  // Releases the program and removes its flow folder.
  void End() {
    program_.reset();
    front_.reset();
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    dir_.clear();
  }
  void LogIn(const simfront::BankScript& script = simfront::BankScript(),
             const simfront::LoginChainOptions& options = simfront::LoginChainOptions(),
             const std::function<void(simfront::Scenario&)>& adjust = {}) {
    front_ = std::make_unique<BankFront>(script, options, adjust);
    ASSERT_TRUE(front_->front.Start());
    dir_ = e2e::MakeFlowDir();
    program_ = std::make_unique<e2e::Program>(dir_, true);
    ASSERT_TRUE(program_->ok());
    ASSERT_TRUE(program_->Connect({front_->front.Port()}));
    const e2e::LoginAnswer login = program_->Login();
    ASSERT_TRUE(login.delivered && login.code == 0) << login.text;
  }
  QuazmereAPI::CVarneObluTraderApi& Api() { return *program_->api(); }
  e2e::ProgramSpi& Spi() { return program_->spi(); }
  std::vector<Answer> AnswersOf(int id) { return Spi().AnswersOnceLast(id); }
  // Asks for the balance and waits for its first answer.
  void AskBalance(int id) {
    auto query = BankRecord<CVarneObluBankAccountQueryField>();
    ASSERT_EQ(Api().ReqQueryBankAccountMoneyByFuture(&query, id), 0);
    const std::vector<Answer> got = AnswersOf(id);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].code, 0);
  }
  // Waits until `count` balances or errors came (or a while passed), then
  // a little longer so that a second one would show.
  std::vector<Answer> Balances(std::size_t count) {
    Spi().QueryAnswers().WaitCount(count + 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(4 * kIntervalMs));
    return Spi().Answers(0);
  }
  std::vector<e2e::Call> Errors() {
    std::vector<e2e::Call> errors;
    for (const e2e::Call& c : Spi().Calls()) {
      if (c.name == "OnRspError") errors.push_back(c);
    }
    return errors;
  }
  bool WaitErrors(std::size_t count) {
    for (int i = 0; i < e2e::kWaitMs / 20 && Errors().size() < count; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return Errors().size() >= count;
  }

  std::string dir_;
  std::unique_ptr<BankFront> front_;
  std::unique_ptr<e2e::Program> program_;
};

TEST_F(BankEndToEnd, AcceptedAndRefusedTransfersReachTheirResponses) {
  struct Case {
    bool refuse;
    int code;
  };
  for (const Case& c : {Case{false, 0}, Case{true, 2101}}) {
    SCOPED_TRACE(c.refuse);
    simfront::BankScript script;
    script.RefuseTransfers = c.refuse;
    LogIn(script);
    auto in = BankRecord<CVarneObluBankTransferField>();
    in.Amount1 = 1234.5;
    auto out = in;
    out.Amount1 = 20;
    ASSERT_EQ(Api().ReqFromBankToFutureByFuture(&in, 11), 0);
    ASSERT_EQ(Api().ReqFromFutureToBankByFuture(&out, 12), 0);
    const std::vector<Answer> toFuture = AnswersOf(11);
    const std::vector<Answer> toBank = AnswersOf(12);
    ASSERT_EQ(toFuture.size(), 1u);
    ASSERT_EQ(toBank.size(), 1u);
    EXPECT_EQ(toFuture[0].name, "OnRspFromBankToFutureByFuture");
    EXPECT_EQ(toBank[0].name, "OnRspFromFutureToBankByFuture");
    for (const Answer* a : {&toFuture[0], &toBank[0]}) {
      EXPECT_EQ(a->thread, "CTraderRspTradeThread");
      EXPECT_EQ(a->code, c.code);
      EXPECT_TRUE(a->isLast);
      ASSERT_TRUE(a->hadRecord());
      const auto t = a->As<CVarneObluBankTransferField>();
      EXPECT_STREQ(t.Password, "") << "never handed back";
      EXPECT_STREQ(t.BankPassword, "");
    }
    if (!c.refuse) {
      const auto t = toFuture[0].As<CVarneObluBankTransferField>();
      EXPECT_STREQ(t.TradeCode, "202001");
      EXPECT_STREQ(t.Text3, "7001");
      EXPECT_DOUBLE_EQ(t.Amount1, 1234.5);
      EXPECT_EQ(t.Code6, '1');
      EXPECT_STREQ(toBank[0].As<CVarneObluBankTransferField>().TradeCode, "202002");
    } else {
      EXPECT_EQ(toFuture[0].text, "银行账户余额不足");
    }
    // On the trade connection, field 10 the kind, field 14 empty.
    std::vector<std::string> kinds;
    for (const simfront::Request& r : front_->front.Requests()) {
      if (r.Function != 6041) continue;
      kinds.push_back(r.Field(10));
      EXPECT_EQ(r.Field(14), "");
      EXPECT_EQ(r.Field(15), "") << "the text ends after field 14";
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"01", "02"}));
    End();
  }
}

TEST_F(BankEndToEnd, ABalanceIsToldOnceWhenItsSerialTurnsFinalAndPolledAtMostOncePerInterval) {
  simfront::BankScript script;
  script.PollsUntilFinal = 4;
  LogIn(script);
  AskBalance(21);
  const std::vector<Answer> first = Spi().Answers(21);
  EXPECT_EQ(first[0].name, "OnRspQueryBankAccountMoneyByFuture");
  EXPECT_STREQ(first[0].As<CVarneObluBankAccountQueryField>().Text3, "0000987");
  const std::vector<Answer> balances = Balances(1);
  ASSERT_EQ(balances.size(), 1u);
  EXPECT_EQ(balances[0].name, "OnRtnQueryBankAccountMoneyByFuture");
  EXPECT_EQ(balances[0].thread, "CTraderReqQryThread");
  const auto m = balances[0].As<CVarneObluBankAccountMoneyField>();
  EXPECT_DOUBLE_EQ(m.Amount5, 8888.5) << "the polled serial's row, not the other one";
  EXPECT_DOUBLE_EQ(m.Amount6, 8888.5);
  EXPECT_STREQ(m.Text3, "0000987");
  EXPECT_EQ(m.Number1, 987);
  EXPECT_STREQ(m.BankID, "012");
  EXPECT_STREQ(m.BrokerID, e2e::kBroker);
  EXPECT_STREQ(m.CurrencyID, "RMB");
  EXPECT_EQ(front_->bank.Polls(), 4) << "polling stopped at the final row";
  const std::vector<std::uint64_t> times = front_->bank.PollTimesMs();
  for (std::size_t i = 1; i < times.size(); ++i) {
    // Measured where the front receives them, so a send's own latency
    // moves each a little; a poll sent at once again would come within a
    // millisecond or two.
    EXPECT_GE(times[i] - times[i - 1], static_cast<std::uint64_t>(kIntervalMs / 2)) << "poll " << i;
  }
  EXPECT_TRUE(Errors().empty());
  // The poll names the serial whole, with the login's header.
  for (const simfront::Request& r : front_->front.Requests()) {
    if (r.Function == 6043) {
      EXPECT_EQ(r.Field(8), script.BalanceSerial);
      EXPECT_EQ(r.Field(4), e2e::kBroker);
    }
  }
}

TEST_F(BankEndToEnd, APollEndsWithOneErrorAtTheBoundOrAtOnceOnAFailedTransfer) {
  struct Case {
    const char* name;
    int pollsUntilFinal;
    int finalStatus;
    int code;
    const char* text;
  };
  for (const Case& c : {Case{"never final", 0, 0, kBankPollTimedOut, kBankPollTimedOutText},
                        Case{"refused by the bank", 2, 4, 4, "e-12:e-13"}}) {
    SCOPED_TRACE(c.name);
    simfront::BankScript script;
    script.PollsUntilFinal = c.pollsUntilFinal;
    script.FinalStatus = c.finalStatus;
    LogIn(script);
    AskBalance(31);
    ASSERT_TRUE(WaitErrors(1));
    const int polls = front_->bank.Polls();
    std::this_thread::sleep_for(std::chrono::milliseconds(5 * kIntervalMs));
    EXPECT_EQ(front_->bank.Polls(), polls) << "no poll after the end";
    const std::vector<e2e::Call> errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].code, c.code);
    EXPECT_EQ(errors[0].text, c.text);
    EXPECT_EQ(errors[0].requestId, 31);
    EXPECT_TRUE(errors[0].isLast);
    EXPECT_TRUE(Spi().Answers(0).empty()) << "no balance";
    if (c.pollsUntilFinal == 0) {
      EXPECT_LE(polls, kBoundMs / kIntervalMs + 1);
      EXPECT_GE(polls, kBoundMs / kIntervalMs / 2);
      // The balance the bank pushes after all is still told.
      std::shared_ptr<simfront::Session> trading = e2e::LoggedInSession(front_->front);
      ASSERT_NE(trading, nullptr);
      trading->Push(front_->bank.BalanceNotice(e2e::kUser));
      EXPECT_EQ(Balances(1).size(), 1u);
    } else {
      EXPECT_EQ(polls, 2);
    }
    End();
  }
}

TEST_F(BankEndToEnd, TheBanksBalanceNoticeForAPolledSerialEndsThePollAndIsTheOneBalanceTold) {
  simfront::BankScript script;
  script.PollsUntilFinal = 0;  // the poll alone would never end
  LogIn(script);
  AskBalance(41);
  ASSERT_TRUE(front_->front.WaitUntil([&] { return front_->bank.Polls() >= 2; }));
  std::shared_ptr<simfront::Session> trading = e2e::LoggedInSession(front_->front);
  ASSERT_NE(trading, nullptr);
  trading->Push(front_->bank.BalanceNotice(e2e::kUser));
  const std::vector<Answer> balances = Balances(1);
  ASSERT_EQ(balances.size(), 1u);
  EXPECT_EQ(balances[0].thread, "CTraderRtnThread");
  EXPECT_DOUBLE_EQ(balances[0].As<CVarneObluBankAccountMoneyField>().Amount5, 8888.5);
  const int polls = front_->bank.Polls();
  std::this_thread::sleep_for(std::chrono::milliseconds(4 * kIntervalMs));
  EXPECT_LE(front_->bank.Polls(), polls + 1) << "the poll ended at its next pass";
  EXPECT_TRUE(Errors().empty());
}

TEST_F(BankEndToEnd, ContractBanksWithCountOneAnswerOneNullLastRecord) {
  simfront::LoginChainOptions options;
  options.AccountCount = 0;  // "Y" with count 1: nothing to fetch
  LogIn(simfront::BankScript(), options);
  CVarneObluQryContractBankField banks{};
  e2e::Copy(banks.BrokerID, e2e::kBroker);
  ASSERT_EQ(Api().ReqQryContractBank(&banks, 51), 0);
  const std::vector<Answer> got = AnswersOf(51);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].name, "OnRspQryContractBank");
  EXPECT_FALSE(got[0].hadRecord());
  EXPECT_TRUE(got[0].isLast);
  EXPECT_EQ(got[0].code, 0);
}

TEST_F(BankEndToEnd, AccountRegistersAndTransferSerialsAreFilteredByBank) {
  // Three registers, two of bank "02"; the count is one above the records.
  LogIn(simfront::BankScript(), simfront::LoginChainOptions(), [](simfront::Scenario& s) {
    s.On(6042, [](const simfront::Request&) {
      return simfront::Answer::WithRecords({simfront::SimRow({{3, "10001"}, {4, "01"}, {6, "A-1"}}),
                                            simfront::SimRow({{3, "10001"}, {4, "02"}, {6, "A-2"}}),
                                            simfront::SimRow({{3, "10001"}, {4, "02"}, {6, "A-3"}}),
                                            simfront::SimRow({{3, "not-a-record"}})});
    });
  });
  CVarneObluQryAccountregisterField registers{};
  e2e::Copy(registers.BrokerID, e2e::kBroker);
  e2e::Copy(registers.BankID, "02");
  ASSERT_EQ(Api().ReqQryAccountregister(&registers, 61), 0);
  std::vector<Answer> got = AnswersOf(61);
  ASSERT_EQ(got.size(), 2u) << "every account of the bank";
  EXPECT_STREQ(got[0].As<CVarneObluAccountregisterField>().BankAccount, "A-2");
  EXPECT_STREQ(got[1].As<CVarneObluAccountregisterField>().BankAccount, "A-3");
  EXPECT_FALSE(got[0].isLast);
  EXPECT_TRUE(got[1].isLast);
  e2e::Copy(registers.BankID, "07");
  ASSERT_EQ(Api().ReqQryAccountregister(&registers, 62), 0);
  got = AnswersOf(62);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_FALSE(got[0].hadRecord());

  // Transfer serials: kinds 01, 02 and 05 only (the front's fourth row is
  // another kind), of the asked bank (f14) when one is named.
  CVarneObluQryTransferSerialField serials{};
  e2e::Copy(serials.BrokerID, e2e::kBroker);
  e2e::Copy(serials.AccountID, e2e::kUser);
  ASSERT_EQ(Api().ReqQryTransferSerial(&serials, 63), 0);
  got = AnswersOf(63);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_STREQ(got[2].As<CVarneObluTransferSerialField>().Text4, "204002") << "kind 05, the balance query";
  e2e::Copy(serials.BankID, "02");
  ASSERT_EQ(Api().ReqQryTransferSerial(&serials, 64), 0);
  got = AnswersOf(64);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_STREQ(got[0].As<CVarneObluTransferSerialField>().BankID, "02");
  EXPECT_TRUE(got[0].isLast);
}

TEST_F(BankEndToEnd, NoPasswordOfATransferOrABalanceReachesTheProcessLog) {
  LogIn();
  auto in = BankRecord<CVarneObluBankTransferField>();
  in.Amount1 = 10;
  ASSERT_EQ(Api().ReqFromBankToFutureByFuture(&in, 71), 0);
  ASSERT_EQ(AnswersOf(71).size(), 1u);
  AskBalance(72);
  ASSERT_EQ(Balances(1).size(), 1u);
  program_.reset();  // the process log is closed with the last instance
  bool sent = false;
  bool polled = false;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_)) {
    if (entry.path().extension() != ".qlg") continue;
    const LogContents log = ReadLog(entry.path().string());
    ASSERT_TRUE(log.opened);
    for (const std::string& line : log.Texts()) {
      EXPECT_EQ(line.find(kFundPassword), std::string::npos) << line;
      EXPECT_EQ(line.find(kBankPassword), std::string::npos) << line;
      EXPECT_EQ(line.find("|secret|"), std::string::npos) << line;
      sent = sent || line.find("|6041|") != std::string::npos;
      polled = polled || line.find("|6043|") != std::string::npos;
    }
  }
  EXPECT_TRUE(sent) << "the transfer's text was logged, so the check means something";
  EXPECT_TRUE(polled);
}

}  // namespace
