#include "session/tables/table_keys.h"

#include <charconv>
#include <cstring>

namespace qztable {
namespace {

// A key as printf would print it into kMaxKeyLength characters, built
// directly in a buffer of its own: every record stored or looked up makes
// one or two, and the text is allocated once, at its length (a short key
// not at all).
class CKey {
 public:
  CKey& Text(FieldText t) {
    if (!ended_) {
      // "%.*s": up to the length, or a NUL before it (no length: the NUL).
      const std::size_t limit = t.length >= 0 ? static_cast<std::size_t>(t.length) : std::strlen(t.text);
      std::size_t n = 0;
      while (n < limit && t.text[n] != '\0') ++n;
      Put(t.text, n);
    }
    return *this;
  }
  CKey& Bar() { return Char('|'); }
  // A NUL character ends the key, as it ends a printed text.
  CKey& Char(char c) {
    if (c == '\0') ended_ = true;
    if (!ended_) Put(&c, 1);
    return *this;
  }
  CKey& Int(int value) {
    char digits[16];
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, value);
    if (!ended_) Put(digits, static_cast<std::size_t>(r.ptr - digits));
    return *this;
  }
  std::string Done() const { return std::string(key_, length_); }

 private:
  // What lies beyond kMaxKeyLength is cut.
  void Put(const char* text, std::size_t n) {
    const std::size_t take = n < kMaxKeyLength - length_ ? n : kMaxKeyLength - length_;
    std::memcpy(key_ + length_, text, take);
    length_ += take;
  }

  char key_[kMaxKeyLength];
  std::size_t length_ = 0;
  bool ended_ = false;
};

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

std::string KeyTextText(FieldText a, FieldText b) { return CKey().Text(a).Bar().Text(b).Done(); }

std::string KeyTextChar(FieldText a, char c) { return CKey().Text(a).Bar().Char(c).Done(); }

std::string KeyRefFrontSession(FieldText ref, int frontId, int sessionId) {
  return CKey().Text(ref).Bar().Int(frontId).Bar().Int(sessionId).Done();
}

std::string KeyTextTextChar(FieldText a, FieldText b, char c) {
  return CKey().Text(a).Bar().Text(b).Bar().Char(c).Done();
}

std::string KeyTextTextText(FieldText a, FieldText b, FieldText c) {
  return CKey().Text(a).Bar().Text(b).Bar().Text(c).Done();
}

}  // namespace qztable
