// Small helpers over the fields of a login text or an answer.
#pragma once
#include <cstddef>
#include <string>

#include "comm/slist.h"

// Sets field index, first adding empty fields when the text has fewer.
void SetLineField(CSList& fields, int index, const char* text);
// Field index as text: "" for an empty (" ") or missing field.
std::string LineFieldText(const CSList& fields, int index);
// Whether text (null reads as "") fits a buffer of size bytes and holds no
// field separator, so that it can stand in one field of a login text.
bool FitsField(const char* text, std::size_t size);
// Whether an out text of a plug-in is terminated within its buffer (size
// bytes), has the length it reports (reported < 0: not reported) and fits
// one field.
bool PluginTextFits(char* text, std::size_t size, int reported);
