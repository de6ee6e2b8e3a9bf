#include "tools/simfront/trading_front.h"

namespace simfront {

namespace {

OrderBookRules TradedFutures(const LoginChainScenario& chain, int limitFillVolume) {
  OrderBookRules rules;
  for (const std::string& code : chain.FutureCodes()) rules.Instruments.insert(code);
  rules.LimitFillVolume = limitFillVolume;
  return rules;
}

Scenario WithBook(const LoginChainScenario& chain, const OrderBook& book) {
  Scenario scenario = chain.Build();
  book.Install(scenario);
  return scenario;
}

}  // namespace

TradingFront::TradingFront(const LoginChainOptions& options, int limitFillVolume)
    : chain(options), book(TradedFutures(chain, limitFillVolume)), front(WithBook(chain, book)) {
  book.Attach(front);
}

}  // namespace simfront
