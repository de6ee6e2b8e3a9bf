// Copies of session-table rows taken under the table's own lock, so that a
// request never reads a row while a reply or push rewrites it in place.
#pragma once
#include "session/tables/row_copy.h"

namespace qz::req {

template <typename Table, typename Row>
bool CopyRow(Table& table, const Row* row, Row* out) {
  return CopyStoredRow(table, row, out);
}

}  // namespace qz::req
