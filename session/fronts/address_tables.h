// The tables of registered fronts and name servers, keyed by the whole
// registered address text.
#pragma once

#include <string>

#include "session/fronts/front_address.h"
#include "session/tables/indexed_table.h"

class CFrontAddressTable : public CIndexedMemTable<CFrontAddressTable, SQZFFrontAddressField, 5> {
 public:
  using CIndexedMemTable::CIndexedMemTable;
  static std::string MakeKey(const SQZFFrontAddressField& record);
};

class CNsAddressTable : public CIndexedMemTable<CNsAddressTable, SQZFNsAddressField, 5> {
 public:
  using CIndexedMemTable::CIndexedMemTable;
  static std::string MakeKey(const SQZFNsAddressField& record);
};
