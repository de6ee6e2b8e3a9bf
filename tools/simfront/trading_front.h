#pragma once
// A front that logs a program in, trades and answers its queries: the whole
// login chain, an order book trading every future the chain lists (its
// orders and trades answer the order and trade queries) and the other
// trader queries' answers, on a loopback port.
//
//   simfront::LoginChainOptions options;
//   options.SequencedPush = true;
//   simfront::TradingFront trading(options, /*limitFillVolume=*/1);
//   trading.front.Start();
//   ...
//   trading.book.Fill(trading.book.LastOrder(), 1);
#include <functional>
#include <string>

#include "tools/simfront/login_chain_scenario.h"
#include "tools/simfront/order_book.h"
#include "tools/simfront/query_answers.h"
#include "tools/simfront/sim_front.h"

namespace simfront {

struct TradingFront {
  // adjust may change the query answers before the front's scenario is made.
  explicit TradingFront(const LoginChainOptions& options, int limitFillVolume = 0,
                        const std::function<void(QueryAnswers&)>& adjust = {});

  // The instrument and exchange an order for a traded future names.
  std::string Instrument() const { return chain.FutureCodes().front(); }
  static std::string Exchange() { return LoginChainScenario::Exchanges().front().Id; }

  LoginChainScenario chain;
  QueryAnswers answers;
  OrderBook book;
  Front front;  // not started
};

}  // namespace simfront
