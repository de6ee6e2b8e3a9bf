// The loaders bound to a data manager: what they read from it, and where
// their results land.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "session/fields/field_utils.h"
#include "session/datamgr/instrument_record_load.h"
#include "session/queues/msg_queues.h"
#include "session/datamgr/trader_data_mgr.h"
#include "tests/runtime/scratch_dir.h"
#include "tests/workers/fake_back_office.h"
#include "workers/login/login_sync_binding.h"

namespace {

// Runs the loaders against a CTraderDataMgr instead of loose tables, to show what the binding
// reads from the manager and what it writes back. The constructor stores the login block before
// BindLoginSync, since the request header in ctx_ is made up of it. Scripted answers in office_
// then drive the loaders. Session values and login times are checked after StoreLoginSync, while
// instruments, queue records and the loaded flag are checked without that call.
class LoaderBindingTest : public ::testing::Test {
 protected:
  LoaderBindingTest() {
    session_.InstanceNo = 4;
    session_.SyncBy6250 = 1;  // from an earlier login
    SQZFLoginInfoField login;
    // Four members are set below; zeroing first leaves the others as empty strings instead of
    // indeterminate bytes.
    std::memset(&login, 0, sizeof login);
    std::strcpy(login.BrokerID, "8000");
    std::strcpy(login.ProductInfo, "other#QZF");
    std::strcpy(login.UserID, "u1001");
    std::strcpy(login.Password, "pw");
    mgr_.SetLoginInfo(login);
    BindLoginSync(mgr_, office_.Sender(), &ctx_);
  }

  // The change records waiting on the flow queue.
  int FlowRecords() {
    int n = 0;
    SQZFMsgField record;
    // Counting drains the queue, so a second call in the same test counts just the records that
    // arrived since the first.
    while (queues_.Get(kQueueFlow)->Pop(record, 0)) {
      EXPECT_EQ(6218, record.FunctionNo);
      ++n;
    }
    return n;
  }

  ScratchDir dir_;
  SQZFSessionField session_{};
  CMsgQueues queues_;
  // Declared after session_, dir_ and queues_ because it is constructed from them, and so
  // destroyed before them.
  CTraderDataMgr mgr_{&session_, dir_.path().c_str(), &queues_};
  FakeBackOffice office_;
  SLoginSyncContext ctx_;
};

TEST_F(LoaderBindingTest, LoadersReadTheLoginBlockAndFillTheSession) {
  EXPECT_EQ("8000|other#QZF|u1001|pw", ctx_.RequestHeader);
  EXPECT_EQ("8000", ctx_.BrokerID);
  EXPECT_EQ(4, ctx_.InstanceNo);
  EXPECT_EQ(1, ctx_.Values.SyncBy6250);

  // A refused 6250, then 9901 and 6038: the long path.
  office_.Answer(6250, "A|||N|9|x|");
  office_.Answer(9901, "A|||Y|0||||front|SYS_MODE=3,PA5457=YES|");
  office_.Records(6038, {"A|||F1|name|sfe|M1|1|"});
  // The day and time passed here still reach the manager although 6250 is refused; the 9901 answer
  // carries neither.
  EXPECT_FALSE(QrySystemInfo(ctx_, "20270104", "09:00:00").Ok());
  ASSERT_TRUE(QrySystemParams(ctx_).Ok());
  ASSERT_TRUE(QryExchanges(ctx_).Ok());
  StoreLoginSync(mgr_, ctx_);
  EXPECT_EQ(0, session_.SyncBy6250);
  EXPECT_EQ(3, session_.SystemMode);
  EXPECT_EQ(1, session_.SequencedPush);
  EXPECT_EQ(BKDRHash("front"), session_.FrontID);
  EXPECT_STREQ("20270104", mgr_.GetTradingDay()->TradingDay);
  EXPECT_STREQ("09:00:00", mgr_.GetTradingDay()->LoginTime);
  SQZFExchangeInfoField exchange;
  ASSERT_TRUE(mgr_.FindExchangeByNo("F1", &exchange));
  EXPECT_STREQ("SHFE", exchange.ExchangeID);
  EXPECT_EQ(office_.Requests[0], "R||0|6250|8000|other#QZF|u1001|pw|");
}

TEST_F(LoaderBindingTest, ChangesGoToTheFlowQueueAndTheFlagToTheManager) {
  office_.Records(6038, {"A|||F1|name|sfe|M1|1|"});
  ASSERT_TRUE(QryExchanges(ctx_).Ok());
  // f5 removal flag, f6 exchange number, f7 code.
  office_.Records(6218, {"A|||||0|F1|cu2701|", "A|||||0|F1|cu2702|"});
  EXPECT_EQ(EInstrumentSync::kReloadAll, QryInstrumentChanges(ctx_, ctx_.Send, "", ""));
  EXPECT_EQ(2, FlowRecords());
  EXPECT_EQ("F1", mgr_.GetInstrumentExchangeNo("cu2702"));

  // Four lists without a record still make a complete load, so the flag is set.
  for (int f : {6118, 6168, 6105, 6018}) office_.Records(f, {});
  EXPECT_FALSE(mgr_.IsInstrumentsLoaded());
  ASSERT_TRUE(LoadAllInstruments(ctx_, ctx_.Send).Ok());
  EXPECT_TRUE(mgr_.IsInstrumentsLoaded());

  // A record read back from the cache is stored but not saved again.
  SQZFMsgField message;
  std::memset(static_cast<void*>(&message), 0, sizeof message);
  message.FunctionNo = 6218;
  std::strcpy(message.Text, "A|||||0|F1|cu2703|");
  message.RequestID = kInstrumentFromCache;
  LoadInstrumentRecord(mgr_, message);
  message.RequestID = kInstrumentFromBackOffice;
  std::strcpy(message.Text, "A|||||1|F1|cu2701|");
  LoadInstrumentRecord(mgr_, message);
  // The earlier two records were already drained. This one is the back-office removal; had the
  // cached cu2703 been saved again, the count would be 2.
  EXPECT_EQ(1, FlowRecords());
  EXPECT_EQ("F1", mgr_.GetInstrumentExchangeNo("cu2703"));
  EXPECT_EQ("", mgr_.GetInstrumentExchangeNo("cu2701"));
}

}  // namespace
