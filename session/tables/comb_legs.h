// The open combination legs of a session, keyed by combination.
#pragma once
#include <map>
#include <vector>

#include "QZTradeApiStruct.h"

struct CombPositionKey {
  char CombID[21];    // combination identifier
  char CombCode[4];   // combination code, e.g. "SP"
};
static_assert(sizeof(CombPositionKey) == 25, "combination key is 25 bytes");

// Keys are ordered by their identifier alone (bounded by its field): two keys
// with the same identifier and different codes are one entry.
struct CombPositionKeyLess {
  bool operator()(const CombPositionKey& a, const CombPositionKey& b) const;
};

using CombLegMap =
    std::map<CombPositionKey, std::vector<CVarneObluInvestorPositionCombineDetailField>,
             CombPositionKeyLess>;
