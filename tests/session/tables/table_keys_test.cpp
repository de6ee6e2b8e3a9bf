// Key texts and the order of trade-flow keys.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "session/tables/table_keys.h"
#include "session/tables/trade_flow_key.h"

namespace {

using qztable::Field;

// Each builder joins its parts with a bar. Texts go in as stored, so the reference keeps its
// leading zeros, and integers are printed in decimal with their sign.
TEST(TableKeys, Formats) {
  char exchange[9] = "SHFE";
  char instrument[81] = "cu2406";
  char ref[13] = "000000000012";
  EXPECT_EQ(qztable::KeyTextText(Field(exchange), Field(instrument)), "SHFE|cu2406");
  EXPECT_EQ(qztable::KeyTextChar(Field(exchange), '1'), "SHFE|1");
  EXPECT_EQ(qztable::KeyRefFrontSession(Field(ref), -3, 70000), "000000000012|-3|70000");
  EXPECT_EQ(qztable::KeyTextTextChar(Field(exchange), Field(ref), '0'), "SHFE|000000000012|0");
  EXPECT_EQ(qztable::KeyTextTextText(Field(exchange), Field(ref), Field(instrument)),
            "SHFE|000000000012|cu2406");
  // A NUL character ends the key, as in the printed text.
  EXPECT_EQ(qztable::KeyTextChar(Field(exchange), '\0'), "SHFE|");
}

TEST(TableKeys, UnterminatedFieldsAndLongKeysStayBounded) {
  char full[9];
  std::memset(full, 'A', sizeof full);  // no terminator
  char longText[200];
  std::memset(longText, 'b', sizeof longText - 1);
  longText[sizeof longText - 1] = '\0';
  // All nine bytes of the array are used and reading stops at its end, although no terminator is
  // there.
  EXPECT_EQ(qztable::KeyTextText(Field(full), Field(full)), "AAAAAAAAA|AAAAAAAAA");
  const std::string key = qztable::KeyTextText(Field(full), Field(longText));
  // Uncut, this key would have 9 + 1 + 199 = 209 characters. The builder stops at kMaxKeyLength
  // and keeps the front of the text, so two long keys that differ only after the cut would come
  // out equal.
  EXPECT_EQ(key.size(), qztable::kMaxKeyLength);
  EXPECT_EQ(key.substr(0, 10), "AAAAAAAAA|");
}

TradeFlowKey Key(const char* day, const char* sequence) {
  TradeFlowKey k;
  // The copies below leave the last byte of each field alone, so this zeroing is what terminates a
  // text that fills its field.
  std::memset(&k, 0, sizeof k);
  std::strncpy(k.TradingDay, day, sizeof k.TradingDay - 1);
  std::strncpy(k.Sequence, sequence, sizeof k.Sequence - 1);
  return k;
}

TEST(TableKeys, TradeFlowKeyOrdersByDayThenSequenceNumber) {
  const TradeFlowKeyLess less;
  struct Case {
    const char* day1;
    const char* seq1;
    const char* day2;
    const char* seq2;
    bool firstBefore;
    bool secondBefore;
  };
  // The value 18446744073709551616 is 2 to the power 64. Clamped to 64 bits it would equal its
  // neighbour, and wrapped it would become 0, so that row fails for either kind of parsing. The
  // last rows show that a minus sign counts, while letters after the digits do not.
  const Case cases[] = {
      {"20240610", "9", "20240610", "10", true, false},    // a number, not a text
      {"20240607", "99", "20240610", "9", true, false},    // the day comes first
      {"20240610", "99", "20240607", "100", false, true},
      {"20240610", "10", "20240610", "010", false, false},  // the same number: one key
      {"20240610", "", "20240610", "0", false, false},
      {"20240610", "99999999999999999999", "20240610", "99999999999999999998", false, true},
      {"20240610", "18446744073709551616", "20240610", "18446744073709551615", false, true},
      {"20240610", "-5", "20240610", "3", true, false},
      {"20240610", "12abc", "20240610", "12", false, false},
  };
  // Both directions are checked because two false results are how an ordering says that two keys
  // are the same.
  for (const Case& c : cases) {
    const TradeFlowKey a = Key(c.day1, c.seq1);
    const TradeFlowKey b = Key(c.day2, c.seq2);
    EXPECT_EQ(less(a, b), c.firstBefore) << c.day1 << "/" << c.seq1 << " vs " << c.day2 << "/" << c.seq2;
    EXPECT_EQ(less(b, a), c.secondBefore) << c.day1 << "/" << c.seq1 << " vs " << c.day2 << "/" << c.seq2;
  }
}

}  // namespace
