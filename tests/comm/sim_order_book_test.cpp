// The simulated front's order book, through a real client connection: the
// answers to order inserts and cancels, and the pushes of orders, trades and
// cancels with their growing sequences.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "comm/comm_wrappers.h"
#include "comm/line_fields.h"
#include "tests/comm/connection_fixture.h"
#include "tools/simfront/order_book.h"

namespace conntest {
namespace {

// A 6021 text as the client builds it: instrument, direction, volume,
// price, back-office price type and the reference triple.
std::string InsertText(const std::string& instrument, int volume, const char* priceType = "0",
                       const std::string& ref = "7#17#1") {
  // Fields are counted from 0, as LineField counts them: the function number 6021 is field 3, the
  // instrument field 9 and the volume field 13.
  char text[512];
  std::snprintf(text, sizeof text,
                "R||3|6021|9999|other#pi|u1001|pw|F1|%s|0|0|0|%d|3000.000000|0F1|M1|%s|0|0.000000|PI|0|%s|A|1||2||0|",
                instrument.c_str(), volume, priceType, ref.c_str());
  return text;
}

// The local id is the one LastOrder returns for an accepted insert. The instrument is always
// cu2701, so the tests use this text only for orders in that instrument.
std::string CancelText(const std::string& localId) {
  return "R||5|6022|9999|other#pi|u1001|pw|F1|cu2701|||||0.000000|" + localId + "|0||M1|M1|";
}

// Each test gets a new book, front and logged-in connection, so sequences and order ids start
// afresh. A failed assertion in SetUp skips the test body but still runs TearDown.
class OrderBookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QziSetConnectionTiming(20, 0);
    ASSERT_EQ(0, CommInit(1, &Recorder::OnStatus));
    // The market price 3010 differs on purpose from the 3000.000000 that InsertText sends, so the
    // price in a trade tells which of the two the book used.
    simfront::OrderBookRules rules;
    rules.Instruments = {"cu2701", "m2702"};
    rules.MarketPrice = 3010;
    book_ = std::make_unique<simfront::OrderBook>(rules);
    simfront::Scenario scenario;
    // The order matters: the book fills the scenario before the front is built from it, is then
    // attached to that front, and the front is started before its port is read for CommOpen.
    book_->Install(scenario);
    front_ = std::make_unique<simfront::Front>(scenario);
    book_->Attach(*front_);
    ASSERT_TRUE(front_->Start());
    ASSERT_EQ(0, CommStartConnect(0));
    ASSERT_EQ(0, CommOpen(0, "127.0.0.1", front_->Port(), 0, "", 0, "", "", LoginCommand().c_str(), reply_));
  }
  // The client side ends first, while the front is still there; the front goes next, while the
  // book it was attached to still lives.
  void TearDown() override {
    CommCleanUp();
    front_.reset();
  }
  // Returns a copy, because the next Send overwrites reply_; an answer kept in a local string
  // stays readable.
  std::string Send(const std::string& text) {
    EXPECT_EQ(0, CommSend(0, text.c_str(), reply_));
    return reply_;
  }
  // The next push, or "" when none came in time.
  std::string NextPush() {
    // Each call takes one push from the queue, so a test has to take them in the order the book
    // made them; one left untaken would shift every later comparison.
    int channel = 0;
    int length = 0;
    char push[kCommReplySize] = {};
    if (CommReceivePush(&channel, push, &length, nullptr, 5000) != 0) return "";
    return push;
  }

  // Declared before front_ so that it is destroyed after it, even without the reset in TearDown.
  std::unique_ptr<simfront::OrderBook> book_;
  std::unique_ptr<simfront::Front> front_;
  char reply_[kCommReplySize] = {};
};

TEST_F(OrderBookTest, RefusalsCarryACodeAndATextAndPushNothing) {
  const struct {
    std::string text;
    int code;
  } cases[] = {
      {InsertText("xx9999", 1), simfront::kBookUnknownInstrument},
      {InsertText("cu2701", 0), simfront::kBookBadVolume},
      {InsertText("cu2701", -3), simfront::kBookBadVolume},
      {CancelText("42"), simfront::kBookUnknownOrder},
  };
  // A refusal has "N" in field 3, the code in field 4 and a text in field 5.
  for (const auto& c : cases) {
    const std::string answer = Send(c.text);
    EXPECT_EQ("N", LineField(answer.c_str(), 3)) << c.text;
    EXPECT_EQ(std::to_string(c.code), LineField(answer.c_str(), 4)) << c.text;
    EXPECT_FALSE(LineField(answer.c_str(), 5).empty()) << c.text;
  }
  // Asks the book itself, which avoids waiting out NextPush for a push that must not come. The
  // empty LastOrder shows that no refused insert left an order behind.
  EXPECT_TRUE(book_->Pushes().empty());
  EXPECT_EQ("", book_->LastOrder());
}

TEST_F(OrderBookTest, LimitOrderRestsThenFillsInPartsOnCue) {
  const std::string answer = Send(InsertText("cu2701", 3));
  ASSERT_EQ("Y", LineField(answer.c_str(), 3)) << answer;
  // The id comes from the book, so the answer and the pushes are all measured against the same
  // source.
  const std::string id = book_->LastOrder();
  // The answer holds the order where the client reads it.
  EXPECT_EQ(id, LineField(answer.c_str(), 4));
  EXPECT_EQ("F1", LineField(answer.c_str(), 5));
  EXPECT_EQ("cu2701", LineField(answer.c_str(), 7));
  EXPECT_EQ("n", LineField(answer.c_str(), 9));
  EXPECT_EQ("7#17#1", LineField(answer.c_str(), 41));

  const std::string order = NextPush();
  EXPECT_EQ("16002", LineField(order.c_str(), 3));
  EXPECT_EQ("2", LineField(order.c_str(), 1));
  // The number in field 2 grows by one with each push, of whatever kind: 0,1/1,0 here, then
  // 0,2/2,0 and 0,3/3,0 for the two trades below.
  EXPECT_EQ("0,1/1,0", LineField(order.c_str(), 2));
  EXPECT_EQ(id, LineField(order.c_str(), 8));
  EXPECT_EQ("cu2701", LineField(order.c_str(), 11));
  EXPECT_EQ("n", LineField(order.c_str(), 13));
  EXPECT_EQ("3", LineField(order.c_str(), 21));
  EXPECT_EQ("3", LineField(order.c_str(), 25));
  EXPECT_EQ("1", LineField(order.c_str(), 38));
  EXPECT_EQ("7#17#1", LineField(order.c_str(), 49));

  // Fills on cue: a part, then more than is left (capped), then nothing.
  const struct {
    int lots;
    std::string volume, status, traded, left, sequence;
  } fills[] = {
      {1, "1", "p", "1", "2", "0,2/2,0"},
      {5, "2", "c", "3", "0", "0,3/3,0"},
  };
  // Counts the pushes of this one order: the order push carried 1 in its field 38, so the trades
  // carry 2 and 3 in field 34.
  int notify = 1;
  // With 3 lots ordered, filling 1 leaves 2 and status "p"; asking for 5 trades only the remaining
  // 2, which makes 3 traded, 0 left and status "c".
  for (const auto& f : fills) {
    ASSERT_TRUE(book_->Fill(id, f.lots));
    const std::string trade = NextPush();
    EXPECT_EQ("16005", LineField(trade.c_str(), 3));
    EXPECT_EQ(f.sequence, LineField(trade.c_str(), 2));
    EXPECT_EQ(id, LineField(trade.c_str(), 10));
    EXPECT_EQ(f.status, LineField(trade.c_str(), 11));
    EXPECT_EQ(f.volume, LineField(trade.c_str(), 21));
    EXPECT_EQ(f.left, LineField(trade.c_str(), 22));
    EXPECT_EQ("3000.0000", LineField(trade.c_str(), 23));
    EXPECT_EQ(std::to_string(++notify), LineField(trade.c_str(), 34));
    EXPECT_EQ("7#17#1", LineField(trade.c_str(), 48));
    EXPECT_EQ(f.traded, LineField(trade.c_str(), 51));
  }
  // Entry 0 is the order push, 1 and 2 are the trades. Field 35 must tell two trades of the same
  // order apart.
  EXPECT_NE(LineField(book_->Pushes()[1].c_str(), 35), LineField(book_->Pushes()[2].c_str(), 35));
  // Fill reports false both for an order with nothing left and for an id the book does not know.
  EXPECT_FALSE(book_->Fill(id, 1));
  EXPECT_FALSE(book_->Fill("999", 1));
  // A filled order cannot be cancelled.
  const std::string refused = Send(CancelText(id));
  EXPECT_EQ("N", LineField(refused.c_str(), 3));
  EXPECT_EQ(std::to_string(simfront::kBookOrderClosed), LineField(refused.c_str(), 4));
}

TEST_F(OrderBookTest, MarketOrderFillsAtOnceAndACancelEndsARestingOrder) {
  // Price type "1" makes the order trade without a call to Fill, so a single insert yields two
  // pushes, the order first and then its trade.
  ASSERT_EQ("Y", LineField(Send(InsertText("m2702", 2, "1", "7#17#2")).c_str(), 3));
  EXPECT_EQ("16002", LineField(NextPush().c_str(), 3));
  const std::string trade = NextPush();
  EXPECT_EQ("16005", LineField(trade.c_str(), 3));
  EXPECT_EQ("2", LineField(trade.c_str(), 21));
  // The price is the market price of the rules, not the 3000 in the insert text.
  EXPECT_EQ("3010.0000", LineField(trade.c_str(), 23));
  EXPECT_EQ("c", LineField(trade.c_str(), 11));

  ASSERT_EQ("Y", LineField(Send(InsertText("cu2701", 1, "0", "7#17#3")).c_str(), 3));
  const std::string id = book_->LastOrder();
  EXPECT_EQ("16002", LineField(NextPush().c_str(), 3));
  const std::string answer = Send(CancelText(id));
  ASSERT_EQ("Y", LineField(answer.c_str(), 3)) << answer;
  // The answer to a cancel has the order id in field 5, while the answer to an insert has it in
  // field 4.
  EXPECT_EQ(id, LineField(answer.c_str(), 5));
  EXPECT_EQ("d", LineField(answer.c_str(), 7));
  const std::string cancelled = NextPush();
  EXPECT_EQ("16004", LineField(cancelled.c_str(), 3));
  // The sequence runs across orders: the market order took 1 and 2, this order's own push 3, so
  // the cancel is 4. The count in field 38 belongs to the order and is only at 2.
  EXPECT_EQ("0,4/4,0", LineField(cancelled.c_str(), 2));
  EXPECT_EQ("d", LineField(cancelled.c_str(), 13));
  EXPECT_EQ("2", LineField(cancelled.c_str(), 38));
  EXPECT_FALSE(LineField(cancelled.c_str(), 33).empty());
  EXPECT_EQ("7#17#3", LineField(cancelled.c_str(), 49));
  // Cancelled once is cancelled for good.
  EXPECT_EQ("N", LineField(Send(CancelText(id)).c_str(), 3));
  EXPECT_FALSE(book_->Fill(id, 1));
}

TEST_F(OrderBookTest, CatchUpQueriesAnswerTheUsersOrdersAndTradesAsRecords) {
  ASSERT_EQ("Y", LineField(Send(InsertText("cu2701", 3)).c_str(), 3));
  const std::string id = book_->LastOrder();
  // One lot of three is filled so that the record below must show the changed state, status "p"
  // with 2 left and 1 traded, and not the order as it was inserted.
  ASSERT_TRUE(book_->Fill(id, 1));
  const std::string pushedTrade = book_->Pushes().back();
  const std::string header = "9999|other#pi|u1001|pw";
  // The same fetch text serves both queries: it returns a record of the query sent last, so each
  // query has to come directly before its fetch.
  const std::string fetch = "R|||0|" + header + "|";

  const std::string orders = Send("R||0|6145|" + header + "|");
  ASSERT_EQ("Y", LineField(orders.c_str(), 3)) << orders;
  ASSERT_EQ("1", LineField(orders.c_str(), 4));
  // The order in its current state, where the client's catch-up reads it.
  const std::string order = Send(fetch);
  EXPECT_EQ(id, LineField(order.c_str(), 4));
  EXPECT_EQ("F1", LineField(order.c_str(), 5));
  EXPECT_EQ("p", LineField(order.c_str(), 8));
  EXPECT_EQ("3", LineField(order.c_str(), 13));
  EXPECT_EQ("2", LineField(order.c_str(), 15));
  EXPECT_EQ("1", LineField(order.c_str(), 16));
  EXPECT_EQ("2", LineField(order.c_str(), 28));
  EXPECT_EQ("cu2701", LineField(order.c_str(), 34));
  EXPECT_EQ("", LineField(order.c_str(), 35)) << "not a combination order";
  EXPECT_EQ("7#17#1", LineField(order.c_str(), 46));

  const std::string trades = Send("R||0|6013|" + header + "|||||||||||a|");
  ASSERT_EQ("Y", LineField(trades.c_str(), 3)) << trades;
  ASSERT_EQ("1", LineField(trades.c_str(), 4));
  // The trade keyed as its push is (exchange and sequence), with its numbers.
  const std::string trade = Send(fetch);
  EXPECT_EQ(LineField(pushedTrade.c_str(), 8), LineField(trade.c_str(), 3));
  EXPECT_EQ(LineField(pushedTrade.c_str(), 28), LineField(trade.c_str(), 19));
  // Two empty fields would also compare equal, so the sequence must be shown to be filled.
  EXPECT_FALSE(LineField(trade.c_str(), 19).empty());
  EXPECT_EQ(id, LineField(trade.c_str(), 5));
  EXPECT_EQ("1", LineField(trade.c_str(), 14));
  EXPECT_EQ("3000.0000", LineField(trade.c_str(), 15));
  // These values are made by the book, so they are compared with the push and not with fixed
  // texts.
  EXPECT_EQ(LineField(pushedTrade.c_str(), 27), LineField(trade.c_str(), 18));
  EXPECT_EQ(LineField(pushedTrade.c_str(), 35), LineField(trade.c_str(), 25));
}

}  // namespace
}  // namespace conntest
