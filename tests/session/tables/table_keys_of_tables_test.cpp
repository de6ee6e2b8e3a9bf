// The key that each session table makes of its record.
#include <gtest/gtest.h>

#include "session/fronts/address_tables.h"
#include "session/tables/exchange_table.h"
#include "session/tables/flow_tables.h"
#include "session/tables/order_tables.h"
#include "session/tables/reference_tables.h"
#include "table_test_util.h"

namespace {

// The six tables keyed by a reference text, FrontID and SessionID.
template <typename Table, typename Record, std::size_t N>
void ExpectRefKey(char (Record::*ref)[N]) {
  // Record and N are deduced from the member pointer, so a caller names just the table. Zeroing
  // first leaves the fields outside the key blank.
  auto r = Zeroed<Record>();
  SetText(r.*ref, "000000000042");
  r.FrontID = 3;
  // A negative session must keep its minus sign in the key, and the reference above must keep its
  // leading zeros, because it is joined as text and not as a number.
  r.SessionID = -70000;
  EXPECT_EQ(Table::MakeKey(r), "000000000042|3|-70000");
}

// One instantiation per table, so a table that took its reference from another field, or joined
// the parts in another order, fails by itself.
TEST(TableKeysOfTables, ReferenceFrontSessionKeys) {
  ExpectRefKey<COrderTable>(&CVarneObluOrderField::OrderRef);
  ExpectRefKey<CExecOrderTable>(&CVarneObluExecOrderField::ExecOrderRef);
  ExpectRefKey<CLockTable>(&CVarneObluLockField::LockRef);
  ExpectRefKey<CQuoteTable>(&CVarneObluQuoteField::QuoteRef);
  ExpectRefKey<CCombActionTable>(&CVarneObluCombActionField::CombActionRef);
  ExpectRefKey<CQZCombActionTable>(&CQZCombActionField::CombActionRef);
}

TEST(TableKeysOfTables, OtherKeys) {
  auto trade = Zeroed<CVarneObluTradeField>();
  SetText(trade.ExchangeID, "SHFE");
  SetText(trade.TradeID, "T77");
  // Direction is a single character and goes into the key as that character, so '1' gives "1" and
  // not its character code 49.
  trade.Direction = '1';
  EXPECT_EQ(CTradeTable::MakeKey(trade), "SHFE|T77|1");

  auto instrument = Zeroed<SQZFInstrInfoField>();
  SetText(instrument.ExchangeID, "DCE");
  SetText(instrument.InstrumentID, "m2409");
  EXPECT_EQ(CInstrumentInfoTable::MakeKey(instrument), "DCE|m2409");

  // Same shape as the instrument key, exchange first and then code, but made from another record
  // type.
  auto lockPosition = Zeroed<CVarneObluLockPositionField>();
  SetText(lockPosition.ExchangeID, "SSE");
  SetText(lockPosition.InstrumentID, "510050");
  EXPECT_EQ(CLockPositionTable::MakeKey(lockPosition), "SSE|510050");

  auto code = Zeroed<CVarneObluTradingCodeField>();
  SetText(code.ExchangeID, "CZCE");
  // The other fields stay zeroed, and the expected key shows that exchange and ClientIDType alone
  // make it up.
  code.ClientIDType = '3';
  EXPECT_EQ(CTradingCodeTable::MakeKey(code), "CZCE|3");

  auto account = Zeroed<CVarneObluAccountregisterField>();
  SetText(account.BankID, "05");
  EXPECT_EQ(CAccountInfoTable::MakeKey(account), "05");

  auto exchange = Zeroed<SQZFExchangeInfoField>();
  SetText(exchange.ExchangeNo, "A1");
  EXPECT_EQ(CExchangeInfoTable::MakeKey(exchange), "A1");

  auto front = Zeroed<SQZFFrontAddressField>();
  // The whole address is the key, so its slashes, colons and at sign must come through unchanged,
  // with nothing split off or normalised.
  SetText(front.Address, "socks5://10.0.0.1:4100/u:p@10.0.0.9:1080");
  EXPECT_EQ(CFrontAddressTable::MakeKey(front), "socks5://10.0.0.1:4100/u:p@10.0.0.9:1080");

  auto ns = Zeroed<SQZFNsAddressField>();
  SetText(ns.Address, "tcp://10.0.0.2:7000");
  EXPECT_EQ(CNsAddressTable::MakeKey(ns), "tcp://10.0.0.2:7000");

  // The three texts are joined in field order, which makes the third one part of the identity.
  auto comb = Zeroed<SQZFUnTradeFlowField>();
  SetText(comb.Text1, "20240610");
  SetText(comb.Text2, "C000123");
  SetText(comb.Text3, "SSE");
  EXPECT_EQ(CUnTradeFlowTable::MakeKey(comb), "20240610|C000123|SSE");
}

}  // namespace
