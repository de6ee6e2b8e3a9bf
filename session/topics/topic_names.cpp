/*
 * Builds the file name prefixes of the two topic files and decides by date whether an instrument
 * cache may still serve. The user id is escaped byte by byte before it enters a name, whereas the
 * cache tag enters only as a hash number. The date check turns both days into day counts and
 * compares these, so month and year ends need no special case.
 */
#include "session/topics/topic_names.h"

#include <cstdlib>
#include <cstring>

#include "runtime/text_utils.h"
#include "session/fields/field_utils.h"

namespace {

bool IsPlainNameByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.';
}

// Days since 1970-01-01 of a proleptic Gregorian date (the usual civil
// calendar conversion).
long DaysFromCivil(long y, long m, long d) {
  // January and February count as months of the year before, so a leap day comes last in its year
  // and shifts no later month.
  y -= m <= 2 ? 1 : 0;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

bool ParseDay(const char* text, long* days) {
  if (text == nullptr || std::strlen(text) != 8) return false;
  for (int i = 0; i < 8; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  auto number = [text](int from, int count) {
    long v = 0;
    for (int i = from; i < from + count; ++i) v = v * 10 + (text[i] - '0');
    return v;
  };
  const long y = number(0, 4), m = number(4, 2), d = number(6, 2);
  if (m < 1 || m > 12 || d < 1) return false;
  static const int kMonthDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (d > kMonthDays[m - 1] || (m == 2 && d == 29 && !leap)) return false;
  *days = DaysFromCivil(y, m, d);
  return true;
}

}  // namespace

std::string EncodeTopicNamePart(const char* text, std::size_t maxBytes) {
  std::string out;
  if (text == nullptr) return out;
  static const char kHex[] = "0123456789ABCDEF";
  for (std::size_t i = 0; i < maxBytes && text[i] != '\0'; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (IsPlainNameByte(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      // '%' is itself not a plain byte and becomes %25, so an id that already holds "%2F" cannot
      // meet the name of one that holds "/".
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xF]);
    }
  }
  return out;
}

std::string PrivateTopicPrefix(const char* userId, int systemMode, int sequencedPush) {
  char prefix[kTopicPrefixSize];
  SafeFormat(prefix, sizeof prefix, "%s_qz%d%d_", EncodeTopicNamePart(userId).c_str(), systemMode, sequencedPush);
  return prefix;
}

std::string InsTopicPrefix(const char* insCacheTag, int systemMode, int sequencedPush) {
  char prefix[kTopicPrefixSize];
  SafeFormat(prefix, sizeof prefix, "%10d_qzIns%d%d_", BKDRHash(insCacheTag), systemMode,
             sequencedPush);
  return prefix;
}

bool IsDateInWindow(const char* cacheDay, const char* today) {
  long cache = 0, now = 0;
  if (!ParseDay(cacheDay, &cache) || !ParseDay(today, &now)) return false;
  const long apart = now - cache;
  // Both bounds are open: 20231220 lies 16 days before 20240105 and passes, a gap of 20 days
  // fails. A cache day later than today is measured the same way.
  return apart > -20 && apart < 20;
}
