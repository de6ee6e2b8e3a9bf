/*
 * Packs data into a header and a body and unpacks it again, with a CRC over each, optional
 * compression and DES encryption. PackPackage places key and data, compresses when that pays, adds
 * the body CRC, seals the header and encrypts; UnpackPackage undoes this on a body whose header
 * was decoded beforehand. With cipher kind 1 each package that has a body carries the key for the
 * next one, so both ends must handle packages in the same order from the same starting key. The
 * sequence counter is shared by the whole process and atomic; key blocks and schedule caches
 * belong to the caller.
 */
#include "comm/package.h"

#include <atomic>
#include <cstring>

#include "comm/body_compress.h"
#include "comm/crc16.h"
#include "comm/des.h"
#include "runtime/platform/random.h"

namespace {

inline void Store16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void Store32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint16_t Load16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t Load32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline bool Fail(int* error, int code) {
  if (error != nullptr) *error = code;
  return false;
}

// Applying the same word twice restores the buffer. Up to three bytes after the last whole word
// would stay unchanged, but both callers pass whole DES blocks.
void XorWords(uint8_t* buffer, int length, uint32_t word) {
  for (int i = 0; i + 4 <= length; i += 4) Store32(buffer + i, Load32(buffer + i) ^ word);
}

// Largest content kept while unpacking a compressed body.
constexpr int kUnpackWorkSize = kMaxBodyLength - 2;

std::atomic<uint32_t> g_packageCounter{0};

}  // namespace

const char* PackageErrorText(int error) {
  switch (error) {
    case kPackageOk: return "ok";
    case kPackageBadHeadCrc: return "header CRC mismatch";
    case kPackageBadType: return "unknown package type";
    case kPackageBadFlags: return "flags outside 0x09";
    case kPackageBadMode: return "mode byte not 0 or 1";
    case kPackageBadCompressedFlag: return "compressed flag not 0 or 1";
    case kPackagePlainTooLong: return "plain length above 8192";
    case kPackageBodyTooLong: return "body length above 16384";
    case kPackageLengthsDisagree: return "plain and body length disagree on an empty body";
    case kPackageBadCipher: return "unsupported cipher kind";
    case kPackageBadReceivedLength: return "received body length differs from the padded length";
    case kPackageBodyTooShort: return "body too short for its key";
    case kPackageBadBodyCrc: return "body CRC mismatch";
    case kPackagePlainMismatch: return "content length differs from the plain length";
    case kPackageOutputTooSmall: return "output buffer too small";
    case kPackageDataTooLong: return "data too long for one package";
    case kPackageNoRandom: return "random source failed";
    case kPackageBadArgument: return "invalid argument";
    case kPackageTooLargeToAssemble: return "package larger than the assembly buffer";
    case kPackageUnexpectedType: return "package type not expected here";
    default: return "unknown error";
  }
}

// Fields are stored one by one at fixed offsets, low byte first, so the wire form does not depend
// on struct padding or the machine's byte order.
void EncodePackageHead(const SPackageHeadField& head, uint8_t out[kPackageHeadSize]) {
  out[kHeadTypeOffset] = head.Type;
  out[kHeadFlagsOffset] = head.Flags;
  out[kHeadModeOffset] = head.Mode;
  out[kHeadMarkerOffset] = head.BodyMarker;
  out[kHeadCipherOffset] = head.CipherKind;
  out[kHeadCompressedOffset] = head.Compressed;
  Store16(out + kHeadPlainLengthOffset, head.PlainLength);
  Store16(out + kHeadBodyLengthOffset, head.BodyLength);
  Store32(out + kHeadSequenceOffset, head.Sequence);
  Store16(out + kHeadCrcOffset, head.HeadCrc);
}

SPackageHeadField DecodePackageHead(const uint8_t in[kPackageHeadSize]) {
  SPackageHeadField head;
  head.Type = in[kHeadTypeOffset];
  head.Flags = in[kHeadFlagsOffset];
  head.Mode = in[kHeadModeOffset];
  head.BodyMarker = in[kHeadMarkerOffset];
  head.CipherKind = in[kHeadCipherOffset];
  head.Compressed = in[kHeadCompressedOffset];
  head.PlainLength = Load16(in + kHeadPlainLengthOffset);
  head.BodyLength = Load16(in + kHeadBodyLengthOffset);
  head.Sequence = Load32(in + kHeadSequenceOffset);
  head.HeadCrc = Load16(in + kHeadCrcOffset);
  return head;
}

namespace {
uint16_t ComputeHeadCrc(const SPackageHeadField& head) {
  uint8_t raw[kPackageHeadSize];
  EncodePackageHead(head, raw);
  // Only the bytes before the CRC field are summed, so the value HeadCrc holds at this moment has
  // no effect.
  return Crc16(raw, kHeadCrcOffset);
}
}  // namespace

// Call this after the last change to any other header field; a later change makes
// CheckPackageHeadCode report a CRC mismatch.
void SealPackageHead(SPackageHeadField* head) { head->HeadCrc = ComputeHeadCrc(*head); }

namespace {
// Every check but the CRC's, in the order CheckPackageHeadCode reports them.
int CheckHeadFields(const SPackageHeadField& head) {
  switch (head.Type) {
    case 1: case 2: case 3: case 4: case 0x81: case 0x82: case 0x83: case 0x84: break;
    default: return kPackageBadType;
  }
  // 0xF6 is the complement of 0x09, so only bits 0 and 3 may be set.
  if ((head.Flags & 0xF6) != 0) return kPackageBadFlags;
  if (head.Mode > 1) return kPackageBadMode;
  if (head.Compressed > 1) return kPackageBadCompressedFlag;
  if (head.PlainLength > kMaxPlainLength) return kPackagePlainTooLong;
  if (head.BodyLength > kMaxBodyLength) return kPackageBodyTooLong;
  // The lengths must be both zero or both non-zero: an empty package has no body at all, not even
  // a body CRC.
  if ((head.PlainLength == 0) != (head.BodyLength == 0)) return kPackageLengthsDisagree;
  if (head.CipherKind > kCipherMaxKind) return kPackageBadCipher;
  return kPackageOk;
}
}  // namespace

int CheckPackageHeadCode(const SPackageHeadField& head) {
  // The CRC is tested first so that a damaged header is reported as damaged and not as some wrong
  // field.
  if (ComputeHeadCrc(head) != head.HeadCrc) return kPackageBadHeadCrc;
  return CheckHeadFields(head);
}

bool CheckPackageHead(const SPackageHeadField& head) { return CheckPackageHeadCode(head) == kPackageOk; }

// The number of key bytes at the front of the body's content. Kind 2 gives 0 because its key comes
// with the handshake reply, not with each package.
int GetKeyLength(int cipherKind) {
  if (cipherKind == 1) return 8;
  if (cipherKind == 3) return 24;
  return 0;
}

// Rounds up to whole blocks: a length of 13 becomes 20 / 8 * 8 = 16 for kinds 1 and 2, and 36 / 24
// * 24 = 24 for kind 3.
int GetPaddedLength(int cipherKind, int length) {
  if (cipherKind == 1 || cipherKind == 2) return (length + 7) / 8 * 8;
  if (cipherKind == 3) return (length + 23) / 24 * 24;
  return length;
}

namespace {
// The schedule for `key`: from the caller's cache, or built into `local`.
const SDesKeySchedule& ScheduleFor(const uint8_t* key, CDesKeyCache* cache, SDesKeySchedule* local) {
  // The result may refer to *local, so the caller's local schedule must live as long as the
  // reference is used.
  if (cache != nullptr) return cache->For(key);
  DesBuildSchedule(key, local);
  return *local;
}
}  // namespace

int EncryptBody(int cipherKind, const uint8_t* key, uint8_t* buffer, int length, int capacity,
                uint32_t xorWord, CDesKeyCache* schedule) {
  if (cipherKind != 1 && cipherKind != 2) return length;
  int padded = GetPaddedLength(cipherKind, length);
  if (length < 0 || padded > capacity) return -1;
  // The padding is not marked in the body; the receiver finds the real end from the header's
  // BodyLength, which stays unpadded.
  std::memset(buffer + length, 0, static_cast<size_t>(padded - length));
  // The XOR comes before the encryption and covers the padding too; DecryptBody has to undo the
  // two steps in the opposite order.
  if (cipherKind == 2 && xorWord != 0) XorWords(buffer, padded, xorWord);
  SDesKeySchedule local;
  const SDesKeySchedule& s = ScheduleFor(key, schedule, &local);
  DesEncryptEcbWith(s, buffer, padded / kDesBlockSize);
  return padded;
}

int DecryptBody(int cipherKind, const uint8_t* key, uint8_t* buffer, int length, uint32_t xorWord,
                CDesKeyCache* schedule) {
  if (cipherKind != 1 && cipherKind != 2) return length;
  if (length < 0 || length % kDesBlockSize != 0) return -1;
  SDesKeySchedule local;
  const SDesKeySchedule& s = ScheduleFor(key, schedule, &local);
  DesDecryptEcbWith(s, buffer, length / kDesBlockSize);
  if (cipherKind == 2 && xorWord != 0) XorWords(buffer, length, xorWord);
  return length;
}

bool MakePackageKey(uint8_t key[kPackageKeyTextLength]) {
  uint32_t r = 0;
  if (!qz::platform::RandomBytesBuffered(&r, sizeof r)) return false;
  // The value lies between 10000000 and 18999998, so it has eight digits and no leading zero. The
  // loop below fills the text from its last digit backwards.
  uint32_t value = 10000000u + r % 8999999u;
  for (int i = kPackageKeyTextLength - 1; i >= 0; --i) {
    key[i] = static_cast<uint8_t>('0' + value % 10);
    value /= 10;
  }
  return true;
}

bool PackPackage(SPackageKey sendKey, const char* data, int length,
                 SPackageHeadField* head, uint8_t* out, int outCapacity, int* outLength,
                 int* error) {
  if (sendKey.Block == nullptr || head == nullptr || out == nullptr || outLength == nullptr) {
    return Fail(error, kPackageBadArgument);
  }
  if (head->CipherKind > kCipherXorDes) return Fail(error, kPackageBadCipher);
  // Without data the package is a header alone. No new key is made and the send key stays as it
  // is, so such packages do not advance the key sequence of kind 1.
  if (data == nullptr || length < 1) {
    if (outCapacity < kPackageHeadSize) return Fail(error, kPackageOutputTooSmall);
    head->PlainLength = 0;
    head->BodyLength = 0;
    if (int rc = CheckHeadFields(*head); rc != kPackageOk) return Fail(error, rc);
    SealPackageHead(head);
    EncodePackageHead(*head, out);
    *outLength = kPackageHeadSize;
    if (error != nullptr) *error = kPackageOk;
    return true;
  }

  const int k = GetKeyLength(head->CipherKind);
  // The plain length counts key, data and the two CRC bytes. With a limit of 8192, kind 1 leaves
  // 8192 - 8 - 2 = 8182 bytes for data.
  if (length > kMaxPlainLength - k - 2) return Fail(error, kPackageDataTooLong);
  const int content = length + k;  // key and data
  // Room is required for the uncompressed size even when compression is asked for, since the body
  // may end up stored. Five data bytes with kind 1 need 5 + 8 + 2 = 15 bytes, padded to 16, plus
  // the header.
  if (outCapacity < kPackageHeadSize + GetPaddedLength(head->CipherKind, content + 2)) {
    return Fail(error, kPackageOutputTooSmall);
  }
  uint8_t* body = out + kPackageHeadSize;
  uint8_t newKey[kPackageKeyTextLength];
  // The key is drawn before head or out is changed, so a failing random source leaves both
  // untouched.
  if (k == kPackageKeyTextLength && !MakePackageKey(newKey)) return Fail(error, kPackageNoRandom);

  int bodyLength = content + 2;
  head->PlainLength = static_cast<uint16_t>(bodyLength);
  // Key and data side by side: in the body itself, or, for compression, in
  // a work area from which the compressor writes straight into the body.
  const auto placeContent = [&](uint8_t* to) {
    if (k == kPackageKeyTextLength) std::memcpy(to, newKey, k);
    std::memcpy(to + k, data, static_cast<size_t>(length));
  };
  if (head->Compressed == 1) {
    uint8_t plain[kMaxPlainLength];
    placeContent(plain);
    int r = CompressBody(1, plain, content, body + kBodyKeyOffset, outCapacity - kPackageHeadSize - kBodyKeyOffset);
    // Only a body that actually shrinks goes out compressed.
    if (r > 0 && r + 2 < bodyLength) {
      bodyLength = r + 2;
    } else {
      // Clearing the flag tells the receiver that the body is stored; the caller sees the change
      // in its head as well.
      head->Compressed = 0;
      std::memcpy(body + kBodyKeyOffset, plain, static_cast<size_t>(content));
    }
  } else {
    placeContent(body + kBodyKeyOffset);
  }
  head->BodyLength = static_cast<uint16_t>(bodyLength);
  // The CRC covers the bytes after compression and before encryption, so the receiver tests it
  // between decrypting and decompressing.
  Store16(body + kBodyCrcOffset, Crc16(body + kBodyKeyOffset, bodyLength - 2));

  if (int rc = CheckHeadFields(*head); rc != kPackageOk) return Fail(error, rc);
  // Sealing waits until here because the compression step above may still change Compressed and
  // BodyLength, and both are under the header CRC.
  SealPackageHead(head);
  int padded = EncryptBody(head->CipherKind, sendKey.Block, body, bodyLength,
                           outCapacity - kPackageHeadSize, head->Sequence, sendKey.Schedule);
  if (padded < 0) return Fail(error, kPackageOutputTooSmall);
  EncodePackageHead(*head, out);
  *outLength = kPackageHeadSize + padded;
  // The new key takes over only after this body was encrypted with the old one and no failure can
  // follow. Copied earlier, it would encrypt the very package that delivers it, and the receiver
  // could not read it.
  if (k == kPackageKeyTextLength) std::memcpy(sendKey.Block, newKey, k);
  if (error != nullptr) *error = kPackageOk;
  return true;
}

bool UnpackPackage(SPackageKey receiveKey, uint8_t* body, int receivedLength,
                   const SPackageHeadField& head, char* out, int outCapacity, int* dataLength,
                   int* error) {
  if (receiveKey.Block == nullptr || body == nullptr || out == nullptr || dataLength == nullptr) {
    return Fail(error, kPackageBadArgument);
  }
  if (head.CipherKind > kCipherMaxKind) return Fail(error, kPackageBadCipher);
  if (head.PlainLength > kMaxPlainLength) return Fail(error, kPackagePlainTooLong);
  if (head.BodyLength > kMaxBodyLength) return Fail(error, kPackageBodyTooLong);
  // The received length is the padded one: a kind 1 body with BodyLength 15 must arrive as 16
  // bytes.
  if (receivedLength < 1 || receivedLength != GetPaddedLength(head.CipherKind, head.BodyLength)) {
    return Fail(error, kPackageBadReceivedLength);
  }
  const int k = GetKeyLength(head.CipherKind);
  // At least one data byte must remain after key and CRC, so kind 1 needs a plain length of 11 or
  // more.
  if (head.PlainLength <= k + 2 || head.BodyLength < 3) return Fail(error, kPackageBodyTooShort);

  // Decryption works in place, so body no longer holds the received bytes even when a later check
  // fails.
  if (DecryptBody(head.CipherKind, receiveKey.Block, body, receivedLength, head.Sequence,
                  receiveKey.Schedule) < 0) {
    return Fail(error, kPackageBadReceivedLength);
  }
  if (Crc16(body + kBodyKeyOffset, head.BodyLength - 2) != Load16(body + kBodyCrcOffset)) {
    return Fail(error, kPackageBadBodyCrc);
  }

  const uint8_t* content = body + kBodyKeyOffset;  // key then data
  int contentLength = head.BodyLength;             // CRC included, as the plain length counts it
  uint8_t expanded[kUnpackWorkSize];
  if (head.Compressed == 1) {
    int r = DecompressBody(1, body + kBodyKeyOffset, head.BodyLength - 2, expanded, sizeof expanded);
    // A body that does not decompress is taken as stored.
    if (r > 0) {
      content = expanded;
      contentLength = r + 2;
    }
  }
  // This also catches a compressed body that failed to expand, unless its stored length happens to
  // equal the plain length.
  if (contentLength != head.PlainLength) return Fail(error, kPackagePlainMismatch);

  const int n = head.PlainLength - k - 2;
  // The extra byte is for the terminator, which dataLength does not count.
  if (outCapacity < n + 1) return Fail(error, kPackageOutputTooSmall);
  // The next key is adopted only after every check has passed, so a refused package leaves the
  // receive key block unchanged.
  if (k > 0) std::memcpy(receiveKey.Block, content, static_cast<size_t>(k));
  std::memcpy(out, content + k, static_cast<size_t>(n));
  out[n] = '\0';
  *dataLength = n;
  if (error != nullptr) *error = kPackageOk;
  return true;
}

// The two lengths and the header CRC are left for PackPackage to fill in.
SPackageHeadField MakePackageHead(uint8_t type, int cipherKind, int compressed, uint32_t sequence) {
  SPackageHeadField head;
  head.Type = type;
  head.Flags = kPackageClientFlags;
  head.Mode = 0;
  head.BodyMarker = type == kPackageHeartbeat ? 0 : 1;
  head.CipherKind = static_cast<uint8_t>(cipherKind);
  head.Compressed = static_cast<uint8_t>(compressed);
  head.Sequence = sequence;
  return head;
}

// Only the type changes; sequence and the other fields go back as received. The type byte is under
// the header CRC, hence the new seal. The incoming CRC is not tested here. in and out may be the
// same buffer, as the header is decoded before anything is written.
bool MakeHeartbeatAnswer(const uint8_t in[kPackageHeadSize], uint8_t out[kPackageHeadSize]) {
  SPackageHeadField head = DecodePackageHead(in);
  if (head.Type != kPackageHeartbeat) return false;
  head.Type = kPackageHeartbeatAnswer;
  SealPackageHead(&head);
  EncodePackageHead(head, out);
  return true;
}

// fetch_add returns the old value, so the first call gives 1, and the count wraps to 0 after
// 4294967295. Relaxed order is enough because the counter guards no other data.
uint32_t NextPackageSequence() { return g_packageCounter.fetch_add(1, std::memory_order_relaxed) + 1; }

bool DecodeProtocolId(int protocolId, bool* framed, int* cipherKind, int* compressed) {
  if (protocolId == 0) {
    *framed = false;
    *cipherKind = 0;
    *compressed = 0;
    return true;
  }
  int rest = protocolId - 1000;
  // 1002 gives rest 2, so kind 2 uncompressed; 1258 gives rest 258, so kind 2 compressed. 1003
  // leaves kind 3 and is refused, with the outputs untouched.
  int c = rest >= 256 ? 1 : 0;
  int kind = rest - 256 * c;
  if (rest < 0 || kind < 0 || kind > kCipherXorDes) return false;
  *framed = true;
  *cipherKind = kind;
  *compressed = c;
  return true;
}
