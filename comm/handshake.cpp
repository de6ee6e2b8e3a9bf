/*
 * Converts both ends of the package handshake between structs and fixed byte layouts, and tells
 * which incoming headers answer a request. The requesting end builds a request, matches the reply
 * header by type and sequence, parses the reply data and applies it to its keys; the answering end
 * parses the request and builds the reply. Integers are written low byte first, and texts go
 * through bounded copies, so an array without a terminator is not read past its end. The functions
 * keep no state of their own; the key change happens in the CPackageKeys object the caller hands
 * in.
 */
#include "comm/handshake.h"

#include <climits>
#include <cstring>

namespace {

// Copies at most width - 1 characters of `text` into a zeroed field.
void PutText(uint8_t* field, int width, const char* text) {
  std::memset(field, 0, static_cast<size_t>(width));
  // The limit of width - 1 keeps the last byte of the zeroed field as terminator: a 30-byte field
  // takes at most 29 characters.
  size_t n = strnlen(text, static_cast<size_t>(width - 1));
  std::memcpy(field, text, n);
}

template <size_t N>
void GetText(const uint8_t* field, char (&text)[N]) {
  // A wire field without a zero byte gives its first N - 1 characters; the last byte is dropped to
  // make room for the terminator.
  size_t n = strnlen(reinterpret_cast<const char*>(field), N - 1);
  std::memcpy(text, field, n);
  text[n] = '\0';
}

// N is both the array size and the number of bytes written at offset, so a struct array must stay
// exactly as wide as its wire field.
template <size_t N>
void PutField(uint8_t* out, int offset, const char (&text)[N]) {
  // The array may be unterminated when a caller filled it by hand: never
  // read past it.
  char bounded[N + 1];
  std::memcpy(bounded, text, N);
  bounded[N] = '\0';
  PutText(out + offset, static_cast<int>(N), bounded);
}

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Decimal value of a bounded text: leading blanks, optional sign, digits up
// to the first other character; saturates instead of overflowing.
int32_t BoundedDecimal(const uint8_t* text, int width) {
  int i = 0;
  while (i < width && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  // One sign is consumed and a second ends the number, so "--5" gives 0, as does a text without
  // digits.
  if (i < width && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < width && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Clamping after each digit keeps value * 10 far inside 64 bits however many digits follow.
    // The limit is one above INT_MAX so that -2147483648 survives the negation; a positive
    // 2147483648 is lowered to 2147483647 afterwards.
    if (value > static_cast<int64_t>(INT_MAX) + 1) value = static_cast<int64_t>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int32_t>(value);
}

}  // namespace

void BuildHandshakeRequest(const SHandshakeRequestInfo& info, uint8_t out[kHandshakeRequestLength]) {
  std::memset(out, 0, kHandshakeRequestLength);
  out[kHsCipherOffset] = info.CipherKind;
  out[kHsCompressedOffset] = info.Compressed;
  PutField(out, kHsStartText1Offset, info.StartText1);
  PutField(out, kHsStartText2Offset, info.StartText2);
  // The name comes from the constant, not from info.LibraryName. The width is the distance to the
  // next field, 82 - 62 = 20.
  PutText(out + kHsLibraryOffset, kHsId1Offset - kHsLibraryOffset, kHandshakeLibraryName);
  Put32(out + kHsId1Offset, info.Id1);
  Put32(out + kHsId2Offset, info.Id2);
  PutField(out, kHsMacOffset, info.MacAddress);
  PutField(out, kHsIpOffset, info.IpAddress);
  PutField(out, kHsLogin1Offset, info.LoginField1);
  PutField(out, kHsLogin2Offset, info.LoginField2);
}

bool ParseHandshakeRequest(const uint8_t* data, int length, SHandshakeRequestInfo* info) {
  if (data == nullptr || info == nullptr || length < kHandshakeRequestLength) return false;
  info->CipherKind = data[kHsCipherOffset];
  info->Compressed = data[kHsCompressedOffset];
  GetText(data + kHsStartText1Offset, info->StartText1);
  GetText(data + kHsStartText2Offset, info->StartText2);
  GetText(data + kHsLibraryOffset, info->LibraryName);
  info->Id1 = Get32(data + kHsId1Offset);
  info->Id2 = Get32(data + kHsId2Offset);
  GetText(data + kHsMacOffset, info->MacAddress);
  GetText(data + kHsIpOffset, info->IpAddress);
  GetText(data + kHsLogin1Offset, info->LoginField1);
  GetText(data + kHsLogin2Offset, info->LoginField2);
  return true;
}

// A negative text wraps in the cast to unsigned: "-1" becomes 0xFFFFFFFF.
bool HandshakeIdsFromKeyBlob(const uint8_t* blob, int length, uint32_t* id1, uint32_t* id2) {
  if (blob == nullptr || length != kHandshakeKeyBlobLength) return false;
  *id1 = static_cast<uint32_t>(BoundedDecimal(blob + 8132, 30));
  *id2 = static_cast<uint32_t>(BoundedDecimal(blob + 8162, 30));
  return true;
}

bool ParseHandshakeReply(const uint8_t* data, int length, SHandshakeReplyInfo* info) {
  if (data == nullptr || info == nullptr || length < kHandshakeReplyMinLength) return false;
  info->ServerByte = data[kHsReplyServerByteOffset];
  info->ServerCode = data[kHsReplyCodeOffset] == 0 ? 'A' : static_cast<char>(data[kHsReplyCodeOffset]);
  // Only the first byte of text 1 decides, so text 2 is replaced as well even when it holds
  // characters.
  if (data[kHsReplyText1Offset] == 0) {
    std::memcpy(info->ServerText1, "9999", 5);
    std::memcpy(info->ServerText2, "9999", 5);
  } else {
    std::memcpy(info->ServerText1, data + kHsReplyText1Offset, 4);
    info->ServerText1[4] = '\0';
    std::memcpy(info->ServerText2, data + kHsReplyText2Offset, 4);
    info->ServerText2[4] = '\0';
  }
  std::memcpy(info->SessionKey, data + kHsReplyKeyOffset, kHandshakeSessionKeyLength);
  return true;
}

int BuildHandshakeReply(const SHandshakeReplyInfo& info, uint8_t* out, int capacity) {
  if (out == nullptr || capacity < kHandshakeReplyMinLength) return -1;
  std::memset(out, 0, kHandshakeReplyMinLength);
  out[kHsReplyServerByteOffset] = info.ServerByte;
  out[kHsReplyCodeOffset] = static_cast<uint8_t>(info.ServerCode);
  // Copies at most four characters without a terminator. An empty ServerText1 leaves byte 7 zero,
  // which ParseHandshakeReply reads back as "9999" for both texts.
  std::memcpy(out + kHsReplyText1Offset, info.ServerText1, strnlen(info.ServerText1, 4));
  std::memcpy(out + kHsReplyText2Offset, info.ServerText2, strnlen(info.ServerText2, 4));
  std::memcpy(out + kHsReplyKeyOffset, info.SessionKey, kHandshakeSessionKeyLength);
  return kHandshakeReplyMinLength;
}

void ApplyHandshakeReply(int cipherKind, const SHandshakeReplyInfo& reply, CPackageKeys* keys) {
  if (cipherKind == kCipherXorDes) keys->SetSessionKey(reply.SessionKey);
}

bool IsHandshakeReplyFor(const SPackageHeadField& head, uint32_t requestSequence) {
  return head.Type == kPackageHandshakeReply && head.Sequence == requestSequence;
}

// Sequence 0 passes for every request, so such an answer cannot be tied to one request by its
// header alone.
bool IsDataAnswerFor(const SPackageHeadField& head, uint32_t requestSequence) {
  return head.Type == kPackageServerData && (head.Sequence == requestSequence || head.Sequence == 0);
}
