/*
 * Builds each table's key from the record's whole Address text, so the same host under two
 * different texts gives two records.
 */
#include "session/fronts/address_tables.h"

#include "session/tables/table_keys.h"

std::string CFrontAddressTable::MakeKey(const SQZFFrontAddressField& record) {
  return qztable::KeyText(qztable::Field(record.Address));
}

std::string CNsAddressTable::MakeKey(const SQZFNsAddressField& record) {
  return qztable::KeyText(qztable::Field(record.Address));
}
