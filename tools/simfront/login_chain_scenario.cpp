#include "tools/simfront/login_chain_scenario.h"

#include <memory>
#include <mutex>
#include <utility>

namespace simfront {

namespace {

// The futures exchanges come first: the instrument lists spread over them.
const std::vector<SimExchange> kExchanges = {
    {"sfe", "SHFE", "F1", "M1", 0},   {"dce", "DCE", "F2", "M2", 5}, {"czce", "CZCE", "F3", "M3", -5},
    {"cffex", "CFFEX", "F5", "M5", 10}, {"ine", "INE", "F6", "M6", 0}, {"sse", "SSE", "S1", "M7", 0},
    {"szse", "SZSE", "S2", "M8", 0}};
constexpr int kFuturesExchanges = 5;
const char* const kFuturesPrefix[kFuturesExchanges] = {"cu", "m", "SR", "IF", "sc"};

// An answer line echoing the request's fields 1 and 2, with fields from 3 on
// set by number.
std::string AnswerLine(const Request& r, const std::map<int, std::string>& fields) {
  return "A|" + r.Field(1) + "|" + r.Field(2) + "|" + SimRow(fields);
}

std::vector<std::string> ExchangeRows6250() {
  // f3 exchange code, f4 number, f5 market, f6 clock offset.
  std::vector<std::string> rows;
  for (const SimExchange& e : kExchanges) {
    rows.push_back(SimRow({{3, e.Code}, {4, e.No}, {5, e.Market}, {6, std::to_string(e.OffsetSeconds)}}));
  }
  return rows;
}

std::vector<std::string> ExchangeRows6038() {
  // f3 number, f4 name, f5 code, f6 market, f7 open for trading.
  std::vector<std::string> rows;
  for (const SimExchange& e : kExchanges) {
    rows.push_back(SimRow({{3, e.No}, {4, std::string(e.Id) + " exchange"}, {5, e.Code}, {6, e.Market}, {7, "1"}}));
  }
  rows.push_back(SimRow({{3, "F7"}, {4, "closed"}, {5, "gfex"}, {6, "M9"}, {7, "0"}}));
  return rows;
}

}  // namespace

std::string SimRow(const std::map<int, std::string>& fields) {
  int last = 3;
  for (const auto& f : fields) last = f.first > last ? f.first : last;
  std::string row;
  for (int i = 3; i <= last; ++i) {
    const auto it = fields.find(i);
    if (it != fields.end()) row += it->second;
    row += "|";
  }
  return row;
}

LoginChainScenario::LoginChainScenario(LoginChainOptions options) : options_(std::move(options)) {}

LoginChainScenario& LoginChainScenario::FailStep(int function, int code, std::string text) {
  failures_[function] = {code, std::move(text)};
  return *this;
}

LoginChainScenario& LoginChainScenario::FailQueryLogin(int code, std::string text, int times) {
  failQueryLogin_ = true;
  failQueryLoginTimes_ = times;
  queryLoginFailure_ = {code, std::move(text)};
  return *this;
}

LoginChainScenario& LoginChainScenario::Alias(std::string alias, std::string investor) {
  aliases_[std::move(alias)] = std::move(investor);
  return *this;
}

LoginChainScenario& LoginChainScenario::TopicRows(int function, std::vector<std::string> rows) {
  topicRows_[function] = std::move(rows);
  return *this;
}

const std::vector<SimExchange>& LoginChainScenario::Exchanges() { return kExchanges; }

std::vector<std::string> LoginChainScenario::FutureCodes() const {
  std::vector<std::string> codes;
  for (int i = 0; i < options_.InstrumentCount; ++i) {
    codes.push_back(kFuturesPrefix[i % kFuturesExchanges] + std::to_string(2701 + i));
  }
  return codes;
}

std::vector<std::string> LoginChainScenario::OptionCodes() const {
  std::vector<std::string> codes;
  for (int i = 0; i < options_.OptionCount; ++i) {
    codes.push_back("m2709-" + std::string(i % 2 == 0 ? "C-" : "P-") + std::to_string(3000 + 50 * i));
  }
  return codes;
}

std::vector<std::string> LoginChainScenario::ProductCodes() const {
  std::vector<std::string> codes;
  for (int i = 0; i < options_.ProductCount; ++i) codes.push_back(std::to_string(510050 + i));
  return codes;
}

std::vector<std::string> LoginChainScenario::CombinationCodes() const {
  std::vector<std::string> codes;
  for (int i = 0; i < options_.CombinationCount; ++i) {
    codes.push_back("SP m" + std::to_string(2701 + i) + "&m" + std::to_string(2801 + i));
  }
  return codes;
}

std::vector<std::string> LoginChainScenario::ChangeCodes() const {
  std::vector<std::string> codes;
  for (int i = 0; i < options_.ChangeCount; ++i) codes.push_back("cu" + std::to_string(3701 + i));
  return codes;
}

Scenario LoginChainScenario::Build() const {
  const LoginChainOptions o = options_;
  Scenario s;

  // The login of both channels: field 8 trading day, 14 settlement confirmed,
  // 17 conditional-order right, 23 cache tag, 38 cache number, 41 session id,
  // 43 login text, 44 login time.
  struct LoginState {
    std::mutex mutex;
    int tradeSession = -1;  // the connection that logged in first
    int queryRefusals = 0;
  };
  auto state = std::make_shared<LoginState>();
  const bool failQuery = failQueryLogin_;
  const int failTimes = failQueryLoginTimes_;
  const auto queryFailure = queryLoginFailure_;
  s.On(6011, [o, state, failQuery, failTimes, queryFailure](const Request& r) {
    {
      std::lock_guard<std::mutex> hold(state->mutex);
      if (state->tradeSession < 0) state->tradeSession = r.Session;
      if (failQuery && r.Session != state->tradeSession &&
          (failTimes <= 0 || state->queryRefusals < failTimes)) {
        ++state->queryRefusals;
        return Answer::Error(queryFailure.first, queryFailure.second);
      }
    }
    return Answer::Raw(AnswerLine(r, {{3, "Y"}, {4, "1"}, {5, "正确"}, {8, o.TradingDay},
                                      {14, std::to_string(o.SettlementConfirmed)}, {17, std::to_string(o.CosRight)},
                                      {23, o.CacheTag}, {38, std::to_string(o.CacheNo)},
                                      {41, std::to_string(o.SessionID)}, {43, o.LoginText}, {44, o.LoginTime}}));
  });

  // 6250: field 5 system mode, 6 the front text, 7 the push setting; the
  // exchanges as records. Refused unless the short path is wanted.
  if (o.ShortPath) {
    const std::string tail = std::to_string(o.SystemMode) + "|" + SystemInfoFrontText() + "|" +
                             (o.SequencedPush ? "PA5457=YES" : "PA5457=NO") + "|";
    s.Rows(6250, ExchangeRows6250(), tail);
  } else {
    s.Fail(6250, 9001, "不支持一次同步");
  }

  // 9901: field 8 the front text, 9 the item list.
  s.On(9901, [o](const Request& r) {
    const std::string items =
        "SYS_MODE=" + std::to_string(o.SystemMode) + ",PA5457=" + (o.SequencedPush ? "YES" : "NO");
    return Answer::Raw(AnswerLine(r, {{3, "Y"}, {4, "0"}, {8, SystemParamsFrontText()}, {9, items}}));
  });

  s.Rows(6038, ExchangeRows6038());

  // 6030: field 4 trading day, 9 login time. 6037: f3 market, f5 offset.
  s.On(6030, [o](const Request& r) {
    return Answer::Raw(AnswerLine(r, {{3, "Y"}, {4, o.TradingDay}, {9, o.LoginTime}}));
  });
  std::vector<std::string> clocks;
  for (const SimExchange& e : kExchanges) {
    clocks.push_back(SimRow({{3, e.Market}, {5, std::to_string(e.OffsetSeconds)}}));
  }
  s.Rows(6037, clocks);

  // 6218: change records (f5 removal flag, f6 exchange number, f7 code, f8
  // name, f9 multiplier, f11 product, f13 tick, f18 class) or a refusal.
  if (o.Changes == InstrumentChanges::kChanges) {
    std::vector<std::string> rows;
    for (const std::string& code : ChangeCodes()) {
      rows.push_back(SimRow({{5, "0"}, {6, "F1"}, {7, code}, {8, "chg"}, {9, "5"}, {11, "cu"}, {13, "10"}, {18, "1"}}));
    }
    s.Rows(6218, rows);
  } else {
    s.Fail(6218, 1, "无合约变化");
  }

  // 6118: f3 code, f4 exchange number, f5 name, f6 product, f7 class, f8/f9
  // year and month, f10-f13 volume limits, f14 multiplier, f15 tick, f16-f20
  // dates, f21 a code, f25 a second multiplier, f36 the exchange's own code.
  {
    std::vector<std::string> rows;
    const std::vector<std::string> codes = FutureCodes();
    for (int i = 0; i < static_cast<int>(codes.size()); ++i) {
      const SimExchange& e = kExchanges[static_cast<std::size_t>(i % kFuturesExchanges)];
      rows.push_back(SimRow({{3, codes[i]}, {4, e.No}, {5, "fut" + std::to_string(i)},
                             {6, kFuturesPrefix[i % kFuturesExchanges]}, {7, "1"}, {8, "2027"},
                             {9, std::to_string(1 + i % 12)}, {10, "1"}, {11, "1000"}, {12, "1"}, {13, "1000"},
                             {14, "10"}, {15, "1"}, {16, "20260101"}, {17, "20270101"}, {18, "20270115"},
                             {19, "20270116"}, {20, "20270120"}, {21, "1"}, {25, "0"}, {36, codes[i]}}));
    }
    s.Rows(6118, rows);
  }

  // 6168: f3 exchange number, f5 code, f6 name, f7 multiplier, f14 class, f20 tick.
  {
    std::vector<std::string> rows;
    const std::vector<std::string> codes = ProductCodes();
    for (int i = 0; i < static_cast<int>(codes.size()); ++i) {
      rows.push_back(SimRow({{3, i % 2 == 0 ? "S1" : "S2"}, {5, codes[i]}, {6, "etf" + std::to_string(i)},
                             {7, "1"}, {14, "5"}, {20, "0.001"}}));
    }
    s.Rows(6168, rows);
  }

  // 6105: f3 exchange number, f6 code, f7 name, f14 tick.
  {
    std::vector<std::string> rows;
    for (const std::string& code : CombinationCodes()) {
      rows.push_back(SimRow({{3, "F2"}, {6, code}, {7, "spread"}, {14, "1"}}));
    }
    s.Rows(6105, rows);
  }

  // 6018: f3 exchange number, f5 code, f6 name, f7 multiplier, f10 month,
  // f13 underlying, f15 tick, f22 class, f24 option type, f25 strike.
  {
    std::vector<std::string> rows;
    const std::vector<std::string> codes = OptionCodes();
    for (int i = 0; i < static_cast<int>(codes.size()); ++i) {
      rows.push_back(SimRow({{3, "F2"}, {5, codes[i]}, {6, "opt" + std::to_string(i)}, {7, "10"}, {10, "2709"},
                             {13, "m2709"}, {15, "0.5"}, {22, "2"}, {24, i % 2 == 0 ? "C" : "P"},
                             {25, std::to_string(3000 + 50 * i)}}));
    }
    s.Rows(6018, rows);
  }

  // 6040: f3 investor, f4 exchange number, f5 client id, f8 hedge code, f9
  // the session's code at the exchange; one per futures exchange.
  s.On(6040, [](const Request& r) {
    std::vector<std::string> rows;
    for (int i = 0; i < kFuturesExchanges; ++i) {
      const SimExchange& e = kExchanges[static_cast<std::size_t>(i)];
      rows.push_back(SimRow({{3, r.Field(6)}, {4, e.No}, {5, ClientID(e)}, {8, "0"}, {9, ClientCode(e)}}));
    }
    return Answer::WithRecords(rows);
  });

  // 6042: f3 account, f4 bank, f6 bank account, f7 currency, f8 a status;
  // its count is one above its records (the last row is never fetched).
  s.On(6042, [o](const Request& r) {
    std::vector<std::string> rows;
    for (int i = 0; i < o.AccountCount; ++i) {
      rows.push_back(SimRow({{3, r.Field(6)}, {4, BankID(i)}, {6, "62220000" + std::to_string(1000 + i)},
                             {7, "1"}, {8, "0"}}));
    }
    rows.push_back(SimRow({{3, "not-a-record"}}));
    return Answer::WithRecords(rows);
  });

  // The topic step: the sequenced subscription, and the catch-up queries.
  // The sequenced subscription: the client accepts it only with the session's
  // login text in field 5 and both flows' positions (non-zero) in 6 and 7.
  s.On(5457, [o](const Request& r) {
    return Answer::Raw(AnswerLine(r, {{3, "Y"}, {4, "1"}, {5, o.LoginText}, {6, "1"}, {7, "1"}}));
  });
  for (int function : {6026, 6145, 6257, 6036, 6013, 6329}) {
    const auto it = topicRows_.find(function);
    s.Rows(function, it != topicRows_.end() ? it->second : std::vector<std::string>());
  }

  // 6029: the investor of the alias in field 10, in field 4 of the answer.
  s.On(6029, [aliases = aliases_](const Request& r) {
    const auto it = aliases.find(r.Field(10));
    if (it == aliases.end()) return Answer::Error(1, "无此邮箱号");
    return Answer::Raw(AnswerLine(r, {{3, "Y"}, {4, it->second}}));
  });

  for (const auto& f : failures_) s.Fail(f.first, f.second.first, f.second.second);
  return s;
}

}  // namespace simfront
