/*
 * Reads the number at the start of an answer's text and reports no failure: blanks and a sign may
 * come first, reading stops at the first character that does not fit, and null or unreadable text
 * gives 0.
 */
#include "session/answer_numbers.h"

#include <charconv>
#include <climits>
#include <cstring>

namespace {

const char* SkipBlanks(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  return text;
}

}  // namespace

int AnswerInt(const char* text) {
  if (text == nullptr) return 0;
  const char* p = SkipBlanks(text);
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) break;  // saturated either way
  }
  if (negative) value = -value;
  // The loop breaks only above 2147483648, so "-2147483648" comes out exact while "2147483648"
  // becomes INT_MAX.
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

double AnswerDouble(const char* text) {
  if (text == nullptr) return 0.0;
  const char* p = SkipBlanks(text);
  if (*p == '+') ++p;  // from_chars takes a '-' only
  double value = 0.0;
  const auto result = std::from_chars(p, p + std::strlen(p), value, std::chars_format::general);
  return result.ec == std::errc() ? value : 0.0;
}
