#include "session/tables/reference_tables.h"

#include "session/tables/table_keys.h"

using qztable::Field;

std::string CInstrumentInfoTable::MakeKey(const SQZFInstrInfoField& record) {
  return qztable::KeyTextText(Field(record.ExchangeID), Field(record.InstrumentID));
}

bool CInstrumentInfoTable::Find(const SQZFInstrInfoField& probe, SQZFInstrInfoField* out) {
  try {
    const std::string key = MakeKey(probe);
    CPMUTEX hold(mutex_);
    if (CopyOut(FindLocked(key), out)) return true;
    const qztable::FieldText wanted = Field(probe.InstrumentID);
    return FindFirstInKeyOrderLocked(
        [&](const SQZFInstrInfoField& stored) { return qztable::SameText(Field(stored.InstrumentID), wanted); },
        out);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void CInstrumentInfoTable::Remove(const SQZFInstrInfoField& record) {
  try {
    const std::string key = MakeKey(record);
    CPMUTEX hold(mutex_);
    // The record the index points at goes, not a byte-identical copy of the
    // argument: a removal built from a change notice rarely matches the
    // stored record in every field.
    if (SQZFInstrInfoField* stored = FindLocked(key)) EraseStored(stored);
  } catch (const std::bad_alloc&) {
    // No key could be made: nothing is removed.
  }
}

std::string CTradingCodeTable::MakeKey(const CVarneObluTradingCodeField& record) {
  return qztable::KeyTextChar(Field(record.ExchangeID), record.ClientIDType);
}

std::string CAccountInfoTable::MakeKey(const CVarneObluAccountregisterField& record) {
  return qztable::KeyText(Field(record.BankID));
}
