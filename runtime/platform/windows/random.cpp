#include "runtime/platform/random.h"

#include <cstdint>

#include "runtime/platform/windows/win_api.h"

#include <bcrypt.h>

namespace qz::platform {

bool RandomBytes(void* buffer, std::size_t size) {
  auto* out = static_cast<std::uint8_t*>(buffer);
  while (size > 0) {
    const ULONG chunk = size > 0x10000000u ? 0x10000000u : static_cast<ULONG>(size);
    // The system's preferred generator: the kernel's entropy-seeded source.
    if (BCryptGenRandom(nullptr, out, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) return false;
    out += chunk;
    size -= chunk;
  }
  return true;
}

// Windows makes no process by fork.
unsigned ForkCount() { return 0; }

}  // namespace qz::platform
