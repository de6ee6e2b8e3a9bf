#pragma once
// A front that logs a program in and trades: the whole login chain and an
// order book trading every future the chain lists, on a loopback port.
//
//   simfront::LoginChainOptions options;
//   options.SequencedPush = true;
//   simfront::TradingFront trading(options, /*limitFillVolume=*/1);
//   trading.front.Start();
//   ...
//   trading.book.Fill(trading.book.LastOrder(), 1);
#include <string>

#include "tools/simfront/login_chain_scenario.h"
#include "tools/simfront/order_book.h"
#include "tools/simfront/sim_front.h"

namespace simfront {

struct TradingFront {
  explicit TradingFront(const LoginChainOptions& options, int limitFillVolume = 0);

  // The instrument and exchange an order for a traded future names.
  std::string Instrument() const { return chain.FutureCodes().front(); }
  static std::string Exchange() { return LoginChainScenario::Exchanges().front().Id; }

  LoginChainScenario chain;
  OrderBook book;
  Front front;  // not started
};

}  // namespace simfront
