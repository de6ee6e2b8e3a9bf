#pragma once
// The key state of one end of one framed connection. Each end (the library's
// connection, or one connection of a simulated front) owns one of these; the
// codec functions take its blocks explicitly, so no key state is shared
// between connections.
//
// Thread use: the send block (and its schedule) is used under the
// connection's send lock (it rotates in the order packages leave); the
// receive block by the one thread that receives on the connection at a time.

#include <cstdint>

#include "comm/package.h"

class CPackageKeys {
 public:
  CPackageKeys();

  // The per-connection initial key block (at most 24 bytes, the rest zero).
  void SetInitialKey(const uint8_t* key, int length);
  const uint8_t* InitialKey() const { return initial_; }

  // Start of a handshake: both blocks zero with the initial key at their start.
  void Reset();
  // Cipher kind 2 after the handshake: 32 bytes replace the start of both blocks.
  void SetSessionKey(const uint8_t key[32]);

  uint8_t* SendKey() { return send_; }
  uint8_t* ReceiveKey() { return receive_; }
  // The blocks with the DES schedules of their current keys, each expanded
  // once per key change rather than once per package.
  SPackageKey SendState() { return SPackageKey(send_, &sendSchedule_); }
  SPackageKey ReceiveState() { return SPackageKey(receive_, &receiveSchedule_); }

  // PackPackage with this end's send block.
  bool Pack(const char* data, int length, SPackageHeadField* head, uint8_t* out, int outCapacity,
            int* outLength, int* error = nullptr) {
    return PackPackage(SendState(), data, length, head, out, outCapacity, outLength, error);
  }
  // UnpackPackage with this end's receive block.
  bool Unpack(uint8_t* body, int receivedLength, const SPackageHeadField& head, char* out,
              int outCapacity, int* dataLength, int* error = nullptr) {
    return UnpackPackage(ReceiveState(), body, receivedLength, head, out, outCapacity, dataLength, error);
  }

 private:
  uint8_t initial_[kInitialKeySize];
  uint8_t send_[kKeyBlockSize];
  uint8_t receive_[kKeyBlockSize];
  CDesKeyCache sendSchedule_;     // with send_
  CDesKeyCache receiveSchedule_;  // with receive_
};
