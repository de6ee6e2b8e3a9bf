/*
 * Assembles a login chain, query answers and an order book into one scenario and hands it to a
 * front, relying on the members being declared in that order.
 */
#include "tools/simfront/trading_front.h"

namespace simfront {

namespace {

OrderBookRules TradedFutures(const LoginChainScenario& chain, int limitFillVolume) {
  OrderBookRules rules;
  for (const std::string& code : chain.FutureCodes()) rules.Instruments.insert(code);
  rules.LimitFillVolume = limitFillVolume;
  return rules;
}

Scenario WithBook(const LoginChainScenario& chain, QueryAnswers& answers, const OrderBook& book,
                  const std::function<void(QueryAnswers&)>& adjust) {
  // Runs before Install so that its changes reach the scenario. An empty function must be skipped,
  // as calling it would throw.
  if (adjust) adjust(answers);
  Scenario scenario = chain.Build();
  answers.Install(scenario);
  book.Install(scenario);
  return scenario;
}

}  // namespace

TradingFront::TradingFront(const LoginChainOptions& options, int limitFillVolume,
                           const std::function<void(QueryAnswers&)>& adjust)
    : chain(options),
      answers(chain),
      book(TradedFutures(chain, limitFillVolume)),
      front(WithBook(chain, answers, book, adjust)) {
  // Possible only now: the book had to exist first to help build the front's scenario.
  book.Attach(front);
}

}  // namespace simfront
