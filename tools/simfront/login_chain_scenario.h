#pragma once
// A back office for the whole login chain: the login (6011) of the trade and
// the query channel, the one-answer synchronisation (6250) or the long path
// (9901, 6038, 6030/6037, 6218, the instrument lists 6118/6168/6105/6018,
// 6040, 6042), and the topic step's subscription (5457) and catch-up queries
// (6026, 6145, 6257, 6036, 6013, 6329).
//
//   simfront::LoginChainOptions options;
//   options.InstrumentCount = 1000;
//   simfront::LoginChainScenario chain(options);
//   chain.FailStep(6040, 1201, "no trading code");
//   simfront::Front front(chain.Build());
//
// Every answer has the field layout the client reads; the data is derived
// from the options, so a test can predict every stored value (see the
// accessors below).
#include <map>
#include <string>
#include <vector>

#include "tools/simfront/sim_scenario.h"

namespace simfront {

enum class InstrumentChanges {
  kChanges,  // 6218 "Y" with change records: the client reloads everything (6118, 6168, 6105, 6018)
  kRefused,  // 6218 "N": the client keeps its cache and loads 6105 and 6168 only
};

struct LoginChainOptions {
  // The login answer.
  std::string TradingDay = "20270104";
  int SessionID = 17;
  std::string LoginText = "welcome";
  std::string CacheTag = "cache-tag";
  int CacheNo = 3;
  std::string LoginTime = "09:00:00";
  int SettlementConfirmed = 1;
  int CosRight = 1;

  // Which way the synchronisation goes.
  bool ShortPath = false;      // 6250 answers "Y"; otherwise it is refused
  bool SequencedPush = false;  // "PA5457=YES" in 6250 and 9901
  int SystemMode = 0;          // 6250 field 5; 9901 SYS_MODE
  InstrumentChanges Changes = InstrumentChanges::kChanges;

  // How many rows each instrument list has.
  int InstrumentCount = 10;  // 6118 futures, spread over SHFE, DCE, CZCE, CFFEX, INE
  int OptionCount = 2;       // 6018
  int ProductCount = 2;      // 6168 (SSE and SZSE)
  int CombinationCount = 2;  // 6105
  int ChangeCount = 2;       // 6218 change records (with kChanges)
  int AccountCount = 2;      // 6042 bank accounts
};

// One exchange of the scenario.
struct SimExchange {
  const char* Code;    // back-office code ("sfe")
  const char* Id;      // interface code ("SHFE")
  const char* No;      // exchange number
  const char* Market;  // market code
  int OffsetSeconds;   // clock offset against the login time
};

class LoginChainScenario {
 public:
  explicit LoginChainScenario(LoginChainOptions options = LoginChainOptions());

  // The step of `function` answers "N" with code and text (6011: both
  // logins; use FailQueryLogin for the query channel's alone).
  LoginChainScenario& FailStep(int function, int code, std::string text);
  // The query channel's login (any 6011 on another connection than the
  // first one that logged in) answers "N"; with times above 0 only that many
  // times, then it succeeds.
  LoginChainScenario& FailQueryLogin(int code, std::string text, int times = 0);
  // The investor that the alias query (6029, alias in field 10) finds for
  // `alias`; any other alias is answered "N".
  LoginChainScenario& Alias(std::string alias, std::string investor);
  // Rows for a topic step query (by default none). An OrderBook installed on
  // the built scenario answers 6145 and 6013 from its book instead.
  LoginChainScenario& TopicRows(int function, std::vector<std::string> rows);

  Scenario Build() const;

  const LoginChainOptions& Options() const { return options_; }
  // The exchanges every exchange answer lists (the closed one is only in 6038).
  static const std::vector<SimExchange>& Exchanges();
  // The codes of the rows of each list, in answer order.
  std::vector<std::string> FutureCodes() const;
  std::vector<std::string> OptionCodes() const;
  std::vector<std::string> ProductCodes() const;
  std::vector<std::string> CombinationCodes() const;
  std::vector<std::string> ChangeCodes() const;
  // The front texts whose hash the client takes as FrontID.
  static const char* SystemInfoFrontText() { return "front-6250"; }
  static const char* SystemParamsFrontText() { return "front-9901"; }
  // The session's code at an exchange and its client id, as 6040 answers.
  static std::string ClientCode(const SimExchange& e) { return std::string("CC-") + e.Id; }
  static std::string ClientID(const SimExchange& e) { return std::string("0") + e.No; }
  static std::string BankID(int i) { return i < 9 ? "0" + std::to_string(i + 1) : std::to_string(i + 1); }

 private:
  LoginChainOptions options_;
  std::map<int, std::pair<int, std::string>> failures_;
  bool failQueryLogin_ = false;
  int failQueryLoginTimes_ = 0;  // 0: always
  std::pair<int, std::string> queryLoginFailure_;
  std::map<int, std::vector<std::string>> topicRows_;
  std::map<std::string, std::string> aliases_;
};

// A row of data fields from field 3 on, with the given fields set by number
// and every other field empty: "f3|f4|...|".
std::string SimRow(const std::map<int, std::string>& fields);

}  // namespace simfront
