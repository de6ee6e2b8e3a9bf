#pragma once
// DES block cipher (FIPS 46-3, standard form with initial and final
// permutation) on 8-byte blocks. Parity bits of the key are ignored.
//
// Two layers:
//  - schedule-based functions that touch only the caller's SDesKeySchedule
//    (no shared state, any thread); the package cipher uses these, with a
//    CDesKeyCache per connection and direction;
//  - a process-wide schedule (DesSetKey and the block functions below share
//    it, so a caller holds DesLock() from setting the key to the last block
//    it enciphers), kept for callers outside the package codec.

#include <cstdint>

#include "runtime/locks.h"

// Round keys, two merged words per round (see des.cpp): the key bits of
// S-boxes 1, 3, 5, 7 in the first word, of 2, 4, 6, 8 in the second.
struct SDesKeySchedule {
  uint32_t words[32];
};

constexpr int kDesBlockSize = 8;
constexpr int kDesStandardMode = 0;

void DesBuildSchedule(const uint8_t key[8], SDesKeySchedule* schedule);
void DesEncryptBlockWith(const SDesKeySchedule& schedule, const uint8_t in[8], uint8_t out[8]);
void DesDecryptBlockWith(const SDesKeySchedule& schedule, const uint8_t in[8], uint8_t out[8]);
// Electronic code book in place over `blocks` 8-byte blocks.
void DesEncryptEcbWith(const SDesKeySchedule& schedule, uint8_t* data, int blocks);
void DesDecryptEcbWith(const SDesKeySchedule& schedule, uint8_t* data, int blocks);

// A schedule remembered with the key it was built from, so that a key used
// for many blocks or packages is expanded once. Used by one thread at a time
// (its owner's lock or thread guards it).
class CDesKeyCache {
 public:
  // The schedule of `key`, rebuilt only when it differs from the last key.
  const SDesKeySchedule& For(const uint8_t key[8]);

 private:
  bool built_ = false;
  uint8_t key_[8] = {};
  SDesKeySchedule schedule_ = {};
};

// Process-wide schedule. DesInit prepares it when the communication library
// starts (only the standard mode exists); DesDone clears it at clean-up.
// Both return 0 (the schedule is a fixed object: nothing can run out).
int DesInit(int mode);
int DesDone();

// The lock over the process-wide schedule.
CMUTEX& DesLock();

// REQUIRES: DesLock() held.
void DesSetKey(const uint8_t key[8]);
void DesEncryptBlock(const uint8_t in[8], uint8_t out[8]);
void DesDecryptBlock(const uint8_t in[8], uint8_t out[8]);
