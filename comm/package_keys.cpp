/*
 * Keeps the initial key apart from the two working blocks, so that Reset can restart both
 * directions from it after packages have replaced their starts.
 */
#include "comm/package_keys.h"

#include <cstring>

CPackageKeys::CPackageKeys() {
  std::memset(initial_, 0, sizeof initial_);
  Reset();
}

// Reaches the send and receive blocks only at the next Reset.
void CPackageKeys::SetInitialKey(const uint8_t* key, int length) {
  std::memset(initial_, 0, sizeof initial_);
  if (key == nullptr || length <= 0) return;
  std::memcpy(initial_, key, static_cast<size_t>(length < kInitialKeySize ? length : kInitialKeySize));
}

void CPackageKeys::Reset() {
  std::memset(send_, 0, sizeof send_);
  std::memset(receive_, 0, sizeof receive_);
  std::memcpy(send_, initial_, sizeof initial_);
  std::memcpy(receive_, initial_, sizeof initial_);
}

void CPackageKeys::SetSessionKey(const uint8_t key[32]) {
  std::memcpy(send_, key, 32);
  std::memcpy(receive_, key, 32);
}
