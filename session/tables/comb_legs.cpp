/*
 * Compares at most 21 bytes of CombID, so an unterminated identifier is not overrun.
 */
#include "session/tables/comb_legs.h"

#include <cstring>

bool CombPositionKeyLess::operator()(const CombPositionKey& a, const CombPositionKey& b) const {
  return std::strncmp(a.CombID, b.CombID, sizeof(a.CombID)) < 0;
}
