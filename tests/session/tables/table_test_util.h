// Small helpers for building zeroed records in the table tests.
#pragma once

#include <cstddef>
#include <cstring>
#include <optional>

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

// What a keyed table's lookups hand out: a copy, or nothing.
template <typename Table, typename T>
std::optional<T> Found(Table& table, const T& probe) {
  T out;
  if (table.Find(probe, &out)) return out;
  return std::nullopt;
}
template <typename T, typename Table>
std::optional<T> At(Table& table, std::size_t position) {
  T out;
  if (table.CopyAt(position, &out)) return out;
  return std::nullopt;
}
