// Bounded text helpers. Every text in the library lives in a fixed-size
// buffer; these make each copy and each formatted print bounded and
// terminated.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "runtime/platform/cformat.h"

// Copies at most n characters of src into dest and terminates right after the
// last copied one, so dest must hold n + 1 bytes. Bytes after the terminator
// are left as they were. A null or empty src gives "". Returns dest, or null
// (nothing written) when dest is null.
char* SafeStrCopy(char* dest, const char* src, size_t n);

// Copies src into a buffer of size bytes, zero-filling the rest when src is
// shorter; at most size - 1 characters arrive and byte size - 1 is always
// zero. A size of 0 writes nothing. Returns dest.
char* SafeStrNCopy(char* dest, const char* src, size_t size);

// printf into a buffer of size bytes; the buffer always ends within its size.
// Result: the number of characters of the text when it fit in size characters
// (a text of exactly size characters loses its last one to the terminator
// and still reports size), -1 when it was longer or could not be printed.
// A size of 0 (or a null buffer) writes nothing.
// Numbers always print in the "C" locale, whatever locale the host program
// has set, so 1.5 never turns into "1,5" on the wire or in the log.
int SafeFormat(char* buffer, size_t size, const char* format, ...)
    QZ_PRINTF_LIKE(3, 4);
int SafeVFormat(char* buffer, size_t size, const char* format, va_list args)
    QZ_PRINTF_LIKE(3, 0);

// The decimal integer at the start of a text: leading blanks and tabs, an
// optional sign, digits; anything after the digits is ignored; no digits (or
// a null text) give 0. In no locale, unlike atoi and strtol, and saturating
// at the int64 limits instead of overflowing. The library reads every integer
// of a text through this (or its int form AnswerInt).
std::int64_t ParseDecimal(const char* text);

// Removes leading and trailing ' ' in place (tabs and line ends stay).
// Returns text (null stays null).
char* TrimBlanks(char* text);
