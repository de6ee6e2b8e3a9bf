// Key texts of the session tables.
//
// Every key is printed into at most 120 characters. Text fields are read up to
// their terminator or the end of their array, whichever comes first, so a
// record whose text fills its field never makes a key read past it. As in any
// printed text, a character field holding NUL ends the key there.
#pragma once

#include <cstddef>
#include <string>

namespace qztable {

constexpr std::size_t kMaxKeyLength = 120;

// A bounded view of a fixed-size text field.
struct FieldText {
  int length;
  const char* text;
};

template <std::size_t N>
FieldText Field(const char (&field)[N]) {
  std::size_t n = 0;
  while (n < N && field[n] != '\0') ++n;
  return FieldText{static_cast<int>(n), field};
}

// A caller's terminated text; null reads as empty.
FieldText Text(const char* text);

// Whether two texts are equal, byte for byte.
bool SameText(FieldText a, FieldText b);

// The text as a key of its own.
std::string KeyText(FieldText a);

// "%s|%s"
std::string KeyTextText(FieldText a, FieldText b);
// "%s|%c"
std::string KeyTextChar(FieldText a, char c);
// "%s|%d|%d": a reference text, then FrontID and SessionID.
std::string KeyRefFrontSession(FieldText ref, int frontId, int sessionId);
// "%s|%s|%c"
std::string KeyTextTextChar(FieldText a, FieldText b, char c);
// "%s|%s|%s"
std::string KeyTextTextText(FieldText a, FieldText b, FieldText c);

}  // namespace qztable
