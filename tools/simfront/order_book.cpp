#include "tools/simfront/order_book.h"

#include <atomic>
#include <memory>
#include <vector>

namespace simfront {
namespace {

std::string Join(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) line += (i == 0 ? "" : "|") + fields[i];
  return line;
}

}  // namespace

std::string OrderInsertRequest(const std::string& header, const std::string& instrument, char direction,
                               int volume, const std::string& price, const std::string& exchangeNo,
                               const std::string& key) {
  return Join({"R", "0", "1", "6021", header, instrument, std::string(1, direction), std::to_string(volume),
               price, exchangeNo, key});
}

void AddOrderBook(Scenario& scenario) {
  auto inserts = std::make_shared<std::atomic<int>>(0);
  scenario.On(6021, [inserts](const Request& r) {
    const std::string number = std::to_string(++*inserts);
    // Answer field N reaches the client's order push as field N + 4
    // (fields 4 to 32) and fields 33 to 41 as 41 to 49.
    std::vector<std::string> f(42);
    f[0] = "A";
    f[1] = r.Field(1);
    f[2] = r.Field(2);
    f[3] = "Y";
    f[4] = "L" + number;            // local order number
    f[5] = r.Field(12);             // exchange number
    f[7] = r.Field(8);              // instrument
    f[9] = "n";                     // accepted, queued
    f[10] = "已报";
    f[11] = r.Field(9);             // direction
    f[13] = "0";                    // open
    f[15] = "1";                    // speculation
    f[17] = r.Field(10);             // volume
    f[18] = r.Field(11);             // price
    f[19] = "0";                    // traded
    f[21] = r.Field(10);             // remaining
    f[22] = "S" + number;           // exchange order number
    f[25] = "09:30:00";             // insert time
    f[41] = r.Field(13);            // the order key
    return Answer::Raw(Join(f));
  });
  scenario.On(6022, [](const Request& r) {
    return Answer::Raw("A|" + r.Field(1) + "|" + r.Field(2) + "|Y|1|正确|");
  });
}

}  // namespace simfront
