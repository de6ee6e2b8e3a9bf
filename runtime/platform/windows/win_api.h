#pragma once
// The Windows system headers, in the order Winsock needs, for the Windows
// half of the platform layer only. The build sets _WIN32_WINNT (Windows 7).
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <cstdint>

namespace qz::platform::win {

// Milliseconds for a kernel wait: kInfinite-like negatives wait without
// limit; anything longer than the largest finite wait is cut to it (the
// callers loop until their own deadline).
inline DWORD WaitMs(std::int64_t ms) {
  if (ms < 0) return INFINITE;
  constexpr std::int64_t kLongest = 0xFFFFFFFE;
  return static_cast<DWORD>(ms > kLongest ? kLongest : ms);
}

// Starts Winsock once for the life of the process (the first socket call of
// the platform layer does); false when it cannot be started.
bool EnsureWinsock();

}  // namespace qz::platform::win
