#pragma once
// A small order book for the simulated front: it answers order inserts
// (6021) and cancels (6022) and pushes what happens to each order on the
// session that entered it, as the back office does:
//   15002  the accepted order (and its later states)
//   15004  the cancelled order
//   15005  a trade, carrying the order's new state (field 28 its sequence)
// It also answers bulk cancels (6131): each key naming a resting order by
// "exchange number,business unit,local number" is accepted and the order
// waits to be cancelled until CompleteCancels; any other key is refused.
// Every push is on the private flow (field 1 "2") with a growing sequence in
// field 2 ("0,n/n,0"), so a client with sequenced push can follow it.
//
//   simfront::OrderBook book({"cu2701", "m2701"});
//   simfront::Scenario scenario = chain.Build();
//   book.Install(scenario);
//   simfront::Front front(scenario);
//   book.Attach(front);
//   ...
//   book.Fill(book.LastOrder(), 1);   // a later fill, on the test's cue
//
// AddOrderBook below is the answer-only form for tests that build their own
// short insert line (OrderInsertRequest) and push trades themselves.
//
// Rules: an unknown instrument or a volume that is not above zero is refused
// with the codes below; a market order fills at once in full; a limit order
// fills at once by LimitFillVolume lots (0: it rests until Fill). Prices of
// fills are the order's limit price, or MarketPrice for market orders.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tools/simfront/sim_scenario.h"

namespace simfront {

class Front;

constexpr int kBookUnknownInstrument = 1101;
constexpr int kBookBadVolume = 1102;
constexpr int kBookUnknownOrder = 1103;
constexpr int kBookOrderClosed = 1104;

struct OrderBookRules {
  std::set<std::string> Instruments;  // the codes it trades
  int LimitFillVolume = 0;            // lots a limit order fills on entry
  double MarketPrice = 100.0;         // price of a market order's fills
  // The sequenced subscription (5457) sends again every push of the user
  // after the sequence it names (the pushes a client missed while its line
  // was down); off, it is only answered.
  bool ResendOnSubscription = false;
};

class OrderBook {
 public:
  explicit OrderBook(OrderBookRules rules);
  ~OrderBook();
  OrderBook(const OrderBook&) = delete;
  OrderBook& operator=(const OrderBook&) = delete;

  // Adds the 6021, 6022 and 6131 handlers to the scenario (which keeps the book's
  // state alive as long as it lives), and the catch-up queries of a login
  // without sequenced push: 6145 answers the user's orders in their current
  // state, 6013 its trades, in the record layout the client rebuilds its
  // pushes from (replacing the chain's empty answers); with the rule, the
  // sequenced subscription resends (see OrderBookRules). Pushes of a user's orders go to the session of that user's latest
  // request to the book, so a re-login on a new connection receives them.
  void Install(Scenario& scenario) const;
  // The front whose sessions receive the pushes (before the first order).
  void Attach(Front& front);

  // Fills `volume` lots (at most what is left) of the order with that local
  // number. False when the order is unknown, closed or volume is not above 0.
  bool Fill(const std::string& localId, int volume);
  // The session that receives the first push of that number (15002, 15004,
  // 15005) from now on drops its connection right after sending it.
  void DropAfterPush(int pushNo);
  // Cancels every order a bulk cancel accepted and pushes the cancels.
  // The number of orders cancelled.
  int CompleteCancels();
  // The local number of the last order accepted ("" when none).
  std::string LastOrder() const;
  // Every line pushed so far, in order.
  std::vector<std::string> Pushes() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// The answer-only order book: registers 6021 and 6022 handlers that accept
// every insert and action, keep no prices and never match; a test sends
// trades itself with Session::Push.
//
// Insert request: fields 4 to 7 the session's request header (broker,
// product, user, password), then read: 8 instrument, 9 direction, 10 volume,
// 11 price, 12 exchange number, 13 order key ("front#session#ref"). The answer's
// local order number is "L" + the running insert number, the exchange's
// order number "S" + the same.
void AddOrderBook(Scenario& scenario);

// The insert request line AddOrderBook reads.
std::string OrderInsertRequest(const std::string& header, const std::string& instrument, char direction, int volume,
                               const std::string& price, const std::string& exchangeNo,
                               const std::string& key);

}  // namespace simfront
