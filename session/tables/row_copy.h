// Copies of session-table rows taken under the table's own lock, so that a
// reader never sees a row while a reply or push rewrites it in place.
#pragma once
#include <cstring>

// Copies the stored row `row` (a pointer a Find of `table` returned) into
// *out under the table's lock; false, with *out untouched, when the row is
// null or was removed in the meantime (the pointer is only compared, never
// followed, outside the lock).
template <typename Table, typename Row>
bool CopyStoredRow(Table& table, const Row* row, Row* out) {
  if (row == nullptr) return false;
  bool copied = false;
  table.ForEachLocked([&](const Row& stored) {
    if (!copied && &stored == row) {
      std::memcpy(static_cast<void*>(out), &stored, sizeof(Row));
      copied = true;
    }
  });
  return copied;
}
