/*
 * Checks the text helpers at their edges: null pointers, zero sizes, text that just fits or just
 * does not, and numbers beyond 64 bits. Buffers are mostly filled with 'z' beforehand, so a byte
 * that was written, or wrongly left alone, can be told from the rest. The helpers differ in what
 * their size argument means, which the cases pin down.
 */
#include "runtime/text_utils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/support/comma_locale.h"

namespace {

TEST(SafeStrCopy, CopiesAtMostNAndTerminates) {
  char buf[8];
  std::memset(buf, 'z', sizeof(buf));
  // n counts characters without the terminator, so the target needs n + 1 bytes; that is why 7 is
  // the most this 8-byte buffer can take.
  EXPECT_EQ(SafeStrCopy(buf, "ABCDEF", 3), buf);
  EXPECT_STREQ(buf, "ABC");
  EXPECT_EQ(buf[4], 'z') << "bytes after the terminator stay";

  EXPECT_STREQ(SafeStrCopy(buf, "ABCDEF", 0), "");
  EXPECT_STREQ(SafeStrCopy(buf, nullptr, 5), "");
  EXPECT_STREQ(SafeStrCopy(buf, "AB", 7), "AB");
  EXPECT_EQ(SafeStrCopy(nullptr, "AB", 7), nullptr);
}

TEST(SafeStrNCopy, ZeroFillsAndAlwaysTerminates) {
  char buf[4];
  std::memset(buf, 'z', sizeof(buf));
  // Here the size is the whole buffer, terminator included: 4 keeps three characters.
  SafeStrNCopy(buf, "ABCDEF", sizeof(buf));
  EXPECT_STREQ(buf, "ABC");

  std::memset(buf, 'z', sizeof(buf));
  SafeStrNCopy(buf, "AB", sizeof(buf));
  // Compares all four bytes, since a plain string comparison would stop at the first zero and miss
  // the fill.
  EXPECT_EQ(std::string(buf, 4), std::string("AB\0\0", 4));

  std::memset(buf, 'z', sizeof(buf));
  SafeStrNCopy(buf, "AB", 0);  // size 0 writes nothing
  EXPECT_EQ(std::string(buf, 4), "zzzz");
}

TEST(SafeFormat, TruncationAndSizeTable) {
  struct Case {
    size_t size;
    const char* text;
    int result;
    const char* kept;
  };
  const Case cases[] = {
      {8, "abcdefghijklmnopqrst", -1, "abcdefg"},  // cut: first size-1 kept
      {8, "abcdefgh", 8, "abcdefg"},  // exactly size characters: last one lost, reports size
      {8, "abcdefg", 7, "abcdefg"},   // fits with its terminator
      {8, "", 0, ""},
      {1, "a", 1, ""},
      {1, "ab", -1, ""},
  };
  for (const Case& c : cases) {
    char buf[16];
    std::memset(buf, 'z', sizeof(buf));
    EXPECT_EQ(SafeFormat(buf, c.size, "%s", c.text), c.result) << c.text << " into " << c.size;
    EXPECT_STREQ(buf, c.kept) << c.text << " into " << c.size;
    // The largest size is 8, so this index stays inside the 16 bytes.
    EXPECT_EQ(buf[c.size], 'z') << "nothing written past the size";
  }
}

TEST(SafeFormat, SizeZeroWritesNothing) {
  char buf[4] = {'z', 'z', 'z', 'z'};
  EXPECT_EQ(SafeFormat(buf, 0, "%s", "abc"), -1);
  // Same rule as in the table: text exactly as long as the size reports its length, here 0, and
  // longer text gives -1.
  EXPECT_EQ(SafeFormat(buf, 0, "%s", ""), 0);
  EXPECT_EQ(std::string(buf, 4), "zzzz");
  EXPECT_EQ(SafeFormat(nullptr, 10, "%d", 5), -1);
}

TEST(SafeFormat, NumbersIgnoreTheHostLocale) {
  char probe[16];
  char buf[32];
  {
    qz_test::CCommaLocale comma;
    if (!comma) GTEST_SKIP() << "no comma-decimal locale installed";
    // Plain snprintf must print a comma here; otherwise the point in buf would prove nothing about
    // the locale.
    std::snprintf(probe, sizeof(probe), "%.1f", 1.5);
    SafeFormat(buf, sizeof(buf), "%.1f|%g|%d", 1.5, 0.25, 1234567);
  }
  EXPECT_STREQ(probe, "1,5") << "the comma locale should print a comma";
  EXPECT_STREQ(buf, "1.5|0.25|1234567");
}

TEST(ParseDecimal, SaturatesAndStopsAtTheFirstNonDigit) {
  EXPECT_EQ(ParseDecimal("123456789012"), 123456789012LL);
  EXPECT_EQ(ParseDecimal("abc"), 0);
  EXPECT_EQ(ParseDecimal(nullptr), 0);
  EXPECT_EQ(ParseDecimal("  -5"), -5);
  EXPECT_EQ(ParseDecimal("\t+7x"), 7);
  // Values out of range stop at the nearest 64-bit limit instead of wrapping.
  EXPECT_EQ(ParseDecimal("99999999999999999999999"), INT64_MAX);
  EXPECT_EQ(ParseDecimal("-99999999999999999999999"), INT64_MIN);
}

TEST(TrimBlanks, RemovesOnlyOuterBlanks) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Only spaces count as blanks. In "\tx \n" the tab and newline are the outer characters, so the
  // space between x and the newline stays too.
  const Case cases[] = {
      {"  x y  ", "x y"}, {"", ""}, {"    ", ""}, {"\tx \n", "\tx \n"}, {"abc", "abc"}, {" a", "a"},
  };
  for (const Case& c : cases) {
    char buf[16];
    SafeStrCopy(buf, c.in, sizeof(buf) - 1);
    // The same pointer comes back even when leading blanks go, so the remaining text has to move
    // to the front of the buffer.
    EXPECT_EQ(TrimBlanks(buf), buf);
    EXPECT_STREQ(buf, c.out) << '"' << c.in << '"';
  }
  EXPECT_EQ(TrimBlanks(nullptr), nullptr);
}

}  // namespace
