#include "runtime/platform/cformat.h"

#include <clocale>
#include <cstdio>
#include <locale.h>

namespace qz::platform {

namespace {

// The "C" locale, made once; uselocale() switches only the calling thread,
// so a print never disturbs the host program's own locale settings.
locale_t CLocale() {
  static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}

}  // namespace

int VFormatCLocale(char* buffer, std::size_t size, const char* format, va_list args) {
  locale_t c = CLocale();
  locale_t previous = c ? uselocale(c) : static_cast<locale_t>(nullptr);
  const int n = std::vsnprintf(buffer, size, format, args);
  if (c) uselocale(previous);
  return n;
}

}  // namespace qz::platform
