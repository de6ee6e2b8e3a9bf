// Start of the connection, the trading day, registrations, subscriptions and
// full queues.
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/api/request_fixture.h"

namespace {

using RequestLifecycleTest = RequestTest;

void Fill(CMsgQueue* queue) {
  SQZFMsgField filler;
  std::memset(&filler, 0, sizeof(filler));
  while (queue->Push(filler, 0)) {
  }
}

TEST_F(RequestLifecycleTest, InitQueuesOneConnectRecordAndReturnsOne) {
  data()->SetConnectState(kSessionCreated);
  EXPECT_EQ(api_->Join(), 0) << "Join answers at once, also before Init";
  EXPECT_EQ(api_->Init(), 1);
  EXPECT_EQ(data()->GetConnectState(), kSessionInitialised);
  EXPECT_EQ(FakeComm::Events(), std::vector<std::string>{"start " + std::to_string(api_->GetChannelNo())});

  const std::vector<SQZFMsgField> queued = Drain(kQueueConnect);
  ASSERT_EQ(queued.size(), 1u);
  SQZFMsgField expected;
  std::memset(&expected, 0, sizeof(expected));
  expected.InstanceNo = api_->GetInstanceNo();
  EXPECT_EQ(std::memcmp(&queued[0], &expected, sizeof(expected)), 0)
      << "a zeroed record holding only the instance number";
}

TEST_F(RequestLifecycleTest, InitReturnsTheStartConnectFailureAndChangesNothing) {
  data()->SetConnectState(kSessionCreated);
  FakeComm::startConnectResult = -12;
  EXPECT_EQ(api_->Init(), -12);
  EXPECT_EQ(data()->GetConnectState(), kSessionCreated);
  EXPECT_TRUE(Drain(kQueueConnect).empty());
  // It may be called again after such a failure.
  FakeComm::startConnectResult = 0;
  EXPECT_EQ(api_->Init(), 1);
}

TEST_F(RequestLifecycleTest, InitWithAFullConnectQueueReturnsZero) {
  data()->SetConnectState(kSessionCreated);
  Fill(mgr_->GetQueue(kQueueConnect));
  EXPECT_EQ(api_->Init(), 0);
  EXPECT_EQ(data()->GetConnectState(), kSessionInitialised);
}

TEST_F(RequestLifecycleTest, RequestWithAFullTradeQueueReturnsOne) {
  Fill(mgr_->GetQueue(kQueueTradeReq));
  CVarneObluSettlementInfoConfirmField confirm{};
  Set(confirm.BrokerID, "SB1");
  EXPECT_EQ(api_->ReqSettlementInfoConfirm(&confirm, 1), 1);
}

TEST_F(RequestLifecycleTest, RefusedReferenceWithAFullReplyQueueReturnsOne) {
  Fill(mgr_->GetQueue(kQueueTradeRsp));
  CVarneObluInputLockField lock{};
  Set(lock.LockRef, "5");  // below the session's 100
  lock.LockType = '1';
  EXPECT_EQ(api_->ReqLockInsert(&lock, 1), 1);
  EXPECT_TRUE(Drain(kQueueTradeReq).empty());
}

TEST_F(RequestLifecycleTest, TradingDayOnlyWhenSynchronised) {
  Set(data()->GetTradingDay()->TradingDay, "20240105");
  EXPECT_STREQ(api_->GetTradingDay(), "20240105");
  for (int state : {kSessionCreated, kSessionFrontFound, kSessionLoggedOut, kSessionDisconnected}) {
    data()->SetConnectState(state);
    EXPECT_STREQ(api_->GetTradingDay(), "客户端还没有登录") << "state " << state;
  }
}

// The program may keep the pointer it was given: a re-login that brings the
// next day gives a new text and leaves the old one as it was, also while the
// program reads it on its own thread.
TEST_F(RequestLifecycleTest, TradingDayTextKeptByTheProgramIsNeverRewritten) {
  SQZFLoginTimeField times = data()->GetLoginTimes();
  Set(times.TradingDay, "20240105");
  data()->SetLoginTimes(times);
  const char* first = api_->GetTradingDay();
  std::atomic<bool> done{false};
  std::thread reader([&] {
    while (!done.load()) EXPECT_STREQ(first, "20240105");
  });
  for (const char* day : {"20240108", "20240109"}) {
    Set(times.TradingDay, day);
    data()->SetLoginTimes(times);
    EXPECT_STREQ(api_->GetTradingDay(), day);
  }
  done.store(true);
  reader.join();
  EXPECT_STREQ(first, "20240105");
  Set(times.TradingDay, "20240105");
  data()->SetLoginTimes(times);
  EXPECT_EQ(first, api_->GetTradingDay());  // the same day, the same text
}

TEST_F(RequestLifecycleTest, RegistrationsAndSubscriptionsReachTheSession) {
  api_->SubscribePrivateTopic(2);
  api_->SubscribePublicTopic(1);
  EXPECT_EQ(data()->GetResumeType(1), 2);
  EXPECT_EQ(data()->GetResumeType(2), 1);

  api_->RegisterFront("tcp://127.0.0.1:41205");
  api_->RegisterFront("tcp://127.0.0.1:41206");
  EXPECT_EQ(data()->GetFrontRegistry()->Fronts().Count(), 2u);

  struct Spi : QuazmereAPI::CVarneObluTraderSpi {
  } spi;
  EXPECT_EQ(api_->GetSpi(), nullptr);
  api_->RegisterSpi(&spi);
  EXPECT_EQ(api_->GetSpi(), &spi);

  api_->RegisterFensUserInfo(nullptr);  // ignored, no crash
}

}  // namespace
