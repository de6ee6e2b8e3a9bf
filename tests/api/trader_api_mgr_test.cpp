// The manager: instance numbers, the channel pool, start-up and shut-down
// with the first and the last instance, the status callback and the
// query-channel gate.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/api_log.h"
#include "tests/api/mgr_fixture.h"
#include "workers/core/answer_line.h"

namespace {

TEST_F(MgrTest, FirstInstanceStartsEverythingAndTheLastStopsIt) {
  EXPECT_FALSE(mgr_->IsRunning());
  CTraderApiImpl* api = Create();
  ASSERT_NE(api, nullptr);
  EXPECT_EQ(api->GetInstanceNo(), 1);
  EXPECT_EQ(api->GetChannelNo(), 0);
  // The query channel mirrors the trade channel from the top: channel 0 pairs with 511, channel 1
  // with 510.
  EXPECT_EQ(kQueryChannelBase - api->GetChannelNo(), 511);
  const SQZFSessionField* session = api->GetSession();
  EXPECT_EQ(session->SessionState, kSessionCreated);
  EXPECT_STREQ(session->MaxOrderRef, "0");
  EXPECT_EQ(session->SequencedPush, 0);
  // The same address, not an equal copy, so a change made through the data manager shows in the
  // instance's session.
  EXPECT_EQ(api->GetDataMgr()->GetSession(), session);
  EXPECT_EQ(FakeComm::initCalls, 1);
  EXPECT_EQ(mgr_->LiveThreadCount(), 8);
  EXPECT_GE(ApiLog().FileNumber(), 0) << "the process log is open";
  EXPECT_EQ(mgr_->FindApiByIndex(1).get(), api);
  EXPECT_EQ(mgr_->FindApiByChannel(0).get(), api);
  EXPECT_EQ(mgr_->FindIndexByChannel(0), 1);
  // 0 means that no instance owns the channel, which works because instance numbers start at 1.
  EXPECT_EQ(mgr_->FindIndexByChannel(7), 0);

  CTraderApiImpl* second = Create();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(FakeComm::initCalls, 1) << "only the first instance starts the library";
  second->Release();
  EXPECT_TRUE(mgr_->IsRunning());
  EXPECT_EQ(FakeComm::cleanUpCalls, 0);

  api->Release();
  EXPECT_FALSE(mgr_->IsRunning());
  EXPECT_EQ(mgr_->LiveThreadCount(), 0);
  EXPECT_EQ(FakeComm::cleanUpCalls, 1);
  EXPECT_EQ(ApiLog().FileNumber(), -1) << "the process log is closed";
  EXPECT_EQ(mgr_->FindApiByIndex(1), nullptr);

  CTraderApiImpl* again = Create();
  ASSERT_NE(again, nullptr);
  // The second instance took 2, so this one gets 3 although none was alive.
  EXPECT_EQ(again->GetInstanceNo(), 3) << "numbers are never reused";
  EXPECT_EQ(FakeComm::initCalls, 2);
  EXPECT_EQ(mgr_->LiveThreadCount(), 8);
  EXPECT_GE(ApiLog().FileNumber(), 0);
}

// The pool is a queue. The test goes once round it, fills it up, and then checks the refusal and
// the recovery.
TEST_F(MgrTest, ChannelsAreReusedFirstInFirstOut) {
  std::vector<CTraderApiImpl*> live;
  for (int i = 0; i < 3; ++i) live.push_back(Create());
  EXPECT_EQ(live[2]->GetChannelNo(), 2);
  live[0]->Release();
  // The pointer is dropped at once, because the instance must not be used after its release.
  live.erase(live.begin());
  CTraderApiImpl* next = Create();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->GetChannelNo(), 3) << "a released channel goes to the back of the pool";
  live.push_back(next);
  // Channels 4..255, then 0 again.
  for (int channel = 4; channel <= 255; ++channel) {
    CTraderApiImpl* api = Create();
    ASSERT_NE(api, nullptr);
    ASSERT_EQ(api->GetChannelNo(), channel);
    live.push_back(api);
  }
  CTraderApiImpl* wrapped = Create();
  ASSERT_NE(wrapped, nullptr);
  EXPECT_EQ(wrapped->GetChannelNo(), 0);
  live.push_back(wrapped);
  // 257 here: three at first, one on channel 3, 252 in the loop and the wrapped one.
  const int lastNumber = wrapped->GetInstanceNo();

  // 256 alive: the next is refused and takes no number.
  EXPECT_EQ(mgr_->InstanceCount(), 256u);
  EXPECT_EQ(Create(), nullptr);
  EXPECT_EQ(mgr_->AllocChannelId(), CTraderApiMgr::kNoChannel);

  // Releasing any one makes room, on that channel.
  const int freed = live[10]->GetChannelNo();
  // Channel 11, since live[0] is on channel 1. Its number was read beforehand, because the pointer
  // is no longer valid after this call.
  live[10]->Release();
  live.erase(live.begin() + 10);
  CTraderApiImpl* room = Create();
  ASSERT_NE(room, nullptr);
  // The pool held nothing but the freed channel, so the new instance must get it.
  EXPECT_EQ(room->GetChannelNo(), freed);
  // One more than the last number, which shows that the refused creation used none up.
  EXPECT_EQ(room->GetInstanceNo(), lastNumber + 1);
  live.push_back(room);
  for (CTraderApiImpl* api : live) api->Release();
  EXPECT_FALSE(mgr_->IsRunning());
}

// Works on the pool alone, with no instance, so numbers can be given back freely.
TEST_F(MgrTest, PoolIgnoresForeignAndDuplicateNumbers) {
  mgr_->FreeChannelId(-1);
  mgr_->FreeChannelId(256);
  mgr_->FreeChannelId(5);  // already in the pool
  // Had the second 5 been accepted, the pool would hold 257 entries and a 5 would follow 255 where
  // the next check expects kNoChannel.
  for (int expected = 0; expected < 256; ++expected) ASSERT_EQ(mgr_->AllocChannelId(), expected);
  EXPECT_EQ(mgr_->AllocChannelId(), CTraderApiMgr::kNoChannel);
  mgr_->FreeChannelId(9);
  mgr_->FreeChannelId(9);
  EXPECT_EQ(mgr_->AllocChannelId(), 9);
  // 9 was freed twice but comes out once, so two instances can never share a channel.
  EXPECT_EQ(mgr_->AllocChannelId(), CTraderApiMgr::kNoChannel);
}

TEST_F(MgrTest, ReleaseOfAnUnknownInstance) {
  CTraderApiImpl* api = Create();
  ASSERT_NE(api, nullptr);
  // An unknown number returns -1 and leaves the running instance alone. Success returns 0.
  EXPECT_EQ(mgr_->ReleaseTraderApi(99), -1);
  EXPECT_TRUE(mgr_->IsRunning());
  EXPECT_EQ(mgr_->ReleaseTraderApi(1), 0);
  EXPECT_EQ(mgr_->ReleaseTraderApi(1), -1) << "a second release finds nothing";
  EXPECT_EQ(FakeComm::cleanUpCalls, 1);
}

TEST_F(MgrTest, ReleaseClosesChannelsInUse) {
  CTraderApiImpl* idle = Create();
  CTraderApiImpl* busy = Create();
  ASSERT_NE(busy, nullptr);
  FakeComm::status[1] = kStateLoggedIn;
  busy->Release();
  // The trade channel 1 and its query channel 510 are both closed before either is stopped.
  // Channel 510 goes along although the test sets only the status of channel 1.
  EXPECT_EQ(FakeComm::Events(),
            (std::vector<std::string>{"close 1", "close 510", "stop 1", "stop 510"}));
  FakeComm::status[0] = kStateStopped;
  idle->Release();
  EXPECT_EQ(FakeComm::Events().size(), 4u) << "a stopped channel is left alone";
}

// When the library fails to start, neither a number nor a channel has been used: the next creation
// gets 1 and 0.
TEST_F(MgrTest, LibraryStartFailureLeavesNothingBehind) {
  FakeComm::initResult = -3;
  EXPECT_EQ(Create(), nullptr);
  EXPECT_FALSE(mgr_->IsRunning());
  EXPECT_EQ(mgr_->LiveThreadCount(), 0);
  EXPECT_EQ(ApiLog().FileNumber(), -1);
  FakeComm::initResult = 0;
  CTraderApiImpl* api = Create();
  ASSERT_NE(api, nullptr);
  EXPECT_EQ(api->GetInstanceNo(), 1);
  EXPECT_EQ(api->GetChannelNo(), 0);
}

// Here the library starts and the instance itself fails. The number is then given out again, but
// the channel goes to the back of the pool.
TEST_F(MgrTest, FailedCreationGivesBackNumberAndChannel) {
  // The setting works once: the next Create succeeds without clearing it.
  mgr_->failNextInstance = true;
  EXPECT_EQ(Create(), nullptr);
  EXPECT_FALSE(mgr_->IsRunning()) << "with no instance the library goes down again";
  EXPECT_EQ(FakeComm::cleanUpCalls, 1);

  CTraderApiImpl* first = Create();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetInstanceNo(), 1);
  EXPECT_EQ(first->GetChannelNo(), 1) << "channel 0 went to the back of the pool";
  mgr_->failNextInstance = true;
  // This attempt takes channel 2 and returns it behind 0, which is why the next instance lands on
  // channel 3.
  EXPECT_EQ(Create(), nullptr);
  EXPECT_TRUE(mgr_->IsRunning());
  CTraderApiImpl* second = Create();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetInstanceNo(), 2);
  EXPECT_EQ(second->GetChannelNo(), 3);
  // Uses up channels 4 to 255, after which the pool holds only the two that came back, 0 and then
  // 2.
  for (int channel = 4; channel < 256; ++channel) ASSERT_NE(Create(), nullptr);
  EXPECT_EQ(Create()->GetChannelNo(), 0);
  EXPECT_EQ(Create()->GetChannelNo(), 2) << "the failed creation's channel came back";
}

class StatusTest : public MgrTest {
 protected:
  void SetUp() override {
    MgrTest::SetUp();
    // Has to be set before the first Create, which starts the threads. A running push thread would
    // take the records before the test could count them.
    mgr_->leaveOut = {6};  // no push thread: the test reads queue 5
  }
  // Empties a queue and returns how many records it held. They are added to out in queue order,
  // without clearing what is there.
  int Drain(int queueNo, std::vector<SQZFMsgField>* out = nullptr) {
    SQZFMsgField record;
    int n = 0;
    while (mgr_->GetQueue(queueNo)->Pop(record, 0)) {
      if (out != nullptr) out->push_back(record);
      ++n;
    }
    return n;
  }
};

TEST_F(StatusTest, LostTradeChannelQueuesOneDisconnectRecord) {
  // Moves the instance under test to number 2 on channel 1, so mixing up number and channel would
  // show.
  Create();
  CTraderApiImpl* api = Create();  // instance 2 on channel 1
  ASSERT_NE(api, nullptr);
  struct Case {
    int channel, from, to, records;
  };
  // Only a trade channel going from 5 to 6 leaves a record. Channels 256 to 511 are query channels
  // and stay silent, even 511, whose instance is alive. Other changes of state and the channel -1
  // leave nothing either.
  const Case cases[] = {{1, 5, 6, 1},   {511, 5, 6, 0}, {300, 5, 6, 0}, {256, 5, 6, 0},
                        {1, 4, 6, 0},   {1, 5, 5, 0},   {1, 6, 5, 0},   {-1, 5, 6, 0}};
  for (const Case& c : cases) {
    mgr_->OnStatusChange(c.channel, c.from, c.to);
    std::vector<SQZFMsgField> records;
    EXPECT_EQ(Drain(kQueuePush, &records), c.records) << c.channel << " " << c.from << "->" << c.to;
    for (const SQZFMsgField& record : records) {
      EXPECT_EQ(record.InstanceNo, 2);
      EXPECT_EQ(record.FunctionNo, kPushChannelLost);
      EXPECT_EQ(record.RequestID, 0);
    }
  }
  // The library's plain callback reaches the manager that started it.
  CTraderApiMgr::OnStatusChange_B2C(1, 5, 6);
  EXPECT_EQ(Drain(kQueuePush), 1);
}

class QueryGateTest : public StatusTest {
 protected:
  void SetUp() override {
    StatusTest::SetUp();
    // Replaces the list set by StatusTest, so the push thread runs here and only the query threads
    // are absent. Queries and answers then stay in their queues for the test to read.
    mgr_->leaveOut = {1, 2};  // the test plays the query threads
    api_ = Create();
    ASSERT_NE(api_, nullptr);
    SQZFLoginInfoField login;
    std::memset(&login, 0, sizeof(login));
    std::strcpy(login.BrokerID, "B");
    std::strcpy(login.ProductInfo, "P");
    std::strcpy(login.UserID, "U");
    std::strcpy(login.Password, "pw");
    // These values come back in the login line that LogsTheQueryChannelIn expects.
    api_->GetDataMgr()->SetLoginInfo(login);
    SQZFFrontAddressField front;
    std::memset(&front, 0, sizeof(front));
    std::strcpy(front.Host, "127.0.0.1");
    front.Port = 7001;
    api_->GetDataMgr()->SetCurrentFront(front);
    std::memset(&query_, 0, sizeof(query_));
    query_.InstanceNo = api_->GetInstanceNo();
    query_.FunctionNo = 6061;
    // Answers must carry this number back, so that the caller can match them to the query.
    query_.RequestID = 8;
  }
  CTraderApiImpl* api_ = nullptr;
  SQZFMsgField query_;
};

TEST_F(QueryGateTest, WaitsForTheSynchronisedSession) {
  SQZFMsgField unknown = query_;
  // No instance has number 77. Nobody is left to answer, so the gate says kGone.
  unknown.InstanceNo = 77;
  EXPECT_EQ(mgr_->LoginQueryChannel(unknown), EQueryGate::kGone);

  // The query-request thread holds the record: nothing goes back to queue 3.
  api_->GetDataMgr()->SetConnectState(kSessionFrontFound);
  EXPECT_EQ(mgr_->LoginQueryChannel(query_), EQueryGate::kWait);
  EXPECT_EQ(Drain(kQueueQueryReq), 0);
  EXPECT_EQ(Drain(kQueueQueryRsp), 0);
  // Waiting must not touch the query channel at all.
  EXPECT_TRUE(FakeComm::Events().empty());
}

TEST_F(QueryGateTest, LogsTheQueryChannelIn) {
  api_->GetDataMgr()->SetConnectState(kSessionSynchronised);
  FakeComm::status[511] = kStateLoggedIn;
  EXPECT_EQ(mgr_->LoginQueryChannel(query_), EQueryGate::kOpen);
  EXPECT_TRUE(FakeComm::Events().empty()) << "already logged in";

  // A stopped channel has to be started before it is opened, and the events below fix that order.
  FakeComm::status[511] = kStateStopped;
  EXPECT_EQ(mgr_->LoginQueryChannel(query_), EQueryGate::kOpen);
  EXPECT_EQ(FakeComm::Events(),
            (std::vector<std::string>{"start 511", "open 511 127.0.0.1 R||0|6011|B|P|U|pw|||||||||||||||||||3|"}));
  // On success the query is still to be sent, so nothing may be answered yet.
  EXPECT_EQ(Drain(kQueueQueryRsp), 0);
}

TEST_F(QueryGateTest, LoginErrorsAnswerTheQuery) {
  api_->GetDataMgr()->SetConnectState(kSessionSynchronised);
  struct Case {
    int status, startResult, openResult, expected;
  };
  // The first row fails at the start step with -7, and its open result of 0 plays no part. The
  // second starts well and fails to open with -9. The third expects the open result, -4.
  const Case cases[] = {{kStateNone, -7, 0, -7}, {kStateStopped, 0, -9, -9}, {kStateWaiting, 0, -4, -4}};
  for (const Case& c : cases) {
    FakeComm::status[511] = c.status;
    FakeComm::startConnectResult = c.startResult;
    FakeComm::openResult = c.openResult;
    EXPECT_EQ(mgr_->LoginQueryChannel(query_), EQueryGate::kAnswered);
    std::vector<SQZFMsgField> answers;
    // Exactly one answer for each failed query, since a second would reach the caller as a further
    // reply.
    ASSERT_EQ(Drain(kQueueQueryRsp, &answers), 1);
    EXPECT_EQ(answers[0].RspInfo.ErrorID, c.expected);
    EXPECT_EQ(std::string(answers[0].RspInfo.ErrorMsg), "[QZI]fake error " + std::to_string(c.expected));
    EXPECT_EQ(answers[0].RequestID, 8);
    // Marks the query as finished, as no further answer follows.
    EXPECT_EQ(answers[0].IsLast, 1);
  }
}

// A login the back office refuses (or answers with neither yes nor no) is
// no success: its code and text answer the query, the channel is closed and
// the next query logs in again.
TEST_F(QueryGateTest, ARefusedLoginAnswersTheQueryAndClosesTheChannel) {
  api_->GetDataMgr()->SetConnectState(kSessionSynchronised);
  struct Case {
    const char* answer;
    int code;
    const char* text;
  };
  // N with a code passes code and text on. N with code 0 would read as success, so it becomes
  // kAnswerWithoutCode with no text. The same happens to the answer marked with a question mark,
  // whose 5 and text are dropped.
  const Case cases[] = {{"A|||N|1003|user locked|", 1003, "user locked"},
                        {"A|||N|0||", kAnswerWithoutCode, ""},
                        {"A|||?|5|odd|", kAnswerWithoutCode, ""},
                        {"", kAnswerEmpty, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // Clears the events of the row before, so the count of three below holds for each row. The
    // status and the answer must be set after it.
    FakeComm::Reset();
    FakeComm::status[511] = kStateStopped;
    FakeComm::openAnswer = c.answer;
    EXPECT_EQ(mgr_->LoginQueryChannel(query_), EQueryGate::kAnswered);
    const std::vector<std::string> events = FakeComm::Events();
    // Start, open and close: the channel was opened for the login, and the refusal closes it
    // again.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2], "close 511");
    std::vector<SQZFMsgField> answers;
    ASSERT_EQ(Drain(kQueueQueryRsp, &answers), 1);
    EXPECT_EQ(answers[0].RspInfo.ErrorID, c.code);
    EXPECT_EQ(std::string(answers[0].RspInfo.ErrorMsg), c.text);
  }
  FakeComm::openAnswer = "A|||Y|1|ok|";
  // No Reset comes before this call, so it shows that a refused login does not block the next one.
  EXPECT_EQ(mgr_->LoginQueryChannel(query_), EQueryGate::kOpen);
}

// No session state is set first: this form answers with its error without waiting for a
// synchronised session.
TEST_F(QueryGateTest, SecureFormIsRefusedUntilBuilt) {
  EXPECT_EQ(mgr_->LoginQueryChannelSecure(query_), EQueryGate::kAnswered);
  std::vector<SQZFMsgField> answers;
  ASSERT_EQ(Drain(kQueueQueryRsp, &answers), 1);
  EXPECT_EQ(answers[0].RspInfo.ErrorID, CTraderApiMgr::kSecureLoginUnavailable);
}

}  // namespace
