#pragma once
// The trader queries a simulated front answers beside the login chain and the
// order book (which answers 6145 orders and 6013 trades from its book):
// positions, the account (with its 6052 extra value), rates, market data,
// settlement statements, notices, maximum volumes, exercise orders and locks,
// lock positions, quotes, banks and the rest, each in the answer layout the
// client reads.
//
//   simfront::QueryAnswers answers(chain);
//   answers.SetRows(6014, {...});          // replaces an answer's records
//   simfront::Scenario scenario = chain.Build();
//   answers.Install(scenario);
//
// Record answers ("Y" with a count, then one record per fetch) give their
// data fields from field 3 on; the single answers (the maximum volume, one
// instrument's market data, the margin-monitor key, the lock-position step)
// carry their values in the answer line itself. Every value is derived from
// the chain's instruments and a running row number, so a test can predict
// each one (Rows() gives them).
#include <map>
#include <string>
#include <vector>

#include "tools/simfront/login_chain_scenario.h"
#include "tools/simfront/sim_scenario.h"

namespace simfront {

struct QueryOptions {
  int Positions = 3;          // 6014: one row per future, from the first
  int MarketRows = 3;         // 6150
  int SettlementLines = 3;    // 6072
  std::string AccountExtra = "12.5";  // 6052 field 4
  int MaxVolume = 42;         // 6044, 6068 and 6108
};

class QueryAnswers {
 public:
  explicit QueryAnswers(const LoginChainScenario& chain, QueryOptions options = QueryOptions());

  // The records that function `function` answers with, replaced.
  QueryAnswers& SetRows(int function, std::vector<std::string> rows);
  // The records of a record answer (data fields from field 3 on).
  const std::vector<std::string>& Rows(int function) const;
  // Adds the handlers to the scenario (they keep copies of the rows).
  void Install(Scenario& scenario) const;

  const QueryOptions& Options() const { return options_; }

 private:
  QueryOptions options_;
  std::vector<std::string> futures_;
  std::map<int, std::vector<std::string>> rows_;
};

}  // namespace simfront
