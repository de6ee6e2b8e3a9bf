// Stored trade pushes: trade and combination-action records held back at
// login until the catch-up queries have run.
#pragma once

#include "session/queues/msg_field.h"

// A stored trade push. Its first 30 bytes are its key (TradeFlowKey).
struct SQZFTradeFlowField {
  char TradingDay[9];    // at most 8 characters
  char Sequence[21];     // decimal text, at most 20 characters
  SQZFMsgField Message;  // the whole push record
};
static_assert(sizeof(SQZFTradeFlowField) == 3528, "stored trade flow layout");

// A stored combination-action push without a trade.
struct SQZFUnTradeFlowField {
  char Text1[9];         // at most 8 characters
  char Text2[13];        // at most 12 characters
  char Text3[26];        // at most 20 characters
  SQZFMsgField Message;  // the whole push record
};
static_assert(sizeof(SQZFUnTradeFlowField) == 3544, "stored combination flow layout");
