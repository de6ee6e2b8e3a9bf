/*
 * Parses the settings text into a flat list of section, key and value entries in file order, and
 * answers each look-up by scanning that list from the front. Loading reads a whole file into
 * memory and hands it to the text parser, which replaces whatever was held before. The typed
 * getters share one search routine and differ only in how they convert the value or fall back to
 * the default. Look-ups change nothing, so they can be repeated in any order between loads.
 */
#include "runtime/ini_file.h"

#include <climits>
#include <cstring>

#include "runtime/platform/files.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Strip(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares lengths first, so a prefix never matches and the loop stays inside both strings. b must
// not be null.
bool SameName(const std::string& a, const char* b) {
  const std::size_t length = std::strlen(b);
  if (a.size() != length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

}  // namespace

// Old entries go before the file is opened, so a failed reload leaves the object empty instead of
// answering from the previous file.
bool CIniFile::Load(const std::string& path) {
  entries_.clear();
  qz::platform::FilesHandle file;
  if (!file.Open(path, qz::platform::FilesHandle::Mode::kRead)) return false;
  const int64_t size = file.Size();
  if (size < 0 || static_cast<uint64_t>(size) > kMaxFileBytes) return false;
  std::string text(static_cast<std::size_t>(size), '\0');
  // A short read counts as failure, so a file that shrank after its size was taken is not parsed
  // with trailing zero bytes.
  if (size > 0 && file.ReadAt(&text[0], text.size(), 0) != size) return false;
  LoadText(text);
  return true;
}

void CIniFile::LoadText(const std::string& text) {
  entries_.clear();
  std::size_t pos = 0;
  // A byte-order mark in front of the first line is not part of it.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;
  std::string section;
  bool inSection = false;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = Strip(text.substr(pos, end - pos));
    // Steps over the newline. For a last line without one this is size + 1, which still ends the
    // loop.
    pos = end + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      const std::size_t close = line.find(']');
      // For "[ab]x", close is 3 and two characters from index 1 give "ab". Without a ']' the rest
      // of the line is the name.
      section = Strip(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
      inSection = true;
      continue;
    }
    const std::size_t equals = line.find('=');
    if (!inSection || equals == std::string::npos) continue;
    Entry entry;
    entry.section = section;
    entry.key = Strip(line.substr(0, equals));
    entry.value = Strip(line.substr(equals + 1));
    const std::size_t n = entry.value.size();
    // Runs after stripping, so blanks inside the quotes survive. The length test keeps a lone
    // quote character as the value.
    if (n >= 2 && (entry.value[0] == '"' || entry.value[0] == '\'') && entry.value[n - 1] == entry.value[0]) {
      entry.value = entry.value.substr(1, n - 2);
    }
    if (entry.key.empty()) continue;
    entries_.push_back(std::move(entry));
  }
}

// The result points into entries_ and is valid only until the next load.
const CIniFile::Entry* CIniFile::Find(const char* section, const char* key) const {
  if (section == nullptr || key == nullptr) return nullptr;
  // Only the first section of a name is searched, as a later repeat of the
  // header does not add to it.
  const std::string* first = nullptr;
  for (const Entry& entry : entries_) {
    if (!SameName(entry.section, section)) continue;
    if (first == nullptr) first = &entry.section;
    if (entry.section != *first) continue;
    if (SameName(entry.key, key)) return &entry;
  }
  return nullptr;
}

std::vector<std::string> CIniFile::Keys(const char* section) const {
  std::vector<std::string> keys;
  if (section == nullptr) return keys;
  const std::string* first = nullptr;
  for (const Entry& entry : entries_) {
    if (!SameName(entry.section, section)) continue;
    if (first == nullptr) first = &entry.section;
    if (entry.section != *first) continue;
    bool seen = false;
    for (const std::string& key : keys) seen = seen || SameName(key, entry.key.c_str());
    if (!seen) keys.push_back(entry.key);
  }
  return keys;
}

bool CIniFile::HasKey(const char* section, const char* key) const { return Find(section, key) != nullptr; }

std::string CIniFile::GetString(const char* section, const char* key, const char* defaultValue) const {
  const Entry* entry = Find(section, key);
  if (entry != nullptr) return entry->value;
  return defaultValue != nullptr ? std::string(defaultValue) : std::string();
}

int CIniFile::GetString(const char* section, const char* key, const char* defaultValue, char* buffer,
                        std::size_t size) const {
  if (buffer == nullptr || size == 0) return 0;
  const std::string value = GetString(section, key, defaultValue);
  // size is at least 1 here, so size - 1 cannot wrap. With size 4, "abcdef" is cut to "abc" and 3
  // is returned.
  const std::size_t n = value.size() < size - 1 ? value.size() : size - 1;
  std::memcpy(buffer, value.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

int CIniFile::GetInt(const char* section, const char* key, int defaultValue) const {
  const Entry* entry = Find(section, key);
  if (entry == nullptr) return defaultValue;
  const char* p = entry->value.c_str();
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    // Capping at each digit keeps the next multiplication within long long however many digits
    // follow. The cap is one above INT_MAX so that "-2147483648" still reaches INT_MIN;
    // "3000000000" stops at 2147483648 and is then lowered to INT_MAX.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  if (value < INT_MIN) value = INT_MIN;
  return static_cast<int>(value);
}
