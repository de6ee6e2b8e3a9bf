// The record handlers of the push dispatch beyond orders and trades:
// exercise orders and locks, quotes and both kinds of combination action.
// Each keeps its table by the record's key, tells the program of a record
// once per newer notify sequence and hands the dispatch its save flag.
#include <gtest/gtest.h>

#include <optional>

#include <functional>

#include "session/dicts/dict_mgr.h"
#include "session/fields/field_utils.h"
#include "tests/workers/push/push_more_spi.h"

namespace workers_test {
namespace {

// An exercise-order (kind below 3) or lock push of record "3#7#<ref>".
Line ExecPush(const std::string& ref, int notifySequence, const char* kind = "0", const char* fn = "16012") {
  // Fields are numbered from 0 and the highest one set is 40, hence 41 fields. Callers override
  // single fields by chaining further Set calls on the returned line, so a value given here is
  // only a default for the tests.
  Line l(41);
  l.Set(0, "B").Set(1, "2").Set(2, "0,5/0,0").Set(3, fn).Set(5, "11").Set(6, "trader1").Set(8, "L" + ref);
  // Field 10 names the option contract an exercise order acts on, while field 37 names the
  // instrument of a lock. The two texts differ on purpose, so a handler reading the wrong one is
  // caught.
  l.Set(9, "F1").Set(10, "cu2501C70000").Set(11, "a").Set(12, "1").Set(13, "4").Set(14, "SYS" + ref);
  // Field 16 stays unset so that the insert time has to come from field 17. The notify sequence
  // sits in field 24 for this record kind; the other builders put it elsewhere.
  l.Set(15, "C1").Set(17, "09:30:07").Set(19, "actor").Set(20, "").Set(24, std::to_string(notifySequence));
  l.Set(27, "BU1").Set(29, "prod").Set(30, "42").Set(31, "3#7#" + ref).Set(36, kind).Set(37, "cu2501");
  l.Set(38, "1").Set(39, "1").Set(40, "x");
  return l;
}

// A quote push of record "3#7#<ref>" with both side references.
Line QuotePush(const std::string& ref, int notifySequence) {
  // The notify sequence is in field 51 and the record key in field 32. Fields 18 to 20 describe
  // the bid (open/close flag, price, volume) and fields 21 to 23 the ask, with different values on
  // each side so that swapped sides show up.
  Line l(55);
  l.Set(0, "B").Set(3, "16014").Set(5, "13").Set(6, "trader1").Set(8, "L" + ref).Set(9, "F1").Set(10, "BU1");
  l.Set(11, "a").Set(14, "cu2501").Set(18, "0").Set(19, "70010.5").Set(20, "2").Set(21, "1").Set(22, "70020.5");
  l.Set(23, "3").Set(24, "BIDSYS").Set(25, "ASKSYS").Set(27, "09:31:00").Set(31, "43").Set(32, "3#7#" + ref);
  l.Set(42, "FQ1").Set(43, "QSYS" + ref).Set(47, "20260105").Set(51, std::to_string(notifySequence));
  // Field 53 refers to the bid order and field 54 to the ask order. Both references are larger
  // than the quote's own 23, which lets a test see that the session's largest reference takes the
  // sides into account.
  l.Set(53, "3#7#31").Set(54, "3#7#30");
  return l;
}

// A combination-action push of record "3#7#<ref>".
Line CombActionPush(const std::string& ref, int notifySequence) {
  // Here the local id is in field 10, the exchange in field 11 and the key in field 42. The option
  // variant below shifts all three, so the layouts cannot be exchanged, although both carry the
  // notify sequence in field 37.
  Line l(55);
  l.Set(0, "B").Set(3, "16016").Set(6, "trader1").Set(7, "inv1").Set(8, "20260105").Set(10, "L" + ref);
  l.Set(11, "F1").Set(12, "C1").Set(14, "SPD").Set(15, "cu2501").Set(16, "cu2502").Set(19, "0").Set(20, "1");
  l.Set(23, "2").Set(30, "a").Set(34, "done").Set(37, std::to_string(notifySequence)).Set(40, "prod");
  l.Set(42, "3#7#" + ref).Set(54, "0");
  return l;
}

// An option combination-action push of record "3#7#<ref>".
Line OptionCombActionPush(const std::string& ref, int notifySequence) {
  // The highest field set is 60, the strategy id, so the line needs 61 fields. The local id is in
  // field 9, the exchange in field 10 and the key in field 33.
  Line l(61);
  l.Set(0, "B").Set(3, "16017").Set(6, "trader1").Set(7, "inv1").Set(8, "20260105").Set(9, "L" + ref);
  l.Set(10, "F1").Set(11, "M9").Set(13, "STRD").Set(14, "io2501").Set(15, "0").Set(17, "1").Set(20, "6");
  l.Set(21, "io2501-C-4000").Set(22, "io2501-P-4000").Set(33, "3#7#" + ref);
  l.Set(37, std::to_string(notifySequence)).Set(38, "a").Set(42, "0").Set(43, "1").Set(60, "strategy9");
  return l;
}

// Looks a record up by key alone: a zeroed probe gets only the reference, front id and session id,
// and the table's Find does the rest. N is deduced from the member pointer, so one helper serves
// reference fields of different sizes. The defaults 3 and 7 match the "3#7#<ref>" keys made by the
// builders.
template <typename Record, typename Table, std::size_t N>
std::optional<Record> Stored(Table* table, char (Record::*ref)[N], const char* value, int frontId = 3,
                             int sessionId = 7) {
  Record probe;
  std::memset(&probe, 0, sizeof(probe));
  // The limit of N - 1 leaves the last byte as the memset set it, so the reference stays
  // terminated.
  SafeStrCopy(probe.*ref, value, N - 1);
  probe.FrontID = frontId;
  probe.SessionID = sessionId;
  Record out;
  if (table->Find(probe, &out)) return out;
  return std::nullopt;
}

// Runs the same four pushes through each record kind and compares callbacks, trace lines and flow
// saves. Sequences 4 and 6 are news; the second 6 is a repeat and 5 is older, so both must leave
// no callback, trace line or saved record.
TEST_F(MorePushTest, EachRecordIsToldOncePerNewerNotifySequenceAndSavedOnlyThen) {
  const struct Case {
    const char* name;
    std::function<Line(int)> push;
    const char* told;        // the callback's name; "" when none is made
    const char* traceLine;   // "" when the record has no trace line
  } cases[] = {
      {"exercise order", [](int n) { return ExecPush("21", n); }, "OnRtnExecOrder", "OnRtnExecOrder_Log"},
      {"lock", [](int n) { return ExecPush("22", n, "3"); }, "OnRtnLock", "OnRtnLock_Log"},
      {"quote", [](int n) { return QuotePush("23", n); }, "OnRtnQuote", ""},
      {"combination action", [](int n) { return CombActionPush("24", n); }, "OnRtnCombAction",
       "OnRtnCombAction_Log"},
      // The option callback object is never registered: only the trace tells.
      {"option combination action", [](int n) { return OptionCombActionPush("25", n); }, "",
       "OnRtnCombAction_Log(option)"},
  };
  // The tables are not cleared between cases. Each case therefore has its own reference, 21 to 25,
  // and its first push always finds no earlier state.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    more_.names.clear();
    // The trace keeps growing over the cases, so its length is remembered here and only the lines
    // added after it are compared.
    const std::size_t traceBefore = host_.trace.Lines().size();
    // Empties the flow queue first, so that the count after the first step covers that step alone.
    Drain(kQueueFlow);
    const struct Step {
      int notifySequence;
      bool told;
    } steps[] = {{4, true}, {6, true}, {6, false}, {5, false}};
    std::vector<std::string> expectedNames;
    std::vector<std::string> expectedTrace;
    for (const Step& s : steps) {
      Dispatch(c.push(s.notifySequence));
      // Draining after every push ties the save to that very push; a total at the end could hide a
      // repeat saved in place of a newer record.
      EXPECT_EQ(Drain(kQueueFlow).size(), s.told ? 1u : 0u) << "sequence " << s.notifySequence;
      if (s.told && c.told[0] != '\0') expectedNames.push_back(c.told);
      if (s.told && c.traceLine[0] != '\0') expectedTrace.push_back(c.traceLine);
    }
    EXPECT_EQ(more_.names, expectedNames);
    const std::vector<std::string> trace = host_.trace.Lines();
    EXPECT_EQ(std::vector<std::string>(trace.begin() + static_cast<long>(traceBefore), trace.end()), expectedTrace);
  }
  // The tables hold the latest state, under the key of the push.
  const auto exec = Stored(dm().GetExecOrderTable(), &CVarneObluExecOrderField::ExecOrderRef, "21");
  const auto lock = Stored(dm().GetLockTable(), &CVarneObluLockField::LockRef, "22");
  const auto quote = Stored(dm().GetQuoteTable(), &CVarneObluQuoteField::QuoteRef, "23");
  const auto comb = Stored(dm().GetCombActionTable(), &CVarneObluCombActionField::CombActionRef, "24");
  const auto option = Stored(dm().GetQZCombActionTable(), &CQZCombActionField::CombActionRef, "25");
  // Stops the test here if a record was not found, because the checks below dereference the
  // optionals.
  ASSERT_TRUE(exec && lock && quote && comb && option);
  // The last push carried 5, so a 6 here shows that the older push did not overwrite the stored
  // state.
  EXPECT_EQ(exec->NotifySequence, 6);
  EXPECT_EQ(lock->NotifySequence, 6);
  EXPECT_EQ(quote->NotifySequence, 6);
  EXPECT_EQ(comb->NotifySequence, 6);
  EXPECT_EQ(option->NotifySequence, 6);
  // Four pushes of order 21 made one entry, and the lock, pushed under the same function number
  // 16012, did not land in this table.
  EXPECT_EQ(dm().GetExecOrderTable()->Count(), 1u);
}

// Kinds 2 and 3 are the two sides of the boundary: below 3 the record is an exercise order, from 3
// on a lock.
TEST_F(MorePushTest, KindFieldTellsExerciseOrdersFromLocks) {
  const struct {
    const char* kind;
    bool lock;
  } cases[] = {{"0", false}, {"2", false}, {"3", true}, {"7", true}};
  int ref = 40;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("kind ") + c.kind);
    more_.names.clear();
    // The reference grows before use, giving 41 to 44. A fresh record each time makes sequence 1
    // news in every case.
    Dispatch(ExecPush(std::to_string(++ref), 1, c.kind));
    EXPECT_EQ(more_.names, std::vector<std::string>{c.lock ? "OnRtnLock" : "OnRtnExecOrder"});
  }
}

TEST_F(MorePushTest, ExerciseOrderAndLockTakeTheirFieldsAndLaterChanges) {
  // Function number 16013 makes the handler translate the submit status with the cancel map; the
  // later push uses the default 16012 and so the insert map.
  Dispatch(ExecPush("21", 4, "1", "16013"));
  ASSERT_EQ(more_.execOrders.size(), 1u);
  const CVarneObluExecOrderField& e = more_.execOrders[0];
  // The push holds neither this broker nor the investor below, so both come from outside it.
  // Combination actions differ: their investor is read from field 7.
  EXPECT_STREQ(e.BrokerID, "9999");
  EXPECT_STREQ(e.InvestorID, "u001");
  EXPECT_STREQ(e.InstrumentID, "cu2501C70000");
  EXPECT_STREQ(e.ExecOrderRef, "21");
  EXPECT_STREQ(e.ExecOrderLocalID, "L21");
  EXPECT_STREQ(e.ExchangeID, "SHFE");
  EXPECT_STREQ(e.ClientID, "C1");
  EXPECT_STREQ(e.ExchangeExecOrderID, "SYS21");
  EXPECT_STREQ(e.BusinessUnit, "BU1");
  EXPECT_STREQ(e.InsertTime, "09:30:07");  // f16 empty: f17
  // No field set by ExecPush holds this date, so it is not read from the push.
  EXPECT_STREQ(e.InsertDate, "20260105");
  EXPECT_STREQ(e.ActiveUserID, "actor");
  EXPECT_EQ(e.Volume, 4);
  EXPECT_EQ(e.RequestID, 42);
  EXPECT_EQ(e.SequenceNo, 11);
  EXPECT_EQ(e.PositionDirection, '1');
  EXPECT_EQ(e.ActionType, 'x');
  EXPECT_EQ(e.HedgeFlag, CQZFApiDictMgr::ConvertChar('1', ECodeMap::kHedgeFlagToApi));
  EXPECT_EQ(e.SubmitStatus, CQZFApiDictMgr::ConvertChar('a', ECodeMap::kSubmitStatusCancelToApi));  // 16013
  EXPECT_STREQ(e.StatusMsg, CQZFApiDictMgr::CharToText('a', EStatusTextMap::kOrderStatusText));

  // A later push changes the volume and the state, not the identity.
  Dispatch(ExecPush("21", 5, "2").Set(13, "3").Set(10, "other").Set(14, "SYS99").Set(20, "10:00:00"));
  // The changed instrument in field 10 is ignored, yet the exchange's order id counts as state and
  // moves from SYS21 to SYS99. The position direction follows the kind field, here from 1 to 2.
  ASSERT_EQ(more_.execOrders.size(), 2u);
  const CVarneObluExecOrderField& later = more_.execOrders[1];
  EXPECT_EQ(later.Volume, 3);
  EXPECT_STREQ(later.InstrumentID, "cu2501C70000");
  EXPECT_STREQ(later.ExchangeExecOrderID, "SYS99");
  EXPECT_STREQ(later.CancelTime, "10:00:00");
  EXPECT_EQ(later.PositionDirection, '2');
  EXPECT_EQ(later.SubmitStatus, CQZFApiDictMgr::ConvertChar('a', ECodeMap::kSubmitStatusInsertToApi));  // 16012

  Dispatch(ExecPush("22", 4, "5").Set(9, "unknown"));
  ASSERT_EQ(more_.locks.size(), 1u);
  const CVarneObluLockField& l = more_.locks[0];
  EXPECT_STREQ(l.InstrumentID, "cu2501");  // a lock names its instrument in f37
  EXPECT_STREQ(l.LockRef, "22");
  EXPECT_EQ(l.LockType, CQZFApiDictMgr::ConvertChar('5', ECodeMap::kLockTypeToApi));
  EXPECT_EQ(l.LockStatus, CQZFApiDictMgr::ConvertChar('a', ECodeMap::kStatusClassToApi));
  EXPECT_STREQ(l.ExchangeLockID, "SYS22");
  // An unknown exchange number leaves the exchange empty; the lock is still kept and told.
  EXPECT_STREQ(l.ExchangeID, "");
  EXPECT_STREQ(l.ExchangeInstrumentID, "");
  EXPECT_TRUE(Stored(dm().GetLockTable(), &CVarneObluLockField::LockRef, "22"));
}

// Covers a key that is plain text, one with two parts instead of three, and empty ones. In each
// case the local id becomes the reference, and hashes of two texts stand in for front and session
// id.
TEST_F(MorePushTest, RecordsWithoutKeyFieldAreKeyedByHashesOfTheirTexts) {
  const struct {
    const char* name;
    Line push;
    // Each case searches a different table and record type, so the lookup is wrapped in a function
    // and runs only after the push was dispatched.
    std::function<bool()> found;
  } cases[] = {
      {"exercise order", ExecPush("21", 1).Set(31, "x"),
       [&] {
         return Stored(dm().GetExecOrderTable(), &CVarneObluExecOrderField::ExecOrderRef, "L21", BKDRHash("F1"),
                       BKDRHash("BU1")).has_value();
       }},
      {"quote", QuotePush("23", 1).Set(32, "1#2"),
       [&] {
         return Stored(dm().GetQuoteTable(), &CVarneObluQuoteField::QuoteRef, "L23", BKDRHash("F1"),
                       BKDRHash("BU1")).has_value();
       }},
      {"combination action", CombActionPush("24", 1).Set(42, "").Set(9, "S1"),
       [&] {
         // Combination actions hash field 9 for the session part, and the option variant below
         // hashes field 19, instead of a business unit. The builders leave both unset, so the
         // cases fill them in.
         return Stored(dm().GetCombActionTable(), &CVarneObluCombActionField::CombActionRef, "L24",
                       BKDRHash("F1"), BKDRHash("S1")).has_value();
       }},
      {"option combination action", OptionCombActionPush("25", 1).Set(33, "").Set(19, "S9"),
       [&] {
         return Stored(dm().GetQZCombActionTable(), &CQZCombActionField::CombActionRef, "L25", BKDRHash("F1"),
                       BKDRHash("S9")).has_value();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Dispatch(c.push);
    EXPECT_TRUE(c.found());
  }
}

TEST_F(MorePushTest, QuoteTakesBothSidesAndItsOrderReferences) {
  Dispatch(QuotePush("23", 4));
  ASSERT_EQ(more_.quotes.size(), 1u);
  const CVarneObluQuoteField& q = more_.quotes[0];
  EXPECT_STREQ(q.QuoteRef, "23");
  EXPECT_DOUBLE_EQ(q.AskPrice, 70020.5);
  EXPECT_DOUBLE_EQ(q.BidPrice, 70010.5);
  EXPECT_EQ(q.AskVolume, 3);
  EXPECT_EQ(q.BidVolume, 2);
  EXPECT_EQ(q.RequestID, 43);
  EXPECT_EQ(q.AskOpenCloseFlag, CQZFApiDictMgr::ConvertChar('1', ECodeMap::kOpenCloseToApi));
  EXPECT_EQ(q.BidOpenCloseFlag, CQZFApiDictMgr::ConvertChar('0', ECodeMap::kOpenCloseToApi));
  EXPECT_EQ(q.BidHedgeFlag, '1');
  EXPECT_STREQ(q.ExchangeID, "SHFE");
  EXPECT_STREQ(q.ExchangeQuoteID, "QSYS23");
  EXPECT_STREQ(q.AskExchangeOrderID, "ASKSYS");
  EXPECT_STREQ(q.BidExchangeOrderID, "BIDSYS");
  EXPECT_STREQ(q.AskOrderRef, "30");
  EXPECT_STREQ(q.BidOrderRef, "31");
  EXPECT_STREQ(q.ForQuoteNumber, "FQ1");
  EXPECT_EQ(q.QuoteStatus, CQZFApiDictMgr::ConvertChar('a', ECodeMap::kOrderStatusToApi));
  // The session's largest reference follows the quote's own and its sides'.
  EXPECT_EQ(dm().GetMaxOrderRef(), "31");

  // A side reference that is not "front#session#ref" is left empty.
  Dispatch(QuotePush("24", 1).Set(54, "30"));
  // The malformed side reference costs only that one field: the quote is still told to the
  // program.
  ASSERT_EQ(more_.quotes.size(), 2u);
  EXPECT_STREQ(more_.quotes[1].AskOrderRef, "");
}

TEST_F(MorePushTest, CombinationActionsTakeTheirLegsAndStatus) {
  Dispatch(CombActionPush("24", 4));
  ASSERT_EQ(more_.combActions.size(), 1u);
  const CVarneObluCombActionField& a = more_.combActions[0];
  EXPECT_STREQ(a.BrokerID, "9999");
  EXPECT_STREQ(a.InvestorID, "inv1");
  // The name is put together from fields 14, 15 and 16, with a space after the first and "&"
  // between the legs.
  EXPECT_STREQ(a.InstrumentID, "SPD cu2501&cu2502");
  EXPECT_STREQ(a.TradingDay, "20260105");
  EXPECT_STREQ(a.ClientID, "C1");
  EXPECT_STREQ(a.StatusMsg, "done");
  EXPECT_EQ(a.Volume, 2);
  EXPECT_EQ(a.CombDirection, '0');
  EXPECT_EQ(a.ActionStatus, CQZFApiDictMgr::ConvertChar('a', ECodeMap::kStatusClassToApi));
  Dispatch(CombActionPush("24", 5).Set(34, "later").Set(23, "9"));
  ASSERT_EQ(more_.combActions.size(), 2u);
  EXPECT_STREQ(more_.combActions[1].StatusMsg, "later");
  EXPECT_EQ(more_.combActions[1].Volume, 2);  // only the state follows a later push

  Dispatch(OptionCombActionPush("25", 4));
  // No callback reports option combination actions, so the result is read from the table.
  const auto o = Stored(dm().GetQZCombActionTable(), &CQZCombActionField::CombActionRef, "25");
  ASSERT_TRUE(o);
  // Unlike the plain combination action, the strategy code is kept by itself and the legs go to
  // fields of their own.
  EXPECT_STREQ(o->CombInstrumentID, "STRD");
  EXPECT_STREQ(o->Leg1InstrumentID, "io2501-C-4000");
  EXPECT_STREQ(o->Leg2InstrumentID, "io2501-P-4000");
  EXPECT_STREQ(o->StrategyID, "strategy9");
  EXPECT_STREQ(o->MemberID, "M9");
  EXPECT_EQ(o->Volume, 6);
  EXPECT_EQ(o->Leg2Direction, CQZFApiDictMgr::ConvertChar('1', ECodeMap::kDirectionToApi));
  EXPECT_EQ(o->HedgeFlag, CQZFApiDictMgr::ConvertChar('1', ECodeMap::kHedgeFlagToApi));
  EXPECT_STREQ(o->StatusMsg, CQZFApiDictMgr::CharToText('a', EStatusTextMap::kOrderStatusText));
}

}  // namespace
}  // namespace workers_test
