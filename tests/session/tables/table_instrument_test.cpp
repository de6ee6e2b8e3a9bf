// The instrument table: fall-back look-up by instrument code, removal by key.
#include <gtest/gtest.h>

#include "session/tables/reference_tables.h"
#include "table_test_util.h"

namespace {

SQZFInstrInfoField Instrument(const char* exchange, const char* id) {
  auto r = Zeroed<SQZFInstrInfoField>();
  SetText(r.ExchangeID, exchange);
  SetText(r.InstrumentID, id);
  return r;
}

TEST(TableInstrument, EmptyExchangeFindsTheInstrumentOnTheFirstExchangeInKeyOrder) {
  CInstrumentInfoTable table;
  auto shfe = Instrument("SHFE", "au2412");
  shfe.Number7 = 1000;
  auto dce = Instrument("DCE", "au2412");
  dce.Number7 = 10;
  table.AddOrUpdate(shfe);
  table.AddOrUpdate(dce);
  table.AddOrUpdate(Instrument("CZCE", "SR409"));

  auto found = Found(table, Instrument("", "au2412"));
  ASSERT_TRUE(found);
  EXPECT_STREQ(found->ExchangeID, "DCE");  // "DCE" sorts before "SHFE"
  found = Found(table, Instrument("SHFE", "au2412"));
  ASSERT_TRUE(found);
  EXPECT_STREQ(found->ExchangeID, "SHFE");
  // Also an exchange that does not list it falls back to the code alone.
  EXPECT_TRUE(table.Contains(Instrument("INE", "SR409")));
  EXPECT_FALSE(table.Contains(Instrument("", "SR410")));
  EXPECT_FALSE(table.Contains(Instrument("", "au241")));
}

// A removal built from a change notice carries the key but not every field
// of the stored record; the stored record must still go, index and all.
TEST(TableInstrument, RemoveTakesTheRecordUnderTheKeyWhateverItsOtherFields) {
  CInstrumentInfoTable table;
  auto stored = Instrument("SHFE", "cu2406");
  SetText(stored.InstrumentName, "copper");
  stored.Number7 = 5;
  SetText(stored.ExchangeNo, "A");
  table.AddOrUpdate(stored);
  table.AddOrUpdate(Instrument("SHFE", "cu2407"));

  table.Erase(Instrument("SHFE", "cu2406"));
  ASSERT_EQ(table.Count(), 1u);
  EXPECT_STREQ(At<SQZFInstrInfoField>(table, 0)->InstrumentID, "cu2407");
  EXPECT_FALSE(table.Contains(Instrument("SHFE", "cu2406")));

  table.Remove(Instrument("DCE", "cu2407"));  // another key: nothing
  EXPECT_EQ(table.Count(), 1u);
  table.Remove(Instrument("SHFE", "cu2407"));
  EXPECT_EQ(table.Count(), 0u);
}

TEST(TableInstrument, CapacityIsNoLimit) {
  CInstrumentInfoTable table;
  for (int i = 0; i <= static_cast<int>(CInstrumentInfoTable::kCapacity); ++i) {
    ASSERT_TRUE(table.AddOrUpdate(Instrument("SHFE", ("i" + std::to_string(i)).c_str())));
  }
  EXPECT_EQ(table.Count(), CInstrumentInfoTable::kCapacity + 1);
  EXPECT_TRUE(table.Contains(Instrument("SHFE", "i1000")));
}

}  // namespace
