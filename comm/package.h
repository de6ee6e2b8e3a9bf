#pragma once
// Package codec of framed connections: encode and decode on buffers, no I/O.
//
// Frame (multi-byte numbers little-endian):
//
//   header, 16 bytes
//   0      1      2      3      4      5      6       8       10         14     16
//   +------+------+------+------+------+------+-------+-------+----------+------+
//   | type |flags | mode |marker|cipher| comp | plain | body  | sequence | hcrc |
//   +------+------+------+------+------+------+-------+-------+----------+------+
//   body, padded body length bytes, enciphered as a whole
//   0      2                2+k
//   +------+----------------+------------------------+----------+
//   | bcrc | next key (k)   | data (not terminated)  | zero pad |
//   +------+----------------+------------------------+----------+
//   |<---------------- body length ---------------->|
//
// plain = 2 + k + data length before compression; body = 2 + the stored
// (possibly LZO1X-1 compressed) key and data; bcrc covers body bytes 2 ..
// body-1 as stored; hcrc covers header bytes 0..13. Both CRCs are Crc16()
// values stored little-endian.
//
// Key state is not global: each end of a connection passes its own 256-byte
// send and receive key blocks (see CPackageKeys), each with the DES schedule
// of its current key. Nothing here takes a process-wide lock.

#include <cstdint>

#include "comm/des.h"

constexpr int kPackageHeadSize = 16;
constexpr int kHeadTypeOffset = 0;
constexpr int kHeadFlagsOffset = 1;
constexpr int kHeadModeOffset = 2;
constexpr int kHeadMarkerOffset = 3;
constexpr int kHeadCipherOffset = 4;
constexpr int kHeadCompressedOffset = 5;
constexpr int kHeadPlainLengthOffset = 6;
constexpr int kHeadBodyLengthOffset = 8;
constexpr int kHeadSequenceOffset = 10;
constexpr int kHeadCrcOffset = 14;
static_assert(kHeadCrcOffset + 2 == kPackageHeadSize, "the header CRC closes the header");

constexpr int kBodyCrcOffset = 0;
constexpr int kBodyKeyOffset = 2;

constexpr int kMaxPlainLength = 8192;
constexpr int kMaxBodyLength = 16384;
constexpr int kKeyBlockSize = 256;
constexpr int kInitialKeySize = 24;
constexpr int kPackageKeyTextLength = 8;
// Largest package PackPackage produces: the largest plain content padded for
// the widest padding (24 bytes).
constexpr int kMaxPackageLength = kPackageHeadSize + kMaxPlainLength + 24;

// Package types.
constexpr uint8_t kPackageHandshake = 0x01;
constexpr uint8_t kPackageHandshakeReply = 0x81;
constexpr uint8_t kPackageHeartbeat = 0x02;
constexpr uint8_t kPackageHeartbeatAnswer = 0x82;
constexpr uint8_t kPackageClientData = 0x03;
constexpr uint8_t kPackageServerData = 0x83;

constexpr uint8_t kPackageClientFlags = 0x09;

// Cipher kinds (header byte 4). Only 0, 1 and 2 are produced.
constexpr int kCipherNone = 0;
constexpr int kCipherRotatingDes = 1;
constexpr int kCipherXorDes = 2;
constexpr int kCipherMaxKind = 4;

// Why a package was refused. 0 is success.
enum EPackageError {
  kPackageOk = 0,
  kPackageBadHeadCrc = -1,
  kPackageBadType = -2,
  kPackageBadFlags = -3,
  kPackageBadMode = -4,
  kPackageBadCompressedFlag = -5,
  kPackagePlainTooLong = -6,
  kPackageBodyTooLong = -7,
  kPackageLengthsDisagree = -8,   // one of plain and body length is zero
  kPackageBadCipher = -9,
  kPackageBadReceivedLength = -10,  // body bytes present differ from the padded body length
  kPackageBodyTooShort = -11,
  kPackageBadBodyCrc = -12,
  kPackagePlainMismatch = -13,  // content length differs from the header's plain length
  kPackageOutputTooSmall = -14,
  kPackageDataTooLong = -15,
  kPackageNoRandom = -16,
  kPackageBadArgument = -17,
  kPackageTooLargeToAssemble = -18,  // announced package cannot fit the assembly buffer
  kPackageUnexpectedType = -19,
};

const char* PackageErrorText(int error);

// The header, decoded. HeadCrc holds the stored CRC value (bytes 14-15).
struct SPackageHeadField {
  uint8_t Type = 0;
  uint8_t Flags = 0;
  uint8_t Mode = 0;
  uint8_t BodyMarker = 0;
  uint8_t CipherKind = 0;
  uint8_t Compressed = 0;
  uint16_t PlainLength = 0;
  uint16_t BodyLength = 0;
  uint32_t Sequence = 0;
  uint16_t HeadCrc = 0;
};

void EncodePackageHead(const SPackageHeadField& head, uint8_t out[kPackageHeadSize]);
SPackageHeadField DecodePackageHead(const uint8_t in[kPackageHeadSize]);
// Computes the CRC over the encoded bytes 0..13 and stores it in head->HeadCrc.
void SealPackageHead(SPackageHeadField* head);

// 0 when the header is sound, else the first reason it is not.
int CheckPackageHeadCode(const SPackageHeadField& head);
bool CheckPackageHead(const SPackageHeadField& head);

// One direction's 256-byte key block, optionally with the schedule cache of
// its DES key (then the schedule is rebuilt only when the key changes; a
// bare block gets a schedule built for each package). Converts from a bare
// block, so callers without a cache pass the block as before.
struct SPackageKey {
  SPackageKey(uint8_t* block) : Block(block) {}  // NOLINT(google-explicit-constructor)
  SPackageKey(uint8_t* block, CDesKeyCache* schedule) : Block(block), Schedule(schedule) {}
  uint8_t* Block = nullptr;
  CDesKeyCache* Schedule = nullptr;
};

// 8 for kind 1, 24 for kind 3, else 0.
int GetKeyLength(int cipherKind);
// Kinds 1 and 2: next multiple of 8; kind 3: next multiple of 24; others: as is.
int GetPaddedLength(int cipherKind, int length);

// Kinds 1 and 2: zero-pads `buffer` to the padded length, XORs every 32-bit
// little-endian word with `xorWord` (kind 2, non-zero word only), then
// DES-enciphers each 8-byte block with the first 8 bytes of `key` (the
// schedule taken from `schedule` when given, else built for this call).
// Returns the padded length, or -1 when the padded length exceeds
// `capacity`. Other kinds return `length` untouched.
int EncryptBody(int cipherKind, const uint8_t* key, uint8_t* buffer, int length, int capacity,
                uint32_t xorWord, CDesKeyCache* schedule = nullptr);
// The reverse, in place. `length` must be a multiple of 8 for kinds 1 and 2
// (-1 otherwise). Returns `length`.
int DecryptBody(int cipherKind, const uint8_t* key, uint8_t* buffer, int length, uint32_t xorWord,
                CDesKeyCache* schedule = nullptr);

// A fresh key: the 8-digit decimal text of 10000000 + (random mod 8999999),
// drawn from the system's random source. False when that source fails.
bool MakePackageKey(uint8_t key[kPackageKeyTextLength]);

// Packs `data` into `out` (capacity `outCapacity`). The caller sets type,
// flags, mode, marker, cipher kind, compressed flag and sequence in `head`;
// the lengths, CRC and (when compression does not shrink the body) the
// compressed flag are set here. With key length k > 0 a new key is carried
// in the package and replaces the start of `sendKey` after packing, so the
// next package of this direction is enciphered with it. `length` below 1
// gives a bare 16-byte header. Fails (without touching `sendKey`) for data
// longer than kMaxPlainLength - k - 2, cipher kinds 3 and up, a header that
// would fail CheckPackageHead, or too small an output.
bool PackPackage(SPackageKey sendKey, const char* data, int length,
                 SPackageHeadField* head, uint8_t* out, int outCapacity, int* outLength,
                 int* error = nullptr);

// Unpacks a body received after `head` (which passed CheckPackageHead):
// `body` holds `receivedLength` bytes and is deciphered in place. On success
// the data (plain length - k - 2 bytes) is copied to `out` and terminated
// with a zero byte, its length stored in *dataLength, and a carried key
// replaces the start of `receiveKey`. On failure `receiveKey` is unchanged.
bool UnpackPackage(SPackageKey receiveKey, uint8_t* body, int receivedLength,
                   const SPackageHeadField& head, char* out, int outCapacity, int* dataLength,
                   int* error = nullptr);

// A header as the client builds it: flags 9, mode 0, body marker 1 (0 for
// heartbeats), lengths and CRC still to be set by PackPackage.
SPackageHeadField MakePackageHead(uint8_t type, int cipherKind, int compressed, uint32_t sequence);

// The answer to a received heartbeat header: the same bytes with type 0x82
// and the header CRC recomputed. False when `in` is not a heartbeat header.
bool MakeHeartbeatAnswer(const uint8_t in[kPackageHeadSize], uint8_t out[kPackageHeadSize]);

// The process-wide package counter shared by all connections: 1, 2, ...
uint32_t NextPackageSequence();

// Protocol id 1000 + 256 x compressed + cipher kind (cipher 0..2). Id 0 is an
// unframed connection (returns true with cipher and compressed 0 and
// *framed false). Other ids give false.
bool DecodeProtocolId(int protocolId, bool* framed, int* cipherKind, int* compressed);
