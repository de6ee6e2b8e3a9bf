/*
 * Reads and writes single fields of a "|"-separated text, and checks that a text can stand in one
 * field without shifting those after it.
 */
#include "securelogin/cvl_field.h"

#include <cstring>

void SetLineField(CSList& fields, int index, const char* text) {
  while (fields.GetCount() <= index) fields.Add("");
  fields.SetAt(index, text);
}

std::string LineFieldText(const CSList& fields, int index) {
  if (index >= fields.GetCount()) return std::string();
  const char* text = fields.GetAt(index);
  return std::strcmp(text, " ") == 0 ? std::string() : std::string(text);
}

bool FitsField(const char* text, std::size_t size) {
  if (text == nullptr) return true;
  // The search stops at size, so an unterminated buffer is not read past its end; length == size
  // means no terminator was found.
  const std::size_t length = strnlen(text, size);
  return length < size && std::memchr(text, '|', length) == nullptr;
}

bool PluginTextFits(char* text, std::size_t size, int reported) {
  if (text == nullptr || size == 0) return false;
  const std::size_t length = strnlen(text, size);
  if (length >= size) {
    // Terminated even though refused, so a caller that still prints the text stays inside the
    // buffer.
    text[size - 1] = '\0';
    return false;
  }
  if (reported >= 0 && static_cast<std::size_t>(reported) != length) return false;
  return std::memchr(text, '|', length) == nullptr;
}
