// Small text, number and time helpers used across the library.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// True for a null text, "" and " " (the single blank that an empty pipe
// field reads as). Two blanks are not empty.
bool IsEmptyField(const char* text);

// h = h * 131 + b over the bytes taken as signed 8-bit values, wrapping at
// 32 bits; the result masked with 0x7FFFFFFF. Null and "" give 0.
int BKDRHash(const char* text);

// The largest double for an empty field (IsEmptyField), else the text read
// as a decimal number in the "C" locale (leading blanks skipped; a text with
// no number gives 0).
double ToDoubleOrMax(const char* text);


// Shifts the time text "HH:MM:SS" (len must be 8) by `seconds` (either sign)
// around the 24-hour clock and writes "%02d:%02d:%02d" into out (outSize at
// least 9). False, with out untouched, for a missing or malformed time or a
// too small buffer.
bool AddSecondsToTime(const char* time, int len, int seconds, char* out, std::size_t outSize);

// The instrument code without the first digit after its letter prefix
// (AB1905 -> AB905); a code without digits comes back unchanged.
std::string ShortenCzceInstrumentID(const char* text);

// The text without its decimal digits, at most 80 characters.
std::string StripDigits(const char* text);

// The interface's conditional-order status for a back-office status and its
// detail code.
char MapConditionalOrderStatus(char status, char detail);
