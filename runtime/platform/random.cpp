/*
 * Draws random bytes from getrandom, either directly or through a 512-byte pool per thread, which
 * needs no lock. A buffered draw first discards the pool if the fork count changed, then refills
 * it if too little is left, and finally copies bytes out and wipes them.
 */
#include "runtime/platform/random.h"

#include <pthread.h>
#include <sys/random.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace qz::platform {

bool RandomBytes(void* buffer, std::size_t size) {
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    ssize_t got = getrandom(out + done, size - done, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(got);
  }
  return true;
}

namespace {

// Counts the forks this process has made children by; a thread's buffer
// filled under another count belongs to a parent.
std::atomic<unsigned> g_forks{0};

void CountFork() { g_forks.fetch_add(1); }

// The static registers the handler once, on the first call, which comes before the first pool is
// filled.
unsigned Forks() {
  static const bool registered = pthread_atfork(nullptr, nullptr, &CountFork) == 0;
  (void)registered;
  return g_forks.load(std::memory_order_relaxed);
}

struct SRandomBuffer {
  static constexpr std::size_t kSize = 512;
  std::uint8_t bytes[kSize];
  // Starting at kSize marks the pool as empty, so the first draw that needs bytes fills it.
  std::size_t next = kSize;  // bytes before next are used up (and wiped)
  unsigned forks = 0;
};

}  // namespace

bool RandomBytesBuffered(void* buffer, std::size_t size) {
  thread_local SRandomBuffer pool;
  if (size > SRandomBuffer::kSize) return RandomBytes(buffer, size);
  const unsigned forks = Forks();
  if (pool.forks != forks) {
    explicit_bzero(pool.bytes, sizeof pool.bytes);
    pool.next = SRandomBuffer::kSize;
    pool.forks = forks;
  }
  // A remainder that is too short is overwritten, not joined: with next at 500, a request for 32
  // drops the last 12 bytes and refills all 512.
  if (SRandomBuffer::kSize - pool.next < size) {
    if (!RandomBytes(pool.bytes, sizeof pool.bytes)) return false;
    pool.next = 0;
  }
  std::memcpy(buffer, pool.bytes + pool.next, size);
  explicit_bzero(pool.bytes + pool.next, size);
  pool.next += size;
  return true;
}

}  // namespace qz::platform
