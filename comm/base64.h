// Base64 text encoding (standard alphabet, "=" padding) of a byte string.
#pragma once

#include <string>
#include <string_view>

// The whole encoding on one line: no line breaks are inserted, so that the
// result can stand in a single header line (HTTP Basic credentials).
std::string Base64EncodeText(std::string_view text);
