// The keyed table behaviour, shown on the exchange table: add or update by
// key, removal, clearing and the scan finders.
#include <gtest/gtest.h>

#include "session/tables/exchange_table.h"
#include "table_test_util.h"

namespace {

// Shows how a keyed table treats records that share, change or lose their key. ExchangeNo is the
// key: adding it again overwrites the record where it stands, while removal wants the whole record
// to match. Positions follow insertion and the finders follow key order. The helper starts from a
// zeroed record, so a probe can fill in just the fields its lookup reads.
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

  auto update = Exchange("1", "SHFE", "F9");
  SetText(update.ClientCode, "C1");
  ASSERT_TRUE(table.AddOrUpdate(update));

  ASSERT_EQ(table.Count(), 2u);
  const auto first = At<SQZFExchangeInfoField>(table, 0);  // same place
  ASSERT_TRUE(first);
  EXPECT_STREQ(first->MarketCode, "F9");
  EXPECT_STREQ(first->ClientCode, "C1");
  // The probe has the key alone; empty id and market do not stop the match.
  const auto found = Found(table, Exchange("1", "", ""));
  ASSERT_TRUE(found);
  EXPECT_STREQ(found->ClientCode, "C1");
  // SHFE and F9 are in the table, but under key "1", so key "3" finds nothing.
  EXPECT_FALSE(Found(table, Exchange("3", "SHFE", "F9")));
}

TEST(TableExchange, ClearThenFindFindsNothing) {
  CExchangeInfoTable table;
  table.AddOrUpdate(Exchange("1", "SHFE", "F1"));
  table.Clear();
  EXPECT_EQ(table.Count(), 0u);
  EXPECT_FALSE(table.Contains(Exchange("1", "", "")));
  // Adding the same key after Clear must store a new record, which would fail if the index still
  // held the old entry.
  EXPECT_TRUE(table.AddOrUpdate(Exchange("1", "SHFE", "F1")));
  EXPECT_TRUE(table.Contains(Exchange("1", "", "")));
}

TEST(TableExchange, RemoveTakesTheIdenticalRecordAndItsIndexEntry) {
  CExchangeInfoTable table;
  const auto shfe = Exchange("1", "SHFE", "F1");
  table.AddOrUpdate(shfe);
  table.AddOrUpdate(Exchange("2", "DCE", "F2"));

  auto differs = shfe;
  // The key still matches, but one other field differs, so Remove must leave the stored record
  // alone.
  differs.ExchangeProperty = '1';
  table.Remove(differs);
  EXPECT_EQ(table.Count(), 2u);
  EXPECT_TRUE(table.Contains(shfe));

  table.Remove(shfe);
  ASSERT_EQ(table.Count(), 1u);
  EXPECT_STREQ(At<SQZFExchangeInfoField>(table, 0)->ExchangeNo, "2");
  EXPECT_FALSE(table.Contains(shfe));  // no entry left pointing at freed memory
  SQZFExchangeInfoField out;
  // The scan finders must lose the record as well, not just the lookup by key.
  EXPECT_FALSE(table.FindByExchangeID("SHFE", &out));
}

TEST(TableExchange, FindersScanInKeyOrder) {
  CExchangeInfoTable table;
  // Keys "7" and "3" list the same id and market; key order picks "3".
  table.AddOrUpdate(Exchange("7", "SSE", "M1"));
  table.AddOrUpdate(Exchange("3", "SSE", "M1"));
  table.AddOrUpdate(Exchange("5", "CZCE", "M2"));

  SQZFExchangeInfoField out;
  ASSERT_TRUE(table.FindByExchangeID("SSE", &out));
  EXPECT_STREQ(out.ExchangeNo, "3");
  ASSERT_TRUE(table.FindByExchangeID("CZCE", &out));
  EXPECT_STREQ(out.ExchangeNo, "5");
  // "SS" is just the beginning of "SSE"; the id has to match in full.
  EXPECT_FALSE(table.FindByExchangeID("SS", &out));
  EXPECT_FALSE(table.FindByExchangeID("", &out));
  // A null id is answered with false, like an empty one.
  EXPECT_FALSE(table.FindByExchangeID(nullptr, &out));

  // This finder takes a record but needs just its MarketCode; the key in the probe is left empty.
  ASSERT_TRUE(table.FindByMarketCode(Exchange("", "", "M1"), &out));
  EXPECT_STREQ(out.ExchangeNo, "3");
  ASSERT_TRUE(table.FindByMarketCode(Exchange("", "", "M2"), &out));
  EXPECT_STREQ(out.ExchangeNo, "5");
  EXPECT_FALSE(table.FindByMarketCode(Exchange("", "", "M3"), &out));
}

TEST(TableExchange, ForEachLockedWalksInInsertionOrder) {
  CExchangeInfoTable table;
  table.AddOrUpdate(Exchange("7", "SSE", "M1"));
  table.AddOrUpdate(Exchange("3", "SZSE", "M2"));
  std::string seen;
  table.ForEachLocked([&](const SQZFExchangeInfoField& r) { seen += r.ExchangeNo; });
  // Key order would give "37", so "73" proves that the walk follows insertion, unlike the finders.
  EXPECT_EQ(seen, "73");
}

}  // namespace
