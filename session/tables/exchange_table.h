// The exchanges of the session, keyed by the back office's exchange number.
#pragma once

#include <string>

#include "session/tables/exchange_info.h"
#include "session/tables/indexed_table.h"

class CExchangeInfoTable : public CIndexedMemTable<CExchangeInfoTable, SQZFExchangeInfoField, 10> {
 public:
  using CIndexedMemTable::CIndexedMemTable;
  static std::string MakeKey(const SQZFExchangeInfoField& record);

  // The first exchange, in key order, whose ExchangeID equals `exchangeId`.
  SQZFExchangeInfoField* FindByExchangeID(const char* exchangeId);
  // The first exchange, in key order, whose MarketCode equals that of `record`.
  SQZFExchangeInfoField* FindByMarketCode(const SQZFExchangeInfoField& record);
};
