// Small helpers for building zeroed records in the table tests.
#pragma once

#include <cstddef>
#include <cstring>

template <typename T>
T Zeroed() {
  T record;
  std::memset(static_cast<void*>(&record), 0, sizeof record);
  return record;
}

template <std::size_t N>
void SetText(char (&field)[N], const char* text) {
  const std::size_t n = strnlen(text, N - 1);
  std::memcpy(field, text, n);
  field[n] = '\0';
}
