// TradeFlowKey: the key of the stored trade flows, ordered by trading day and
// then by sequence number.
#pragma once

struct TradeFlowKey {
  char TradingDay[9];  // compared as text
  char Sequence[21];   // decimal text, compared as a number
};
static_assert(sizeof(TradeFlowKey) == 30, "the key is the stored record's first 30 bytes");

// Orders keys by the trading-day texts (byte comparison up to the terminator)
// and, for one day, by the sequences read as decimal integers, so that
// sequence 9 comes before sequence 10. Sequences of any length compare
// without overflow; texts that read as the same number are the same key.
struct TradeFlowKeyLess {
  bool operator()(const TradeFlowKey& a, const TradeFlowKey& b) const;
};
