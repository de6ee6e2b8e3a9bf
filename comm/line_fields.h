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

// A field of a line as CSList::Parse stores it: the text (not terminated)
// cut at CSList::kMaxFieldLength characters; a single blank for an empty
// field and for one the line does not have.
struct SListField {
  const char* text;
  std::size_t length;
  std::string str() const { return std::string(text, length); }
};
SListField ListField(const char* line, int index);

// What CSList gives after Parse(line), SetAt(index, value) and
// GetBuff(out, size, false), made in one pass without the list: the fields
// joined by "|", each empty one as a blank, each cut at
// CSList::kMaxFieldLength, field `index` (when the line has it) as value
// exactly. GetBuff's result: the joined length plus one, or -1 with
// CSList::kJoinFailedText (cut to fit) in out when the line does not fit.
int JoinListReplacing(const char* line, int index, const char* value, char* out, std::size_t size);
