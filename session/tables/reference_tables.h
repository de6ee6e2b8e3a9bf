// The reference tables filled at login: instruments, trading codes and bank
// account registers. (Exchanges: session/tables/exchange_table.h.)
#pragma once

#include <string>

#include "QZTradeApiStruct.h"
#include "session/tables/indexed_table.h"
#include "session/tables/instr_info.h"

// Instruments, keyed by "exchange|instrument".
class CInstrumentInfoTable : public CIndexedMemTable<CInstrumentInfoTable, SQZFInstrInfoField, 1000> {
 public:
  using CIndexedMemTable::CIndexedMemTable;
  static std::string MakeKey(const SQZFInstrInfoField& record);

  // Copies the instrument with the key of `probe`; when there is none, the
  // first instrument in key order whose InstrumentID equals that of `probe`,
  // so a look-up with an empty ExchangeID finds the instrument on the
  // exchange whose code sorts first. False when nothing matches.
  bool Find(const SQZFInstrInfoField& probe, SQZFInstrInfoField* out);

  // Removes the instrument stored under the key of `record`, record and index
  // entry together, whatever its other fields hold. Nothing when the key is
  // absent. (The loaders name this step Erase.)
  void Remove(const SQZFInstrInfoField& record) override;
  void Erase(const SQZFInstrInfoField& record) { Remove(record); }
};

// Trading codes, keyed by "exchange|client-ID type".
class CTradingCodeTable : public CIndexedMemTable<CTradingCodeTable, CVarneObluTradingCodeField, 10> {
 public:
  using CIndexedMemTable::CIndexedMemTable;
  static std::string MakeKey(const CVarneObluTradingCodeField& record);
};

// Bank account registers, keyed by the bank code.
class CAccountInfoTable : public CIndexedMemTable<CAccountInfoTable, CVarneObluAccountregisterField, 20> {
 public:
  using CIndexedMemTable::CIndexedMemTable;
  static std::string MakeKey(const CVarneObluAccountregisterField& record);
};
