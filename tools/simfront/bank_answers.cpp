/*
 * Plays the bank in a simulated front by installing two handlers on a scenario. The 6041 handler
 * answers transfers and balance queries straight from the script, and the 6043 handler decides
 * from a running poll count whether a serial's row is pending or final. Both handlers and the
 * accessors work on one shared state, so a test can read the polls while requests are being
 * answered.
 */
#include "tools/simfront/bank_answers.h"

#include <mutex>
#include <utility>

#include "runtime/platform/clock.h"
#include "tools/simfront/login_chain_scenario.h"

namespace simfront {

// Each installed handler holds its own shared pointer to this, so it stays valid after the
// BankAnswers object is destroyed. The script is const and is read without the lock.
struct BankAnswers::State {
  explicit State(BankScript s) : script(std::move(s)) {}
  const BankScript script;
  mutable std::mutex mutex;  // guards the members below
  std::vector<std::uint64_t> polls;
};

namespace {

// "A|f1|f2|" and the answer's fields from 3 on.
std::string Single(const Request& r, const std::map<int, std::string>& fields) {
  // SimRow numbers its fields from 3 and leaves gaps empty, so this prefix has to supply exactly
  // fields 0 to 2.
  return "A|" + r.Field(1) + "|" + r.Field(2) + "|" + SimRow(fields);
}

// A transfer-serial row of a balance query (kind "05").
std::string SerialRow(const std::string& serial, int status, const std::string& balance) {
  return SimRow({{3, serial}, {4, "10001"}, {6, "6222-0001"}, {7, "x-7"}, {8, "20270104"}, {11, balance},
                 {12, "e-12"}, {13, "e-13"}, {14, "012"}, {16, std::to_string(status)}, {17, "05"},
                 {18, "10:00:05"}, {19, "1"}});
}

}  // namespace

BankAnswers::BankAnswers(BankScript script) : state_(std::make_shared<State>(std::move(script))) {}

BankAnswers::~BankAnswers() = default;

void BankAnswers::Install(Scenario& scenario) const {
  std::shared_ptr<State> state = state_;
  scenario.On(6041, [state](const Request& r) {
    const BankScript& s = state->script;
    const std::string kind = r.Field(10);
    if (kind == "05") {
      const std::string serial = s.SerialPerRequest ? "20270104" + r.Field(2) : s.BalanceSerial;
      return Answer::Raw(Single(r, {{3, "Y"}, {4, r.Field(6)}, {5, serial}, {7, r.Field(11)},
                                    {8, r.Field(12)}, {9, "10:00:01"}, {12, "余额查询已受理"}}));
    }
    // Tested after the "05" branch, so refusing transfers leaves balance queries answered.
    if (s.RefuseTransfers) return Answer::Error(s.RefuseCode, s.RefuseText);
    return Answer::Raw(Single(r, {{3, "Y"}, {4, r.Field(6)}, {5, "20270104" + std::string(kind == "01" ? "7001" : "7002")},
                                  {7, r.Field(11)}, {8, r.Field(12)}, {9, "10:00:02"}, {10, "转账成功"},
                                  {11, r.Field(9)}, {15, r.Field(13)}}));
  });
  // Fetched before On() registers the new 6043 handler, which falls back to it when field 8 is
  // empty.
  const Handler plain = scenario.HandlerOf(6043);
  scenario.On(6043, [state, plain](const Request& r) {
    const std::string serial = r.Field(8);
    if (serial.empty()) return plain ? plain(r) : Answer::WithRecords({});
    int polls = 0;
    {
      std::lock_guard<std::mutex> hold(state->mutex);
      state->polls.push_back(qz::platform::MonotonicMs());
      // Taken under the lock so that concurrent requests each get their own count.
      polls = static_cast<int>(state->polls.size());
    }
    const BankScript& s = state->script;
    // With PollsUntilFinal 3, polls 1 and 2 give PendingStatus and poll 3 onwards FinalStatus.
    const bool final = s.PollsUntilFinal > 0 && polls >= s.PollsUntilFinal;
    return Answer::WithRecords({SerialRow("202701040000001", 0, "1.5"),
                                SerialRow(serial, final ? s.FinalStatus : s.PendingStatus, s.Balance)});
  });
}

int BankAnswers::Polls() const {
  std::lock_guard<std::mutex> hold(state_->mutex);
  return static_cast<int>(state_->polls.size());
}

std::vector<std::uint64_t> BankAnswers::PollTimesMs() const {
  std::lock_guard<std::mutex> hold(state_->mutex);
  return state_->polls;
}

std::string BankAnswers::BalanceNotice(const std::string& user) const {
  const BankScript& s = state_->script;
  // f16: P0 the serial, P2 the account, P4 the bank account, P6 and P7 the
  // dates, P8 the kind ('5'), P9 the balance, P12 the bank, P13 a flag.
  const std::string parts = s.BalanceSerial + "##" + user + "##6222-0001##20270104#20270104#5#" + s.Balance +
                            "###012#1";
  // Splitting f16 at each "#" makes the doubled marks leave P1, P3 and P5 empty, and "###" leaves
  // P10 and P11 empty.
  return "B|1|0,1/1,0|" + SimRow({{3, "15006"}, {7, user}, {8, "0"}, {13, "6"}, {16, parts}, {17, "1"}});
}

}  // namespace simfront
