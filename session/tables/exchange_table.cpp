/*
 * Supplies the exchange table's key and two lookups by other fields. Each lookup passes a match
 * test to the base table's key-ordered search, so among several matches the first key decides.
 */
#include "session/tables/exchange_table.h"

#include "session/tables/table_keys.h"

using qztable::Field;
using qztable::SameText;

std::string CExchangeInfoTable::MakeKey(const SQZFExchangeInfoField& record) {
  return qztable::KeyText(Field(record.ExchangeNo));
}

bool CExchangeInfoTable::FindByExchangeID(const char* exchangeId, SQZFExchangeInfoField* out) {
  const qztable::FieldText wanted = qztable::Text(exchangeId);
  return FindFirstInKeyOrder(
      [&](const SQZFExchangeInfoField& stored) { return SameText(Field(stored.ExchangeID), wanted); }, out);
}

bool CExchangeInfoTable::FindByMarketCode(const SQZFExchangeInfoField& probe, SQZFExchangeInfoField* out) {
  // Only the probe's MarketCode is read, so its other fields need not be filled.
  const qztable::FieldText wanted = Field(probe.MarketCode);
  return FindFirstInKeyOrder(
      [&](const SQZFExchangeInfoField& stored) { return SameText(Field(stored.MarketCode), wanted); }, out);
}
