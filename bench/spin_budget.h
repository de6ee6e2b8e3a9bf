#pragma once
// QZ_BENCH_SPIN_US, when set, is the library's spin budget in microseconds
// for the whole run of a benchmark program (0: no spinning), so that one
// build can be measured with its waits spinning and without.
#include <cstdlib>

#include "runtime/spin_wait.h"

namespace bench {

inline const bool kSpinBudgetTaken = [] {
  const char* text = std::getenv("QZ_BENCH_SPIN_US");
  if (text != nullptr && *text != '\0') qz::SetSpinBudgetUs(std::atoi(text));
  return true;
}();

}  // namespace bench
