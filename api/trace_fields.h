// Prints the fields of a public record into a call-trace line, driven by the
// field-descriptor table, so that one printer serves every record.
//
// Each printed value is followed by "|". Values print as:
//   text    the bytes up to its terminator, never more than the field's width
//           (a caller's unterminated text stops at the end of its field)
//   char    the character; a blank for NUL (a NUL would end the log line)
//   short, int  decimal
//   double  "%f"
//   secret  "******", whatever the field holds (fields flagged as passwords)
// Fields kept only for the layout are never printed; nested record arrays
// are not printed by the generic printer (their owner traces them itself).
// The line is plain data: nothing in a field is ever taken as a format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "api/record_fields.h"

namespace qz::trace {

// Which fields of a record a trace line shows, and in what order.
struct FieldPick {
  enum class Mode : std::uint8_t {
    kAll,     // every field in record order
    kOnly,    // the named fields, in the order named
    kExcept,  // every field in record order but the named ones
    kUpTo,    // every field in record order up to and including the one named
  };
  Mode mode = Mode::kAll;
  const char* const* names = nullptr;  // kOnly, kExcept
  std::size_t count = 0;
  const char* last = nullptr;  // kUpTo
};

constexpr FieldPick kAllFields{};

template <std::size_t N>
constexpr FieldPick Only(const char* const (&names)[N]) {
  return FieldPick{FieldPick::Mode::kOnly, names, N, nullptr};
}
template <std::size_t N>
constexpr FieldPick Except(const char* const (&names)[N]) {
  return FieldPick{FieldPick::Mode::kExcept, names, N, nullptr};
}
constexpr FieldPick UpTo(const char* last) {
  return FieldPick{FieldPick::Mode::kUpTo, nullptr, 0, last};
}

// The value printed for every secret field.
constexpr char kMaskedSecret[] = "******";

// Appends text (at most width bytes, fewer when a NUL comes first) and "|".
void AppendText(std::string* line, const char* text, std::size_t width);
// Appends one value and "|".
void AppendInt(std::string* line, long long value);
void AppendDouble(std::string* line, double value);
void AppendChar(std::string* line, char value);
void AppendBool(std::string* line, bool value);

// Appends one field of record (which is of the field's record) and "|".
void AppendField(std::string* line, const records::FieldDesc& field, const void* record);

// Appends the picked fields of record, each followed by "|".
void AppendFields(std::string* line, const records::RecordDesc& desc, const void* record,
                  const FieldPick& pick = kAllFields);

// The names of pick that desc has no field of (none when all are found): a
// misspelt name would otherwise silently drop a field from the trace.
std::vector<std::string> UnknownPickNames(const records::RecordDesc& desc, const FieldPick& pick);

}  // namespace qz::trace
