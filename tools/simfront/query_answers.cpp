#include "tools/simfront/query_answers.h"

#include <memory>
#include <utility>

namespace simfront {

namespace {

std::string N(int value) { return std::to_string(value); }

// The exchange number of the chain's i-th future.
const char* ExchangeNoOf(int i) {
  const std::vector<SimExchange>& exchanges = LoginChainScenario::Exchanges();
  return exchanges[static_cast<std::size_t>(i % 5)].No;
}

// "A|f1|f2|" and the fields from 3 on: a single answer carries its values
// in the answer line itself.
std::string SingleAnswer(const Request& r, const std::map<int, std::string>& fields) {
  return "A|" + r.Field(1) + "|" + r.Field(2) + "|" + SimRow(fields);
}

}  // namespace

QueryAnswers::QueryAnswers(const LoginChainScenario& chain, QueryOptions options)
    : options_(std::move(options)), futures_(chain.FutureCodes()) {
  const std::string user = "10001";
  const int futures = static_cast<int>(futures_.size());
  auto future = [&](int i) { return futures_[static_cast<std::size_t>(i % futures)]; };

  // 6014: f3 exchange number, f5 instrument, f6 hedge, f7 + f9 position,
  // f20 + f21 today's, f24 direction; costs and the rest.
  for (int i = 0; i < options_.Positions; ++i) {
    rows_[6014].push_back(SimRow({{3, ExchangeNoOf(i)}, {5, future(i)}, {6, "0"}, {7, N(3 + i)}, {9, "2"},
                                  {15, "1.5"}, {20, "1"}, {21, "1"}, {22, "4000.5"}, {23, "3999.5"},
                                  {24, i % 2 == 0 ? "0" : "1"}, {27, "10.25"}, {30, "2.5"}, {31, N(i)}, {32, "7"}}));
  }
  // 6114: f3 account, f4 currency, doubles from f7 to f59.
  {
    std::map<int, std::string> fields = {{3, user}, {4, "1"}};
    for (int f = 7; f <= 59; ++f) fields[f] = N(1000 + f) + ".25";
    rows_[6114].push_back(SimRow(fields));
  }
  // 6130 and 6129: f4 investor, f5 exchange number, f7 instrument (21 and
  // 23 left empty, where a whole code would stand), the rates from f9.
  for (int function : {6130, 6129}) {
    std::map<int, std::string> fields = {{4, user}, {5, ExchangeNoOf(0)}, {7, future(0)}, {21, ""}, {23, ""}};
    for (int f : {9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 22}) fields[f] = "0.0" + N(f);
    rows_[function].push_back(SimRow(fields));
  }
  // 6150: f3 exchange number, f5 instrument, prices and volumes, f45 the
  // trading day, f46 the update time, f47 its milliseconds.
  for (int i = 0; i < options_.MarketRows; ++i) {
    std::map<int, std::string> fields = {{3, ExchangeNoOf(i)}, {5, future(i)}, {12, "100"}, {13, "4000000"},
                                         {45, chain.Options().TradingDay}, {46, "09:30:01"}, {47, "1500"}};
    for (int f : {7, 8, 9, 10, 11, 15, 16, 19, 20, 21, 22, 25, 43, 44, 48, 49}) fields[f] = N(4000 + f) + ".5";
    for (int f = 27; f <= 42; ++f) fields[f] = N(f);
    fields[28] = "";  // a level left blank: the largest double
    rows_[6150].push_back(SimRow(fields));
  }
  // 6072: one line of the statement per record.
  for (int i = 0; i < options_.SettlementLines; ++i) rows_[6072].push_back(SimRow({{3, "结算单第" + N(i + 1) + "行"}}));
  // 6045: the investor.
  rows_[6045].push_back(SimRow({{3, user}, {5, "投资者甲"}, {6, "ID-77"}, {8, "addr"}, {12, "mail"}, {21, "x-21"},
                                {25, "x-25"}, {32, "x-32"}}));
  // 6151 and 6152: position details, f12 + f13 the instrument.
  rows_[6151].push_back(SimRow({{3, chain.Options().TradingDay}, {4, "20261230"}, {5, "T-5"}, {7, user},
                                {9, ExchangeNoOf(0)}, {12, "cu"}, {13, "2701"}, {14, "0"}, {15, "0"}, {16, "3"},
                                {17, "1.7"}, {18, "4001.5"}, {19, "1.9"}, {20, "2.0"}, {22, " ordinary "},
                                {24, "T-24"}, {26, "x-26"}, {27, "2.7"}, {28, "2.8"}}));
  rows_[6152].push_back(SimRow({{3, chain.Options().TradingDay}, {4, ExchangeNoOf(1)}, {8, "2"}, {10, "C-10"},
                                {12, "20261230"}, {13, "C-13"}, {14, "5"}, {15, "m"}, {16, "2701"}, {18, "4"},
                                {20, "0"}, {21, "1"}, {30, "3.0"}, {31, "3.1"}, {38, "8"}, {39, "SP m2701&m2702"}}));
  // 6097: warrant offsets.
  rows_[6097].push_back(SimRow({{3, chain.Options().TradingDay}, {4, user}, {5, ExchangeNoOf(2)}, {6, future(2)},
                                {7, "1"}, {8, "0"}, {9, "9"}}));
  // 6090 and 6091: notices.
  rows_[6090].push_back(SimRow({{3, user}, {6, "交易通知"}, {8, "08:30:00"}, {9, "4"}}));
  rows_[6091].push_back(SimRow({{3, "公告内容"}}));
  // 6026: broker parameters.
  rows_[6026].push_back(SimRow({{5, "T1"}}));
  // 6128: one line per hedge code (f8), rates f15 to f18.
  for (const char* hedge : {"0", "2", "1"}) {
    rows_[6128].push_back(
        SimRow({{8, hedge}, {15, std::string("0.15") + hedge}, {16, "0.16"}, {17, "0.17"}, {18, "0.18"}}));
  }
  // 6169: product exchange rate.
  rows_[6169].push_back(SimRow({{5, future(0)}, {6, "6.5"}}));
  // 6284: option trade cost, one line carrying every hedge code's cost.
  rows_[6284].push_back(SimRow({{4, ExchangeNoOf(1)}, {5, "m2709-C-3000"}, {6, "6.1"}, {7, "7.1"}, {8, "8.1"},
                                {9, "9.1"}, {10, "10.1"}}));
  // 6257: exercise orders (f33 "1" or "2") and locks ("3" or "4") in one list.
  for (const char* kind : {"1", "3", "2", "4"}) {
    rows_[6257].push_back(SimRow({{3, user}, {4, std::string("L") + kind}, {5, ExchangeNoOf(1)}, {6, "m2709-C-3000"},
                                  {7, "a"}, {8, "0"}, {9, "2"}, {11, std::string("S") + kind}, {13, "09:40:00"},
                                  {24, "BU"}, {31, "5"}, {32, std::string("1#2#") + kind}, {33, kind},
                                  {34, "510050"}}));
  }
  // 6283: requests for quote.
  rows_[6283].push_back(SimRow({{3, "FQ3"}, {4, user}, {6, "CL"}, {7, "m2709-C-3000"}, {8, "a"}, {9, "09:41:00"},
                                {11, "ok"}, {12, ExchangeNoOf(1)}}));
  // 6166: quotes.
  rows_[6166].push_back(SimRow({{3, user}, {4, "QL"}, {5, ExchangeNoOf(1)}, {6, "QBU"}, {7, "a"}, {10, "m2709-C-3000"},
                                {14, "0"}, {15, "12.5"}, {16, "3"}, {17, "1"}, {18, "13.5"}, {19, "4"},
                                {23, "09:42:00"}, {28, "1#2#700"}, {39, "QS"}, {43, "20270104"}}));
  // 6265: the second step of the lock positions.
  rows_[6265].push_back(SimRow({{8, ExchangeNoOf(5)}, {9, "510050"}, {10, "5"}}));
  // 6256.
  rows_[6256].push_back(SimRow({{4, "text-4"}, {8, "8.5"}}));
  // 6329: combination actions.
  rows_[6329].push_back(SimRow({{3, chain.Options().TradingDay}, {4, "CA4"}, {5, "AL5"}, {6, user}, {7, ExchangeNoOf(1)},
                                {8, "CL8"}, {9, user}, {11, "SP"}, {12, "m2701"}, {13, "m2702"}, {16, "0"},
                                {17, "0"}, {20, "2"}, {27, "a"}, {34, "3"}, {36, "1"}, {37, "prod"},
                                {39, "1#2#900"}, {52, "0"}}));
  // 6043: transfer serials of every kind (f17) and bank (f14).
  int serial = 0;
  for (const char* kind : {"01", "02", "05", "09"}) {
    ++serial;
    rows_[6043].push_back(SimRow({{3, "20270104" + N(1000 + serial)}, {4, user}, {6, "6222-01"}, {7, "x-7"},
                                  {8, "20270104"}, {11, N(serial * 100) + ".5"}, {12, "e"}, {13, "f"},
                                  {14, serial % 2 == 0 ? "02" : "01"}, {16, "0"}, {17, kind}, {18, "10:00:00"},
                                  {19, "1"}}));
  }
}

QueryAnswers& QueryAnswers::SetRows(int function, std::vector<std::string> rows) {
  rows_[function] = std::move(rows);
  return *this;
}

const std::vector<std::string>& QueryAnswers::Rows(int function) const {
  static const std::vector<std::string> kNone;
  const auto it = rows_.find(function);
  return it != rows_.end() ? it->second : kNone;
}

void QueryAnswers::Install(Scenario& scenario) const {
  // 6026 serves two questions: the broker's parameters ("ACCFRZ" in field
  // 10) and, at login, the exchange status; the latter stays with the chain.
  const Handler status = scenario.HandlerOf(6026);
  const std::vector<std::string> parameters = Rows(6026);
  for (const auto& entry : rows_) scenario.Rows(entry.first, entry.second);
  scenario.On(6026, [status, parameters](const Request& r) {
    if (r.Field(10) == "ACCFRZ" || !status) return Answer::WithRecords(parameters);
    return status(r);
  });

  const QueryOptions o = options_;
  // 6052: the account's extra value in field 4.
  scenario.On(6052, [o](const Request& r) { return Answer::Raw(SingleAnswer(r, {{3, "Y"}, {4, o.AccountExtra}})); });
  // 6017: one instrument's market data in the answer line, every field one
  // place later than in a 6150 record.
  const std::vector<std::string> market = Rows(6150);
  scenario.On(6017, [market](const Request& r) {
    const std::string row = market.empty() ? std::string() : market.front();
    return Answer::Raw("A|" + r.Field(1) + "|" + r.Field(2) + "|Y|" + row);
  });
  // The maximum volumes: 6044 in field 4 of the answer line; 6068 in one
  // record, fields 6 (speculation) and 7 (hedge); 6108 in 7 and 8 of the
  // answer line with the investor in 4.
  scenario.On(6044, [o](const Request& r) { return Answer::Raw(SingleAnswer(r, {{3, "Y"}, {4, N(o.MaxVolume)}})); });
  scenario.On(6068, [o](const Request&) {
    return Answer::WithRecords({SimRow({{6, N(o.MaxVolume)}, {7, N(o.MaxVolume + 1)}})});
  });
  scenario.On(6108, [o](const Request& r) {
    return Answer::Raw(SingleAnswer(r, {{3, "Y"}, {4, r.Field(6)}, {7, N(o.MaxVolume)}, {8, N(o.MaxVolume + 1)}}));
  });
  // 6056: the margin-monitor key in the answer line.
  scenario.On(6056, [](const Request& r) {
    return Answer::Raw(SingleAnswer(r, {{3, "Y"}, {4, "ACC-4"}, {5, "MEM-5"}, {6, "6"}, {7, "k7"}, {8, "k8"}, {9, "k9"}}));
  });
  // 6253: the first step of the lock positions, in the answer line: f4
  // investor, f5 exchange number, f9 the frozen volume, f14 the instrument.
  scenario.On(6253, [](const Request& r) {
    return Answer::Raw(SingleAnswer(r, {{3, "Y"}, {4, r.Field(6)}, {5, r.Field(8)}, {9, "3"}, {14, r.Field(10)}}));
  });
}

}  // namespace simfront
