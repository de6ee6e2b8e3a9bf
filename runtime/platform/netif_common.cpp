// The parts of the interface seam that call no system function, shared by
// both halves.
#include "runtime/platform/netif.h"

#include <cctype>
#include <cstdlib>

namespace qz::platform {

bool NetifParseMac(const char* text, unsigned char mac[6]) {
  if (text == nullptr) return false;
  const char* p = text;
  for (int i = 0; i < 6; ++i) {
    if (!std::isxdigit(static_cast<unsigned char>(p[0])) || !std::isxdigit(static_cast<unsigned char>(p[1]))) {
      return false;
    }
    char pair[3] = {p[0], p[1], '\0'};
    mac[i] = static_cast<unsigned char>(std::strtoul(pair, nullptr, 16));
    p += 2;
    if (i < 5) {
      if (*p != ':') return false;
      ++p;
    }
  }
  while (*p == '\n' || *p == '\r' || *p == ' ') ++p;
  return *p == '\0';
}

}  // namespace qz::platform
