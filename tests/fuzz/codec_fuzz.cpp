// Fuzz target over the package header check, the body unpacking and the
// receive framing. Built by the CMake target fuzz_targets (QZ_BUILD_FUZZ,
// clang) and run by scripts/checks/fuzz.sh.
//
// Input: byte 0 selects fix-ups, byte 1 the receive piece size, the rest is
// the received stream.
//   bit 0: recompute each header CRC, so the later header checks are reached;
//   bit 1: recompute each body CRC of cipher kind 0 packages, so the length
//          checks and the LZO decompressor are reached with any content;
//   bit 2: receive as the front instead of the client.
// Whatever the input, nothing may crash or overrun, and no package may be
// accepted whose CRCs do not hold (checked with a separate bitwise CRC).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "comm/package.h"
#include "comm/package_framer.h"
#include "comm/package_keys.h"

namespace {

uint16_t ReferenceCrc(const uint8_t* data, int length) {
  uint16_t crc = 0;
  for (int i = 0; i < length; ++i) {
    crc ^= static_cast<uint16_t>(data[i] << 8);
    for (int b = 0; b < 8; ++b) crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return static_cast<uint16_t>((crc << 8) | (crc >> 8));
}

uint16_t Stored16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void Require(bool condition) {
  if (!condition) std::abort();
}

// Walks the stream package by package, repairing CRCs as the mode asks.
void FixUp(std::vector<uint8_t>* stream, uint8_t mode) {
  size_t at = 0;
  while (at + kPackageHeadSize <= stream->size()) {
    uint8_t* p = stream->data() + at;
    SPackageHeadField head = DecodePackageHead(p);
    int body = GetPaddedLength(head.CipherKind, head.BodyLength);
    if ((mode & 2) && head.CipherKind == 0 && head.BodyLength >= 2 &&
        at + kPackageHeadSize + head.BodyLength <= stream->size()) {
      uint16_t crc = ReferenceCrc(p + kPackageHeadSize + 2, head.BodyLength - 2);
      p[kPackageHeadSize] = static_cast<uint8_t>(crc);
      p[kPackageHeadSize + 1] = static_cast<uint8_t>(crc >> 8);
    }
    if (mode & 1) {
      uint16_t crc = ReferenceCrc(p, kHeadCrcOffset);
      p[kHeadCrcOffset] = static_cast<uint8_t>(crc);
      p[kHeadCrcOffset + 1] = static_cast<uint8_t>(crc >> 8);
    }
    at += kPackageHeadSize + static_cast<size_t>(body);
  }
}

// Checks an accepted package: header and (deciphered) body CRCs hold and the
// data is as long as the header says.
void CheckAccepted(const uint8_t* rawHead, const SPackageHeadField& head, const uint8_t* body, int dataLength,
                   const char* out) {
  Require(ReferenceCrc(rawHead, kHeadCrcOffset) == Stored16(rawHead + kHeadCrcOffset));
  Require(ReferenceCrc(body + 2, head.BodyLength - 2) == Stored16(body));
  Require(dataLength == head.PlainLength - GetKeyLength(head.CipherKind) - 2);
  Require(out[dataLength] == '\0');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t mode = data[0];
  const int piece = 1 + data[1] * 97;
  std::vector<uint8_t> stream(data + 2, data + size);
  FixUp(&stream, mode);
  const EPackageRole role = (mode & 4) ? EPackageRole::kServer : EPackageRole::kClient;

  static char out[kMaxPlainLength + 1];
  // Direct path: the first package, unpacked straight from the input.
  if (stream.size() >= kPackageHeadSize) {
    SPackageHeadField head = DecodePackageHead(stream.data());
    if (CheckPackageHead(head)) {
      CPackageKeys keys;
      // An exact-size copy of the rest, so any read past it is caught.
      std::vector<uint8_t> body(stream.begin() + kPackageHeadSize, stream.end());
      int dataLength = -1;
      if (UnpackPackage(keys.ReceiveKey(), body.data(), static_cast<int>(body.size()), head, out, sizeof out,
                        &dataLength)) {
        CheckAccepted(stream.data(), head, body.data(), dataLength, out);
      }
    }
  }

  // Framing path: the stream in pieces, each package handled as the receive
  // thread does, and cross-checked against the raw framing.
  CPackageKeys keys, rawKeys;
  CPackageAssembler assembler, raw;
  size_t sent = 0;
  bool broken = false;
  while (sent < stream.size() && !broken) {
    int room = 0;
    uint8_t* space = assembler.WriteSpace(&room);
    Require(room > 0);
    int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(std::min(piece, room)), stream.size() - sent));
    std::memcpy(space, stream.data() + sent, static_cast<size_t>(n));
    assembler.CommitWritten(n);
    Require(raw.Append(stream.data() + sent, n) == n);
    sent += static_cast<size_t>(n);
    for (;;) {
      SReceivedPackage got;
      int rc = ReceiveNextPackage(assembler, role, keys.ReceiveKey(), out, sizeof out, &got);
      SFramedPackage package;
      int rawRc = raw.TakePackage(&package);
      if (rc == 0) {
        Require(rawRc == 0);
        break;
      }
      if (rawRc <= 0) {
        Require(rc == rawRc);
        broken = true;
        break;
      }
      uint8_t rawHead[kPackageHeadSize];
      EncodePackageHead(package.Head, rawHead);
      Require(ReferenceCrc(rawHead, kHeadCrcOffset) == package.Head.HeadCrc);
      if (rc < 0) {
        broken = true;
        break;
      }
      if (got.Kind == EReceivedKind::kData && package.Head.BodyLength > 0) {
        static char rawOut[kMaxPlainLength + 1];
        int dataLength = -1;
        Require(UnpackPackage(rawKeys.ReceiveKey(), package.Body, package.BodyLength, package.Head, rawOut,
                              sizeof rawOut, &dataLength));
        CheckAccepted(rawHead, package.Head, package.Body, dataLength, rawOut);
        Require(dataLength == got.DataLength && std::memcmp(out, rawOut, static_cast<size_t>(dataLength)) == 0);
      }
    }
  }
  return 0;
}
