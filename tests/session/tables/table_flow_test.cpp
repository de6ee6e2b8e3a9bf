// The stored trade flows: key order and replacement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/tables/flow_tables.h"
#include "table_test_util.h"

namespace {

// Builds zeroed flow records whose day and sequence form the key, with a RequestID tag that tells
// the copies apart. The tests add such records to the trade-flow tables, then read them back by
// key-order walk, by position or by look-up to see which copy was kept.
SQZFTradeFlowField Flow(const char* day, const char* sequence, int tag) {
  auto r = Zeroed<SQZFTradeFlowField>();
  SetText(r.TradingDay, day);
  SetText(r.Sequence, sequence);
  r.Message.RequestID = tag;
  return r;
}

TEST(TableFlow, WalkInKeyOrderIsByDayThenSequenceNumber) {
  CTradeFlowTable table;
  // Plain text order would walk these as 3, 1, 2, since "10" sorts before "9" as text; the
  // expected 3, 2, 1 needs the sequence compared as a number.
  table.AddOrUpdate(Flow("20240610", "10", 1));
  table.AddOrUpdate(Flow("20240610", "9", 2));
  table.AddOrUpdate(Flow("20240607", "99", 3));
  std::vector<int> order;
  table.ForEachInKeyOrder([&](const SQZFTradeFlowField& r) { order.push_back(r.Message.RequestID); });
  EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
}

TEST(TableFlow, AnEqualKeyReplacesTheStoredRecord) {
  CTradeFlowTable table;
  table.AddOrUpdate(Flow("20240610", "10", 1));
  table.AddOrUpdate(Flow("20240610", "010", 2));  // the same number
  ASSERT_EQ(table.Count(), 1u);
  const auto stored = At<SQZFTradeFlowField>(table, 0);
  EXPECT_EQ(stored->Message.RequestID, 2);
  EXPECT_STREQ(stored->Sequence, "010");
  // The probe's "10" must find the record stored as "010".
  const auto found = Found(table, Flow("20240610", "10", 0));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->Message.RequestID, 2);
}

TEST(TableFlow, CombinationFlowsAreKeyedByTheirThreeTexts) {
  CUnTradeFlowTable table;
  auto a = Zeroed<SQZFUnTradeFlowField>();
  SetText(a.Text1, "20240610");
  SetText(a.Text2, "C1");
  SetText(a.Text3, "SSE");
  auto b = a;
  SetText(b.Text3, "SZSE");
  table.AddOrUpdate(a);
  table.AddOrUpdate(b);
  table.AddOrUpdate(a);
  EXPECT_EQ(table.Count(), 2u);
  table.Clear();
  EXPECT_FALSE(table.Contains(a));
}

}  // namespace
