#include "session/fields/answer_numbers.h"

#include <climits>
#include <cstdint>

#include "runtime/text_utils.h"
#include "session/fields/field_utils.h"

int AnswerInt(const char* text) {
  const std::int64_t value = ParseDecimal(text);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

double AnswerDouble(const char* text) {
  // Unlike a price field, a number the back office leaves out is 0 here.
  return IsEmptyField(text) ? 0.0 : ToDoubleOrMax(text);
}
