#pragma once
// Receive framing of a framed connection: received bytes are collected in a
// fixed 16384-byte assembly buffer and whole packages are taken out of it.
//
// The buffer only ever receives into its free space (WriteSpace/Append take
// no more than fits), so a stream of legal packages can never overflow it. A
// header announcing a package that could never fit the buffer is refused as
// soon as the header is present (kPackageTooLargeToAssemble): that is the
// "oversized package" fault of the connection.

#include <cstdint>

#include "comm/package.h"

struct SFramedPackage {
  SPackageHeadField Head;
  uint8_t* Body = nullptr;  // inside the assembler; valid until its next write
  int BodyLength = 0;       // padded body length, as received
};

class CPackageAssembler {
 public:
  static constexpr int kCapacity = 16384;

  // Where the next receive may write, and how many bytes fit there (never 0
  // while TakePackage has not reported a fault). Moves pending bytes to the
  // front first, so any body handed out before is no longer valid.
  uint8_t* WriteSpace(int* size);
  // Records that `count` bytes were written at WriteSpace (clamped to the space).
  void CommitWritten(int count);
  // Copies as much of `data` as fits; returns the bytes taken.
  int Append(const uint8_t* data, int length);

  // 1: a package was taken out; 0: more bytes are needed; < 0: the pending
  // bytes start with a header that fails CheckPackageHead (its code) or
  // announces a package larger than the buffer. After a fault the stream
  // cannot be resynchronised; call Reset.
  int TakePackage(SFramedPackage* package);

  int Pending() const { return end_ - start_; }
  void Reset() { start_ = end_ = 0; }

 private:
  void Compact();

  uint8_t buffer_[kCapacity];
  int start_ = 0;  // first pending byte
  int end_ = 0;    // one past the last pending byte
};

// Which end of the connection is receiving.
enum class EPackageRole {
  kClient,  // delivers server data (0x83)
  kServer,  // delivers handshake requests (1) and client data (3)
};

enum class EReceivedKind {
  kData,       // unpacked data in the output buffer
  kHeartbeat,  // a heartbeat: send Answer (16 bytes) back at once
  kDropped,    // a heartbeat answer: nothing to do
};

struct SReceivedPackage {
  EReceivedKind Kind = EReceivedKind::kDropped;
  SPackageHeadField Head;
  int DataLength = 0;
  uint8_t Answer[kPackageHeadSize] = {};
};

// Takes the next package out of `assembler` and handles it for `role`: data
// types of the role are unpacked with `receiveKey` into `out` (terminated; a
// package without body gives an empty text), heartbeats are answered and
// heartbeat answers dropped. Returns 1 with *result filled, 0 when more bytes
// are needed, or a negative EPackageError: a bad header or body, or a type
// the role does not expect (kPackageUnexpectedType). Every fault breaks the
// connection.
int ReceiveNextPackage(CPackageAssembler& assembler, EPackageRole role, SPackageKey receiveKey,
                       char* out, int outCapacity, SReceivedPackage* result);
