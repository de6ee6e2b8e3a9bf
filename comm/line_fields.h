#pragma once
// Small helpers over "|" protocol lines for the connection's request and
// answer matching: read one field, stripped, without building a field list.
#include <cstddef>
#include <string>

// Field `index` (counted from 0) of `line`, cut to `maxLength` characters and
// stripped of blanks, TAB, CR and LF at both ends; "" when the line has fewer
// fields.
std::string LineField(const char* line, int index, std::size_t maxLength = 4096);

// `line` with field `index` replaced by `value` (the line unchanged when it
// has fewer fields).
std::string ReplaceLineField(const std::string& line, int index, const std::string& value);

// Strips blanks, TAB, CR and LF at both ends.
std::string StripBlanks(const std::string& text);
