#include "runtime/platform/cformat.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <string>

namespace qz::platform {

int VFormatCLocale(char* buffer, std::size_t size, const char* format, va_list args) {
  // Only the decimal point of the numeric rules reaches the library's
  // prints. While it is the point, print as it is: that is the common case
  // and costs nothing.
  const lconv* rules = std::localeconv();
  if (rules == nullptr || rules->decimal_point == nullptr || std::strcmp(rules->decimal_point, ".") == 0) {
    return std::vsnprintf(buffer, size, format, args);
  }
  // Otherwise the calling thread alone is switched to the "C" numeric rules
  // for the print, and back; other threads and the host's setting are not
  // touched.
  const int previousMode = _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
  const char* current = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = current != nullptr ? current : "C";
  std::setlocale(LC_NUMERIC, "C");
  const int n = std::vsnprintf(buffer, size, format, args);
  std::setlocale(LC_NUMERIC, saved.c_str());
  if (previousMode == _DISABLE_PER_THREAD_LOCALE) _configthreadlocale(_DISABLE_PER_THREAD_LOCALE);
  return n;
}

}  // namespace qz::platform
