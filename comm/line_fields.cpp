/*
 * Reads and rewrites single fields of "|" separated lines by scanning for the separators.
 * LineField and ReplaceLineField work on the text as it stands, while ListField and
 * JoinListReplacing follow the list's conventions, where an empty field reads as one blank and a
 * long one is cut. ListField returns a pointer into the caller's line or to a static blank, so its
 * result must not outlive the line.
 */
#include "comm/line_fields.h"

#include <algorithm>
#include <cstring>

#include "comm/slist.h"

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
  // The cut comes before the stripping, so leading blanks count: with maxLength 4, "  abcd" gives
  // "ab".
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
  // Both separators around the field are kept. For field 1 of "a|b|c", begin is 2 and end is 3,
  // giving "a|" + value + "|c".
  return line.substr(0, begin) + value + line.substr(end);
}

namespace {
const char kBlankField[] = " ";
constexpr std::size_t kMaxField = static_cast<std::size_t>(CSList::kMaxFieldLength);
}  // namespace

SListField ListField(const char* line, int index) {
  if (line == nullptr || index < 0) return SListField{kBlankField, 1};
  const char* p = line;
  for (int i = 0; i < index; ++i) {
    p = std::strchr(p, '|');
    if (p == nullptr) return SListField{kBlankField, 1};
    ++p;
  }
  const char* end = std::strchr(p, '|');
  const std::size_t length = end != nullptr ? static_cast<std::size_t>(end - p) : std::strlen(p);
  if (length == 0) return SListField{kBlankField, 1};
  return SListField{p, std::min(length, kMaxField)};
}

int JoinListReplacing(const char* line, int index, const char* value, char* out, std::size_t size) {
  if (out == nullptr) return 0;
  if (size == 0) return -1;
  const char* p = line != nullptr ? line : "";
  if (value == nullptr) value = "";
  std::size_t pos = 0;
  for (int i = 0;; ++i) {
    const char* bar = std::strchr(p, '|');
    const std::size_t length = bar != nullptr ? static_cast<std::size_t>(bar - p) : std::strlen(p);
    const char* text = p;
    std::size_t n = std::min(length, kMaxField);
    // The replacement is neither cut nor turned into a blank when empty.
    if (i == index) {
      text = value;
      n = std::strlen(value);
    } else if (n == 0) {
      text = kBlankField;
      n = 1;
    }
    // The field and its separator must fit; the last separator's place
    // takes the terminator.
    if (n + 1 > size - pos) {
      // The failure text overwrites the fields already joined, so out never holds a partial line.
      const std::size_t keep = std::min(std::strlen(CSList::kJoinFailedText), size - 1);
      std::memcpy(out, CSList::kJoinFailedText, keep);
      out[keep] = '\0';
      return -1;
    }
    std::memcpy(out + pos, text, n);
    pos += n;
    out[pos++] = '|';
    if (bar == nullptr) break;
    p = bar + 1;
  }
  // pos counts the final separator, whose place the terminator takes: "a||c" with no field
  // replaced becomes "a| |c" and returns 6.
  out[pos - 1] = '\0';
  return static_cast<int>(pos);
}
