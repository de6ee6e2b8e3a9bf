// The buffered draw of the random seam, shared by both halves: it calls no
// system function of its own.
#include <cstdint>
#include <cstring>

#include "runtime/platform/memory.h"
#include "runtime/platform/random.h"

namespace qz::platform {

namespace {

struct SRandomBuffer {
  static constexpr std::size_t kSize = 512;
  std::uint8_t bytes[kSize];
  std::size_t next = kSize;  // bytes before next are used up (and wiped)
  unsigned forks = 0;        // ForkCount when the bytes were read
};

}  // namespace

bool RandomBytesBuffered(void* buffer, std::size_t size) {
  thread_local SRandomBuffer pool;
  if (size > SRandomBuffer::kSize) return RandomBytes(buffer, size);
  // A buffer filled under another fork count was copied from a parent.
  const unsigned forks = ForkCount();
  if (pool.forks != forks) {
    SecureZero(pool.bytes, sizeof pool.bytes);
    pool.next = SRandomBuffer::kSize;
    pool.forks = forks;
  }
  if (SRandomBuffer::kSize - pool.next < size) {
    if (!RandomBytes(pool.bytes, sizeof pool.bytes)) return false;
    pool.next = 0;
  }
  std::memcpy(buffer, pool.bytes + pool.next, size);
  SecureZero(pool.bytes + pool.next, size);
  pool.next += size;
  return true;
}

}  // namespace qz::platform
