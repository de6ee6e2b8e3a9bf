#pragma once
// The extension interfaces' queries a simulated front answers beside the
// trader queries (QueryAnswers): conditional orders, historical orders,
// purchase limits and the reserved withdrawal, each in the answer layout the
// client reads. The further-requests rate queries share 6129 and 6130 with
// the trader's, whose rows answer them.
//
//   simfront::ExtQueryAnswers ext(chain);
//   simfront::Scenario scenario = chain.Build();
//   answers.Install(scenario);
//   ext.Install(scenario);
//
// Rows() gives the records of an answer, so a test can predict each value.
#include <map>
#include <string>
#include <vector>

#include "tools/simfront/login_chain_scenario.h"
#include "tools/simfront/sim_scenario.h"

namespace simfront {

class ExtQueryAnswers {
 public:
  // The conditional order the 6078 query asks for with every order: 0
  // (any other number has none).
  static constexpr int kEveryConditionalOrder = 0;
  // The number a reserved withdrawal is given.
  static constexpr int kReservedApplyNo = 5150;

  explicit ExtQueryAnswers(const LoginChainScenario& chain);

  const std::vector<std::string>& Rows(int function) const;
  void Install(Scenario& scenario) const;

 private:
  std::map<int, std::vector<std::string>> rows_;
};

}  // namespace simfront
