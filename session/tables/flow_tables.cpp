/*
 * Derives the index keys of the two stored flow tables: one is the record's leading bytes, the
 * other a joined text.
 */
#include "session/tables/flow_tables.h"

#include <cstring>

#include "session/tables/table_keys.h"

TradeFlowKey CTradeFlowTable::MakeKey(const SQZFTradeFlowField& record) {
  static_assert(offsetof(SQZFTradeFlowField, Message) >= sizeof(TradeFlowKey),
                "the key is the record's first 30 bytes");
  TradeFlowKey key;
  // Works only while the key's layout mirrors the start of the record.
  std::memcpy(&key, &record, sizeof key);
  return key;
}

std::string CUnTradeFlowTable::MakeKey(const SQZFUnTradeFlowField& record) {
  using qztable::Field;
  return qztable::KeyTextTextText(Field(record.Text1), Field(record.Text2), Field(record.Text3));
}
