#include "tools/simfront/ext_query_answers.h"

namespace simfront {

namespace {

std::string N(int value) { return std::to_string(value); }

}  // namespace

ExtQueryAnswers::ExtQueryAnswers(const LoginChainScenario& chain) {
  const std::vector<SimExchange>& exchanges = LoginChainScenario::Exchanges();
  const std::string user = "10001";
  const std::vector<std::string> futures = chain.FutureCodes();
  // 6078: f3 the number, f5 exchange, f7 instrument, f8 to f11 codes, f12
  // price, f13 volume, f21 and f10 the status, f26 and f27 the trigger.
  for (int i = 0; i < 3; ++i) {
    rows_[6078].push_back(SimRow({{3, N(801 + i)}, {4, "C-" + N(i)}, {5, exchanges[0].No},
                                  {7, futures[static_cast<std::size_t>(i) % futures.size()]}, {8, "a"}, {9, "0"},
                                  {10, "0"}, {11, N(i % 2)}, {12, N(3000 + i) + ".5"}, {13, N(i + 1)},
                                  {21, "1"}, {22, "ok"}, {26, "99999"}, {27, N(2990 + i)}}));
  }
  // 6263: f3 investor, f5 instrument, f6 reference, f21 "front#session#ref"
  // or something else.
  for (const char* reference : {"7#9#123", "no-reference"}) {
    rows_[6263].push_back(SimRow({{3, user}, {5, "510050C2709M03000"}, {6, "R-6"}, {11, "0.125"}, {13, "2"},
                                  {15, "1"}, {17, "0"}, {21, reference}, {27, "0"}}));
  }
  // 6161: f3 exchange number, f4 investor, f6 the amount.
  rows_[6161].push_back(SimRow({{3, exchanges[0].No}, {4, user}, {6, "50000.5"}}));
}

const std::vector<std::string>& ExtQueryAnswers::Rows(int function) const {
  static const std::vector<std::string> kNone;
  const auto it = rows_.find(function);
  return it != rows_.end() ? it->second : kNone;
}

void ExtQueryAnswers::Install(Scenario& scenario) const {
  // 6078 field 8: the conditional order asked for.
  const std::vector<std::string> conditional = Rows(6078);
  scenario.On(6078, [conditional](const Request& r) {
    if (r.Field(8) != std::to_string(kEveryConditionalOrder)) return Answer::WithRecords({});
    return Answer::WithRecords(conditional);
  });
  scenario.Rows(6263, Rows(6263));
  scenario.Rows(6161, Rows(6161));
  // 6317: one answer, the application's number in field 4.
  scenario.On(6317, [](const Request& r) {
    return Answer::Raw("A|" + r.Field(1) + "|" + r.Field(2) + "|Y|" + std::to_string(kReservedApplyNo) + "|");
  });
}

}  // namespace simfront
