// The working tables of a session: orders, exercise orders, locks, quotes,
// trades, combination actions and locked positions. Replies and pushes add or
// update their rows; the topic-file replay fills them again at each login.
#pragma once

#include <string>

#include "QZTradeApiStruct.h"
#include "session/tables/indexed_table.h"

// Orders, keyed by "OrderRef|FrontID|SessionID".
class COrderTable : public CIndexedMemTable<COrderTable, CVarneObluOrderField, 500> {
 public:
  using CIndexedMemTable::CIndexedMemTable;
  static std::string MakeKey(const CVarneObluOrderField& record);
  // Copies the first order, in key order, with this ExchangeID and
  // ExchangeOrderID; false when there is none.
  bool FindBySysID(const char* exchangeId, const char* sysId, CVarneObluOrderField* out);
};

// Exercise orders, keyed by "ExecOrderRef|FrontID|SessionID".
class CExecOrderTable : public CIndexedMemTable<CExecOrderTable, CVarneObluExecOrderField, 500> {
 public:
  using CIndexedMemTable::CIndexedMemTable;
  static std::string MakeKey(const CVarneObluExecOrderField& record);
  // Copies the first exercise order, in key order, with this ExchangeID and
  // ExchangeExecOrderID; false when there is none.
  bool FindBySysID(const char* exchangeId, const char* sysId, CVarneObluExecOrderField* out);
};

// Locks, keyed by "LockRef|FrontID|SessionID".
class CLockTable : public CIndexedMemTable<CLockTable, CVarneObluLockField, 500> {
 public:
  using CIndexedMemTable::CIndexedMemTable;
  static std::string MakeKey(const CVarneObluLockField& record);
};

// Quotes, keyed by "QuoteRef|FrontID|SessionID".
class CQuoteTable : public CIndexedMemTable<CQuoteTable, CVarneObluQuoteField, 500> {
 public:
  using CIndexedMemTable::CIndexedMemTable;
  static std::string MakeKey(const CVarneObluQuoteField& record);
  // Copies the first quote, in key order, with this ExchangeID and
  // ExchangeQuoteID; false when there is none.
  bool FindBySysID(const char* exchangeId, const char* sysId, CVarneObluQuoteField* out);
};

// Trades, keyed by "ExchangeID|TradeID|Direction": the two sides of one trade
// are two rows.
class CTradeTable : public CIndexedMemTable<CTradeTable, CVarneObluTradeField, 300> {
 public:
  using CIndexedMemTable::CIndexedMemTable;
  static std::string MakeKey(const CVarneObluTradeField& record);
};

// Combination actions of the trader interface, keyed by
// "CombActionRef|FrontID|SessionID".
class CCombActionTable : public CIndexedMemTable<CCombActionTable, CVarneObluCombActionField, 300> {
 public:
  using CIndexedMemTable::CIndexedMemTable;
  static std::string MakeKey(const CVarneObluCombActionField& record);
};

// Combination actions of the option interface, keyed like the trader's.
class CQZCombActionTable : public CIndexedMemTable<CQZCombActionTable, CQZCombActionField, 300> {
 public:
  using CIndexedMemTable::CIndexedMemTable;
  static std::string MakeKey(const CQZCombActionField& record);
};

// Locked positions, keyed by "ExchangeID|InstrumentID".
class CLockPositionTable
    : public CIndexedMemTable<CLockPositionTable, CVarneObluLockPositionField, 10> {
 public:
  using CIndexedMemTable::CIndexedMemTable;
  static std::string MakeKey(const CVarneObluLockPositionField& record);
};
