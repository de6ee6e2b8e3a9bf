// The exchanges of the session, keyed by the back office's exchange number.
#pragma once

#include <string>

#include "session/tables/exchange_info.h"
#include "session/tables/indexed_table.h"

class CExchangeInfoTable : public CIndexedMemTable<CExchangeInfoTable, SQZFExchangeInfoField, 10> {
 public:
  using CIndexedMemTable::CIndexedMemTable;
  static std::string MakeKey(const SQZFExchangeInfoField& record);

  // Copies the first exchange, in key order, whose ExchangeID equals
  // `exchangeId`; false when none does.
  bool FindByExchangeID(const char* exchangeId, SQZFExchangeInfoField* out);
  // Copies the first exchange, in key order, whose MarketCode equals that of
  // `probe`; false when none does.
  bool FindByMarketCode(const SQZFExchangeInfoField& probe, SQZFExchangeInfoField* out);
};
