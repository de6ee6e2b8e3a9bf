/*
 * Turns a pushed message into a queue entry and reads the connection number back from one.
 * BuildPushEntry splits the message at zero bytes and passes each text to RewriteText, which
 * writes through one shared Writer, so the size limit covers all texts together. The number goes
 * after them, and PushEntryConnection finds it from the end, since the texts may themselves be
 * separated by zero bytes.
 */
#include "comm/push_text.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace {

bool IsStripped(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The decimal value of a field as atoi reads it (leading blanks, a sign,
// digits), saturated instead of overflowing.
long long FieldNumber(const char* begin, const char* end) {
  const char* p = begin;
  while (p < end && IsStripped(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  long long value = 0;
  for (; p < end && *p >= '0' && *p <= '9'; ++p) {
    // Stopping at a hundredth of the maximum leaves room for one more digit and for the 1000 added
    // later; further digits are ignored.
    if (value < LLONG_MAX / 100) value = value * 10 + (*p - '0');
  }
  return negative ? -value : value;
}

// Appends bytes to out as far as room allows.
struct Writer {
  char* out;
  int capacity;
  int used = 0;
  bool cut = false;
  void Put(const char* bytes, int n) {
    if (n > capacity - used) {
      n = capacity - used;
      cut = true;
    }
    if (n > 0) {
      std::memcpy(out + used, bytes, static_cast<std::size_t>(n));
      used += n;
    }
  }
};

void RewriteText(const char* text, const char* end, Writer& w) {
  int field = 0;
  const char* start = text;
  for (const char* p = text;; ++p) {
    // The end counts as a separator too, so the last field is written without a bar after it.
    if (p == end || *p == '|') {
      const char* b = start;
      const char* e = p;
      while (b < e && IsStripped(*b)) ++b;
      while (e > b && IsStripped(e[-1])) --e;
      // Fields count from 0 in each text: "a|b|c| 15001 " becomes "a|b|c|16001", and an empty
      // field 3 becomes 1000.
      if (field == 3) {
        char number[24];
        const int n = std::snprintf(number, sizeof number, "%lld", FieldNumber(b, e) + 1000);
        w.Put(number, n);
      } else {
        w.Put(b, static_cast<int>(e - b));
      }
      if (p == end) break;
      w.Put("|", 1);
      ++field;
      start = p + 1;
    }
  }
}

}  // namespace

int BuildPushEntry(const char* message, int length, int connection, char* entry, bool* cut) {
  if (message == nullptr || length < 0) length = 0;
  const bool tooLong = length > kPushTextMax;
  if (tooLong) length = kPushTextMax;
  Writer w{entry, kPushTextMax};
  const char* end = message + length;
  const char* text = message;
  while (text <= end && length > 0) {
    const char* zero = static_cast<const char*>(std::memchr(text, '\0', static_cast<std::size_t>(end - text)));
    const char* textEnd = zero != nullptr ? zero : end;
    RewriteText(text, textEnd, w);
    if (zero == nullptr) break;
    // The empty literal's own terminator is the byte copied.
    w.Put("", 1);  // the zero byte between two texts
    text = zero + 1;
  }
  if (cut != nullptr) *cut = w.cut || tooLong;
  entry[w.used] = '\0';
  const auto number = static_cast<std::uint32_t>(connection);
  // Connection 258 is stored as the bytes 2, 1, 0, 0.
  for (int i = 0; i < 4; ++i) entry[w.used + 1 + i] = static_cast<char>((number >> (8 * i)) & 0xFF);
  return w.used + 5;
}

int PushEntryConnection(const char* entry, int length) {
  if (entry == nullptr || length < 5) return 0;
  std::uint32_t number = 0;
  for (int i = 0; i < 4; ++i) number |= static_cast<std::uint32_t>(static_cast<unsigned char>(entry[length - 4 + i])) << (8 * i);
  return static_cast<int>(number);
}
