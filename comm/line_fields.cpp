#include "comm/line_fields.h"

#include <cstring>

namespace {
bool IsStripped(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

std::string StripBlanks(const std::string& text) {
  std::size_t b = 0;
  std::size_t e = text.size();
  while (b < e && IsStripped(text[b])) ++b;
  while (e > b && IsStripped(text[e - 1])) --e;
  return text.substr(b, e - b);
}

std::string LineField(const char* line, int index, std::size_t maxLength) {
  if (line == nullptr || index < 0) return std::string();
  const char* p = line;
  for (int i = 0; i < index; ++i) {
    p = std::strchr(p, '|');
    if (p == nullptr) return std::string();
    ++p;
  }
  const char* end = std::strchr(p, '|');
  std::size_t length = end != nullptr ? static_cast<std::size_t>(end - p) : std::strlen(p);
  if (length > maxLength) length = maxLength;
  return StripBlanks(std::string(p, length));
}

std::string ReplaceLineField(const std::string& line, int index, const std::string& value) {
  std::size_t begin = 0;
  for (int i = 0; i < index; ++i) {
    const std::size_t bar = line.find('|', begin);
    if (bar == std::string::npos) return line;
    begin = bar + 1;
  }
  std::size_t end = line.find('|', begin);
  if (end == std::string::npos) end = line.size();
  return line.substr(0, begin) + value + line.substr(end);
}
