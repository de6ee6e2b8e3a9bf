#include "session/tables/trade_flow_key.h"

#include <cstddef>
#include <cstring>

namespace {

// A decimal text read as an integer: optional blanks, an optional sign, then
// the digits up to the first other character (none read as 0). The magnitude
// is kept as its digits without leading zeros.
struct Decimal {
  bool negative;
  const char* digits;
  std::size_t length;
};

template <std::size_t N>
Decimal ReadDecimal(const char (&text)[N]) {
  std::size_t i = 0;
  while (i < N && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < N && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  while (i < N && text[i] == '0') ++i;
  const std::size_t start = i;
  while (i < N && text[i] >= '0' && text[i] <= '9') ++i;
  const std::size_t length = i - start;
  return Decimal{negative && length != 0, text + start, length};
}

// <0, 0, >0 as |a| is below, equal to or above |b|.
int CompareMagnitude(const Decimal& a, const Decimal& b) {
  if (a.length != b.length) return a.length < b.length ? -1 : 1;
  return std::memcmp(a.digits, b.digits, a.length);
}

bool DecimalLess(const Decimal& a, const Decimal& b) {
  if (a.negative != b.negative) return a.negative;
  const int c = CompareMagnitude(a, b);
  return a.negative ? c > 0 : c < 0;
}

}  // namespace

bool TradeFlowKeyLess::operator()(const TradeFlowKey& a, const TradeFlowKey& b) const {
  const int day = std::strncmp(a.TradingDay, b.TradingDay, sizeof a.TradingDay);
  if (day != 0) return day < 0;
  return DecimalLess(ReadDecimal(a.Sequence), ReadDecimal(b.Sequence));
}
