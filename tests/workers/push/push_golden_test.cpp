// Golden records of the push handlers. Each row is one push line whose every
// field holds a value of its own (field i holds the number i, or, in a row
// given a base, base + i; a field read as a code holds a code character its
// code map knows, chosen to differ from what its neighbours convert to). The
// line goes through the push dispatch of a logged-in session, and what the
// program is told (every callback with every field of its record, see
// tests/workers/golden_text.h) must equal the row's golden text, so a field
// read from a neighbouring position fails its row.
//
// The session: broker B1, user U1, trading day 20260105, front 3, session
// 7, login text "L17"; exchange number n (1 to 70) is exchange "X<n>" with
// market code "<n>"; the instruments of kInstruments have exchange codes
// "E<code>".
//
// Adding a row: one line {number, input, golden} in kRows (the number is the
// record's function number). Lines of the input before the last ("\n"
// between them) are pushed first and set the stage (an order for a trade, a
// known record for an update); the golden text is what the last line made.
// Write the golden text empty, run the test with QZ_GOLDEN_PRINT=1, and
// check the text it prints field by field against the push's field map
// before taking it as golden.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "comm/slist.h"
#include "tests/workers/ext_spies.h"
#include "tests/workers/golden_text.h"
#include "tests/workers/worker_fakes.h"
#include "workers/push/push_dispatch.h"

namespace workers_test {
namespace {

using golden::FieldSet;

// One test case. Rows that need an earlier state carry it in `input`, so a row does not depend on
// the rows around it.
struct PushRow {
  int number;
  // One or more lines separated by "\n". It is empty for the lost channel, which is told by its
  // number alone.
  std::string input;
  // Text of the callbacks made by the last line. An empty string means that the push must tell the
  // program nothing.
  const char* golden;
  // Applies to the last line; the stage lines are sent as kPushServer whatever is given here.
  int requestId = kPushServer;
  bool sequenced = false;  // the session has sequenced push
};
// Names a row in the test list by its number (its input is in the failure text).
void PrintTo(const PushRow& row, std::ostream* os) { *os << row.number; }

// A push line of `count` fields: "B", the private flow, no sequence, the
// push number, then field i holding base + i unless `set` sets it.
std::string Push(int number, int count, FieldSet set, int base = 0) {
  // The four defaults go in front of the caller's pairs, so a row that sets field 1 itself, as
  // most of the 16006 rows do, has its own value after the default. `set` is a by-value copy,
  // which leaves the shared field sets below unchanged.
  set.insert(set.begin(), {{0, "B"}, {1, "2"}, {2, ""}, {3, std::to_string(number)}});
  // A base of 100 tells an update from its stage. In the 16004 row NotifySequence=138 is field 38
  // of the update (100 + 38), while LimitPrice=22.000000 is still field 22 of the stored order.
  return golden::Distinct(count, set, "", base);
}
// Puts `stage` before `line`; the test dispatches both but compares what the second one made.
std::string Then(const std::string& stage, const std::string& line) { return stage + "\n" + line; }

// Exchange and instrument of each handler's line, so that its exchange
// instrument code is found (a quote's is not looked up: the quote record
// leaves it empty).
const std::pair<const char*, const char*> kInstruments[] = {
    {"X9", "11"},  {"X8", "13"},        {"X13", "29 36&37"}, {"X9", "10"},
    {"X9", "37"},  {"X9", "14"},        {"X11", "14 15&16"}, {"X10", "14"},
};

// Code fields need characters their maps know: 17 "2" becomes OpenCloseFlags=3 and 19 "3" becomes
// HedgeFlags=4. Field 49 gives FrontID=3, SessionID=7 and OrderRef=49. The next row leaves 49
// plain, and its key is hashed with h = h * 131 + character code: field 9 "9" gives FrontID=57,
// field 41 "41" gives 52 * 131 + 49 = 6861 as SessionID, and field 8 is the reference. That row
// also leaves 18 and 53 plain, and its UserForcedClose and OrderType are 0 instead of 1.
const std::string kOrder = Push(16002, 54, {{13, "p"}, {15, "0"}, {17, "2"}, {18, "强平"}, {19, "3"}, {43, "5"},
                                            {44, "2"}, {49, "3#7#49"}, {53, "1"}});
// Kept apart from the line built from it, because the stage with an empty field 20, the row
// without a key and the 16009 update change single entries with golden::With. Field 32 is "132"
// and shows up as BrokerOrderSequence=132, which sets it apart from a plain 32. When field 43 is
// plain the key comes from fields 13, 15 and 8: "13" hashes to 49 * 131 + 51 = 6470 and "15" to
// 6472.
const FieldSet kCombOrderFields = {{9, "p"},  {30, "5"}, {31, "2"}, {32, "132"},
                                   {33, "0"}, {34, "2"}, {35, "1"}, {43, "3#7#43"}};
// The instrument is put together from three fields: 29, 36 and 37 make "29 36&37". kInstruments
// has that spelling under X13, so a wrong join would also lose the exchange code E29 36&37.
const std::string kCombOrder = Push(16008, 44, kCombOrderFields);
// The order of the trades below: exchange X8, exchange order number "27",
// notify sequence 33 (the trade's 34 is newer, its neighbours' are not).
const FieldSet kTradedOrderFields = {{9, "8"}, {13, "p"}, {26, "27"}, {38, "33"}, {49, "3#7#48"}};
// Leaves most code fields plain, so the first character of the index is what gets converted: field
// 15 "15" is read as "1" and gives Direction=1, field 19 gives HedgeFlags=3. The trade below sets
// other codes for the same things, which shows that the order keeps its own direction and flags
// when a trade updates it.
const std::string kTradedOrder = Push(16002, 54, kTradedOrderFields);
// Has no key in field 48, so it serves the rows that find the order another way. For a server push
// the key then comes from fields 8, 36 and 10: "8" gives FrontID=56, "36" gives 51 * 131 + 54 =
// 6735, and the reference is 10. A local push finds the order by X8 and number 27 instead, and its
// OrderRef=48 can only have come from that stored order, as field 10 holds "10".
const FieldSet kTradeFields = {{11, "c"}, {15, "0"}, {17, "2"}, {19, "3"}, {35, "T35"}, {38, "0"}};
// Field 36 "2" comes out as PositionDirection=2, and the 16013 row sends "0" there to show that an
// update replaces it. Without a key in field 31 the record is keyed by fields 9, 27 and 8: "9"
// gives FrontID=57 and "27" gives 50 * 131 + 55 = 6605.
const FieldSet kExecOrderFields = {{11, "a"}, {12, "3"}, {31, "3#7#31"}, {36, "2"}, {38, "0"}, {39, "1"}};
// The first execution row and the base of its variants. Its instrument is field 10 under X9,
// listed in kInstruments so that ExchangeInstrumentID=E10 can be filled.
const std::string kExecOrder = Push(16012, 41, kExecOrderFields);
// Same function number and length as the execution order, but with "4" in field 36 it is told
// through OnRtnLock. The instrument then comes from field 37 instead of 10, and field 15 lands in
// MemberID, where an execution order has it in ClientID. Both InstrumentID=37 and
// ExchangeInstrumentID=E37 would change if the other layout were used.
const std::string kLock = Push(16012, 41, {{11, "a"}, {31, "3#7#31"}, {36, "4"}});
// The two sides mirror each other: 18, 19 and 20 are flag, price and volume of the bid, 21, 22 and
// 23 those of the ask. The flags differ ("0" and "1") so that swapped sides show. Fields 53 and 54
// carry the references of the two orders, B53 for the bid and A54 for the ask; without "#" in
// them, as in the next row, both references stay empty. That row's key comes from fields 9, 10 and
// 8, where "10" hashes to 49 * 131 + 48 = 6467.
const FieldSet kQuoteFields = {{11, "a"}, {18, "0"}, {21, "1"}, {32, "3#7#32"}, {53, "3#7#B53"}, {54, "3#7#A54"}};
// Stage of the 16015 row. Of that update, sent with base 100, the record takes the status,
// NotifySequence=151, ExchangeQuoteID=143 and CancelTime=128, while prices and volumes remain
// those of this line.
const std::string kQuote = Push(16014, 55, kQuoteFields);
// "9" in field 19 is told unchanged as CombDirection=9; a plain "19" would start with "1" like its
// neighbours and hide a shift. Field 20 "3" becomes HedgeFlag=4. With field 42 plain the key is
// made of fields 11, 9 and 10: "11" gives FrontID=6468, "9" gives SessionID=57. Here the lower
// field feeds the session and not the front, unlike the order rows above.
const FieldSet kCombActionFields = {{19, "9"}, {20, "3"}, {30, "a"}, {42, "3#7#42"}, {54, "1"}};
// Also the stage of a second push of the same number 16016. That one finds this action by its key
// and changes the status from b to c, NotifySequence to 137 and StatusMsg to 134, while
// SequenceNo=37 stays from here.
const std::string kCombAction = Push(16016, 55, kCombActionFields);
// The leg directions in fields 42 to 45 alternate between 0 and 1, so reading them one position
// off turns the pattern around. Field 15 is the direction of the combination and 17 the hedge
// code. With field 33 plain the key is made of fields 10, 19 and 9: "10" gives FrontID=6467, "19"
// gives 49 * 131 + 57 = 6476 as SessionID, and the reference is 9.
const FieldSet kOptionCombActionFields = {{15, "9"}, {17, "3"}, {33, "3#7#33"}, {38, "a"},
                                          {42, "0"}, {43, "1"}, {44, "0"}, {45, "1"}};
// Used alone and as the stage of its own update. Field 14 under X10 has its own entry in
// kInstruments, next to the one for 14 under X9, because the lookup goes by exchange as well as
// instrument.
const std::string kOptionCombAction = Push(16017, 61, kOptionCombActionFields);
// The parts of a bank notice's field 16: part k holds "P<k>" but for the
// serials (parts 0 and 1, after an 8-character date), the kind (part 8), the
// amount (9) and the two codes (10 and 13).
std::string BankParts(const char* kind) {
  // Fourteen parts, 0 to 13. A serial is what follows the first 8 characters: "2026010577" gives
  // 77 and "2026010588" gives 88. Kind "1" is told as a transfer with serial 88 and the code of
  // part 10 (c); kind "5" as a balance with serial 77 and the code of part 13 (m). The amount 9.5
  // lands in Amount1 for the first and in Amount5 for the second. Text8 repeats the field from its
  // start, cut after 35 characters.
  return std::string("2026010577#2026010588#P2#P3#P4#P5#P6#P7#") + kind + "#9.5#c#P11#P12#m";
}

// Has to stay below the constants it uses: namespace-scope objects of one source file are
// initialised in the order of their definition, and a row built earlier would copy strings that do
// not exist yet. A row's position becomes part of its test name, so inserting a row renumbers the
// ones after it. In the update rows, values of 100 and more come from the update and small ones
// from the stage, which shows at a glance which fields an update replaces.
const std::vector<PushRow> kRows = {
    {16002, kOrder, R"(
OnRtnOrder
  BrokerID=B1 InvestorID=U1 InstrumentID=11 OrderRef=49 UserID=6 PriceType=2 Direction=0
  OpenCloseFlags=3 HedgeFlags=4 LimitPrice=22.000000 Volume=21 ValidityType=1 ValidUntilDate=
  FillCondition=2 MinFillVolume=52 TriggerCondition=2 TriggerPrice=45.000000 ForcedCloseReason=0
  AutoSuspend=0 BusinessUnit=41 RequestID=48 OrderLocalID=8 ExchangeID=X9 MemberID= ClientID=27
  ExchangeInstrumentID=E11 TraderID= InstallID=0 SubmitStatus=3 NotifySequence=38
  TradingDay=20260105 SettlementID=0 ExchangeOrderID=26 OrderSource=0 OrderStatus=1 OrderType=1
  VolumeTraded=23 VolumeRemaining=25 InsertDate=20260105 InsertTime=29 ActiveTime=46 SuspendTime=
  UpdateTime= CancelTime=33 ActiveTraderID= ClearingMemberID= SequenceNo=5 FrontID=3 SessionID=7
  UserProductInfo=47 StatusMsg=14 UserForcedClose=1 ActiveUserID= BrokerOrderSequence=0
)"},
    // Without a "FrontID#SessionID#Ref" field 49 the key is made of fields 9,
    // 41 and 8; without an insert time in field 29 it is field 30's.
    {16002, Push(16002, 54, {{13, "p"}, {15, "0"}, {17, "2"}, {19, "3"}, {29, ""}, {43, "5"}, {44, "2"}}), R"(
OnRtnOrder
  BrokerID=B1 InvestorID=U1 InstrumentID=11 OrderRef=8 UserID=6 PriceType=2 Direction=0
  OpenCloseFlags=3 HedgeFlags=4 LimitPrice=22.000000 Volume=21 ValidityType=1 ValidUntilDate=
  FillCondition=2 MinFillVolume=52 TriggerCondition=2 TriggerPrice=45.000000 ForcedCloseReason=0
  AutoSuspend=0 BusinessUnit=41 RequestID=48 OrderLocalID=8 ExchangeID=X9 MemberID= ClientID=27
  ExchangeInstrumentID=E11 TraderID= InstallID=0 SubmitStatus=3 NotifySequence=38
  TradingDay=20260105 SettlementID=0 ExchangeOrderID=26 OrderSource=0 OrderStatus=1 OrderType=0
  VolumeTraded=23 VolumeRemaining=25 InsertDate=20260105 InsertTime=30 ActiveTime=46 SuspendTime=
  UpdateTime= CancelTime=33 ActiveTraderID= ClearingMemberID= SequenceNo=5 FrontID=57 SessionID=6861
  UserProductInfo=47 StatusMsg=14 UserForcedClose=0 ActiveUserID= BrokerOrderSequence=0
)"},
    {16004, Then(kOrder, Push(16004, 54, {{13, "e"}, {15, "0"}, {17, "0"}, {19, "3"}, {43, "5"}, {44, "2"},
                                          {49, "3#7#49"}}, 100)), R"(
OnRtnOrder
  BrokerID=B1 InvestorID=U1 InstrumentID=11 OrderRef=49 UserID=6 PriceType=2 Direction=0
  OpenCloseFlags=0 HedgeFlags=4 LimitPrice=22.000000 Volume=21 ValidityType=1 ValidUntilDate=
  FillCondition=2 MinFillVolume=52 TriggerCondition=2 TriggerPrice=45.000000 ForcedCloseReason=0
  AutoSuspend=0 BusinessUnit=41 RequestID=48 OrderLocalID=8 ExchangeID=X9 MemberID= ClientID=27
  ExchangeInstrumentID=E11 TraderID= InstallID=0 SubmitStatus=5 NotifySequence=138
  TradingDay=20260105 SettlementID=0 ExchangeOrderID=126 OrderSource=0 OrderStatus=5 OrderType=1
  VolumeTraded=123 VolumeRemaining=125 InsertDate=20260105 InsertTime=29 ActiveTime=146 SuspendTime=
  UpdateTime= CancelTime=133 ActiveTraderID= ClearingMemberID= SequenceNo=105 FrontID=3 SessionID=7
  UserProductInfo=47 StatusMsg=114 UserForcedClose=1 ActiveUserID= BrokerOrderSequence=0
)"},
    {16008, kCombOrder, R"(
OnRtnOrder
  BrokerID=B1 InvestorID=U1 InstrumentID=29 36&37 OrderRef=43 UserID=6 PriceType=2 Direction=0
  OpenCloseFlags=3 HedgeFlags=3 LimitPrice=28.000000 Volume=27 ValidityType=1 ValidUntilDate=
  FillCondition=2 MinFillVolume=0 TriggerCondition=2 TriggerPrice=0.000000 ForcedCloseReason=0
  AutoSuspend=0 BusinessUnit=15 RequestID=42 OrderLocalID=8 ExchangeID=X13 MemberID= ClientID=12
  ExchangeInstrumentID=E29 36&37 TraderID= InstallID=0 SubmitStatus=3 NotifySequence=10
  TradingDay=20260105 SettlementID=16 ExchangeOrderID=11 OrderSource=0 OrderStatus=1 OrderType=5
  VolumeTraded=25 VolumeRemaining=24 InsertDate=20260105 InsertTime=20 ActiveTime= SuspendTime=
  UpdateTime= CancelTime=22 ActiveTraderID= ClearingMemberID= SequenceNo=5 FrontID=3 SessionID=7
  UserProductInfo=41 StatusMsg=部分成交 UserForcedClose=17 ActiveUserID= BrokerOrderSequence=132
)"},
    // Rows without the "FrontID#SessionID#Ref" field: the key is made of two
    // hashed fields and a reference field of the line.
    {16008, Push(16008, 44, golden::With(kCombOrderFields, {{43, "43"}})), R"(
OnRtnOrder
  BrokerID=B1 InvestorID=U1 InstrumentID=29 36&37 OrderRef=8 UserID=6 PriceType=2 Direction=0
  OpenCloseFlags=3 HedgeFlags=3 LimitPrice=28.000000 Volume=27 ValidityType=1 ValidUntilDate=
  FillCondition=2 MinFillVolume=0 TriggerCondition=2 TriggerPrice=0.000000 ForcedCloseReason=0
  AutoSuspend=0 BusinessUnit=15 RequestID=42 OrderLocalID=8 ExchangeID=X13 MemberID= ClientID=12
  ExchangeInstrumentID=E29 36&37 TraderID= InstallID=0 SubmitStatus=3 NotifySequence=10
  TradingDay=20260105 SettlementID=16 ExchangeOrderID=11 OrderSource=0 OrderStatus=1 OrderType=5
  VolumeTraded=25 VolumeRemaining=24 InsertDate=20260105 InsertTime=20 ActiveTime= SuspendTime=
  UpdateTime= CancelTime=22 ActiveTraderID= ClearingMemberID= SequenceNo=5 FrontID=6470
  SessionID=6472 UserProductInfo=41 StatusMsg=部分成交 UserForcedClose=17 ActiveUserID=
  BrokerOrderSequence=132
)"},
    // The stage's insert time is its field 21, field 20 being empty.
    {16009, Then(Push(16008, 44, golden::With(kCombOrderFields, {{20, ""}})),
                 Push(16009, 44, golden::With(kCombOrderFields, {{9, "e"}}), 100)), R"(
OnRtnOrder
  BrokerID=B1 InvestorID=U1 InstrumentID=29 36&37 OrderRef=43 UserID=6 PriceType=2 Direction=0
  OpenCloseFlags=3 HedgeFlags=3 LimitPrice=28.000000 Volume=27 ValidityType=1 ValidUntilDate=
  FillCondition=2 MinFillVolume=0 TriggerCondition=2 TriggerPrice=0.000000 ForcedCloseReason=0
  AutoSuspend=0 BusinessUnit=15 RequestID=42 OrderLocalID=8 ExchangeID=X13 MemberID= ClientID=12
  ExchangeInstrumentID=E29 36&37 TraderID= InstallID=0 SubmitStatus=5 NotifySequence=110
  TradingDay=20260105 SettlementID=16 ExchangeOrderID=111 OrderSource=0 OrderStatus=5 OrderType=5
  VolumeTraded=125 VolumeRemaining=124 InsertDate=20260105 InsertTime=21 ActiveTime= SuspendTime=
  UpdateTime= CancelTime=122 ActiveTraderID= ClearingMemberID= SequenceNo=105 FrontID=3 SessionID=7
  UserProductInfo=41 StatusMsg=错误委托 UserForcedClose=17 ActiveUserID= BrokerOrderSequence=132
)"},
    // A trade of a known order updates the order first.
    {16005, Then(kTradedOrder, Push(16005, 52, golden::With(kTradeFields, {{48, "3#7#48"}}))), R"(
OnRtnOrder
  BrokerID=B1 InvestorID=U1 InstrumentID=11 OrderRef=48 UserID=6 PriceType=1 Direction=1
  OpenCloseFlags=1 HedgeFlags=3 LimitPrice=22.000000 Volume=21 ValidityType=@ ValidUntilDate=
  FillCondition=@ MinFillVolume=52 TriggerCondition=3 TriggerPrice=45.000000 ForcedCloseReason=0
  AutoSuspend=0 BusinessUnit=41 RequestID=48 OrderLocalID=8 ExchangeID=X8 MemberID= ClientID=27
  ExchangeInstrumentID=E11 TraderID= InstallID=0 SubmitStatus=3 NotifySequence=34
  TradingDay=20260105 SettlementID=0 ExchangeOrderID=27 OrderSource=0 OrderStatus=0 OrderType=0
  VolumeTraded=51 VolumeRemaining=22 InsertDate=20260105 InsertTime=29 ActiveTime=46 SuspendTime=
  UpdateTime= CancelTime=33 ActiveTraderID= ClearingMemberID= SequenceNo=5 FrontID=3 SessionID=7
  UserProductInfo=47 StatusMsg=12 UserForcedClose=0 ActiveUserID= BrokerOrderSequence=0
OnRtnTrade
  BrokerID=B1 InvestorID=U1 InstrumentID=13 OrderRef=48 UserID= ExchangeID=X8 TradeID=T35
  Direction=0 ExchangeOrderID=27 MemberID= ClientID=26 TradingRole=2 ExchangeInstrumentID=E13
  OpenCloseFlag=3 HedgeFlag=4 Price=23.000000 Volume=21 TradeDate=20260105 TradeTime=30 TradeType=0
  PriceSource=1 TraderID= OrderLocalID=10 ClearingMemberID= BusinessUnit=36 SequenceNo=0
  TradingDay=20260105 SettlementID=37 BrokerOrderSequence=0 TradeSource=0
)"},
    // Without a "FrontID#SessionID#Ref" field 48 the order's key is made of fields 8, 36 and 10.
    {16005, Then(Push(16002, 54, {{8, "10"}, {9, "8"}, {13, "p"}, {38, "33"}, {41, "36"}}),
                 Push(16005, 52, kTradeFields)), R"(
OnRtnOrder
  BrokerID=B1 InvestorID=U1 InstrumentID=11 OrderRef=10 UserID=6 PriceType=1 Direction=1
  OpenCloseFlags=1 HedgeFlags=3 LimitPrice=22.000000 Volume=21 ValidityType=@ ValidUntilDate=
  FillCondition=@ MinFillVolume=52 TriggerCondition=3 TriggerPrice=45.000000 ForcedCloseReason=0
  AutoSuspend=0 BusinessUnit=36 RequestID=48 OrderLocalID=10 ExchangeID=X8 MemberID= ClientID=27
  ExchangeInstrumentID=E11 TraderID= InstallID=0 SubmitStatus=3 NotifySequence=34
  TradingDay=20260105 SettlementID=0 ExchangeOrderID=27 OrderSource=0 OrderStatus=0 OrderType=0
  VolumeTraded=51 VolumeRemaining=22 InsertDate=20260105 InsertTime=29 ActiveTime=46 SuspendTime=
  UpdateTime= CancelTime=33 ActiveTraderID= ClearingMemberID= SequenceNo=5 FrontID=56 SessionID=6735
  UserProductInfo=47 StatusMsg=12 UserForcedClose=0 ActiveUserID= BrokerOrderSequence=0
OnRtnTrade
  BrokerID=B1 InvestorID=U1 InstrumentID=13 OrderRef=10 UserID= ExchangeID=X8 TradeID=T35
  Direction=0 ExchangeOrderID=27 MemberID= ClientID=26 TradingRole=2 ExchangeInstrumentID=E13
  OpenCloseFlag=3 HedgeFlag=4 Price=23.000000 Volume=21 TradeDate=20260105 TradeTime=30 TradeType=0
  PriceSource=1 TraderID= OrderLocalID=10 ClearingMemberID= BusinessUnit=36 SequenceNo=0
  TradingDay=20260105 SettlementID=37 BrokerOrderSequence=0 TradeSource=0
)"},
    // A local trade finds its order by exchange and exchange order number;
    // this order's notify sequence is newer than the trade's.
    {16005, Then(Push(16002, 54, golden::With(kTradedOrderFields, {{38, "99"}})), Push(16005, 52, kTradeFields)),
     R"(
OnRtnTrade
  BrokerID=B1 InvestorID=U1 InstrumentID=13 OrderRef=48 UserID= ExchangeID=X8 TradeID=T35
  Direction=0 ExchangeOrderID=27 MemberID= ClientID=26 TradingRole=2 ExchangeInstrumentID=E13
  OpenCloseFlag=3 HedgeFlag=4 Price=23.000000 Volume=21 TradeDate=20260105 TradeTime=30 TradeType=0
  PriceSource=1 TraderID= OrderLocalID=10 ClearingMemberID= BusinessUnit=36 SequenceNo=0
  TradingDay=20260105 SettlementID=37 BrokerOrderSequence=0 TradeSource=0
)", kPushLocal},
    {16012, kExecOrder, R"(
OnRtnExecOrder
  BrokerID=B1 InvestorID=U1 InstrumentID=10 ExecOrderRef=31 UserID=6 Volume=13 RequestID=30
  BusinessUnit=27 OpenCloseFlag= HedgeFlag=4 PositionDirection=2 ExerciseFlag=2 SecondExerciseFlag=0
  ActionType=4 ExecOrderLocalID=8 ExchangeID=X9 MemberID= ClientID=15 ExchangeInstrumentID=E10
  TraderID= InstallID=0 SubmitStatus=3 NotifySequence=24 TradingDay=20260105 SettlementID=0
  ExchangeExecOrderID=14 InsertDate=20260105 InsertTime=16 CancelTime=20 ExecResult=0
  ClearingMemberID= SequenceNo=5 FrontID=3 SessionID=7 UserProductInfo=29 StatusMsg=已经报入
  ActiveUserID=19 BrokerExecOrderSequence=0
)"},
    {16012, Push(16012, 41, golden::With(kExecOrderFields, {{31, "31"}})), R"(
OnRtnExecOrder
  BrokerID=B1 InvestorID=U1 InstrumentID=10 ExecOrderRef=8 UserID=6 Volume=13 RequestID=30
  BusinessUnit=27 OpenCloseFlag= HedgeFlag=4 PositionDirection=2 ExerciseFlag=2 SecondExerciseFlag=0
  ActionType=4 ExecOrderLocalID=8 ExchangeID=X9 MemberID= ClientID=15 ExchangeInstrumentID=E10
  TraderID= InstallID=0 SubmitStatus=3 NotifySequence=24 TradingDay=20260105 SettlementID=0
  ExchangeExecOrderID=14 InsertDate=20260105 InsertTime=16 CancelTime=20 ExecResult=0
  ClearingMemberID= SequenceNo=5 FrontID=57 SessionID=6605 UserProductInfo=29 StatusMsg=已经报入
  ActiveUserID=19 BrokerExecOrderSequence=0
)"},
    // The stage's insert time is its field 17, field 16 being empty.
    {16013, Then(Push(16012, 41, golden::With(kExecOrderFields, {{16, ""}})),
                 Push(16013, 41, golden::With(kExecOrderFields, {{11, "e"}, {12, "112"}, {36, "0"}}), 100)), R"(
OnRtnExecOrder
  BrokerID=B1 InvestorID=U1 InstrumentID=10 ExecOrderRef=31 UserID=6 Volume=113 RequestID=30
  BusinessUnit=27 OpenCloseFlag= HedgeFlag=4 PositionDirection=0 ExerciseFlag=2 SecondExerciseFlag=0
  ActionType=4 ExecOrderLocalID=8 ExchangeID=X9 MemberID= ClientID=15 ExchangeInstrumentID=E10
  TraderID= InstallID=0 SubmitStatus=5 NotifySequence=124 TradingDay=20260105 SettlementID=0
  ExchangeExecOrderID=114 InsertDate=20260105 InsertTime=17 CancelTime=120 ExecResult=n
  ClearingMemberID= SequenceNo=5 FrontID=3 SessionID=7 UserProductInfo=29 StatusMsg=错误委托
  ActiveUserID=19 BrokerExecOrderSequence=0
)"},
    {16012, kLock, R"(
OnRtnLock
  BrokerID=B1 InvestorID=U1 InstrumentID=37 LockRef=31 UserID=6 Volume=13 RequestID=30
  BusinessUnit=27 LockType=2 LockLocalID=8 ExchangeID=X9 MemberID=15 ClientID=
  ExchangeInstrumentID=E37 TraderID= InstallID=0 SubmitStatus=3 NotifySequence=24
  TradingDay=20260105 SettlementID=0 ExchangeLockID=14 InsertDate=20260105 InsertTime=16
  CancelTime=20 LockStatus=b ClearingMemberID= SequenceNo=5 FrontID=3 SessionID=7 UserProductInfo=29
  StatusMsg=已经报入 ActiveUserID=19 BrokerLockSequence=0
)"},
    {16013, Then(kLock, Push(16013, 41, {{11, "e"}, {31, "3#7#31"}, {36, "4"}}, 100)), R"(
OnRtnLock
  BrokerID=B1 InvestorID=U1 InstrumentID=37 LockRef=31 UserID=6 Volume=113 RequestID=30
  BusinessUnit=27 LockType=2 LockLocalID=8 ExchangeID=X9 MemberID=15 ClientID=
  ExchangeInstrumentID=E37 TraderID= InstallID=0 SubmitStatus=5 NotifySequence=124
  TradingDay=20260105 SettlementID=0 ExchangeLockID=114 InsertDate=20260105 InsertTime=16
  CancelTime=120 LockStatus=c ClearingMemberID= SequenceNo=5 FrontID=3 SessionID=7
  UserProductInfo=29 StatusMsg=错误委托 ActiveUserID=19 BrokerLockSequence=0
)"},
    {16014, kQuote, R"(
OnRtnQuote
  BrokerID=B1 InvestorID=U1 InstrumentID=14 QuoteRef=32 UserID=6 AskPrice=22.000000
  BidPrice=19.000000 AskVolume=23 BidVolume=20 RequestID=31 BusinessUnit=10 AskOpenCloseFlag=1
  BidOpenCloseFlag=0 AskHedgeFlag= BidHedgeFlag=1 QuoteLocalID=8 ExchangeID=X9 MemberID= ClientID=
  ExchangeInstrumentID= TraderID=6 InstallID=0 NotifySequence=51 SubmitStatus=3 TradingDay=20260105
  SettlementID=0 ExchangeQuoteID=43 InsertDate=47 InsertTime=27 CancelTime=28 QuoteStatus=3
  ClearingMemberID= SequenceNo=5 AskExchangeOrderID=25 BidExchangeOrderID=24 FrontID=3 SessionID=7
  UserProductInfo= StatusMsg= ActiveUserID= BrokerQuoteSequence=0 AskOrderRef=A54 BidOrderRef=B53
  ForQuoteNumber=42
)"},
    {16014, Push(16014, 55, golden::With(kQuoteFields, {{32, "32"}, {53, "53"}, {54, "54"}})), R"(
OnRtnQuote
  BrokerID=B1 InvestorID=U1 InstrumentID=14 QuoteRef=8 UserID=6 AskPrice=22.000000
  BidPrice=19.000000 AskVolume=23 BidVolume=20 RequestID=31 BusinessUnit=10 AskOpenCloseFlag=1
  BidOpenCloseFlag=0 AskHedgeFlag= BidHedgeFlag=1 QuoteLocalID=8 ExchangeID=X9 MemberID= ClientID=
  ExchangeInstrumentID= TraderID=6 InstallID=0 NotifySequence=51 SubmitStatus=3 TradingDay=20260105
  SettlementID=0 ExchangeQuoteID=43 InsertDate=47 InsertTime=27 CancelTime=28 QuoteStatus=3
  ClearingMemberID= SequenceNo=5 AskExchangeOrderID=25 BidExchangeOrderID=24 FrontID=57
  SessionID=6467 UserProductInfo= StatusMsg= ActiveUserID= BrokerQuoteSequence=0 AskOrderRef=
  BidOrderRef= ForQuoteNumber=42
)"},
    {16015, Then(kQuote, Push(16015, 55, {{11, "e"}, {18, "0"}, {21, "1"}, {32, "3#7#32"}, {53, "3#7#B53"},
                                          {54, "3#7#A54"}}, 100)), R"(
OnRtnQuote
  BrokerID=B1 InvestorID=U1 InstrumentID=14 QuoteRef=32 UserID=6 AskPrice=22.000000
  BidPrice=19.000000 AskVolume=23 BidVolume=20 RequestID=31 BusinessUnit=10 AskOpenCloseFlag=1
  BidOpenCloseFlag=0 AskHedgeFlag= BidHedgeFlag=1 QuoteLocalID=8 ExchangeID=X9 MemberID= ClientID=
  ExchangeInstrumentID= TraderID=6 InstallID=0 NotifySequence=151 SubmitStatus=5 TradingDay=20260105
  SettlementID=0 ExchangeQuoteID=143 InsertDate=47 InsertTime=27 CancelTime=128 QuoteStatus=5
  ClearingMemberID= SequenceNo=5 AskExchangeOrderID=25 BidExchangeOrderID=24 FrontID=3 SessionID=7
  UserProductInfo= StatusMsg= ActiveUserID= BrokerQuoteSequence=0 AskOrderRef=A54 BidOrderRef=B53
  ForQuoteNumber=42
)"},
    {16016, kCombAction, R"(
OnRtnCombAction
  BrokerID=B1 InvestorID=7 InstrumentID=14 15&16 CombActionRef=42 UserID=6 Direction=1 Volume=23
  CombDirection=9 HedgeFlag=4 ActionLocalID=10 ExchangeID=X11 MemberID= ClientID=12
  ExchangeInstrumentID=E14 15&16 TraderID= InstallID=0 ActionStatus=b NotifySequence=37 TradingDay=8
  SettlementID=0 SequenceNo=37 FrontID=3 SessionID=7 UserProductInfo=40 StatusMsg=34
)"},
    {16016, Push(16016, 55, golden::With(kCombActionFields, {{42, "42"}})), R"(
OnRtnCombAction
  BrokerID=B1 InvestorID=7 InstrumentID=14 15&16 CombActionRef=10 UserID=6 Direction=1 Volume=23
  CombDirection=9 HedgeFlag=4 ActionLocalID=10 ExchangeID=X11 MemberID= ClientID=12
  ExchangeInstrumentID=E14 15&16 TraderID= InstallID=0 ActionStatus=b NotifySequence=37 TradingDay=8
  SettlementID=0 SequenceNo=37 FrontID=6468 SessionID=57 UserProductInfo=40 StatusMsg=34
)"},
    {16016, Then(kCombAction, Push(16016, 55, {{19, "9"}, {20, "3"}, {30, "e"}, {42, "3#7#42"}, {54, "1"}}, 100)),
     R"(
OnRtnCombAction
  BrokerID=B1 InvestorID=7 InstrumentID=14 15&16 CombActionRef=42 UserID=6 Direction=1 Volume=23
  CombDirection=9 HedgeFlag=4 ActionLocalID=10 ExchangeID=X11 MemberID= ClientID=12
  ExchangeInstrumentID=E14 15&16 TraderID= InstallID=0 ActionStatus=c NotifySequence=137
  TradingDay=8 SettlementID=0 SequenceNo=37 FrontID=3 SessionID=7 UserProductInfo=40 StatusMsg=134
)"},
    {16017, kOptionCombAction, R"(
OnRtnCombAction
  BrokerID=B1 InvestorID=7 InstrumentID=14 CombInstrumentID=13 Leg1InstrumentID=21
  Leg2InstrumentID=22 Leg3InstrumentID=23 Leg4InstrumentID=24 CombActionRef=33 UserID=6
  Leg1Direction=0 Leg2Direction=1 Leg3Direction=0 Leg4Direction=1 Volume=20 CombDirection=9
  HedgeFlag=4 ActionLocalID=9 ExchangeID=X10 MemberID=11 ClientID= ExchangeInstrumentID=E14
  TraderID= InstallID=0 ActionStatus=b NotifySequence=37 TradingDay=8 SettlementID=0 SequenceNo=37
  FrontID=3 SessionID=7 UserProductInfo=31 StatusMsg=已经报入 StrategyID=60
)"},
    {16017, Push(16017, 61, golden::With(kOptionCombActionFields, {{33, "33"}})), R"(
OnRtnCombAction
  BrokerID=B1 InvestorID=7 InstrumentID=14 CombInstrumentID=13 Leg1InstrumentID=21
  Leg2InstrumentID=22 Leg3InstrumentID=23 Leg4InstrumentID=24 CombActionRef=9 UserID=6
  Leg1Direction=0 Leg2Direction=1 Leg3Direction=0 Leg4Direction=1 Volume=20 CombDirection=9
  HedgeFlag=4 ActionLocalID=9 ExchangeID=X10 MemberID=11 ClientID= ExchangeInstrumentID=E14
  TraderID= InstallID=0 ActionStatus=b NotifySequence=37 TradingDay=8 SettlementID=0 SequenceNo=37
  FrontID=6467 SessionID=6476 UserProductInfo=31 StatusMsg=已经报入 StrategyID=60
)"},
    {16017, Then(kOptionCombAction, Push(16017, 61, {{15, "9"}, {17, "3"}, {33, "3#7#33"}, {38, "e"}, {42, "0"},
                                                    {43, "1"}, {44, "0"}, {45, "1"}}, 100)), R"(
OnRtnCombAction
  BrokerID=B1 InvestorID=7 InstrumentID=14 CombInstrumentID=13 Leg1InstrumentID=21
  Leg2InstrumentID=22 Leg3InstrumentID=23 Leg4InstrumentID=24 CombActionRef=33 UserID=6
  Leg1Direction=0 Leg2Direction=1 Leg3Direction=0 Leg4Direction=1 Volume=20 CombDirection=9
  HedgeFlag=4 ActionLocalID=9 ExchangeID=X10 MemberID=11 ClientID= ExchangeInstrumentID=E14
  TraderID= InstallID=0 ActionStatus=c NotifySequence=137 TradingDay=8 SettlementID=0 SequenceNo=37
  FrontID=3 SessionID=7 UserProductInfo=31 StatusMsg=错误委托 StrategyID=60
)"},
    // Notices: instrument status of two instruments, exchange status, a
    // local instrument status, bank transfers and balance, a trading notice.
    {16006, Push(16006, 20, {{1, "1"}, {8, "6"}, {16, "I1,I2"}, {17, "T17[c]"}, {19, "5"}}), R"(
OnRtnInstrumentStatus
  ExchangeID=X11 Text1=12 Text2= InstrumentID=I1 InstrumentStatus=5 Number1=13 Text3=T17 Code1=c
OnRtnInstrumentStatus
  ExchangeID=X11 Text1=12 Text2= InstrumentID=I2 InstrumentStatus=5 Number1=13 Text3=T17 Code1=c
)"},
    {16006, Push(16006, 20, {{1, "1"}, {8, "2"}, {17, "T17[c]"}, {19, "3"}}), R"(
OnRtnInstrumentStatus
  ExchangeID=X11 Text1=12 Text2= InstrumentID= InstrumentStatus=1 Number1=13 Text3=T17 Code1=c
)"},
    {16006, Push(16006, 20, {{8, "6"}, {19, "3"}}), R"(
OnRtnInstrumentStatus
  ExchangeID=X18 Text1= Text2= InstrumentID= InstrumentStatus=1 Number1=0 Text3= Code1=1
)", kPushLocal},
    {16006, Push(16006, 18, {{1, "1"}, {8, "0"}, {13, "6"}, {16, BankParts("1")}, {17, "2"}}), R"(
OnRtnFromBankToFutureByFuture
  TradeCode=202001 BankID=P12 BankBranchID= BrokerID=B1 Text1= TradingDay=P6 Text2=P6 Text3=88
  Text4=P7 Number1=88 Code1= Number2=0 Text5= Code2= Text6= Code3= BankAccount=P4 BankPassword=
  AccountID=P2 Password= Number3=88 Number4=0 UserID=7 Code4= CurrencyID=USD Amount1=9.500000
  Amount2=0.000000 Code5= Amount3=0.000000 Amount4=0.000000 Text7=
  Text8=2026010577#2026010588#P2#P3#P4#P5#P Code6=c Text9= Code7= Text10= Text11= Code8= Code9=
  Text12= RequestID=0 Number5=0 Code10=
)"},
    {16006, Push(16006, 18, {{1, "1"}, {8, "0"}, {13, "6"}, {16, BankParts("5")}, {17, "2"}}), R"(
OnRtnQueryBankAccountMoneyByFuture
  TradeCode=204002 BankID=P12 BankBranchID= BrokerID=B1 Text1= TradingDay=P6 Text2=P6 Text3=77
  Text4=P7 Number1=77 Code1= Number2=0 Text5= Code2= Text6= Code3= BankAccount=P4 BankPassword=
  AccountID=P2 Password= Number3=77 Number4=0 UserID=7 Code4= CurrencyID=USD
  Text8=2026010577#2026010588#P2#P3#P4#P5#P Code6=m Text9= Code7= Text10= Text11= Code8= Code9=
  Text12= RequestID=0 Number5=0 Amount5=9.500000 Amount6=0.000000
)"},
    {16006, Push(16006, 18, {{1, "1"}, {7, "U1"}, {8, "0"}, {13, "9"}, {16, "N16"}, {17, "17:18:19:20"}}), R"(
OnRtnTradingNotice
  BrokerID=B1 InvestorID=U1 Text1=18:19:20 Content=N16 ShortNumber1=0 Number1=5
OnRtnTradingNotice
  BrokerID=B1 InvestorID=U1 Text1=18:19:20 Content= ShortNumber1=0 Number1=5
OnRtnQZTradingNotice
  BrokerID=B1 InvestorID=U1 Code1=9 Text1=15 Text2=N16 Text3=14 Text4=18:19:20 Number1=5 Code2=
OnRtnQZTradingNotice
  BrokerID=B1 InvestorID=U1 Code1=9 Text1=15 Text2= Text3=14 Text4=18:19:20 Number1=5 Code2=
)"},
    // A trading notice without text is told once, empty.
    {16006, Push(16006, 18, {{1, "1"}, {7, "U1"}, {8, "0"}, {13, "9"}, {16, ""}, {17, "17:18:19:20"}}), R"(
OnRtnTradingNotice
  BrokerID=B1 InvestorID=U1 Text1=18:19:20 Content= ShortNumber1=0 Number1=5
OnRtnQZTradingNotice
  BrokerID=B1 InvestorID=U1 Code1=9 Text1=15 Text2= Text3=14 Text4=18:19:20 Number1=5 Code2=
)"},
    // A session notice and a forced log-out end the session; so does a lost channel.
    {16006, Push(16006, 18, {{1, "1"}, {8, "1"}}), "OnFrontDisconnected 8194\n"},
    // With sequenced push a session notice of this session's own login (field 17) changes nothing.
    {16006, Push(16006, 18, {{1, "1"}, {8, "1"}, {17, "L17"}}), "", kPushServer, true},
    {16006, Push(16006, 18, {{1, "1"}, {8, "0"}, {13, "3"}, {15, "QHJYZX"}}), "OnFrontDisconnected 8196\n"},
    {kPushChannelLost, "", "OnFrontDisconnected 8194\n", 0},
    // A conditional-order notice, told to the conditional-order callback object.
    {16003, Push(16003, 15, {{8, "2"}, {12, "k"}}), R"(
OnRtnCOSNotice
  BrokerID=B1 InvestorID=6 Text1=7 Number1=5 Number2=9 Text2=13 Code1=k
)"},
};

// Runs one row. The test framework builds a new fixture for each parameter, so orders, quotes and
// calls left by one row cannot reach the next.
class PushGolden : public ::testing::TestWithParam<PushRow> {
 protected:
  void SetUp() override {
    session_ = host_.AddSession(1, 4);
    session_->SetSpi(&spi_);
    // The three extension spies are registered for every row, not just where a call on them is
    // expected, so a record sent to the wrong callback object shows up in the transcript.
    session_->SetCosSpi(&cos_);
    session_->SetOptionSpi(&option_);
    session_->SetVocSpi(&voc_);
    session_->Block().FrontID = 3;
    session_->Block().SessionID = 7;
    // Compared with field 17 of a session notice: with sequenced push the row carrying "L17" there
    // must leave the session alone, while the plain "17" of the row before it ends the session.
    std::strcpy(session_->Block().LoginText, "L17");
    SetTestLogin(dm());
    std::strcpy(dm().GetTradingDay()->TradingDay, "20260105");
    // Since a plain field holds its own index, an exchange number read from the wrong place still
    // finds an exchange, but one that names the mistake: X13 instead of X9. Seventy entries cover
    // the longest line, whose last index is 60. Updates with base 100 fall outside this range, and
    // their records show the exchange of the stage.
    for (int n = 1; n <= 70; ++n) {
      const std::string no = std::to_string(n);
      ASSERT_TRUE(AddTestExchange(dm(), no.c_str(), ("X" + no).c_str(), no.c_str()));
    }
    // Without these entries the ExchangeInstrumentID of the golden texts would have nothing to
    // come from.
    for (const auto& instrument : kInstruments) {
      SQZFInstrInfoField record;
      // Zeroes the members not set here, so the table gets no leftover stack content.
      std::memset(&record, 0, sizeof(record));
      std::strcpy(record.ExchangeID, instrument.first);
      std::strcpy(record.InstrumentID, instrument.second);
      // The "E" keeps the exchange's code different from the instrument's, so a handler that
      // copied InstrumentID instead of looking it up would fail.
      std::snprintf(record.ExchangeInstrumentID, sizeof(record.ExchangeInstrumentID), "E%s", instrument.second);
      ASSERT_TRUE(dm().GetInstrumentTable()->AddOrUpdate(record));
    }
  }
  CTraderDataMgr& dm() { return *session_->GetDataMgr(); }
  // Takes the number separately and does not read it from the line, because the lost-channel
  // record has an empty line and no field 3.
  void Dispatch(const std::string& line, int number, int requestId) {
    SQZFMsgField record = MakeRecord(1, number, line.c_str());
    record.RequestID = requestId;
    DispatchPush(host_, *session_, record);
  }

  // The callback objects are declared before host_ and session_. Members are destroyed in reverse
  // order, so the spies are still there while the session and the host go down.
  golden::TranscriptSpi spi_;
  CosSpy cos_;
  OptionSpy option_;
  VocSpy voc_;
  FakeHost host_;
  std::shared_ptr<FakeSession> session_;
};

// Plays the stage lines, marks where the four recorders stand, plays the last line and compares
// what was added with the golden text.
TEST_P(PushGolden, TellsTheProgramEveryFieldFromItsPlace) {
  const PushRow& row = GetParam();
  // Set before the stage is played, so that stage and last line run under the same mode.
  session_->Block().SequencedPush = row.sequenced ? 1 : 0;
  const std::vector<std::string> lines = golden::Lines(row.input);
  // Stops one short of the end. Writing the condition as i + 1 < size avoids size() - 1, which
  // would wrap around for an empty vector.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    CSList fields;
    fields.Parse(lines[i].c_str());
    // A stage line may have another number than the row, such as the 16002 order before a 16005
    // trade, so the number is read from its own field 3.
    Dispatch(lines[i], std::atoi(fields.GetAt(3)), kPushServer);
  }
  // Drops what the stage told the trader callback; otherwise a trade row would begin with the
  // OnRtnOrder of its stage.
  spi_.text.clear();
  // The extension logs are not cleared but measured, and the calls after these counts belong to
  // the last line.
  const std::size_t cosBefore = cos_.log.Calls().size(), optionBefore = option_.log.Calls().size(),
                    vocBefore = voc_.log.Calls().size();
  Dispatch(lines.back(), row.number, row.requestId);
  // Cuts a log down to the calls made after `before`. The copy from Calls() is kept in a variable
  // because both iterators must come from the same vector.
  const auto since = [](const CallLog& log, std::size_t before) {
    const std::vector<std::string> calls = log.Calls();
    return std::vector<std::string>(calls.begin() + static_cast<std::ptrdiff_t>(before), calls.end());
  };
  // Named variables, since their addresses are handed to Transcript below.
  const std::vector<std::string> cos = since(cos_.log, cosBefore), option = since(option_.log, optionBefore),
                                 voc = since(voc_.log, vocBefore);
  // The transcript is grouped by callback object, with the trader callback first, and is not in
  // order of time: the trading-notice row lists both OnRtnTradingNotice calls before the two
  // OnRtnQZTradingNotice calls. Passing row.input lets a failure show the line that caused it.
  golden::ExpectGolden(golden::Transcript(spi_, {&cos, &option, &voc}), row.golden, row.input);
}

INSTANTIATE_TEST_SUITE_P(Rows, PushGolden, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<PushRow>& info) {
                           // The index makes the name unique, as several rows share a number: the
                           // first two are 16002_row0 and 16002_row1. Test names must not repeat
                           // and may hold letters, digits and underscores.
                           return std::to_string(info.param.number) + "_row" + std::to_string(info.index);
                         });

}  // namespace
}  // namespace workers_test
