// CIniFile: a reader of the small settings files that sit beside the host
// program ("[section]" headers and "key=value" lines), answering look-ups the
// way the callers of such files expect:
//   - section and key names match without regard to ASCII case, and the first
//     section of a name and the first key of a name within it count;
//   - names and values are stripped of blanks and TABs at both ends, and a
//     value wholly enclosed in a pair of ' or " loses that pair;
//   - lines beginning with ';' are comments; lines without '=' are ignored;
//   - a missing file, section or key gives the caller's default;
//   - texts are bytes: double-byte text passes unchanged.
// A value is never longer than the caller's buffer: it is cut and terminated.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class CIniFile {
 public:
  // Files larger than this are refused whole rather than read in part.
  static constexpr std::size_t kMaxFileBytes = 1 << 20;

  CIniFile() = default;

  // Reads the file at path. False (and nothing loaded) when it cannot be read
  // or is larger than kMaxFileBytes; every look-up then gives its default.
  bool Load(const std::string& path);
  // Takes the content from a text instead of a file.
  void LoadText(const std::string& text);

  bool HasKey(const char* section, const char* key) const;

  // The keys of the section (its first occurrence) in file order, each name
  // once: a repeated key is listed where it first appears, and its value is
  // that first line's, as for every look-up.
  std::vector<std::string> Keys(const char* section) const;

  // The value of the key, or the default (null reads as "") when absent.
  std::string GetString(const char* section, const char* key, const char* defaultValue) const;
  // The same, copied into buffer (size bytes, at most size - 1 characters,
  // always terminated). Returns the number of characters copied.
  int GetString(const char* section, const char* key, const char* defaultValue, char* buffer,
                std::size_t size) const;
  // The value read as a decimal integer (optional sign, then digits up to the
  // first other character; no digits reads as 0), or the default when the key
  // is absent. Values beyond the int range are clamped to it.
  int GetInt(const char* section, const char* key, int defaultValue) const;

 private:
  struct Entry {
    std::string section;
    std::string key;
    std::string value;
  };
  const Entry* Find(const char* section, const char* key) const;

  std::vector<Entry> entries_;  // in file order
};
