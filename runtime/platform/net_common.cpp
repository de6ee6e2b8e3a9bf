// The parts of the socket seam that call no system function, shared by both
// halves.
#include "runtime/platform/net.h"

#include <cstdio>

void netFormatDotted(uint32_t addr, char* out, size_t size) {
  if (out == nullptr || size == 0) return;
  std::snprintf(out, size, "%u.%u.%u.%u", (addr >> 24) & 0xFFu, (addr >> 16) & 0xFFu, (addr >> 8) & 0xFFu,
                addr & 0xFFu);
}
