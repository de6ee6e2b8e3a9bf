// The stored trade flows of the login catch-up.
#pragma once

#include <string>

#include "session/tables/indexed_table.h"
#include "session/tables/trade_flow.h"
#include "session/tables/trade_flow_key.h"

// Stored trade pushes, ordered by trading day and then by sequence number;
// an equal key replaces the stored record.
class CTradeFlowTable
    : public CIndexedMemTable<CTradeFlowTable, SQZFTradeFlowField, 600, TradeFlowKey, TradeFlowKeyLess> {
 public:
  using CIndexedMemTable::CIndexedMemTable;
  static TradeFlowKey MakeKey(const SQZFTradeFlowField& record);
};

// Stored combination-action pushes, keyed by "Text1|Text2|Text3".
class CUnTradeFlowTable : public CIndexedMemTable<CUnTradeFlowTable, SQZFUnTradeFlowField, 600> {
 public:
  using CIndexedMemTable::CIndexedMemTable;
  static std::string MakeKey(const SQZFUnTradeFlowField& record);
};
