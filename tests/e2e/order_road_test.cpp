// The road of an order: the request goes out on the trade channel to the
// simulated front's order book, its acceptance comes back as OnRtnOrder on
// the push thread, and the trade the front pushes afterwards as OnRtnOrder
// and OnRtnTrade - through the real communication library, the trade-request,
// trade-reply, receive and push threads.
#include <gtest/gtest.h>

#include "comm/comm_wrappers.h"
#include "comm/qzi_api.h"
#include "runtime/api_log.h"
#include "tests/runtime/scratch_dir.h"
#include "tests/workers/push/push_fixture.h"
#include "tools/simfront/order_book.h"
#include "tools/simfront/sim_front.h"
#include "workers/threads/recv_thread.h"
#include "workers/threads/rtn_thread.h"
#include "workers/threads/trade_req_thread.h"
#include "workers/threads/trade_rsp_thread.h"

namespace {

using workers_test::RecordingSpi;

const std::uint8_t kKey[24] = {0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87, 0x98, 0xA9, 0xBA, 0xCB, 0xDC,
                               0xED, 0xFE, 0x0F, 0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87, 0x98};
constexpr int kChannel = 0;

void IgnoreStatus(int, int, int) {}

// The real library behind the workers; the instances and the session steps
// are the tests' stand-ins.
class CommHost : public CWorkerHost {
 public:
  CommHost() : CWorkerHost(&queues, &directory, &CommTradeChannel(), &steps) {}
  CMsgQueues queues;
  workers_test::FakeDirectory directory;
  workers_test::FakeSteps steps;
};

class OrderRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ApiLog().Open(logDir_.path().c_str(), "e2e", 0, 30));
    QziSetConnectionTiming(20, 0);
    CommSetHandshake(-1, "LV1", kKey);
    simfront::Scenario scenario;
    scenario.InitialKey(kKey);
    simfront::AddOrderBook(scenario);
    front_ = std::make_unique<simfront::Front>(std::move(scenario));
    ASSERT_TRUE(front_->Start());
    ASSERT_EQ(0, CommInit(1, &IgnoreStatus));
    ASSERT_EQ(0, CommStartConnect(kChannel));
    const std::string login = "R|0|1|6011|8000|other#QZF|u001|pw||1|1|1||||||||||||";
    char reply[kCommReplySize] = {};
    ASSERT_EQ(0, CommOpen(kChannel, "127.0.0.1", front_->Port(), 0, "", 0, "", "", login.c_str(), reply));

    session_ = std::make_shared<workers_test::FakeSession>(1, kChannel, &host_.queues);
    session_->SetSpi(&spi_);
    session_->Block().FrontID = 3;
    session_->Block().SessionID = 7;
    SQZFLoginInfoField info;
    std::memset(&info, 0, sizeof(info));
    SafeStrCopy(info.BrokerID, "9999", 10);
    SafeStrCopy(info.UserID, "u001", 15);
    session_->GetDataMgr()->SetLoginInfo(info);
    SQZFExchangeInfoField exchange;
    std::memset(&exchange, 0, sizeof(exchange));
    SafeStrCopy(exchange.ExchangeID, "SHFE", 8);
    SafeStrCopy(exchange.ExchangeNo, "F1", 8);
    ASSERT_TRUE(session_->GetDataMgr()->GetExchangeTable()->AddOrUpdate(exchange));
    host_.directory.Add(session_);
  }
  void TearDown() override {
    CommCleanUp();
    // Back to the default handshake: the tests that follow in this program
    // log in through the public interface with it.
    CommSetHandshake(-1, "", nullptr);
    front_.reset();
    ApiLog().Close();
  }

  ScratchDir logDir_;
  std::unique_ptr<simfront::Front> front_;
  CommHost host_;
  std::shared_ptr<workers_test::FakeSession> session_;
  RecordingSpi spi_;
};

TEST_F(OrderRoadTest, InsertReachesTheProgramAsOrderThenTradeNotifications) {
  {
    workers_test::Running<CTraderReqTradeThread> requests(&host_);
    workers_test::Running<CTraderRspTradeThread> replies(&host_);
    workers_test::Running<CTraderRecvThread> receiver(&host_);
    workers_test::Running<CTraderRtnThread> pushes(&host_);

    SQZFMsgField insert = workers_test::MakeRecord(
        1, 6021, simfront::OrderInsertRequest("8000|other#QZF|u001|pw", "cu2501", '0', 5, "71230.5", "F1", "3#7#12").c_str());
    insert.RequestID = 8;
    ASSERT_TRUE(host_.queues.Get(kQueueTradeReq)->Push(insert, workers_test::kWaitMs));
    ASSERT_TRUE(spi_.WaitForCalls(1));

    auto front = front_->SessionAt(0);
    ASSERT_NE(front, nullptr);
    // The back office numbers its pushes 15xxx; the library sees 16xxx.
    front->Push(workers_test::TradePush("12", "T900", 1).Set(3, "15005").Text());
    ASSERT_TRUE(spi_.WaitForCalls(3));
    pushes.Get().Stop();
    EXPECT_EQ(spi_.calls[0].thread, &pushes.Get());
    EXPECT_EQ(spi_.calls[2].thread, &pushes.Get());
  }
  ASSERT_EQ(spi_.Names(), (std::vector<std::string>{"OnRtnOrder", "OnRtnOrder", "OnRtnTrade"}));
  const CVarneObluOrderField& accepted = spi_.orders[0];
  EXPECT_STREQ(accepted.OrderRef, "12");
  EXPECT_EQ(accepted.FrontID, 3);
  EXPECT_EQ(accepted.SessionID, 7);
  EXPECT_STREQ(accepted.InstrumentID, "cu2501");
  EXPECT_STREQ(accepted.ExchangeID, "SHFE");
  EXPECT_STREQ(accepted.ExchangeOrderID, "S1");
  EXPECT_EQ(accepted.Volume, 5);
  EXPECT_DOUBLE_EQ(accepted.LimitPrice, 71230.5);
  EXPECT_EQ(spi_.orders[1].VolumeTraded, 5);
  EXPECT_EQ(spi_.orders[1].VolumeRemaining, 0);
  ASSERT_EQ(spi_.trades.size(), 1u);
  EXPECT_STREQ(spi_.trades[0].TradeID, "T900");
  EXPECT_STREQ(spi_.trades[0].OrderRef, "12");
  EXPECT_EQ(spi_.trades[0].Volume, 5);
}

}  // namespace

namespace {

// A pushed line longer than 1023 characters keeps the order key of its
// field 49 through the communication library and the receive thread.
TEST_F(OrderRoadTest, LongPushedOrderLineKeepsItsKey) {
  {
    workers_test::Running<CTraderRecvThread> receiver(&host_);
    workers_test::Running<CTraderRtnThread> pushes(&host_);
    auto front = front_->SessionAt(0);
    ASSERT_NE(front, nullptr);
    workers_test::Line line = workers_test::OrderPush("12", 4).Set(3, "15002").Set(14, std::string(1200, 'x'));
    ASSERT_GT(line.Text().size(), 1023u);
    front->Push(line.Text());
    ASSERT_TRUE(spi_.WaitForCalls(1));
  }
  ASSERT_EQ(spi_.orders.size(), 1u);
  EXPECT_STREQ(spi_.orders[0].OrderRef, "12");
  EXPECT_EQ(spi_.orders[0].FrontID, 3);
  EXPECT_EQ(spi_.orders[0].SessionID, 7);
  EXPECT_EQ(std::string(spi_.orders[0].StatusMsg), std::string(255, 'x'));
}

}  // namespace
