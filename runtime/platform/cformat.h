#pragma once
// Printing in the "C" locale. The host program may set a locale of its own
// (a comma as decimal point, say); texts this library sends or logs keep the
// point whatever it chose, and the host's setting is left as it was.
#include <cstdarg>
#include <cstddef>

// Marks a printf-like function for the compiler's format checks, in the C99
// dialect that VFormatCLocale prints (on Windows the compiler would
// otherwise check against the system runtime's older one).
#ifdef _WIN32
#define QZ_PRINTF_LIKE(format_index, first_arg) __attribute__((format(gnu_printf, format_index, first_arg)))
#else
#define QZ_PRINTF_LIKE(format_index, first_arg) __attribute__((format(printf, format_index, first_arg)))
#endif

namespace qz::platform {

// vsnprintf, with every conversion made as in the "C" locale. Same result as
// vsnprintf: the length of the whole text, or a negative value on failure.
int VFormatCLocale(char* buffer, std::size_t size, const char* format, va_list args);

}  // namespace qz::platform
