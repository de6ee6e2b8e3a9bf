// The push dispatch driven directly with push records: order and trade
// tables, notifications, duplicates, follow-up queries, the catch-up
// filter, the notification rule and the save rule.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "session/dicts/dict_mgr.h"
#include "session/fields/field_utils.h"
#include "tests/support/comma_locale.h"
#include "tests/workers/push/push_fixture.h"
#include "workers/catchup/catchup_handlers.h"
#include "workers/core/answer_line.h"
#include "workers/login/login_sync_binding.h"
#include "workers/threads/recv_thread.h"
#include "workers/threads/rtn_thread.h"

namespace workers_test {
namespace {

TEST_F(PushTest, NewOrderIsStoredUnderItsKeyAndNotified) {
  Dispatch(OrderPush("12", 4));
  auto stored = StoredOrder("12");
  ASSERT_TRUE(stored);
  EXPECT_STREQ(stored->BrokerID, "9999");
  EXPECT_STREQ(stored->InvestorID, "u001");
  EXPECT_STREQ(stored->InstrumentID, "cu2501");
  EXPECT_STREQ(stored->ExchangeID, "SHFE");
  EXPECT_STREQ(stored->OrderLocalID, "L12");
  EXPECT_STREQ(stored->ExchangeOrderID, "SYS12");
  EXPECT_STREQ(stored->BusinessUnit, "BU1");
  EXPECT_STREQ(stored->TradingDay, "20260105");
  EXPECT_STREQ(stored->InsertTime, "09:30:01");
  EXPECT_EQ(stored->NotifySequence, 4);
  EXPECT_EQ(stored->Volume, 5);
  EXPECT_EQ(stored->RequestID, 42);
  EXPECT_EQ(stored->SequenceNo, 11);
  EXPECT_DOUBLE_EQ(stored->LimitPrice, 71230.5);
  EXPECT_EQ(stored->OrderSource, '0');
  EXPECT_EQ(stored->ForcedCloseReason, '0');
  ASSERT_EQ(spi_.orders.size(), 1u);
  EXPECT_STREQ(spi_.orders[0].OrderRef, "12");
  EXPECT_EQ(spi_.orders[0].FrontID, 3);
  EXPECT_EQ(spi_.orders[0].SessionID, 7);
  // The session's largest reference follows its own pushed orders.
  EXPECT_EQ(dm().GetMaxOrderRef(), "12");
}

TEST_F(PushTest, OrderWithoutKeyFieldIsKeyedByHashesOfItsTexts) {
  Line push = OrderPush("12", 4);
  push.Set(49, "no key");
  Dispatch(push);
  ASSERT_EQ(spi_.orders.size(), 1u);
  EXPECT_EQ(spi_.orders[0].FrontID, BKDRHash("F1"));
  EXPECT_EQ(spi_.orders[0].SessionID, BKDRHash("BU1"));
  EXPECT_STREQ(spi_.orders[0].OrderRef, "L12");
}

TEST_F(PushTest, OrderAndTradePushesUpdateBothTablesAndNotifyInOrder) {
  Dispatch(OrderPush("12", 4));
  Dispatch(TradePush("12", "T900", 5));
  EXPECT_EQ(spi_.Names(), (std::vector<std::string>{"OnRtnOrder", "OnRtnOrder", "OnRtnTrade"}));
  auto stored = StoredOrder("12");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->NotifySequence, 5);
  EXPECT_EQ(stored->VolumeTraded, 5);
  EXPECT_EQ(stored->VolumeRemaining, 0);
  EXPECT_EQ(stored->SubmitStatus, '3');
  ASSERT_EQ(spi_.trades.size(), 1u);
  const CVarneObluTradeField& trade = spi_.trades[0];
  EXPECT_STREQ(trade.TradeID, "T900");
  EXPECT_STREQ(trade.ExchangeID, "SHFE");
  EXPECT_STREQ(trade.OrderRef, "12");
  EXPECT_STREQ(trade.OrderLocalID, "L12");
  EXPECT_STREQ(trade.ExchangeOrderID, "SYS12");
  EXPECT_STREQ(trade.ClientID, "C1");
  EXPECT_STREQ(trade.BusinessUnit, "BU1");
  EXPECT_STREQ(trade.TradeTime, "09:30:02");
  EXPECT_STREQ(trade.TradeDate, "20260105");
  EXPECT_EQ(trade.Volume, 5);
  EXPECT_DOUBLE_EQ(trade.Price, 71230.5);
  EXPECT_EQ(trade.TradingRole, '2');
  EXPECT_EQ(trade.PriceSource, '1');  // a buy
  EXPECT_EQ(trade.TradeType, '0');
  EXPECT_EQ(trade.SettlementID, 1);
  // Both records are saved to the private flow (no sequenced push, 2002).
  EXPECT_EQ(Drain(kQueueFlow).size(), 2u);
}

// The host program's locale must not reach the pushed numbers: read with the
// C library's locale-bound parsers, "71230.5" turns into 71230 under a
// comma-decimal locale.
TEST_F(PushTest, PricesReadTheSameUnderACommaDecimalLocale) {
  {
    qz_test::CCommaLocale comma;
    if (!comma) GTEST_SKIP() << "no comma-decimal locale installed";
    Line order = OrderPush("12", 4);
    order.Set(45, "71229.75");  // the trigger price
    Dispatch(order);
    Dispatch(TradePush("12", "T900", 5));
  }
  ASSERT_EQ(spi_.orders.size(), 2u);
  EXPECT_DOUBLE_EQ(spi_.orders[0].LimitPrice, 71230.5);
  EXPECT_DOUBLE_EQ(spi_.orders[0].TriggerPrice, 71229.75);
  ASSERT_EQ(spi_.trades.size(), 1u);
  EXPECT_DOUBLE_EQ(spi_.trades[0].Price, 71230.5);
}

// A re-login binds what its synchronisation found while the push thread is
// still dispatching the last session's pushes, which read the sequenced-push
// flag (save rule, catch-up filter) and the trading day. Neither is seen
// half written (a race the thread sanitizer reports otherwise).
TEST_F(PushTest, ReloginBindingWhileDispatchingIsNoRaceAndNoTornTradingDay) {
  constexpr int kOrders = 60;
  std::atomic<bool> done{false};
  std::atomic<int> bound{0};
  std::thread relogin([&] {
    for (int i = 0; !done.load(); ++i, ++bound) {
      SLoginSyncContext ctx;
      ctx.Values.SystemMode = i % 2;
      ctx.Values.FrontID = 3;  // the pushed orders' session
      ctx.Values.SequencedPush = i % 2;
      ctx.Values.SyncBy6250 = i % 2;
      SafeStrCopy(ctx.Times.TradingDay, i % 2 == 0 ? "11111111" : "22222222", 8);
      StoreLoginSync(dm(), ctx);
    }
  });
  while (bound.load() == 0) std::this_thread::yield();
  for (int i = 1; i <= kOrders; ++i) {
    const std::string ref = std::to_string(i);
    Dispatch(OrderPush(ref, 1));
    Dispatch(TradePush(ref, "T" + ref, 2));
  }
  done.store(true);
  relogin.join();
  ASSERT_EQ(spi_.trades.size(), static_cast<std::size_t>(kOrders));
  for (const CVarneObluTradeField& t : spi_.trades) {
    EXPECT_TRUE(std::string(t.TradingDay) == "11111111" || std::string(t.TradingDay) == "22222222") << t.TradingDay;
  }
  for (const CVarneObluOrderField& o : spi_.orders) {
    EXPECT_TRUE(std::string(o.TradingDay) == "11111111" || std::string(o.TradingDay) == "22222222") << o.TradingDay;
  }
  Drain(kQueueFlow);
}

TEST_F(PushTest, ResentOrderAndTradeRaiseNothingAndAreNotSaved) {
  Dispatch(OrderPush("12", 4));
  Dispatch(TradePush("12", "T900", 5));
  Drain(kQueueFlow);
  spi_.calls.clear();
  Dispatch(OrderPush("12", 5));  // not newer than the trade's sequence
  Dispatch(OrderPush("12", 4));
  Dispatch(TradePush("12", "T900", 6));
  EXPECT_TRUE(spi_.calls.empty());
  EXPECT_TRUE(Drain(kQueueFlow).empty());
  EXPECT_EQ(StoredOrder("12")->NotifySequence, 5);
}

// Without sequenced push an accepted insert is told twice: by the local
// notice made from its answer (no sequence) and by the front's own push.
// Whichever is handled first, the program hears of one acceptance; a
// front push that brings news after the local notice is still raised.
TEST_F(PushTest, LocalNoticeAndFrontAcceptanceReachTheProgramOnceInEitherOrder) {
  struct Case {
    const char* name;
    bool localFirst;
    const char* frontStatus;
    int frontTraded;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"local then same front state", true, "p", 0, {"OnRtnOrder"}},
      {"front then local", false, "p", 0, {"OnRtnOrder"}},
      {"local then a front fill", true, "c", 5, {"OnRtnOrder", "OnRtnOrder"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    dm().GetOrderTable()->Clear();
    spi_.calls.clear();
    const std::string ref = k.localFirst ? "21" : "22";
    if (k.localFirst) {
      Dispatch(OrderPush(ref, 0), kPushLocal);
      Dispatch(OrderPush(ref, 1, k.frontStatus, k.frontTraded));
    } else {
      Dispatch(OrderPush(ref, 1, k.frontStatus, k.frontTraded));
      Dispatch(OrderPush(ref, 0), kPushLocal);
    }
    EXPECT_EQ(spi_.Names(), k.expected);
    // The table holds the front's details either way.
    ASSERT_TRUE(StoredOrder(ref.c_str()));
    EXPECT_EQ(StoredOrder(ref.c_str())->NotifySequence, 1);
    EXPECT_EQ(StoredOrder(ref.c_str())->VolumeTraded, k.frontTraded);
  }
  // With sequenced push no local notice exists: a sequence-0 push that is
  // repeated with a newer sequence is news like any other.
  SetSequenced(true);
  dm().GetOrderTable()->Clear();
  spi_.calls.clear();
  Dispatch(OrderPush("23", 0));
  Dispatch(OrderPush("23", 1));
  EXPECT_EQ(spi_.Names(), (std::vector<std::string>{"OnRtnOrder", "OnRtnOrder"}));
}

// A back-office combination-order push (16008/16009) of order "3#7#<ref>".
Line CombOrderPush(const std::string& ref, int notifySequence, const char* status = "p", int traded = 0,
                   const char* number = "16008") {
  Line l(47);
  l.Set(0, "B").Set(1, "2").Set(2, "0,5/0,0").Set(3, number).Set(5, "11").Set(6, "trader1");
  l.Set(8, "L" + ref).Set(9, status).Set(10, std::to_string(notifySequence)).Set(11, "SYS" + ref);
  l.Set(12, "C1").Set(13, "F1").Set(15, "BU1").Set(16, "2").Set(17, "0").Set(20, "09:30:01");
  l.Set(22, "").Set(24, std::to_string(4 - traded)).Set(25, std::to_string(traded)).Set(27, "4");
  l.Set(28, "12.5").Set(29, "SP").Set(30, "2").Set(31, "0").Set(32, "1").Set(33, "0").Set(34, "0");
  l.Set(35, "1").Set(36, "cu2501").Set(37, "cu2502").Set(41, "prod").Set(42, "43").Set(43, "3#7#" + ref);
  return l;
}

TEST_F(PushTest, CombinationOrdersAreKeptAndNotifiedLikeOrders) {
  Dispatch(CombOrderPush("31", 2));
  auto stored = StoredOrder("31");
  ASSERT_TRUE(stored);
  EXPECT_STREQ(stored->InstrumentID, "SP cu2501&cu2502");
  EXPECT_STREQ(stored->ExchangeID, "SHFE");
  EXPECT_STREQ(stored->ExchangeOrderID, "SYS31");
  EXPECT_STREQ(stored->ClientID, "C1");
  EXPECT_STREQ(stored->BusinessUnit, "BU1");
  EXPECT_STREQ(stored->InsertTime, "09:30:01");
  EXPECT_STREQ(stored->StatusMsg, CQZFApiDictMgr::CharToText('p', EStatusTextMap::kOrderStatusText));
  EXPECT_EQ(stored->OrderType, '5');  // field 32 begins with 1
  EXPECT_EQ(stored->Volume, 4);
  EXPECT_EQ(stored->SettlementID, 2);
  EXPECT_EQ(stored->RequestID, 43);
  EXPECT_EQ(stored->NotifySequence, 2);
  EXPECT_DOUBLE_EQ(stored->LimitPrice, 12.5);
  // A newer state updates it, an older one or a repeat changes nothing.
  Dispatch(CombOrderPush("31", 3, "c", 4, "16009"));
  Drain(kQueueFlow);
  Dispatch(CombOrderPush("31", 3, "a", 0));
  EXPECT_TRUE(Drain(kQueueFlow).empty());
  stored = StoredOrder("31");
  EXPECT_EQ(stored->VolumeTraded, 4);
  EXPECT_EQ(stored->VolumeRemaining, 0);
  EXPECT_EQ(stored->SubmitStatus, CQZFApiDictMgr::ConvertChar('c', ECodeMap::kSubmitStatusCancelToApi));
  EXPECT_EQ(spi_.Names(), (std::vector<std::string>{"OnRtnOrder", "OnRtnOrder"}));
  // Without the key field the order is keyed by hashes of its exchange and
  // business-unit texts.
  Line plain = CombOrderPush("32", 1);
  plain.Set(43, "");
  Dispatch(plain);
  EXPECT_TRUE(StoredOrder("L32", BKDRHash("F1"), BKDRHash("BU1")));
  // A local notice first and the front's repeat of its state: told once.
  spi_.calls.clear();
  Dispatch(CombOrderPush("33", 0), kPushLocal);
  Dispatch(CombOrderPush("33", 1));
  EXPECT_EQ(spi_.Names(), (std::vector<std::string>{"OnRtnOrder"}));
}

// A combination order rebuilt by the catch-up (as entered, then cancelled)
// reaches the combination-order handler twice.
TEST_F(PushTest, CatchUpCombinationOrderLinesReachTheirHandler) {
  Line answer(50);
  answer.Set(0, "Y").Set(3, "u001").Set(4, "L41").Set(5, "F1").Set(8, "d").Set(28, "1");
  answer.Set(33, "SP").Set(34, "cu2501").Set(35, "cu2502").Set(46, "3#7#41");
  SCatchUpLine first;
  SCatchUpLine second;
  BuildOrderLines(CAnswerLine(answer.Text().c_str()), &first, &second);
  ASSERT_EQ(first.pushNo, 16008);
  ASSERT_EQ(second.pushNo, 16009);
  for (const SCatchUpLine* line : {&first, &second}) {
    SQZFMsgField record = MakeRecord(1, line->pushNo, line->text.c_str());
    record.RequestID = kPushLocal;
    DispatchPush(host_, *session_, record);
  }
  ASSERT_EQ(spi_.orders.size(), 2u);
  EXPECT_STREQ(spi_.orders[1].OrderRef, "41");
  EXPECT_EQ(spi_.orders[1].OrderStatus, CQZFApiDictMgr::ConvertChar('d', ECodeMap::kOrderStatusToApi));
  EXPECT_STREQ(spi_.orders[1].InstrumentID, "SP cu2501&cu2502");
}

TEST_F(PushTest, TradeOfAnUnknownOrderBecomesOneFollowUpQuery) {
  Dispatch(TradePush("77", "T901", 3));
  EXPECT_TRUE(spi_.calls.empty());
  EXPECT_TRUE(Drain(kQueueFlow).empty());
  const std::vector<SQZFMsgField> followUps = Drain(kQueueQueryReq);
  ASSERT_EQ(followUps.size(), 1u);
  EXPECT_EQ(followUps[0].FunctionNo, 61452);
  EXPECT_EQ(FieldOf(followUps[0].Text, 35), "T901");
  // Once the order is known, the trade queued again goes through.
  Dispatch(OrderPush("77", 2));
  Dispatch(TradePush("77", "T901", 3));
  EXPECT_EQ(spi_.trades.size(), 1u);
}

TEST_F(PushTest, LocalTradeWithoutSequencedPushFindsItsOrderByExchangeOrderId) {
  Dispatch(OrderPush("12", 4));
  Line trade = TradePush("12", "T902", 5);
  trade.Set(48, "");  // the key is not read for a local trade
  Dispatch(trade, kPushLocal);
  ASSERT_EQ(spi_.trades.size(), 1u);
  EXPECT_STREQ(spi_.trades[0].OrderRef, "12");
}

TEST_F(PushTest, RecordsReplayedFromTheFlowFileFillTablesButAreNotSavedAgain) {
  dm().SetResumeType(1, 1);
  Dispatch(OrderPush("12", 4), kPushFromFlowFile);
  EXPECT_TRUE(StoredOrder("12"));
  EXPECT_TRUE(spi_.calls.empty());  // resume type 1 skips replayed records
  EXPECT_TRUE(Drain(kQueueFlow).empty());
}

TEST_F(PushTest, CatchUpDropsLivePushesWithoutSequenceAndTracksTheOthers) {
  SetSequenced(true);
  dm().SetCatchingUp(1, true);
  Line unsequenced = OrderPush("12", 4);
  unsequenced.Set(2, "");
  Dispatch(unsequenced);
  EXPECT_FALSE(StoredOrder("12"));
  EXPECT_TRUE(Drain(kQueueFlow).empty());

  Line sequenced = OrderPush("13", 4);
  sequenced.Set(2, "0,8/6,0");
  Dispatch(sequenced);
  EXPECT_TRUE(StoredOrder("13"));
  EXPECT_FALSE(dm().IsCatchingUp(1));
  EXPECT_EQ(dm().GetTopicSeq(kSeqPrivateLast), 8);
  EXPECT_EQ(dm().GetTopicSeq(kSeqPrivateMark), 6);
  EXPECT_EQ(Drain(kQueueFlow).size(), 1u);
}

TEST(PushSaveRule, WhichRecordsReachTheFlowFile) {
  struct Case {
    bool sequenced;
    int requestId;
    bool handlerSave;
    bool saved;
  } cases[] = {
      {false, kPushServer, true, true},         {false, kPushLocal, true, true},
      {false, kPushFromFlowFile, true, false},  {false, kPushDisconnect, true, true},
      {false, kPushServer, false, false},       {false, kPushLocal, false, false},
      {true, kPushServer, true, true},          {true, kPushServer, false, true},
      {true, kPushLocal, true, false},          {true, kPushFromFlowFile, true, false},
      {true, kPushDisconnect, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShouldSavePush(c.sequenced, c.requestId, c.handlerSave), c.saved)
        << "sequenced " << c.sequenced << " request id " << c.requestId << " save " << c.handlerSave;
  }
}

TEST_F(PushTest, NotificationRuleByResumeTypeOriginAndSequence) {
  struct Case {
    int resumeType;
    bool sequenced;
    int requestId;
    const char* flow;
    const char* sequence;
    char isLast;
    bool notify;
  } cases[] = {
      {0, false, kPushFromFlowFile, "2", "", 1, true},
      {1, false, kPushFromFlowFile, "2", "", 1, false},
      {1, false, kPushLocal, "2", "", 1, true},
      {2, false, kPushServer, "2", "", 1, true},
      {2, false, kPushServer, "Z", "", 1, false},
      {2, false, kPushServer, "2", "", 0, false},
      {2, true, kPushServer, "2", "0,9/0,0", 1, true},   // 9 >= mark 9
      {2, true, kPushServer, "2", "0,8/0,0", 1, false},  // before the mark
      {2, true, kPushLocal, "2", "0,9/0,0", 1, false},
  };
  dm().SetTopicSeq(kSeqPrivateMark, 9);
  for (const Case& c : cases) {
    dm().SetResumeType(c.resumeType, 1);
    SetSequenced(c.sequenced);
    SQZFMsgField record = Push(OrderPush("12", 4).Set(1, c.flow).Set(2, c.sequence), c.requestId);
    record.IsLast = c.isLast;
    EXPECT_EQ(dm().ShouldNotify(record), c.notify)
        << "type " << c.resumeType << " sequenced " << c.sequenced << " id " << c.requestId << " flow "
        << c.flow << " seq " << c.sequence << " last " << int(c.isLast);
  }
  SQZFMsgField disconnect = MakeRecord(1, kPushChannelLost);
  EXPECT_TRUE(dm().ShouldNotify(disconnect));
  SQZFMsgField other = MakeRecord(1, 16010);
  EXPECT_FALSE(dm().ShouldNotify(other));
}

TEST_F(PushTest, PushNumbersWithoutMeaningAreSavedLikeHandledOnes) {
  Line exec(40);
  exec.Set(0, "B").Set(3, "16010");
  Dispatch(exec);
  EXPECT_TRUE(spi_.calls.empty());
  EXPECT_EQ(Drain(kQueueFlow).size(), 1u);
}

TEST_F(PushTest, DisconnectClosesLiveChannelsNotifiesOnceAndAsksForAReconnect) {
  // The session is on trade channel 4, so its query channel is 507.
  const struct {
    int state;
    int channelStatus;
    int secureMode;
    bool acts;    // state 6, a notification and a reconnect
    bool closes;  // both channels closed, the query channel's connecting stopped
    int secureModeAfter;
  } cases[] = {
      {kSessionSynchronised, 6, kLoginSecure, true, true, kLoginSecureRelogin},
      {kSessionSynchronised, 5, kLoginPlain, true, true, kLoginPlain},
      {kSessionFrontFound, 2, kLoginSecureRelogin, true, true, kLoginSecureRelogin},
      {kSessionSynchronised, 1, kLoginSecure, true, false, kLoginSecureRelogin},
      {kSessionLoggedOut, 0, kLoginPlain, true, false, kLoginPlain},
      {kSessionDisconnected, 6, kLoginSecure, false, false, kLoginSecure},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("state " + std::to_string(c.state) + ", channel status " + std::to_string(c.channelStatus));
    FakeHost host;
    std::shared_ptr<FakeSession> session = host.AddSession(1, 4);
    RecordingSpi spi;
    session->SetSpi(&spi);
    CTraderDataMgr& data = *session->GetDataMgr();
    data.SetConnectState(c.state);
    data.SetSecureLoginMode(c.secureMode);
    host.channel.SetStatus(4, c.channelStatus);
    SQZFMsgField lost = MakeRecord(1, kPushChannelLost);
    lost.RequestID = kPushDisconnect;
    DispatchPush(host, *session, lost);
    // A second record finds the session in state 6 and changes nothing.
    DispatchPush(host, *session, lost);

    EXPECT_EQ(data.GetConnectState(), c.acts ? kSessionDisconnected : c.state);
    EXPECT_EQ(data.GetSecureLoginMode(), c.secureModeAfter);
    EXPECT_EQ(host.channel.Closed(), c.closes ? std::vector<int>({4, 507}) : std::vector<int>());
    EXPECT_EQ(host.channel.Stopped(), c.closes ? std::vector<int>({507}) : std::vector<int>());
    if (c.acts) {
      ASSERT_EQ(spi.calls.size(), 1u);
      EXPECT_EQ(spi.calls[0].name, "OnFrontDisconnected");
      EXPECT_EQ(spi.calls[0].requestId, 0x2002);
    } else {
      EXPECT_TRUE(spi.calls.empty());
    }
    SQZFMsgField reconnect;
    std::size_t reconnects = 0;
    while (host.GetQueue(kQueueConnect)->Pop(reconnect, 0)) ++reconnects;
    EXPECT_EQ(reconnects, c.acts ? 1u : 0u);
  }
}

// A back-office line longer than 1023 characters keeps its order key in
// field 49 all the way from the receive path to the order table.
TEST_F(PushTest, LongPushLineKeepsTheOrderKeyFromReceptionToTheTable) {
  Line push = OrderPush("12", 4);
  push.Set(14, std::string(1200, 'x'));
  const std::string text = push.Text();
  ASSERT_GT(text.size(), 1023u);
  ASSERT_LT(text.size(), static_cast<std::size_t>(kMsgTextMax));
  ASSERT_EQ(CTraderRecvThread::QueuePushLines(host_.GetQueue(kQueuePush), 1, text.c_str(),
                                              static_cast<int>(text.size())),
            1);
  std::vector<SQZFMsgField> queued = Drain(kQueuePush);
  ASSERT_EQ(queued.size(), 1u);
  DispatchPush(host_, *session_, queued[0]);
  ASSERT_TRUE(StoredOrder("12"));
}

TEST_F(PushTest, PushThreadRaisesOnRtnOrderOnItself) {
  Running<CTraderRtnThread> thread(&host_);
  ASSERT_TRUE(host_.GetQueue(kQueuePush)->Push(Push(OrderPush("12", 4)), kWaitMs));
  ASSERT_TRUE(spi_.WaitForCalls(1));
  thread.Get().Stop();
  ASSERT_EQ(spi_.calls.size(), 1u);
  EXPECT_EQ(spi_.calls[0].name, "OnRtnOrder");
  EXPECT_EQ(spi_.calls[0].thread, &thread.Get());
}

}  // namespace
}  // namespace workers_test
