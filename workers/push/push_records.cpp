// The order and trade handlers of the push dispatch: they keep the order
// and trade tables of the session and raise OnRtnOrder and OnRtnTrade.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "comm/slist.h"
#include "runtime/api_log.h"
#include "runtime/text_utils.h"
#include "session/dicts/dict_mgr.h"
#include "session/fields/field_utils.h"
#include "workers/push/push_dispatch.h"
#include "workers/push/push_fields.h"
#include "session/queues/queue_post.h"

namespace {

using namespace push_fields;
using OrderKey = SRecordKey;
const auto ParseOrderKey = &ParseRecordKey;


bool IsForcedClose(const char* text) {
  std::string value(text != nullptr ? text : "");
  const auto first = value.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  value = value.substr(first, value.find_last_not_of(' ') - first + 1);
  return value == "强平";
}

void NotifyOrder(SPushContext& c, const CVarneObluOrderField& order) {
  CVarneObluOrderField copy = order;
  c.session.CallTrader("OnRtnOrder", [&](auto& spi) { spi.OnRtnOrder(&copy); },
                       [&] { c.host.Trace().OnRtnOrder_Log(&copy); });
}

void StoreOrder(CTraderDataMgr& dm, const CVarneObluOrderField& order) {
  if (!dm.GetOrderTable()->AddOrUpdate(order)) ApiLog().Write(1, "Bad_alloc warning:%s", "Order");
}

// A new order from its push line, into a zeroed record.
void FillNewOrder(SPushContext& c, const CSList& f, const OrderKey& key, char submitStatus,
                  CVarneObluOrderField* o) {
  CTraderDataMgr& dm = c.dm;
  const SQZFLoginTimeField times = dm.GetLoginTimes();
  const char* tradingDay = times.TradingDay;
  FillLoginIds(dm, o->BrokerID, o->InvestorID);
  Text(o->InstrumentID, f.GetAt(11), 80);
  Text(o->OrderRef, key.orderRef);
  Text(o->UserID, f.GetAt(6), 15);
  o->PriceType = Code(f, 43, ECodeMap::kPriceTypeToApi);
  o->Direction = Code(f, 15, ECodeMap::kDirectionToApi);
  o->OpenCloseFlags[0] = Code(f, 17, ECodeMap::kOpenCloseToApi);
  o->HedgeFlags[0] = Code(f, 19, ECodeMap::kHedgeFlagToApi);
  o->LimitPrice = Double(f, 22);
  o->Volume = Int(f, 21);
  o->ValidityType = Code(f, 44, ECodeMap::kTimeConditionToApi);
  o->FillCondition = Code(f, 44, ECodeMap::kVolumeConditionToApi);
  o->MinFillVolume = Int(f, 52);
  o->TriggerCondition = Code(f, 43, ECodeMap::kTriggerConditionToApi);
  o->TriggerPrice = Double(f, 45);
  o->ForcedCloseReason = '0';
  Text(o->BusinessUnit, f.GetAt(41), 20);
  o->RequestID = Int(f, 48);
  Text(o->OrderLocalID, f.GetAt(8), 12);
  Text(o->ExchangeID, ExchangeIdOf(dm, f.GetAt(9)).c_str());
  Text(o->ClientID, f.GetAt(27), 10);
  Text(o->ExchangeInstrumentID, dm.GetExchangeInstID(o->ExchangeID, o->InstrumentID).c_str(), 30);
  o->SubmitStatus = submitStatus;
  o->NotifySequence = Int(f, 38);
  Text(o->TradingDay, tradingDay, 8);
  Text(o->ExchangeOrderID, f.GetAt(26), 20);
  o->OrderSource = '0';
  o->OrderStatus = Code(f, 13, ECodeMap::kOrderStatusToApi);
  o->OrderType = Int(f, 53) == 1 ? '1' : '0';
  o->VolumeTraded = Int(f, 23);
  o->VolumeRemaining = Int(f, 25);
  Text(o->InsertDate, tradingDay, 8);
  Text(o->InsertTime, IsEmptyField(f.GetAt(29)) ? f.GetAt(30) : f.GetAt(29), 8);
  Text(o->ActiveTime, f.GetAt(46), 8);
  Text(o->CancelTime, f.GetAt(33), 8);
  o->SequenceNo = Int(f, 5);
  o->FrontID = key.frontId;
  o->SessionID = key.sessionId;
  Text(o->UserProductInfo, f.GetAt(47), 10);
  Text(o->StatusMsg, f.GetAt(14), 255);
  o->UserForcedClose = IsForcedClose(f.GetAt(18)) ? 1 : 0;
  o->BrokerOrderSequence = 0;
}

}  // namespace

namespace {

// What a push may change in an order the session already knows.
struct SOrderUpdate {
  int sequenceNo = 0;
  const char* exchangeOrderId = "";
  char orderStatus = 0;
  char submitStatus = 0;
  const char* statusMsg = "";
  int volumeTraded = 0;
  int volumeRemaining = 0;
  const char* cancelTime = "";
};

// The steps both order handlers share, those of every kept record (see
// KeepAndNotify), with one addition for the notice made locally from an
// insert's answer. Without sequenced push that notice carries no sequence,
// and whether it or the front's own acceptance push is handled first is a
// race; when the front's push only repeats what the local notice already
// told the program, the table takes its details silently so the program
// hears of the acceptance once either way. `more` changes what only one
// kind of order changes; `fill` makes a new order whole.
template <typename More, typename Fill>
bool KeepOrder(SPushContext& c, const OrderKey& key, int notifySequence, const SOrderUpdate& u, More more,
               Fill fill) {
  c.dm.UpdateOrderRef('0', key.frontId, key.sessionId, key.orderRef, "", "", nullptr, /*fromPush=*/true);
  const bool plainFrontPush = !c.dm.IsSequencedPush() && c.record.RequestID != kPushLocal;
  bool repeatsLocalNotice = false;
  const auto update = [&](CVarneObluOrderField& order) {
    const bool firstSeenLocally = plainFrontPush && order.NotifySequence == 0;
    const char status = order.OrderStatus;
    const char submit = order.SubmitStatus;
    const int traded = order.VolumeTraded;
    const int remaining = order.VolumeRemaining;
    order.SequenceNo = u.sequenceNo;
    Text(order.ExchangeOrderID, u.exchangeOrderId, 20);
    order.OrderSource = '0';
    order.OrderStatus = u.orderStatus;
    order.SubmitStatus = u.submitStatus;
    order.VolumeTraded = u.volumeTraded;
    order.VolumeRemaining = u.volumeRemaining;
    Text(order.StatusMsg, u.statusMsg, 255);
    Text(order.CancelTime, u.cancelTime, 8);
    more(order);
    repeatsLocalNotice = firstSeenLocally && order.OrderStatus == status && order.SubmitStatus == submit &&
                         order.VolumeTraded == traded && order.VolumeRemaining == remaining;
  };
  const auto notify = [&](const CVarneObluOrderField& order) {
    if (!repeatsLocalNotice) NotifyOrder(c, order);
  };
  return KeepAndNotify(c, *c.dm.GetOrderTable(), "Order", KeyProbe(key, &CVarneObluOrderField::OrderRef),
                       notifySequence, update, fill, notify);
}

// A new combination order from its push line, into a zeroed record.
void FillNewCombOrder(SPushContext& c, const CSList& f, const OrderKey& key, char submitStatus,
                      CVarneObluOrderField* o) {
  CTraderDataMgr& dm = c.dm;
  const SQZFLoginTimeField times = dm.GetLoginTimes();
  const char* tradingDay = times.TradingDay;
  FillLoginIds(dm, o->BrokerID, o->InvestorID);
  std::snprintf(o->InstrumentID, sizeof(o->InstrumentID), "%s %s&%s", f.GetAt(29), f.GetAt(36), f.GetAt(37));
  Text(o->OrderRef, key.orderRef);
  Text(o->UserID, f.GetAt(6), 15);
  o->PriceType = Code(f, 30, ECodeMap::kPriceTypeToApi);
  o->Direction = Code(f, 33, ECodeMap::kDirectionToApi);
  o->OpenCloseFlags[0] = Code(f, 34, ECodeMap::kOpenCloseToApi);
  o->HedgeFlags[0] = Code(f, 35, ECodeMap::kHedgeFlagToApi);
  o->LimitPrice = Double(f, 28);
  o->Volume = Int(f, 27);
  o->ValidityType = Code(f, 31, ECodeMap::kTimeConditionToApi);
  o->FillCondition = Code(f, 31, ECodeMap::kVolumeConditionToApi);
  o->TriggerCondition = Code(f, 30, ECodeMap::kTriggerConditionToApi);
  o->ForcedCloseReason = '0';
  Text(o->BusinessUnit, f.GetAt(15), 20);
  o->RequestID = Int(f, 42);
  Text(o->OrderLocalID, f.GetAt(8), 12);
  Text(o->ExchangeID, ExchangeIdOf(dm, f.GetAt(13)).c_str());
  Text(o->ClientID, f.GetAt(12), 10);
  Text(o->ExchangeInstrumentID, dm.GetExchangeInstID(o->ExchangeID, o->InstrumentID).c_str(), 30);
  o->SubmitStatus = submitStatus;
  o->NotifySequence = Int(f, 10);
  Text(o->TradingDay, tradingDay, 8);
  o->SettlementID = Int(f, 16);
  Text(o->ExchangeOrderID, f.GetAt(11), 20);
  o->OrderSource = '0';
  o->OrderStatus = Code(f, 9, ECodeMap::kOrderStatusToApi);
  o->OrderType = f.GetAt(32)[0] == '1' ? '5' : '3';
  o->VolumeTraded = Int(f, 25);
  o->VolumeRemaining = Int(f, 24);
  Text(o->InsertDate, tradingDay, 8);
  Text(o->InsertTime, IsEmptyField(f.GetAt(20)) ? f.GetAt(21) : f.GetAt(20), 8);
  Text(o->CancelTime, f.GetAt(22), 8);
  o->SequenceNo = Int(f, 5);
  o->FrontID = key.frontId;
  o->SessionID = key.sessionId;
  Text(o->UserProductInfo, f.GetAt(41), 10);
  Text(o->StatusMsg, CQZFApiDictMgr::CharToText(f.GetAt(9)[0], EStatusTextMap::kOrderStatusText), 255);
  o->UserForcedClose = Int(f, 17);
  o->BrokerOrderSequence = Int(f, 32);
}

}  // namespace

bool HandleOrderPush(SPushContext& c) {
  CSList f;
  f.Parse(c.record.Text);
  const OrderKey key = ParseOrderKey(f, 49, 9, 41, 8);
  const char submitStatus = Code(f, 13, c.record.FunctionNo == kPushOrderAction ? ECodeMap::kSubmitStatusCancelToApi : ECodeMap::kSubmitStatusInsertToApi);
  SOrderUpdate u;
  u.sequenceNo = Int(f, 5);
  u.exchangeOrderId = f.GetAt(26);
  u.orderStatus = Code(f, 13, ECodeMap::kOrderStatusToApi);
  u.submitStatus = submitStatus;
  u.statusMsg = f.GetAt(14);
  u.volumeTraded = Int(f, 23);
  u.volumeRemaining = Int(f, 25);
  u.cancelTime = f.GetAt(33);
  return KeepOrder(
      c, key, Int(f, 38), u,
      [&](CVarneObluOrderField& order) {
        order.OpenCloseFlags[0] = Code(f, 17, ECodeMap::kOpenCloseToApi);
        Text(order.ActiveTime, f.GetAt(46), 8);
      },
      [&](CVarneObluOrderField& order) { FillNewOrder(c, f, key, submitStatus, &order); });
}

bool HandleCombOrderPush(SPushContext& c) {
  CSList f;
  f.Parse(c.record.Text);
  const OrderKey key = ParseOrderKey(f, 43, 13, 15, 8);
  const char submitStatus = Code(f, 9, c.record.FunctionNo == kPushCombOrderAction ? ECodeMap::kSubmitStatusCancelToApi : ECodeMap::kSubmitStatusInsertToApi);
  SOrderUpdate u;
  u.sequenceNo = Int(f, 5);
  u.exchangeOrderId = f.GetAt(11);
  u.orderStatus = Code(f, 9, ECodeMap::kOrderStatusToApi);
  u.submitStatus = submitStatus;
  u.statusMsg = CQZFApiDictMgr::CharToText(f.GetAt(9)[0], EStatusTextMap::kOrderStatusText);
  u.volumeTraded = Int(f, 25);
  u.volumeRemaining = Int(f, 24);
  u.cancelTime = f.GetAt(22);
  return KeepOrder(
      c, key, Int(f, 10), u, [](CVarneObluOrderField&) {},
      [&](CVarneObluOrderField& order) { FillNewCombOrder(c, f, key, submitStatus, &order); });
}

bool HandleTradePush(SPushContext& c) {
  CTraderDataMgr& dm = c.dm;
  CSList f;
  f.Parse(c.record.Text);
  CVarneObluTradeField trade;
  std::memset(&trade, 0, sizeof(trade));
  Text(trade.ExchangeID, ExchangeIdOf(dm, f.GetAt(8)).c_str());
  Text(trade.TradeID, f.GetAt(35), 20);
  trade.Direction = Code(f, 15, ECodeMap::kDirectionToApi);
  if (dm.GetTradeTable()->Contains(trade)) return false;  // a trade seen before

  const bool sequenced = dm.IsSequencedPush();
  CVarneObluOrderField order;
  bool known = false;
  if (c.record.RequestID == kPushServer || sequenced) {
    const OrderKey key = ParseOrderKey(f, 48, 8, 36, 10);
    dm.UpdateOrderRef('0', key.frontId, key.sessionId, key.orderRef, "", "", nullptr, /*fromPush=*/true);
    known = dm.GetOrderTable()->Find(KeyProbe(key, &CVarneObluOrderField::OrderRef), &order);
  } else {
    char sysId[21];
    Text(sysId, f.GetAt(27), 20);
    known = dm.GetOrderTable()->FindBySysID(trade.ExchangeID, sysId, &order);
  }
  if (!known) {
    // Unknown order: the query thread fetches it, queues it as order
    // pushes and then this trade again, marked. A marked trade whose order
    // is still unknown is told without its order (as the trade query tells
    // such a trade), once, and never followed up again; so is one whose
    // follow-up cannot be queued (this thread is queue 5's only consumer:
    // waiting there for room could not make any).
    std::memset(&order, 0, sizeof(order));
    if (c.record.HasRecord == kPushFollowedUp) {
      ApiLog().Write(1, "[%d]trade %s: its order %s is unknown to the back office, told without it",
                     c.record.InstanceNo, trade.TradeID, f.GetAt(10));
    } else {
      SQZFMsgField followUp = c.record;
      followUp.FunctionNo = kFnOrderFollowUp;
      if (PostRecord(c.host.GetQueue(kQueueQueryReq), kQueueQueryReq, followUp, kQueueWaitMs, "trade push")) {
        c.handedOn = true;
        return false;
      }
      c.record.HasRecord = kPushFollowedUp;
    }
  }

  if (known && Int(f, 34) > order.NotifySequence && order.OrderStatus != '0') {
    // The stored order is replaced whole under the table's lock rather than
    // written in place, so that readers of the table never see it half done.
    order.NotifySequence = Int(f, 34);
    Text(order.ExchangeOrderID, f.GetAt(27), 20);
    order.SubmitStatus = '3';
    order.OrderStatus = Code(f, 11, ECodeMap::kOrderStatusToApi);
    Text(order.StatusMsg, f.GetAt(12), 255);
    order.VolumeTraded = Int(f, 51);
    order.VolumeRemaining = Int(f, 22);
    order.SequenceNo = Int(f, 5);
    StoreOrder(dm, order);
    if (!dm.ShouldNotify(c.record)) return false;
    NotifyOrder(c, order);
  }

  const SQZFLoginTimeField times = dm.GetLoginTimes();
  const char* tradingDay = times.TradingDay;
  FillLoginIds(dm, trade.BrokerID, trade.InvestorID);
  Text(trade.OrderRef, order.OrderRef);
  Text(trade.OrderLocalID, f.GetAt(10), 12);
  Text(trade.BusinessUnit, f.GetAt(36), 20);
  Text(trade.ClientID, f.GetAt(26), 10);
  Text(trade.ExchangeOrderID, f.GetAt(27), 20);
  Text(trade.InstrumentID, f.GetAt(13), 80);
  Text(trade.ExchangeInstrumentID, dm.GetExchangeInstID(trade.ExchangeID, trade.InstrumentID).c_str(), 30);
  trade.OpenCloseFlag = Code(f, 17, ECodeMap::kOpenCloseToApi);
  trade.HedgeFlag = Code(f, 19, ECodeMap::kHedgeFlagToApi);
  trade.Volume = Int(f, 21);
  trade.Price = Double(f, 23);
  Text(trade.TradingDay, tradingDay, 8);
  Text(trade.TradeDate, tradingDay, 8);
  Text(trade.TradeTime, f.GetAt(30), 8);
  trade.TradingRole = '2';
  trade.PriceSource = trade.Direction == '0' ? '1' : '2';
  if (c.record.RequestID == kPushLocal && !sequenced) {
    trade.TradeType = order.OrderType == '3' ? '4' : '0';
  } else {
    trade.TradeType = Int(f, 38) == 0 ? '0' : '4';
  }
  trade.TradeSource = '0';
  trade.SettlementID = Int(f, 37);

  if (!dm.GetTradeTable()->AddOrUpdate(trade)) ApiLog().Write(1, "Bad_alloc warning:%s", "Trade");
  if (dm.ShouldNotify(c.record)) {
    c.session.CallTrader("OnRtnTrade", [&](auto& spi) { spi.OnRtnTrade(&trade); },
                         [&] { c.host.Trace().OnRtnTrade_Log(&trade); });
  }
  return true;
}
