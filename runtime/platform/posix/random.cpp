#include "runtime/platform/random.h"

#include <pthread.h>
#include <sys/random.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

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

std::atomic<unsigned> g_forks{0};

void CountFork() { g_forks.fetch_add(1); }

}  // namespace

unsigned ForkCount() {
  // Counted in the child, by a handler that the first call sets up (a fork
  // before it copied no buffer).
  static const bool registered = pthread_atfork(nullptr, nullptr, &CountFork) == 0;
  (void)registered;
  return g_forks.load(std::memory_order_relaxed);
}

}  // namespace qz::platform
