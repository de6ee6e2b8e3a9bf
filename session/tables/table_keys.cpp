#include "session/tables/table_keys.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "runtime/platform/cformat.h"

namespace qztable {
namespace {

QZ_PRINTF_LIKE(1, 2) std::string PrintKey(const char* format, ...) {
  char buffer[kMaxKeyLength + 1];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) buffer[0] = '\0';
  return std::string(buffer);  // up to the first NUL, like the printed text
}

}  // namespace

FieldText Text(const char* text) {
  if (text == nullptr) return FieldText{0, ""};
  return FieldText{static_cast<int>(std::strlen(text)), text};
}

bool SameText(FieldText a, FieldText b) {
  return a.length == b.length &&
         (a.length == 0 || std::memcmp(a.text, b.text, static_cast<std::size_t>(a.length)) == 0);
}

std::string KeyText(FieldText a) { return std::string(a.text, static_cast<std::size_t>(a.length)); }

std::string KeyTextText(FieldText a, FieldText b) {
  return PrintKey("%.*s|%.*s", a.length, a.text, b.length, b.text);
}

std::string KeyTextChar(FieldText a, char c) { return PrintKey("%.*s|%c", a.length, a.text, c); }

std::string KeyRefFrontSession(FieldText ref, int frontId, int sessionId) {
  return PrintKey("%.*s|%d|%d", ref.length, ref.text, frontId, sessionId);
}

std::string KeyTextTextChar(FieldText a, FieldText b, char c) {
  return PrintKey("%.*s|%.*s|%c", a.length, a.text, b.length, b.text, c);
}

std::string KeyTextTextText(FieldText a, FieldText b, FieldText c) {
  return PrintKey("%.*s|%.*s|%.*s", a.length, a.text, b.length, b.text, c.length, c.text);
}

}  // namespace qztable
