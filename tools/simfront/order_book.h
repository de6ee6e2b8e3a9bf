#pragma once
// A tiny order book for the simulated front: it accepts order inserts
// (6021) and order actions (6022) and answers them in the field layout the
// client turns into its local order pushes. It keeps no prices and never
// matches; a test sends trades itself with Session::Push.
//
// Insert request: fields 4 to 7 the session's request header (broker,
// product, user, password), then read: 8 instrument, 9 direction, 10 volume,
// 11 price, 12 exchange number, 13 order key ("front#session#ref"). The answer's
// local order number is "L" + the running insert number, the exchange's
// order number "S" + the same.
#include <string>

#include "tools/simfront/sim_scenario.h"

namespace simfront {

// Registers the 6021 and 6022 handlers on the scenario.
void AddOrderBook(Scenario& scenario);

// The insert request line AddOrderBook reads.
std::string OrderInsertRequest(const std::string& header, const std::string& instrument, char direction, int volume,
                               const std::string& price, const std::string& exchangeNo,
                               const std::string& key);

}  // namespace simfront
