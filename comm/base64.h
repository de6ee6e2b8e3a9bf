// Base64 text encoding (RFC 4648: standard alphabet, "=" padding) of a byte
// string, and its strict decoding.
#pragma once

#include <string>
#include <string_view>

// The whole encoding on one line: no line breaks are inserted, so that the
// result can stand in a single header line (HTTP Basic credentials).
std::string Base64EncodeText(std::string_view text);

// Decodes the canonical encoding only: a length that is a multiple of four,
// nothing but alphabet characters, "=" only as the last one or two, and
// padding bits zero. Anything else (line breaks, blanks, the URL alphabet,
// a missing or misplaced "=") is refused: false, *out emptied.
bool Base64DecodeStrict(std::string_view text, std::string* out);
