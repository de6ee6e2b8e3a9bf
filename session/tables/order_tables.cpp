/*
 * Defines what makes two records the same in the session's working tables, and finds orders,
 * exercise orders and quotes by exchange number. Each MakeKey builds the text under which the base
 * table stores, overwrites and looks up a record, so changing its parts changes both identity and
 * scan order. The exchange number is not part of those three keys, so FindBySysID passes a matcher
 * to the base's scan, which runs it under the table mutex.
 */
#include "session/tables/order_tables.h"

#include "session/tables/table_keys.h"

using qztable::Field;
using qztable::KeyRefFrontSession;
using qztable::SameText;

namespace {

// Records whose ExchangeID and exchange-given number equal the two texts.
template <typename Record, std::size_t N>
auto SysIdMatch(const char* exchangeId, const char* sysId, char (Record::*number)[N]) {
  // The member pointer picks the number field, so one matcher serves three record types. Both
  // texts must agree: an equal number on another exchange is no match.
  return [exchange = qztable::Text(exchangeId), wanted = qztable::Text(sysId),
          number](const Record& stored) {
    return SameText(Field(stored.ExchangeID), exchange) && SameText(Field(stored.*number), wanted);
  };
}

}  // namespace

std::string COrderTable::MakeKey(const CVarneObluOrderField& r) {
  return KeyRefFrontSession(Field(r.OrderRef), r.FrontID, r.SessionID);
}

bool COrderTable::FindBySysID(const char* exchangeId, const char* sysId, CVarneObluOrderField* out) {
  // Walks the index from its lowest key, so the cost grows with the table; of several matches the
  // lowest key wins, not the newest record.
  return FindFirstInKeyOrder(SysIdMatch(exchangeId, sysId, &CVarneObluOrderField::ExchangeOrderID), out);
}

std::string CExecOrderTable::MakeKey(const CVarneObluExecOrderField& r) {
  return KeyRefFrontSession(Field(r.ExecOrderRef), r.FrontID, r.SessionID);
}

bool CExecOrderTable::FindBySysID(const char* exchangeId, const char* sysId, CVarneObluExecOrderField* out) {
  return FindFirstInKeyOrder(SysIdMatch(exchangeId, sysId, &CVarneObluExecOrderField::ExchangeExecOrderID), out);
}

std::string CLockTable::MakeKey(const CVarneObluLockField& r) {
  return KeyRefFrontSession(Field(r.LockRef), r.FrontID, r.SessionID);
}

std::string CQuoteTable::MakeKey(const CVarneObluQuoteField& r) {
  return KeyRefFrontSession(Field(r.QuoteRef), r.FrontID, r.SessionID);
}

bool CQuoteTable::FindBySysID(const char* exchangeId, const char* sysId, CVarneObluQuoteField* out) {
  return FindFirstInKeyOrder(SysIdMatch(exchangeId, sysId, &CVarneObluQuoteField::ExchangeQuoteID), out);
}

std::string CTradeTable::MakeKey(const CVarneObluTradeField& r) {
  return qztable::KeyTextTextChar(Field(r.ExchangeID), Field(r.TradeID), r.Direction);
}

std::string CCombActionTable::MakeKey(const CVarneObluCombActionField& r) {
  return KeyRefFrontSession(Field(r.CombActionRef), r.FrontID, r.SessionID);
}

std::string CQZCombActionTable::MakeKey(const CQZCombActionField& r) {
  return KeyRefFrontSession(Field(r.CombActionRef), r.FrontID, r.SessionID);
}

std::string CLockPositionTable::MakeKey(const CVarneObluLockPositionField& r) {
  return qztable::KeyTextText(Field(r.ExchangeID), Field(r.InstrumentID));
}
