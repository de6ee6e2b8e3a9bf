// The record store under every session table: insertion order, byte-exact
// removal, clearing, growth past the reservation.
#include <gtest/gtest.h>

#include <cstring>

#include "session/tables/mem_table.h"

namespace {

struct Rec {
  int id;
  char text[13];
  double amount;
};

Rec MakeRec(int id, const char* text, double amount) {
  Rec r;
  std::memset(&r, 0, sizeof r);
  r.id = id;
  std::strncpy(r.text, text, sizeof r.text - 1);
  r.amount = amount;
  return r;
}

TEST(TableTemplate, InsertKeepsOrderAndCopiesWholeRecord) {
  CMemTableByIndex<Rec> table(2);
  const Rec a = MakeRec(1, "a", 1.5);
  const Rec b = MakeRec(2, "b", 2.5);
  const Rec c = MakeRec(3, "c", 3.5);
  Rec* pa = table.Insert(a);
  table.Insert(b);
  table.Insert(c);  // past the reservation: no limit
  ASSERT_EQ(table.Count(), 3u);
  EXPECT_EQ(table.At(0), pa);
  EXPECT_NE(pa, &a);
  EXPECT_EQ(std::memcmp(table.At(0), &a, sizeof a), 0);
  EXPECT_EQ(table.At(1)->id, 2);
  EXPECT_EQ(table.At(2)->id, 3);
  EXPECT_EQ(table.At(3), nullptr);
}

TEST(TableTemplate, RemoveNeedsAByteIdenticalRecord) {
  CMemTableByIndex<Rec> table(4);
  const Rec a = MakeRec(1, "a", 1.5);
  const Rec b = MakeRec(2, "b", 2.5);
  table.Insert(a);
  table.Insert(b);
  table.Insert(a);

  Rec differs = a;
  differs.text[12] = 'x';  // one byte past the terminator
  table.Remove(differs);
  EXPECT_EQ(table.Count(), 3u);

  table.Remove(a);  // the first of the two copies only
  ASSERT_EQ(table.Count(), 2u);
  EXPECT_EQ(table.At(0)->id, 2);
  EXPECT_EQ(table.At(1)->id, 1);
}

TEST(TableTemplate, ClearEmptiesAndTableIsReusable) {
  CMemTableByIndex<Rec> table(1);
  for (int i = 0; i < 5; ++i) table.Insert(MakeRec(i, "x", i));
  table.Clear();
  EXPECT_EQ(table.Count(), 0u);
  EXPECT_EQ(table.At(0), nullptr);
  table.Insert(MakeRec(9, "y", 0));
  EXPECT_EQ(table.Count(), 1u);
}

}  // namespace
