#pragma once
// The bank side of a simulated front: the transfer requests (6041, told
// apart by field 10: "01" bank to futures, "02" futures to bank, "05" the
// balance query) and the transfer-serial rows (6043) of the balance query's
// serial, which the client polls until the row is final.
//
//   simfront::BankScript script;
//   script.PollsUntilFinal = 3;            // rows of the serial: pending twice
//   simfront::BankAnswers bank(script);
//   bank.Install(scenario);                // after the query answers
//
// A 6043 request naming no serial (field 8) is handed on to the 6043
// handler installed before; one naming a serial gets two rows: another
// serial's final row first, then the serial's own.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/simfront/sim_scenario.h"

namespace simfront {

struct BankScript {
  // The two transfers: accepted, or refused with this code and text.
  bool RefuseTransfers = false;
  int RefuseCode = 2101;
  std::string RefuseText = "银行账户余额不足";
  // The balance query's answer: its serial (field 5, date head and number).
  std::string BalanceSerial = "202701040000987";
  // Each balance query its own serial instead: the date head and the
  // request id (field 2).
  bool SerialPerRequest = false;
  // The serial's row: PendingStatus for the first polls, FinalStatus from
  // the PollsUntilFinal-th on (0 or less: never final).
  int PollsUntilFinal = 3;
  int PendingStatus = 1;
  int FinalStatus = 0;
  std::string Balance = "8888.5";
};

class BankAnswers {
 public:
  explicit BankAnswers(BankScript script);
  ~BankAnswers();
  BankAnswers(const BankAnswers&) = delete;
  BankAnswers& operator=(const BankAnswers&) = delete;

  void Install(Scenario& scenario) const;

  // The polls of the serial so far, and the monotonic times (ms) they came.
  int Polls() const;
  std::vector<std::uint64_t> PollTimesMs() const;
  // The 16006 balance notice of the serial, as the back office pushes it
  // (public flow), with the script's balance.
  std::string BalanceNotice(const std::string& user) const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace simfront
