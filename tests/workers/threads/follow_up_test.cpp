// The query-request thread's follow-ups over the fakes: the order lines the
// order follow-up of a trade rebuilds from its 6145 records, field by field,
// then the trade itself, marked; and one pass of the polled bank balance:
// the notice of its serial's final row (field by field), the error of a
// failed transfer, and a row still under way held back on the thread (not
// put back on queue 3).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/workers/fake_back_office.h"
#include "tests/workers/golden_text.h"
#include "tests/workers/worker_fakes.h"
#include "workers/queries/bank_poll.h"
#include "workers/threads/query_req_thread.h"

namespace workers_test {
namespace {

constexpr int kInstance = 1;
const char kSerial[] = "2027010400009876";

// The trader callback's notices of the poll, as golden text.
class PollSpi : public golden::TranscriptSpi {
 public:
  void OnRspError(CVarneObluRspInfoField* info, int id, bool last) override {
    text += "OnRspError id=" + std::to_string(id) + " last=" + (last ? "true" : "false") + "\n";
    golden::AppendRecord(&text, *info);
  }
};

class FollowUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session_ = host_.AddSession(kInstance, 4);
    session_->SetSpi(&spi_);
    SetTestLogin(dm());
    dm().SetConnectState(kSessionSynchronised);
    host_.channel.AnswerWith(office_.Sender());
  }
  CTraderDataMgr& dm() { return *session_->GetDataMgr(); }
  std::string Drained(int queueNo, const char* what) {
    std::string text;
    SQZFMsgField m;
    while (host_.GetQueue(queueNo)->Pop(m, 0)) {
      golden::AppendMessage(&text, what, m);
      text += std::string("  mark=") + (m.HasRecord == kPushFollowedUp ? "F" : "-") + "\n";
    }
    return text;
  }
  void Poll() {
    SQZFMsgField poll = MakeRecord(kInstance, kFnBankBalancePoll, (std::string("R||21|6043|B1|other#QZF|U1|pw|") +
                                                                   kSerial + "||||").c_str());
    poll.RequestID = 21;
    thread_.Handle(poll);
  }

  FakeHost host_;
  std::shared_ptr<FakeSession> session_;
  FakeBackOffice office_;
  PollSpi spi_;
  CTraderReqQryThread thread_{&host_};
};

TEST_F(FollowUpTest, TheOrderFollowUpPushesEachOrderLineThenTheMarkedTrade) {
  // An order (f35 empty, forced close in f29), then a combination order.
  office_.Records(6145, {golden::Record(47, {{29, "1"}, {35, ""}}), golden::Record(47)});
  const std::string trade = golden::Distinct(52, {{0, "B"}, {3, "16005"}}, "t");
  SQZFMsgField record = MakeRecord(kInstance, kFnOrderFollowUp, trade.c_str());
  record.RequestID = kPushServer;
  record.IsLast = 1;
  thread_.Handle(record);
  ASSERT_FALSE(office_.Requests.empty());
  EXPECT_EQ(office_.Requests[0], "R||0|6145|B1|other#QZF|U1|pw|t10|t8|t36|");
  golden::ExpectGolden(Drained(kQueuePush, "queue 5"), R"(
queue 5: 16002 id=2001 last=1
  [50] 0=B 3=16002 4=RoDuzOvu 7=f3 8=f4 9=f5 11=f34 13=n 14=等待发出 15=f11 17=f9 18=强平 19=f10
  21=f13 22=f12 25=f13 26=f17 27=f20 28=f7 29=f18 30=f19 31=f21 32=f22 33=f23 34=f24 35=f25 36=f26
  37=1 38=0 40=0 41=f31 42=f32 43=f38 44=f39 45=f41 46=f42 47=f44 48=f45 49=f46
  mark=F
queue 5: 16008 id=2001 last=1
  [47] 0=B 3=16008 4=RoDuzOvu 7=f3 8=f4 9=f8 10=f28 11=f17 12=f20 13=f5 14=f25 15=f31 16=f32 17=f29
  18=f43 19=f26 20=f18 21=f19 22=f23 23=f22 24=f14 25=f16 26=f15 27=f13 28=f12 29=f33 30=f38 31=f39
  32=f40 33=f11 34=f9 35=f10 36=f34 37=f35 38=f36 39=f37 40=0 41=f44 42=f45 43=f46 46=1
  mark=F
queue 5: 16005 id=2002 last=1
  [52] 0=B 1=t1 2=t2 3=16005 4=t4 5=t5 6=t6 7=t7 8=t8 9=t9 10=t10 11=t11 12=t12 13=t13 14=t14 15=t15
  16=t16 17=t17 18=t18 19=t19 20=t20 21=t21 22=t22 23=t23 24=t24 25=t25 26=t26 27=t27 28=t28 29=t29
  30=t30 31=t31 32=t32 33=t33 34=t34 35=t35 36=t36 37=t37 38=t38 39=t39 40=t40 41=t41 42=t42 43=t43
  44=t44 45=t45 46=t46 47=t47 48=t48 49=t49 50=t50 51=t51
  mark=F
)", trade);
}

TEST_F(FollowUpTest, AFailedOrderQueryStillPushesTheTrade) {
  office_.FailSend(6145, -12);
  SQZFMsgField record = MakeRecord(kInstance, kFnOrderFollowUp, "B|||16005|");
  thread_.Handle(record);
  golden::ExpectGolden(Drained(kQueuePush, "queue 5"), R"(
queue 5: 16005 id=0 last=1
  [5] 0=B 3=16005
  mark=F
)", "send failure");
}

TEST_F(FollowUpTest, APollPassTellsTheFinalRowOfItsSerialOnceAndHoldsOneUnderWay) {
  struct Case {
    const char* name;
    const char* status;
    const char* golden;
  };
  const std::vector<Case> cases = {
      {"done", "8", R"(
OnRtnQueryBankAccountMoneyByFuture
  TradeCode=@ BankID=f14 BankBranchID= BrokerID=B1 Text1= TradingDay=f8 Text2=f18 Text3=00009876
  Text4=f8 Number1=9876 Code1= Number2=0 Text5= Code2= Text6= Code3=0 BankAccount=f6 BankPassword=
  AccountID=f4 Password= Number3=9876 Number4=0 UserID= Code4= CurrencyID=@ Text8=f12 Code6=1 Text9=
  Code7= Text10= Text11= Code8= Code9= Text12=f7 RequestID=0 Number5=0 Amount5=11.000000
  Amount6=11.000000
)"},
      {"failed", "5", R"(
OnRspError id=21 last=true
  ErrorID=5 ErrorMsg=f12:f13
)"},
      {"under way", "1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    spi_.text.clear();
    dm().GetBankBalanceSerials().Clear();
    // Another serial's final row first: the poll matches by serial.
    office_.Records(6043, {golden::Record(20, {{3, "2027010400000001"}, {16, "0"}}),
                           golden::Record(20, {{3, kSerial}, {11, "11"}, {16, c.status}})});
    const std::size_t held = thread_.WaitingCount();
    Poll();
    golden::ExpectGolden(spi_.text, c.golden, c.status);
    EXPECT_EQ(thread_.WaitingCount(), held + (c.golden[0] == '\0' ? 1 : 0)) << "held on the thread";
    EXPECT_EQ(Drained(kQueueQueryReq, "queue 3"), "") << "never back on queue 3";
  }
  // The same serial again while its poll is held: not polled twice.
  const std::size_t requests = office_.Requests.size();
  Poll();
  EXPECT_EQ(office_.Requests.size(), requests);
}

}  // namespace
}  // namespace workers_test
