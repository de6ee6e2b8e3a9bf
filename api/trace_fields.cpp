#include "api/trace_fields.h"

#include <charconv>
#include <cstring>

#include "runtime/text_utils.h"

namespace qz::trace {
namespace {

using records::FieldDesc;
using records::FieldKind;
using records::RecordDesc;

bool Named(const FieldDesc& field, const char* const* names, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (std::strcmp(field.name, names[i]) == 0) return true;
  }
  return false;
}

template <typename T>
T ReadAt(const unsigned char* at) {
  T value;
  std::memcpy(&value, at, sizeof(value));  // records need not be aligned for us
  return value;
}

}  // namespace

void AppendText(std::string* line, const char* text, std::size_t width) {
  if (text != nullptr) line->append(text, strnlen(text, width));
  line->push_back('|');
}

// Numbers are printed with to_chars, which gives printf's "%lld" and "%f"
// (C locale) at a fraction of its cost: a notification's trace prints dozens.
void AppendInt(std::string* line, long long value) {
  char buffer[32];
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof(buffer), value);
  line->append(buffer, static_cast<std::size_t>(r.ptr - buffer));
  line->push_back('|');
}

void AppendDouble(std::string* line, double value) {
  // "%f" of the largest double is 316 characters.
  char buffer[400];
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
  if (r.ec == std::errc()) {
    line->append(buffer, static_cast<std::size_t>(r.ptr - buffer));
  } else {
    SafeFormat(buffer, sizeof(buffer), "%f", value);
    line->append(buffer);
  }
  line->push_back('|');
}

void AppendChar(std::string* line, char value) {
  line->push_back(value != '\0' ? value : ' ');
  line->push_back('|');
}

void AppendBool(std::string* line, bool value) {
  line->append(value ? "true" : "false");
  line->push_back('|');
}

void AppendField(std::string* line, const FieldDesc& field, const void* record) {
  const unsigned char* at = static_cast<const unsigned char*>(record) + field.offset;
  if (field.password) {
    line->append(kMaskedSecret);
    line->push_back('|');
    return;
  }
  switch (field.kind) {
    case FieldKind::kText:
      AppendText(line, reinterpret_cast<const char*>(at), field.width);
      break;
    case FieldKind::kChar:
      AppendChar(line, static_cast<char>(*at));
      break;
    case FieldKind::kShort:
      AppendInt(line, ReadAt<std::int16_t>(at));
      break;
    case FieldKind::kInt:
      AppendInt(line, ReadAt<std::int32_t>(at));
      break;
    case FieldKind::kDouble:
      AppendDouble(line, ReadAt<double>(at));
      break;
    case FieldKind::kRecordArray:
      break;  // traced by the record's own member
  }
}

void AppendFields(std::string* line, const RecordDesc& desc, const void* record,
                  const FieldPick& pick) {
  if (pick.mode == FieldPick::Mode::kOnly) {
    for (std::size_t i = 0; i < pick.count; ++i) {
      const FieldDesc* field = desc.Find(pick.names[i]);
      if (field != nullptr) AppendField(line, *field, record);
    }
    return;
  }
  for (const FieldDesc& field : desc) {
    if (field.reserved || field.kind == FieldKind::kRecordArray) continue;
    if (pick.mode == FieldPick::Mode::kExcept && Named(field, pick.names, pick.count)) continue;
    AppendField(line, field, record);
    if (pick.mode == FieldPick::Mode::kUpTo && std::strcmp(field.name, pick.last) == 0) break;
  }
}

std::vector<std::string> UnknownPickNames(const RecordDesc& desc, const FieldPick& pick) {
  std::vector<std::string> unknown;
  if (pick.mode == FieldPick::Mode::kUpTo) {
    if (pick.last == nullptr || desc.Find(pick.last) == nullptr)
      unknown.push_back(pick.last ? pick.last : "");
  }
  for (std::size_t i = 0; i < pick.count; ++i) {
    if (desc.Find(pick.names[i]) == nullptr) unknown.push_back(pick.names[i]);
  }
  return unknown;
}

}  // namespace qz::trace
