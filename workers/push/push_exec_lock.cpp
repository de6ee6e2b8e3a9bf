// The exercise-order and lock handler of the push dispatch: one push pair
// carries both; the kind field tells which table keeps the record and
// whether OnRtnExecOrder or OnRtnLock tells the program.
#include "session/fields/field_utils.h"
#include "workers/push/push_fields.h"
#include "session/queues/queue_post.h"

using namespace push_fields;

namespace {

// Read as a number, this field picks the table. Its first character is also stored, as it is for
// an exercise order's position direction and mapped for a lock's type.
constexpr int kKindField = 36;
constexpr int kFirstLockKind = 3;  // kinds below are exercise orders

// The fields both records have at the same names, from the same places.
template <typename Record>
void FillCommon(SPushContext& c, const CSList& f, const SRecordKey& key, char submitStatus, Record& r) {
  CTraderDataMgr& dm = c.dm;
  // A local copy that must live as long as tradingDay, which points into it.
  const SQZFLoginTimeField times = dm.GetLoginTimes();
  const char* tradingDay = times.TradingDay;
  FillLoginIds(dm, r.BrokerID, r.InvestorID);
  Text(r.UserID, f.GetAt(6), 15);
  r.Volume = Int(f, 13);
  r.RequestID = Int(f, 30);
  Text(r.BusinessUnit, f.GetAt(27), 20);
  Text(r.ExchangeID, ExchangeIdOf(dm, f.GetAt(9)).c_str());
  r.SubmitStatus = submitStatus;
  // KeepAndNotify sets the sequence only on known records, so a new one must get it here. Left at
  // 0, a repeat of the same push with a positive sequence would count as newer and be handled
  // again.
  r.NotifySequence = Int(f, 24);
  Text(r.TradingDay, tradingDay, 8);
  Text(r.InsertDate, tradingDay, 8);
  // Field 16 is preferred; field 17 is used only when 16 is empty.
  Text(r.InsertTime, IsEmptyField(f.GetAt(16)) ? f.GetAt(17) : f.GetAt(16), 8);
  Text(r.CancelTime, f.GetAt(20), 8);
  r.SequenceNo = Int(f, 5);
  // Must equal the values in the caller's probe, or the next push for this record would not find
  // it.
  r.FrontID = key.frontId;
  r.SessionID = key.sessionId;
  Text(r.UserProductInfo, f.GetAt(29), 10);
  Text(r.StatusMsg, CQZFApiDictMgr::CharToText(First(f, 11), EStatusTextMap::kOrderStatusText), 255);
  Text(r.ActiveUserID, f.GetAt(19), 15);
}

// What a later push changes in a known record of either kind.
template <typename Record>
void UpdateCommon(const CSList& f, char submitStatus, Record& r) {
  // The key, the instrument and the insert time are not touched here: they stay as the first push
  // set them.
  r.Volume = Int(f, 13);
  r.SubmitStatus = submitStatus;
  Text(r.StatusMsg, CQZFApiDictMgr::CharToText(First(f, 11), EStatusTextMap::kOrderStatusText), 255);
  Text(r.CancelTime, f.GetAt(20), 8);
}

bool HandleExecOrder(SPushContext& c, const CSList& f, const SRecordKey& key, char submitStatus) {
  const CVarneObluExecOrderField probe = KeyProbe(key, &CVarneObluExecOrderField::ExecOrderRef);
  auto update = [&](CVarneObluExecOrderField& r) {
    UpdateCommon(f, submitStatus, r);
    Text(r.ExchangeExecOrderID, f.GetAt(14), 20);
    r.ExecResult = Code(f, 11, ECodeMap::kExerciseResultToApi);
    r.PositionDirection = First(f, kKindField);
  };
  auto fill = [&](CVarneObluExecOrderField& r) {
    // Has to run before the GetExchangeInstID lookup below, which needs the ExchangeID set in it
    // as well as the InstrumentID.
    FillCommon(c, f, key, submitStatus, r);
    Text(r.InstrumentID, f.GetAt(10), 80);
    Text(r.ExecOrderRef, key.orderRef);
    r.OpenCloseFlag = '\0';
    r.HedgeFlag = Code(f, 12, ECodeMap::kHedgeFlagToApi);
    r.PositionDirection = First(f, kKindField);
    r.ExerciseFlag = Code(f, 38, ECodeMap::kExerciseFlagToApi);
    r.SecondExerciseFlag = Code(f, 39, ECodeMap::kSecondExerciseFlagToApi);
    r.ActionType = First(f, 40);
    Text(r.ExecOrderLocalID, f.GetAt(8), 12);
    Text(r.ClientID, f.GetAt(15), 10);
    Text(r.ExchangeInstrumentID, c.dm.GetExchangeInstID(r.ExchangeID, r.InstrumentID).c_str(), 30);
    Text(r.ExchangeExecOrderID, f.GetAt(14), 20);
    r.ExecResult = Code(f, 11, ECodeMap::kExerciseResultToApi);
  };
  auto notify = [&](const CVarneObluExecOrderField& r) {
    // The callback gets a copy that lives until this lambda returns, so what the program writes
    // into it does not reach the caller's record.
    CVarneObluExecOrderField copy = r;
    c.session.CallTrader("OnRtnExecOrder", [&](auto& spi) { spi.OnRtnExecOrder(&copy); },
                         [&] { c.host.Trace().OnRtnExecOrder_Log(&copy); });
  };
  // With sequence 7 stored, a push carrying 7 or less returns false, without a store or a
  // callback; one carrying 8 runs update and leaves 8 as the stored sequence.
  return KeepAndNotify(c, *c.dm.GetExecOrderTable(), "ExecOrder", probe, Int(f, 24), update, fill, notify);
}

bool HandleLock(SPushContext& c, const CSList& f, const SRecordKey& key, char submitStatus) {
  const CVarneObluLockField probe = KeyProbe(key, &CVarneObluLockField::LockRef);
  auto update = [&](CVarneObluLockField& r) {
    UpdateCommon(f, submitStatus, r);
    Text(r.ExchangeLockID, f.GetAt(14), 20);
    r.LockStatus = Code(f, 11, ECodeMap::kStatusClassToApi);
  };
  auto fill = [&](CVarneObluLockField& r) {
    FillCommon(c, f, key, submitStatus, r);
    // A lock's instrument comes from field 37, an exercise order's from field 10.
    Text(r.InstrumentID, f.GetAt(37), 80);
    Text(r.LockRef, key.orderRef);
    r.LockType = Code(f, kKindField, ECodeMap::kLockTypeToApi);
    Text(r.LockLocalID, f.GetAt(8), 12);
    Text(r.MemberID, f.GetAt(15), 10);
    Text(r.ExchangeInstrumentID, c.dm.GetExchangeInstID(r.ExchangeID, r.InstrumentID).c_str(), 30);
    Text(r.ExchangeLockID, f.GetAt(14), 20);
    r.LockStatus = Code(f, 11, ECodeMap::kStatusClassToApi);
  };
  auto notify = [&](const CVarneObluLockField& r) {
    CVarneObluLockField copy = r;
    c.session.CallTrader("OnRtnLock", [&](auto& spi) { spi.OnRtnLock(&copy); },
                         [&] { c.host.Trace().OnRtnLock_Log(&copy); });
  };
  return KeepAndNotify(c, *c.dm.GetLockTable(), "Lock", probe, Int(f, 24), update, fill, notify);
}

}  // namespace

bool HandleExecOrderPush(SPushContext& c) {
  CSList f;
  f.Parse(c.record.Text);
  // "1#2#15" in field 31 gives front 1, session 2 and reference "15". Without exactly three parts,
  // the front and session become hashes of fields 9 and 27 and the reference is field 8.
  const SRecordKey key = ParseRecordKey(f, 31, 9, 27, 8);
  // Comes before the sequence check in KeepAndNotify, so a push that is then ignored as already
  // seen gets here too.
  c.dm.UpdateOrderRef('0', key.frontId, key.sessionId, key.orderRef, "", "", nullptr, /*fromPush=*/true);
  // The same status character goes through a different map for each push number: the cancel map
  // for 16013, the insert map for 16012.
  const char submitStatus = Code(f, 11, c.record.FunctionNo == kPushExecOrderAction ? ECodeMap::kSubmitStatusCancelToApi : ECodeMap::kSubmitStatusInsertToApi);
  // Kind 2 goes to the exercise-order table, kind 3 to the lock table. Either result is the save
  // flag that DispatchPush passes to ShouldSavePush.
  if (Int(f, kKindField) < kFirstLockKind) return HandleExecOrder(c, f, key, submitStatus);
  return HandleLock(c, f, key, submitStatus);
}
