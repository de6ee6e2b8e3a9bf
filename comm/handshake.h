#pragma once
// Data of the package handshake (request type 1, reply type 0x81), for both
// ends: the library builds the request and reads the reply; a simulated front
// reads the request and builds the reply.
//
// Request data, 428 bytes (texts zero-terminated and zero-padded):
//   0 cipher kind | 1 compressed | 2..31 start text 1 | 32..61 start text 2 |
//   62..81 library name | 82..85 id 1 | 86..89 id 2 (u32 LE) | 90..111 MAC |
//   112..131 IP | 132..151 login field 1 | 152..171 login field 2 | 172.. zero
// Reply data, at least 66 bytes:
//   2 server byte | 3 server code | 7..10 server text 1 | 11..14 server text 2 |
//   34..65 session key (cipher kind 2 only)

#include <cstdint>

#include "comm/package_keys.h"

constexpr int kHandshakeRequestLength = 428;
constexpr int kHandshakeReplyMinLength = 66;
constexpr int kHandshakeSessionKeyLength = 32;
constexpr int kHandshakeKeyBlobLength = 8192;
constexpr const char* kHandshakeLibraryName = "VAVOZEV.DLL";

constexpr int kHsCipherOffset = 0;
constexpr int kHsCompressedOffset = 1;
constexpr int kHsStartText1Offset = 2;
constexpr int kHsStartText2Offset = 32;
constexpr int kHsLibraryOffset = 62;
constexpr int kHsId1Offset = 82;
constexpr int kHsId2Offset = 86;
constexpr int kHsMacOffset = 90;
constexpr int kHsIpOffset = 112;
constexpr int kHsLogin1Offset = 132;
constexpr int kHsLogin2Offset = 152;
constexpr int kHsRequestUsedEnd = 172;

constexpr int kHsReplyServerByteOffset = 2;
constexpr int kHsReplyCodeOffset = 3;
constexpr int kHsReplyText1Offset = 7;
constexpr int kHsReplyText2Offset = 11;
constexpr int kHsReplyKeyOffset = 34;
static_assert(kHsReplyKeyOffset + kHandshakeSessionKeyLength == kHandshakeReplyMinLength,
              "the session key closes the shortest reply");

// Field arrays are the wire widths; texts hold at most width - 1 characters.
struct SHandshakeRequestInfo {
  uint8_t CipherKind = 0;
  uint8_t Compressed = 0;
  char StartText1[30] = {};
  char StartText2[30] = {};
  char LibraryName[20] = {};  // filled by ParseHandshakeRequest; the builder writes kHandshakeLibraryName
  uint32_t Id1 = 0;
  uint32_t Id2 = 0;
  char MacAddress[22] = {};
  char IpAddress[20] = {};
  char LoginField1[20] = {};
  char LoginField2[20] = {};
};

struct SHandshakeReplyInfo {
  uint8_t ServerByte = 0;
  char ServerCode = 'A';
  char ServerText1[5] = {};
  char ServerText2[5] = {};
  uint8_t SessionKey[kHandshakeSessionKeyLength] = {};
};

// Writes the 428 request bytes. Texts longer than their width less one are cut.
void BuildHandshakeRequest(const SHandshakeRequestInfo& info, uint8_t out[kHandshakeRequestLength]);
// Reads request data (at least 428 bytes); every text comes out terminated.
bool ParseHandshakeRequest(const uint8_t* data, int length, SHandshakeRequestInfo* info);

// With a key blob of exactly 8192 bytes, the identifiers are the decimal
// values of the texts at blob bytes 8132..8161 and 8162..8191 (leading
// blanks, optional sign, digits). Returns false (ids untouched) otherwise.
bool HandshakeIdsFromKeyBlob(const uint8_t* blob, int length, uint32_t* id1, uint32_t* id2);

// Reads reply data: false when shorter than 66 bytes. A zero code becomes
// 'A'; a zero byte 7 makes both server texts "9999".
bool ParseHandshakeReply(const uint8_t* data, int length, SHandshakeReplyInfo* info);
// Writes 66 reply bytes (the front's side). Returns the length or -1 when
// `capacity` is too small.
int BuildHandshakeReply(const SHandshakeReplyInfo& info, uint8_t* out, int capacity);

// Cipher kind 2 only: the reply's session key replaces both key blocks.
void ApplyHandshakeReply(int cipherKind, const SHandshakeReplyInfo& reply, CPackageKeys* keys);

// The reply header of a handshake: type 0x81 carrying the request's sequence word.
bool IsHandshakeReplyFor(const SPackageHeadField& head, uint32_t requestSequence);
// The answer header of a data exchange: type 0x83 whose sequence word is the
// request's or 0.
bool IsDataAnswerFor(const SPackageHeadField& head, uint32_t requestSequence);
