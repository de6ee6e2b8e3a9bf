#include "runtime/text_utils.h"

#include <cstdio>
#include <cstring>

#include "runtime/platform/cformat.h"

char* SafeStrCopy(char* dest, const char* src, size_t n) {
  if (dest == nullptr) return nullptr;
  size_t i = 0;
  if (src != nullptr) {
    for (; i < n && src[i] != '\0'; ++i) dest[i] = src[i];
  }
  dest[i] = '\0';
  return dest;
}

char* SafeStrNCopy(char* dest, const char* src, size_t size) {
  if (dest == nullptr || size == 0) return dest;
  size_t i = 0;
  if (src != nullptr) {
    for (; i < size && src[i] != '\0'; ++i) dest[i] = src[i];
  }
  if (i < size) std::memset(dest + i, 0, size - i);
  dest[size - 1] = '\0';
  return dest;
}

int SafeVFormat(char* buffer, size_t size, const char* format, va_list args) {
  if (format == nullptr) {
    if (buffer != nullptr && size > 0) buffer[0] = '\0';
    return -1;
  }
  const bool writable = buffer != nullptr && size > 0;
  // Printed as in the "C" locale, whatever the host program set. With nothing
  // to write into, only the length is measured: a size of 0 must not touch
  // the buffer at all.
  const int n = writable ? qz::platform::VFormatCLocale(buffer, size, format, args)
                         : qz::platform::VFormatCLocale(nullptr, 0, format, args);
  if (!writable) return n == 0 ? 0 : -1;
  buffer[size - 1] = '\0';
  if (n < 0) {
    buffer[0] = '\0';
    return -1;
  }
  // A text of exactly size characters still reports size: that is what
  // callers of this print have always been given.
  return static_cast<size_t>(n) <= size ? n : -1;
}

int SafeFormat(char* buffer, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = SafeVFormat(buffer, size, format, args);
  va_end(args);
  return n;
}

char* TrimBlanks(char* text) {
  if (text == nullptr || text[0] == '\0') return text;
  size_t begin = 0;
  while (text[begin] == ' ') ++begin;
  size_t end = std::strlen(text);
  while (end > begin && text[end - 1] == ' ') --end;
  const size_t len = end - begin;
  if (begin > 0) std::memmove(text, text + begin, len);
  text[len] = '\0';
  return text;
}

std::int64_t ParseDecimal(const char* text) {
  if (text == nullptr) return 0;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  std::int64_t value = 0;
  constexpr std::int64_t kLimit = INT64_MAX / 10;
  for (; *p >= '0' && *p <= '9'; ++p) {
    const int digit = *p - '0';
    if (value > kLimit || (value == kLimit && digit > INT64_MAX % 10)) {
      return negative ? INT64_MIN : INT64_MAX;
    }
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}
