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

namespace {

// The printers write one value and its "|" into a buffer with room for it
// and give the count written. Numbers are printed with to_chars, which gives
// printf's "%lld" and "%f" (C locale) at a fraction of its cost: a
// notification's trace prints dozens of them.
constexpr std::size_t kNumberRoom = 400;  // "%f" of the largest double is 316 characters

std::size_t PrintText(char* out, const char* text, std::size_t width) {
  // Copied byte by byte: record texts are short, shorter than the calls
  // that would measure and then copy them.
  std::size_t n = 0;
  if (text != nullptr) {
    for (; n < width && text[n] != '\0'; ++n) out[n] = text[n];
  }
  out[n] = '|';
  return n + 1;
}

std::size_t PrintInt(char* out, long long value) {
  const std::to_chars_result r = std::to_chars(out, out + kNumberRoom, value);
  *r.ptr = '|';
  return static_cast<std::size_t>(r.ptr - out) + 1;
}

std::size_t PrintDouble(char* out, double value) {
  const std::to_chars_result r = std::to_chars(out, out + kNumberRoom - 1, value, std::chars_format::fixed, 6);
  std::size_t n = static_cast<std::size_t>(r.ptr - out);
  if (r.ec != std::errc()) {
    SafeFormat(out, kNumberRoom - 1, "%f", value);
    n = std::strlen(out);
  }
  out[n] = '|';
  return n + 1;
}

std::size_t PrintChar(char* out, char value) {
  out[0] = value != '\0' ? value : ' ';
  out[1] = '|';
  return 2;
}

// Room a field may need, its "|" included.
std::size_t RoomFor(const FieldDesc& field) {
  return (field.kind == FieldKind::kText ? field.width : kNumberRoom) + sizeof(kMaskedSecret) + 1;
}

std::size_t PrintField(char* out, const FieldDesc& field, const void* record) {
  const unsigned char* at = static_cast<const unsigned char*>(record) + field.offset;
  if (field.password) return PrintText(out, kMaskedSecret, sizeof(kMaskedSecret));
  switch (field.kind) {
    case FieldKind::kText:
      return PrintText(out, reinterpret_cast<const char*>(at), field.width);
    case FieldKind::kChar:
      return PrintChar(out, static_cast<char>(*at));
    case FieldKind::kShort:
      return PrintInt(out, ReadAt<std::int16_t>(at));
    case FieldKind::kInt:
      return PrintInt(out, ReadAt<std::int32_t>(at));
    case FieldKind::kDouble:
      return PrintDouble(out, ReadAt<double>(at));
    case FieldKind::kRecordArray:
      break;  // traced by the record's own member
  }
  return 0;
}

// Gathers a line's pieces in a buffer of its own and adds them to the line in
// a few appends rather than two per field.
class CPieces {
 public:
  explicit CPieces(std::string* line) : line_(line) {}
  ~CPieces() { Flush(); }
  CPieces(const CPieces&) = delete;
  CPieces& operator=(const CPieces&) = delete;

  void Field(const FieldDesc& field, const void* record) {
    const std::size_t room = RoomFor(field);
    if (room > sizeof(buffer_)) {  // wider than the buffer: printed on its own
      Flush();
      std::vector<char> wide(room);
      line_->append(wide.data(), PrintField(wide.data(), field, record));
      return;
    }
    if (sizeof(buffer_) - n_ < room) Flush();
    n_ += PrintField(buffer_ + n_, field, record);
  }

 private:
  void Flush() {
    line_->append(buffer_, n_);
    n_ = 0;
  }

  std::string* line_;
  char buffer_[8192];
  std::size_t n_ = 0;
};

}  // namespace

void AppendText(std::string* line, const char* text, std::size_t width) {
  if (text != nullptr) line->append(text, strnlen(text, width));
  line->push_back('|');
}

void AppendInt(std::string* line, long long value) {
  char buffer[kNumberRoom];
  line->append(buffer, PrintInt(buffer, value));
}

void AppendDouble(std::string* line, double value) {
  char buffer[kNumberRoom];
  line->append(buffer, PrintDouble(buffer, value));
}

void AppendChar(std::string* line, char value) {
  char buffer[2];
  line->append(buffer, PrintChar(buffer, value));
}

void AppendBool(std::string* line, bool value) {
  line->append(value ? "true" : "false");
  line->push_back('|');
}

void AppendField(std::string* line, const FieldDesc& field, const void* record) {
  CPieces pieces(line);
  pieces.Field(field, record);
}

void AppendFields(std::string* line, const RecordDesc& desc, const void* record,
                  const FieldPick& pick) {
  CPieces pieces(line);
  if (pick.mode == FieldPick::Mode::kOnly) {
    for (std::size_t i = 0; i < pick.count; ++i) {
      const FieldDesc* field = desc.Find(pick.names[i]);
      if (field != nullptr) pieces.Field(*field, record);
    }
    return;
  }
  for (const FieldDesc& field : desc) {
    if (field.reserved || field.kind == FieldKind::kRecordArray) continue;
    if (pick.mode == FieldPick::Mode::kExcept && Named(field, pick.names, pick.count)) continue;
    pieces.Field(field, record);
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
