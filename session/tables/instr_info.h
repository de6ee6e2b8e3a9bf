// The session's record of one instrument: the interface's instrument record
// followed by the back office's exchange number. The public part is the base,
// so the record hands out its first 496 bytes as the interface's record.
#pragma once

#include <cstddef>

#include "QZTradeApiStruct.h"

struct SQZFInstrInfoField : CVarneObluInstrumentField {
  char ExchangeNo[9];  // the back office's exchange number
};
static_assert(sizeof(CVarneObluInstrumentField) == 496, "interface instrument record layout");
static_assert(sizeof(SQZFInstrInfoField) == 512, "instrument record layout");
