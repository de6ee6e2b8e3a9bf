#include "session/tables/exchange_table.h"

#include "session/tables/table_keys.h"

using qztable::Field;
using qztable::SameText;

std::string CExchangeInfoTable::MakeKey(const SQZFExchangeInfoField& record) {
  return qztable::KeyText(Field(record.ExchangeNo));
}

SQZFExchangeInfoField* CExchangeInfoTable::FindByExchangeID(const char* exchangeId) {
  const qztable::FieldText wanted = qztable::Text(exchangeId);
  return FindFirstInKeyOrder([&](const SQZFExchangeInfoField& stored) {
    return SameText(Field(stored.ExchangeID), wanted);
  });
}

SQZFExchangeInfoField* CExchangeInfoTable::FindByMarketCode(const SQZFExchangeInfoField& record) {
  const qztable::FieldText wanted = Field(record.MarketCode);
  return FindFirstInKeyOrder([&](const SQZFExchangeInfoField& stored) {
    return SameText(Field(stored.MarketCode), wanted);
  });
}
