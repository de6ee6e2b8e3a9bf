/*
 * Reads and rewrites short field texts: numbers, clock times, instrument codes and a pair of
 * status characters. The functions keep no state and can be called in any order. A null text is
 * accepted by the public ones: it counts as empty, except that AddSecondsToTime returns false for
 * it.
 */
#include "session/fields/field_utils.h"

#include <cfloat>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "runtime/text_utils.h"

bool IsEmptyField(const char* text) {
  return text == nullptr || text[0] == '\0' || (text[0] == ' ' && text[1] == '\0');
}

int BKDRHash(const char* text) {
  std::uint32_t h = 0;
  if (text != nullptr) {
    for (const char* p = text; *p != '\0'; ++p) {
      // Going through signed char makes bytes above 0x7F hash alike whether the platform's char is
      // signed or not.
      h = h * 131u + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(*p)));
    }
  }
  return static_cast<int>(h & 0x7FFFFFFFu);
}

// Only "" and a single blank give DBL_MAX; two blanks pass the empty test, hold no digits and give
// 0. Text after the number is ignored.
double ToDoubleOrMax(const char* text) {
  if (IsEmptyField(text)) return DBL_MAX;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '+') ++p;  // from_chars takes no plus sign
  double value = 0.0;
  const auto result = std::from_chars(p, p + std::strlen(p), value);
  if (result.ec == std::errc::result_out_of_range) {
    // from_chars leaves value untouched here, so the sign is taken from the text: "-1e999" gives
    // -DBL_MAX.
    return (*p == '-') ? -DBL_MAX : DBL_MAX;
  }
  return result.ec == std::errc() ? value : 0.0;
}

namespace {

bool ReadTwoDigits(const char* p, int limit, int* out) {
  if (p[0] < '0' || p[0] > '9' || p[1] < '0' || p[1] > '9') return false;
  *out = (p[0] - '0') * 10 + (p[1] - '0');
  return *out < limit;
}

}  // namespace

bool AddSecondsToTime(const char* time, int len, int seconds, char* out, std::size_t outSize) {
  if (time == nullptr || len != 8 || out == nullptr || outSize < 9) return false;
  if (std::strlen(time) < 8 || time[2] != ':' || time[5] != ':') return false;
  int h = 0, m = 0, s = 0;
  if (!ReadTwoDigits(time, 24, &h) || !ReadTwoDigits(time + 3, 60, &m) ||
      !ReadTwoDigits(time + 6, 60, &s)) {
    return false;
  }
  constexpr std::int64_t kDay = 24 * 3600;
  std::int64_t total = (h * 3600 + m * 60 + s + static_cast<std::int64_t>(seconds)) % kDay;
  // The remainder keeps the sign of a negative sum: "00:00:05" with -10 gives -5, then 86395,
  // which prints as "23:59:55".
  if (total < 0) total += kDay;
  SafeFormat(out, outSize, "%02d:%02d:%02d", static_cast<int>(total / 3600),
             static_cast<int>(total / 60 % 60), static_cast<int>(total % 60));
  return true;
}

std::string ShortenCzceInstrumentID(const char* text) {
  if (text == nullptr) return std::string();
  std::string code(text);
  std::size_t i = 0;
  while (i < code.size() && (code[i] < '0' || code[i] > '9')) ++i;
  // Drops just the first digit, "SR2405" to "SR405"; a second call would drop another.
  if (i < code.size()) code.erase(i, 1);
  return code;
}

std::string StripDigits(const char* text) {
  std::string out;
  if (text == nullptr) return out;
  // The limit of 80 counts kept characters, not digits skipped.
  for (const char* p = text; *p != '\0' && out.size() < 80; ++p) {
    if (*p < '0' || *p > '9') out.push_back(*p);
  }
  return out;
}

// The detail matters only for '2' and '3': ('3', '6') gives '7', and an unlisted detail falls back
// to '3' or '2' respectively.
char MapConditionalOrderStatus(char status, char detail) {
  switch (status) {
    case '0':
      return '0';
    case '2':
      switch (detail) {
        case '0': return '3';
        case '3': return '4';
        case '5': return '6';
        default: return '3';
      }
    case '3':
      switch (detail) {
        case '2': return '5';
        case '6': return '7';
        case '7': return '8';
        default: return '2';
      }
    case 'd':
      return '2';
    default:
      return '1';
  }
}
