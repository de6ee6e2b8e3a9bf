// Working tables: identity by key, finders by exchange-given number.
#include <gtest/gtest.h>

#include "session/tables/order_tables.h"
#include "table_test_util.h"

namespace {

// Builds an order from its three key parts, reference, front and session, plus the exchange and
// the exchange's own number, which are not in the key. The tests add such records to the working
// tables and read them back in three ways: by key, by position and by exchange number. Together
// they show that an update keeps the row's place and that each table searches its own number
// field.
CVarneObluOrderField Order(const char* ref, int front, int session, const char* exchange,
                           const char* sysId) {
  auto r = Zeroed<CVarneObluOrderField>();
  SetText(r.OrderRef, ref);
  r.FrontID = front;
  r.SessionID = session;
  SetText(r.ExchangeID, exchange);
  SetText(r.ExchangeOrderID, sysId);
  return r;
}

TEST(TableOrder, SameReferenceFrontAndSessionIsOneOrderUpdatedInPlace) {
  COrderTable table;
  ASSERT_TRUE(table.AddOrUpdate(Order("1", 1, 100, "SHFE", "")));
  ASSERT_TRUE(table.AddOrUpdate(Order("2", 1, 100, "SHFE", "")));
  ASSERT_TRUE(table.AddOrUpdate(Order("1", 2, 100, "SHFE", "")));  // another front
  ASSERT_TRUE(table.AddOrUpdate(Order("1", 1, 101, "SHFE", "")));  // another session

  // Has the key of the first order added, now with an exchange number, a status and a volume; it
  // must overwrite that row and not become a fifth one.
  auto filled = Order("1", 1, 100, "SHFE", "S9");
  filled.OrderStatus = '0';
  filled.VolumeTraded = 5;
  ASSERT_TRUE(table.AddOrUpdate(filled));

  ASSERT_EQ(table.Count(), 4u);
  EXPECT_EQ(At<CVarneObluOrderField>(table, 0)->VolumeTraded, 5) << "updated in its place";
  // The exchange is left empty in the probe, which still matches because the key is only
  // reference, front and session.
  const auto found = Found(table, Order("1", 1, 100, "", ""));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->VolumeTraded, 5);
  EXPECT_FALSE(table.Contains(Order("1", 3, 100, "", "")));
}

TEST(TableOrder, FindBySysIdMatchesExchangeAndNumber) {
  COrderTable table;
  table.AddOrUpdate(Order("1", 1, 1, "SHFE", "S1"));
  table.AddOrUpdate(Order("2", 1, 1, "DCE", "S1"));
  table.AddOrUpdate(Order("3", 1, 1, "DCE", "S2"));
  struct Case {
    const char* exchange;
    const char* sysId;
    const char* ref;  // null: none
  };
  // "S1" exists on two exchanges, so the number alone would not decide between them. "S" is only a
  // prefix of stored numbers and must not match, and a null exchange must give false.
  const Case cases[] = {{"SHFE", "S1", "1"}, {"DCE", "S1", "2"}, {"DCE", "S2", "3"},
                        {"SHFE", "S2", nullptr}, {"DCE", "S", nullptr}, {"", "", nullptr},
                        {nullptr, "S1", nullptr}};
  for (const Case& c : cases) {
    // Left uninitialised, so it may be read only after the finder has returned true.
    CVarneObluOrderField found;
    const bool any = table.FindBySysID(c.exchange, c.sysId, &found);
    if (c.ref == nullptr) {
      EXPECT_FALSE(any) << (c.exchange ? c.exchange : "(null)") << "/" << c.sysId;
    } else {
      ASSERT_TRUE(any) << c.exchange << "/" << c.sysId;
      EXPECT_STREQ(found.OrderRef, c.ref);
    }
  }
}

TEST(TableOrder, ExecOrderAndQuoteFindBySysIdUseTheirOwnNumbers) {
  CExecOrderTable execs;
  auto exec = Zeroed<CVarneObluExecOrderField>();
  SetText(exec.ExecOrderRef, "7");
  SetText(exec.ExchangeID, "SSE");
  SetText(exec.ExchangeExecOrderID, "E1");
  execs.AddOrUpdate(exec);
  CVarneObluExecOrderField foundExec;
  EXPECT_TRUE(execs.FindBySysID("SSE", "E1", &foundExec));
  EXPECT_FALSE(execs.FindBySysID("SZSE", "E1", &foundExec));

  CQuoteTable quotes;
  auto quote = Zeroed<CVarneObluQuoteField>();
  SetText(quote.QuoteRef, "8");
  SetText(quote.ExchangeID, "CZCE");
  SetText(quote.ExchangeQuoteID, "Q1");
  // A second exchange number in the same quote, set so that the last check can show FindBySysID
  // does not search it.
  SetText(quote.AskExchangeOrderID, "A1");
  quotes.AddOrUpdate(quote);
  CVarneObluQuoteField foundQuote;
  EXPECT_TRUE(quotes.FindBySysID("CZCE", "Q1", &foundQuote));
  EXPECT_FALSE(quotes.FindBySysID("CZCE", "A1", &foundQuote));
}

TEST(TableOrder, TradesDifferingOnlyInDirectionAreTwoRows) {
  CTradeTable table;
  auto buy = Zeroed<CVarneObluTradeField>();
  SetText(buy.ExchangeID, "SHFE");
  SetText(buy.TradeID, "T1");
  buy.Direction = '0';
  auto sell = buy;
  sell.Direction = '1';
  table.AddOrUpdate(buy);
  table.AddOrUpdate(sell);
  // Adding the buy again finds its own key and replaces the row, so the count stays at two and the
  // sell stays at position 1.
  table.AddOrUpdate(buy);
  EXPECT_EQ(table.Count(), 2u);
  EXPECT_EQ(Found(table, sell)->Direction, '1');
  EXPECT_EQ(At<CVarneObluTradeField>(table, 1)->Direction, '1');
}

}  // namespace
