/*
 * Converts between bytes and Base64 text through 24-bit groups. The encoder packs three bytes into
 * four characters and pads a short tail; the decoder rebuilds the groups, refuses text the encoder
 * could not have produced, and fills *out only once the whole text has passed.
 */
#include "comm/base64.h"

#include <cstdint>

std::string Base64EncodeText(std::string_view text) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((text.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= text.size(); i += 3) {
    // The casts keep bytes from 0x80 up from being sign-extended over the rest of the group. "Man"
    // is 0x4D616E, giving indices 19, 22, 5, 46 and the text "TWFu".
    uint32_t group = (static_cast<uint8_t>(text[i]) << 16) | (static_cast<uint8_t>(text[i + 1]) << 8) |
                     static_cast<uint8_t>(text[i + 2]);
    out += kAlphabet[(group >> 18) & 0x3F];
    out += kAlphabet[(group >> 12) & 0x3F];
    out += kAlphabet[(group >> 6) & 0x3F];
    out += kAlphabet[group & 0x3F];
  }
  const size_t rest = text.size() - i;
  if (rest > 0) {
    uint32_t group = static_cast<uint32_t>(static_cast<uint8_t>(text[i])) << 16;
    if (rest == 2) group |= static_cast<uint32_t>(static_cast<uint8_t>(text[i + 1])) << 8;
    out += kAlphabet[(group >> 18) & 0x3F];
    out += kAlphabet[(group >> 12) & 0x3F];
    out += rest == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=';
    out += '=';
  }
  return out;
}

namespace {

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

bool Base64DecodeStrict(std::string_view text, std::string* out) {
  out->clear();
  if (text.size() % 4 != 0) return false;
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    // Padding counts only at the end of the last group; a "=" anywhere else reaches Base64Value,
    // which gives -1, and the text is refused.
    const int padding = last ? (text[i + 3] == '=' ? (text[i + 2] == '=' ? 2 : 1) : 0) : 0;
    uint32_t group = 0;
    for (int k = 0; k < 4 - padding; ++k) {
      const int v = Base64Value(text[i + static_cast<size_t>(k)]);
      if (v < 0) return false;
      // "TQ==" gives 0x4D0000 and decodes to "M"; "TR==" gives 0x4D1000, whose leftover bits are
      // not zero, so it is refused.
      group |= static_cast<uint32_t>(v) << (18 - 6 * k);
    }
    // The bits below the last byte must be zero: one canonical text per value.
    if ((padding == 1 && (group & 0xFF) != 0) || (padding == 2 && (group & 0xFFFF) != 0)) return false;
    bytes += static_cast<char>((group >> 16) & 0xFF);
    if (padding < 2) bytes += static_cast<char>((group >> 8) & 0xFF);
    if (padding < 1) bytes += static_cast<char>(group & 0xFF);
  }
  *out = std::move(bytes);
  return true;
}
