// Small shared helpers: empty fields, the hash, number and time texts.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "session/fields/field_utils.h"

namespace {

// Calls the shared field helpers with literal inputs and compares what they return, mostly through
// tables of cases. The inputs concentrate on the edges: null, empty and blank texts, numbers that
// wrap, and codes that no rule names. AddSecondsToTime writes into a buffer of the caller, so a
// separate test checks that a failed call leaves that buffer alone.
TEST(FieldUtils, IsEmptyField) {
  EXPECT_TRUE(IsEmptyField(nullptr));
  EXPECT_TRUE(IsEmptyField(""));
  // Exactly one blank counts as empty. The text is not trimmed, so two blanks are already a value.
  EXPECT_TRUE(IsEmptyField(" "));
  EXPECT_FALSE(IsEmptyField("  "));
  EXPECT_FALSE(IsEmptyField("0"));
  EXPECT_FALSE(IsEmptyField(" a"));
}

TEST(FieldUtils, BKDRHash) {
  struct Case {
    const char* text;
    int hash;
  };
  // Each step multiplies by 131 and adds the next character, so "ab" gives 97 * 131 + 98 = 12805.
  // The final mask clears the top bit and keeps the result from being negative.
  const Case cases[] = {
      {nullptr, 0},
      {"", 0},
      {"a", 97},
      {"ab", 97 * 131 + 98},
      // Bytes count as signed: 0xFF is -1, and the result is masked.
      {"\xff", 0x7FFFFFFF},
      {"\x80", static_cast<int>((0u - 128u) & 0x7FFFFFFFu)},
      // Long texts wrap at 32 bits rather than overflow.
      {"abcdefghijklmnopqrstuvwxyz", [] {
         // Worked out in unsigned arithmetic, where wrapping is defined; overflow of a signed int
         // would not be.
         unsigned h = 0;
         for (char c = 'a'; c <= 'z'; ++c) h = h * 131u + static_cast<unsigned>(c);
         return static_cast<int>(h & 0x7FFFFFFFu);
       }()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BKDRHash(c.text), c.hash) << (c.text ? c.text : "(null)");
  }
}

TEST(FieldUtils, ToDoubleOrMax) {
  // DBL_MAX marks a missing value and so keeps it apart from a real zero.
  EXPECT_EQ(ToDoubleOrMax(""), DBL_MAX);
  EXPECT_EQ(ToDoubleOrMax(" "), DBL_MAX);
  EXPECT_EQ(ToDoubleOrMax(nullptr), DBL_MAX);
  EXPECT_DOUBLE_EQ(ToDoubleOrMax("1.5"), 1.5);
  EXPECT_DOUBLE_EQ(ToDoubleOrMax(" -2.25"), -2.25);
  EXPECT_DOUBLE_EQ(ToDoubleOrMax("+3"), 3.0);
  // A text without a number is not an empty one and gives 0, while characters after a number are
  // ignored.
  EXPECT_DOUBLE_EQ(ToDoubleOrMax("abc"), 0.0);
  EXPECT_DOUBLE_EQ(ToDoubleOrMax("7.5x"), 7.5);
}

TEST(FieldUtils, AddSecondsToTime) {
  struct Case {
    const char* time;
    int seconds;
    const char* expected;
  };
  // The sum is taken modulo one day: 86370 + 45 leaves 15. In C++ a negative remainder stays
  // negative, so 3600 - 93600 = -90000 leaves -3600, and one more day makes it 82800, which is
  // 23:00:00.
  const Case cases[] = {
      {"23:59:30", 45, "00:00:15"},
      {"00:00:15", -45, "23:59:30"},
      {"12:34:56", 0, "12:34:56"},
      {"10:00:00", 3600 + 61, "11:01:01"},
      {"10:00:00", -(3600 + 61), "08:58:59"},
      {"00:00:00", -1, "23:59:59"},
      {"01:00:00", -86400, "01:00:00"},
      {"01:00:00", -(86400 + 7200), "23:00:00"},  // more than a day back stays a clock time
      {"22:00:00", 90000, "23:00:00"},
  };
  for (const Case& c : cases) {
    // Exactly eight characters and the terminator. The filler shows whether the call really wrote
    // the result.
    char out[9] = "xxxxxxxx";
    ASSERT_TRUE(AddSecondsToTime(c.time, 8, c.seconds, out, sizeof(out))) << c.time;
    EXPECT_STREQ(out, c.expected) << c.time << " " << c.seconds;
  }
}

TEST(FieldUtils, AddSecondsToTimeLeavesOutputOnBadInput) {
  char out[9] = "unchangd";
  char small[8] = "small..";
  EXPECT_FALSE(AddSecondsToTime(nullptr, 8, 1, out, sizeof(out)));
  EXPECT_FALSE(AddSecondsToTime("12:00:00", 7, 1, out, sizeof(out)));
  // Eight bytes have no room for the terminator, so the call must fail before writing anything.
  EXPECT_FALSE(AddSecondsToTime("12:00:00", 8, 1, small, sizeof(small)));
  EXPECT_FALSE(AddSecondsToTime("12:00:00", 8, 1, nullptr, 9));
  EXPECT_FALSE(AddSecondsToTime("ab:cd:ef", 8, 1, out, sizeof(out)));
  EXPECT_FALSE(AddSecondsToTime("25:00:00", 8, 1, out, sizeof(out)));
  // The stated length is 8, but the text ends after five characters and must be rejected for that.
  EXPECT_FALSE(AddSecondsToTime("12:00", 8, 1, out, sizeof(out)));
  // Checked once after all the calls, so a write by any of them would show.
  EXPECT_STREQ(out, "unchangd");
  EXPECT_STREQ(small, "small..");
}

TEST(FieldUtils, InstrumentCodeTexts) {
  // The first digit is dropped, and a code without digits stays as it is.
  EXPECT_EQ(ShortenCzceInstrumentID("AB1905"), "AB905");
  EXPECT_EQ(ShortenCzceInstrumentID("SR"), "SR");
  EXPECT_EQ(ShortenCzceInstrumentID("905"), "05");
  EXPECT_EQ(StripDigits("a1909&b2001"), "a&b");
  // The result is limited to 80 characters, however long the input is.
  EXPECT_EQ(StripDigits(std::string(100, 'z').c_str()).size(), 80u);
}

TEST(FieldUtils, ConditionalOrderStatus) {
  struct Case {
    char status, detail, expected;
  };
  // The detail matters only for statuses 2 and 3. An unlisted detail of 2 gives the same '3' as
  // detail 0, and an unknown status gives '1'.
  const Case cases[] = {{'0', 'x', '0'}, {'2', '0', '3'}, {'2', '3', '4'}, {'2', '5', '6'},
                        {'2', '9', '3'}, {'3', '2', '5'}, {'3', '6', '7'}, {'3', '7', '8'},
                        {'3', '1', '2'}, {'d', '0', '2'}, {'x', '0', '1'}};
  for (const Case& c : cases) {
    EXPECT_EQ(MapConditionalOrderStatus(c.status, c.detail), c.expected) << c.status << c.detail;
  }
}

}  // namespace
