// The keyed table behaviour, shown on the exchange table: add or update by
// key, removal, clearing and the scan finders.
#include <gtest/gtest.h>

#include "session/tables/exchange_table.h"
#include "table_test_util.h"

namespace {

SQZFExchangeInfoField Exchange(const char* no, const char* id, const char* market) {
  auto r = Zeroed<SQZFExchangeInfoField>();
  SetText(r.ExchangeNo, no);
  SetText(r.ExchangeID, id);
  SetText(r.MarketCode, market);
  return r;
}

TEST(TableExchange, SameKeyOverwritesInPlaceAtFirstPosition) {
  CExchangeInfoTable table;
  ASSERT_TRUE(table.AddOrUpdate(Exchange("1", "SHFE", "F1")));
  ASSERT_TRUE(table.AddOrUpdate(Exchange("2", "DCE", "F2")));
  SQZFExchangeInfoField* first = table.At(0);

  auto update = Exchange("1", "SHFE", "F9");
  SetText(update.ClientCode, "C1");
  ASSERT_TRUE(table.AddOrUpdate(update));

  ASSERT_EQ(table.Count(), 2u);
  EXPECT_EQ(table.At(0), first);  // same copy, same place
  EXPECT_STREQ(first->MarketCode, "F9");
  EXPECT_STREQ(first->ClientCode, "C1");
  EXPECT_EQ(table.Find(Exchange("1", "", "")), first);
  EXPECT_EQ(table.Find(Exchange("3", "SHFE", "F9")), nullptr);
}

TEST(TableExchange, ClearThenFindGivesNull) {
  CExchangeInfoTable table;
  table.AddOrUpdate(Exchange("1", "SHFE", "F1"));
  table.Clear();
  EXPECT_EQ(table.Count(), 0u);
  EXPECT_EQ(table.Find(Exchange("1", "", "")), nullptr);
  EXPECT_TRUE(table.AddOrUpdate(Exchange("1", "SHFE", "F1")));
  EXPECT_NE(table.Find(Exchange("1", "", "")), nullptr);
}

TEST(TableExchange, RemoveTakesTheIdenticalRecordAndItsIndexEntry) {
  CExchangeInfoTable table;
  const auto shfe = Exchange("1", "SHFE", "F1");
  table.AddOrUpdate(shfe);
  table.AddOrUpdate(Exchange("2", "DCE", "F2"));

  auto differs = shfe;
  differs.ExchangeProperty = '1';
  table.Remove(differs);
  EXPECT_EQ(table.Count(), 2u);
  EXPECT_NE(table.Find(shfe), nullptr);

  table.Remove(shfe);
  ASSERT_EQ(table.Count(), 1u);
  EXPECT_STREQ(table.At(0)->ExchangeNo, "2");
  EXPECT_EQ(table.Find(shfe), nullptr);  // no entry left pointing at freed memory
  EXPECT_EQ(table.FindByExchangeID("SHFE"), nullptr);
}

TEST(TableExchange, FindersScanInKeyOrder) {
  CExchangeInfoTable table;
  // Keys "7" and "3" list the same id and market; key order picks "3".
  table.AddOrUpdate(Exchange("7", "SSE", "M1"));
  table.AddOrUpdate(Exchange("3", "SSE", "M1"));
  table.AddOrUpdate(Exchange("5", "CZCE", "M2"));

  ASSERT_NE(table.FindByExchangeID("SSE"), nullptr);
  EXPECT_STREQ(table.FindByExchangeID("SSE")->ExchangeNo, "3");
  EXPECT_STREQ(table.FindByExchangeID("CZCE")->ExchangeNo, "5");
  EXPECT_EQ(table.FindByExchangeID("SS"), nullptr);
  EXPECT_EQ(table.FindByExchangeID(""), nullptr);
  EXPECT_EQ(table.FindByExchangeID(nullptr), nullptr);

  ASSERT_NE(table.FindByMarketCode(Exchange("", "", "M1")), nullptr);
  EXPECT_STREQ(table.FindByMarketCode(Exchange("", "", "M1"))->ExchangeNo, "3");
  EXPECT_STREQ(table.FindByMarketCode(Exchange("", "", "M2"))->ExchangeNo, "5");
  EXPECT_EQ(table.FindByMarketCode(Exchange("", "", "M3")), nullptr);
}

TEST(TableExchange, ForEachLockedWalksInInsertionOrder) {
  CExchangeInfoTable table;
  table.AddOrUpdate(Exchange("7", "SSE", "M1"));
  table.AddOrUpdate(Exchange("3", "SZSE", "M2"));
  std::string seen;
  table.ForEachLocked([&](const SQZFExchangeInfoField& r) { seen += r.ExchangeNo; });
  EXPECT_EQ(seen, "73");
}

}  // namespace
