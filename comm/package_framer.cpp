/*
 * Collects received bytes in one buffer and turns them into handled packages. Bytes enter through
 * WriteSpace and CommitWritten, or through Append; TakePackage then moves start_ past a whole
 * package, and ReceiveNextPackage answers, drops or unpacks it by type. Bodies are deciphered in
 * place in the buffer, so a package must be handled before more bytes are written.
 */
#include "comm/package_framer.h"

#include <cstring>

void CPackageAssembler::Compact() {
  if (start_ == 0) return;
  std::memmove(buffer_, buffer_ + start_, static_cast<size_t>(end_ - start_));
  end_ -= start_;
  start_ = 0;
}

uint8_t* CPackageAssembler::WriteSpace(int* size) {
  Compact();
  *size = kCapacity - end_;
  return buffer_ + end_;
}

void CPackageAssembler::CommitWritten(int count) {
  if (count <= 0) return;
  int room = kCapacity - end_;
  end_ += count < room ? count : room;
}

int CPackageAssembler::Append(const uint8_t* data, int length) {
  if (data == nullptr || length <= 0) return 0;
  int room = 0;
  uint8_t* space = WriteSpace(&room);
  int n = length < room ? length : room;
  std::memcpy(space, data, static_cast<size_t>(n));
  end_ += n;
  return n;
}

int CPackageAssembler::TakePackage(SFramedPackage* package) {
  if (end_ - start_ < kPackageHeadSize) return 0;
  SPackageHeadField head = DecodePackageHead(buffer_ + start_);
  // A fault leaves start_ where it is, so the next call reports the same code again.
  if (int rc = CheckPackageHeadCode(head); rc != kPackageOk) return rc;
  int bodyLength = GetPaddedLength(head.CipherKind, head.BodyLength);
  // Refused before the wait for more bytes: a 16384-byte body with its header needs 16400 bytes,
  // so returning 0 would wait for ever on a full buffer.
  if (kPackageHeadSize + bodyLength > kCapacity) return kPackageTooLargeToAssemble;
  if (end_ - start_ < kPackageHeadSize + bodyLength) return 0;
  package->Head = head;
  package->Body = buffer_ + start_ + kPackageHeadSize;
  package->BodyLength = bodyLength;
  start_ += kPackageHeadSize + bodyLength;
  return 1;
}

namespace {
bool IsDataType(EPackageRole role, uint8_t type) {
  if (role == EPackageRole::kClient) return type == kPackageServerData;
  return type == kPackageClientData || type == kPackageHandshake;
}
}  // namespace

int ReceiveNextPackage(CPackageAssembler& assembler, EPackageRole role, SPackageKey receiveKey,
                       char* out, int outCapacity, SReceivedPackage* result) {
  SFramedPackage package;
  int rc = assembler.TakePackage(&package);
  if (rc <= 0) return rc;
  result->Head = package.Head;
  result->DataLength = 0;
  // Heartbeats are settled before out is checked, so they need no output buffer.
  if (package.Head.Type == kPackageHeartbeat) {
    uint8_t raw[kPackageHeadSize];
    EncodePackageHead(package.Head, raw);
    MakeHeartbeatAnswer(raw, result->Answer);
    result->Kind = EReceivedKind::kHeartbeat;
    return 1;
  }
  if (package.Head.Type == kPackageHeartbeatAnswer) {
    result->Kind = EReceivedKind::kDropped;
    return 1;
  }
  if (!IsDataType(role, package.Head.Type)) return kPackageUnexpectedType;
  if (out == nullptr || outCapacity < 1) return kPackageOutputTooSmall;
  result->Kind = EReceivedKind::kData;
  // Without a body UnpackPackage is not called, so the receive key stays as it is.
  if (package.Head.BodyLength == 0) {
    out[0] = '\0';
    return 1;
  }
  int error = kPackageOk;
  if (!UnpackPackage(receiveKey, package.Body, package.BodyLength, package.Head, out, outCapacity,
                     &result->DataLength, &error)) {
    return error;
  }
  return 1;
}
