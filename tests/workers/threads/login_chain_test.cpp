// The login chain of the trade-request thread: open, the synchronisation
// steps in their order, the session state and the answer on queue 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comm/slist.h"
#include "tests/workers/worker_fakes.h"
#include "workers/threads/trade_req_thread.h"

using namespace workers_test;

namespace {

// A login answer "Y" with the session values in their fields.
std::string LoginAnswerLine() {
  // The list is padded with 46 empty fields first, so that each index set below, up to 44, names a
  // field that already exists. The places not set stay empty in the line.
  CSList fields;
  for (int i = 0; i < 46; ++i) fields.Add("");
  fields.SetAt(0, "A");
  fields.SetAt(3, "Y");
  fields.SetAt(4, "1");
  fields.SetAt(5, "ok");
  fields.SetAt(8, "20261227");
  fields.SetAt(14, "1");
  fields.SetAt(23, "SYS");
  fields.SetAt(38, "7");
  fields.SetAt(41, "42");
  fields.SetAt(43, "LT");
  fields.SetAt(44, "09:00:00");
  char line[1024];
  fields.GetBuff(line, false);
  return line;
}

class LoginChain : public ::testing::Test {
 protected:
  // Starts each test with instance 1 on channel 3, its front already found, and an open that
  // succeeds (0) with the accepted answer. Tests of a refusal or a failed open replace this
  // handler before they call Login.
  void SetUp() override {
    session_ = host_.AddSession(1, 3);
    dm().SetConnectState(kSessionFrontFound);
    host_.channel.OnOpen([](const std::string&, std::string* answer) {
      *answer = LoginAnswerLine();
      return 0;
    });
  }

  CTraderDataMgr& dm() { return *session_->GetDataMgr(); }

  // Runs one login to its answer on queue 2.
  SQZFMsgField Login() {
    // The worker lives only as long as this call. Its scope ends on return, so the tests check the
    // steps and the session state after the thread has stopped.
    Running<CTraderReqTradeThread> thread(&host_);
    SQZFMsgField request = MakeRecord(1, kFnLogin, "R|mac|5|6011|broker|other#x|user|pw|");
    request.RequestID = 5;
    EXPECT_TRUE(host_.queues.Push(kQueueTradeReq, request, kWaitMs));
    SQZFMsgField answer;
    // EXPECT is needed here: the ASSERT macros return without a value, which does not compile in a
    // function that returns a record. If the wait times out, the test is marked failed and the
    // record goes back unfilled.
    EXPECT_TRUE(PopWithin(host_.GetQueue(kQueueTradeRsp), &answer));
    return answer;
  }

  FakeHost host_;
  std::shared_ptr<FakeSession> session_;
};

// No result is scripted for 6250, and the chain then takes the short path. Comparing the whole
// call list pins the order of the steps as well as their presence.
TEST_F(LoginChain, ShortPathWithoutSequencedPushLoadsExchangesAndReachesStateFour) {
  const SQZFMsgField answer = Login();
  EXPECT_EQ(answer.FunctionNo, kFnLogin);
  EXPECT_EQ(answer.RequestID, 5);
  EXPECT_EQ(answer.RspInfo.ErrorID, 0);
  EXPECT_EQ(std::string(answer.Text), LoginAnswerLine());
  EXPECT_EQ(host_.steps.Calls(), (std::vector<std::string>{"6250", "ReadInsTopicFile", "6038", "ReadTopicFile"}));
  EXPECT_EQ(dm().GetConnectState(), kSessionSynchronised);
  // The login request goes out unchanged and is the only line on the channel, because the steps of
  // the chain are recorded by host_.steps and not sent through it.
  EXPECT_EQ(host_.channel.Sent(), (std::vector<std::string>{"R|mac|5|6011|broker|other#x|user|pw|"}));
}

TEST_F(LoginChain, ShortPathWithSequencedPushSendsNothingButTheSubscription) {
  // Has to be set before Login, since the chain reads it while it runs. The one difference from
  // the test above is that 6038 drops out of the expected steps.
  session_->Block().SequencedPush = 1;
  Login();
  EXPECT_EQ(host_.steps.Calls(), (std::vector<std::string>{"6250", "ReadInsTopicFile", "ReadTopicFile"}));
  EXPECT_EQ(dm().GetConnectState(), kSessionSynchronised);
}

// Once instruments are loaded, the middle part is skipped altogether. Otherwise 6218 is asked, and
// a non-zero count of changes or a cache that was not reused leads to the full load. With changes
// 0 and cacheRead 0 the cache stands, and 6105 and 6168 are enough.
TEST_F(LoginChain, LongPathTakesItsInstrumentRouteFromTheChangesQuery) {
  const struct {
    const char* name;
    bool loaded;
    int changes;
    int cacheRead;  // 0: the cache was reused
    // The steps expected between ReadInsTopicFile and 6040, the one stretch of the long path that
    // differs from case to case.
    std::vector<std::string> middle;
  } cases[] = {
      {"changes: everything loaded", false, 1, 0, {"6218", "ClearInstruments", "LoadAllInstruments"}},
      {"valid cache: combinations and products only", false, 0, 0, {"6218", "6105", "6168"}},
      {"no changes but no cache reused: everything loaded", false, 0, 1,
       {"6218", "ClearInstruments", "LoadAllInstruments"}},
      {"instruments already loaded", true, 0, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own host, because the recorded steps and the instruments-loaded flag
    // would otherwise carry over from the case before.
    FakeHost host;
    auto session = host.AddSession(1, 3);
    session->GetDataMgr()->SetInstrumentsLoaded(c.loaded);
    host.channel.OnOpen([](const std::string&, std::string* answer) {
      *answer = LoginAnswerLine();
      return 0;
    });
    // Here -1 is no failure of the login: it sends the chain down the long path, which begins with
    // 9901.
    host.steps.SetResult("6250", -1);
    host.steps.SetResult("6218", c.changes);
    // A non-zero result of this step does not fail the login either. In the third case it is 1,
    // and the chain goes on to load everything although 6218 reported no changes.
    host.steps.SetResult("ReadInsTopicFile", c.cacheRead);
    Running<CTraderReqTradeThread> thread(&host);
    ASSERT_TRUE(host.queues.Push(kQueueTradeReq, MakeRecord(1, kFnLogin, "R|||6011|"), kWaitMs));
    SQZFMsgField answer;
    ASSERT_TRUE(PopWithin(host.GetQueue(kQueueTradeRsp), &answer));
    // The expected list is a fixed head, the case's middle and a fixed tail. For the valid cache
    // that gives 6250, 9901, 6038, 6030, ReadInsTopicFile, then 6218, 6105, 6168, then 6040, 6042,
    // ReadTopicFile.
    std::vector<std::string> expected = {"6250", "9901", "6038", "6030", "ReadInsTopicFile"};
    expected.insert(expected.end(), c.middle.begin(), c.middle.end());
    expected.insert(expected.end(), {"6040", "6042", "ReadTopicFile"});
    EXPECT_EQ(host.steps.Calls(), expected);
    EXPECT_EQ(answer.RspInfo.ErrorID, 0);
    EXPECT_EQ(session->GetDataMgr()->GetConnectState(), kSessionSynchronised);
    // The flag is required only where changes and cacheRead are both 0, that is for the valid
    // cache and for instruments loaded beforehand. In the two full-load cases the condition holds
    // without it.
    EXPECT_TRUE(session->GetDataMgr()->IsInstrumentsLoaded() || c.changes != 0 || c.cacheRead != 0);
  }
}

TEST_F(LoginChain, EachFailingStepGivesCodeOneItsNameAndStateThree) {
  const struct {
    const char* step;
    bool longPath;
    // Chooses the route that reaches the failing step: LoadAllInstruments runs only with changes
    // at 1, while 6105 and 6168 run only with 0.
    int changes;
    const char* text;
  } cases[] = {
      {"9901", true, 0, "不在已同步状态：前置机查询失败"},
      {"6038", true, 0, "不在已同步状态：交易所查询失败"},
      {"6038", false, 0, "不在已同步状态：交易所查询失败"},
      {"6030", true, 0, "不在已同步状态：时间查询失败"},
      {"LoadAllInstruments", true, 1, "不在已同步状态：合约查询失败"},
      {"6105", true, 0, "不在已同步状态：组合合约查询失败"},
      {"6168", true, 0, "不在已同步状态：品种查询失败"},
      {"6040", true, 0, "不在已同步状态：交易编码查询失败"},
      {"ReadTopicFile", false, 0, "不在已同步状态：主题订阅失败"},
      {"ReadTopicFile", true, 0, "不在已同步状态：主题订阅失败"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.step) + (c.longPath ? " on the long path" : " on the short path"));
    FakeHost host;
    auto session = host.AddSession(1, 3);
    session->GetDataMgr()->SetConnectState(kSessionFrontFound);
    host.channel.OnOpen([](const std::string&, std::string* answer) {
      *answer = LoginAnswerLine();
      return 0;
    });
    host.steps.SetResult("6250", c.longPath ? -1 : 0);
    host.steps.SetResult("6218", c.changes);
    // The step's own result is -5, yet the login is expected to report 1. The message text, not
    // the code, tells which step failed.
    host.steps.SetResult(c.step, -5);
    Running<CTraderReqTradeThread> thread(&host);
    ASSERT_TRUE(host.queues.Push(kQueueTradeReq, MakeRecord(1, kFnLogin, "R|||6011|"), kWaitMs));
    SQZFMsgField answer;
    ASSERT_TRUE(PopWithin(host.GetQueue(kQueueTradeRsp), &answer));
    EXPECT_EQ(answer.RspInfo.ErrorID, 1);
    EXPECT_STREQ(answer.RspInfo.ErrorMsg, c.text);
    EXPECT_EQ(session->GetDataMgr()->GetConnectState(), kSessionFrontFound);
    EXPECT_EQ(host.steps.Calls().back(), c.step);  // nothing runs after the failing step
  }
}

// The session starts logged out, so the move to front found shows that the channel did open. In
// the answer, field 3 is N, field 4 gives the error code 1003 and field 5 the message.
TEST_F(LoginChain, RefusedLoginGivesTheBackOfficeCodeAndStateThree) {
  dm().SetConnectState(kSessionLoggedOut);
  host_.channel.OnOpen([](const std::string&, std::string* answer) {
    *answer = "A|||N|1003|密码错误|";
    return 0;
  });
  const SQZFMsgField answer = Login();
  EXPECT_EQ(answer.RspInfo.ErrorID, 1003);
  EXPECT_STREQ(answer.RspInfo.ErrorMsg, "密码错误");
  EXPECT_EQ(dm().GetConnectState(), kSessionFrontFound);
  EXPECT_TRUE(host_.steps.Calls().empty());
}

// Unlike a refusal, an open that fails must not move the state: it stays logged out. The code -12
// is passed on as it is, with the text belonging to that code.
TEST_F(LoginChain, OpenFailureGivesTheLibraryCodeAndLeavesTheState) {
  dm().SetConnectState(kSessionLoggedOut);
  host_.channel.OnOpen([](const std::string&, std::string*) { return -12; });
  const SQZFMsgField answer = Login();
  EXPECT_EQ(answer.RspInfo.ErrorID, -12);
  EXPECT_STREQ(answer.RspInfo.ErrorMsg, "error text -12");
  EXPECT_EQ(dm().GetConnectState(), kSessionLoggedOut);
  EXPECT_TRUE(host_.steps.Calls().empty());
}

TEST_F(LoginChain, LoginAnswerWaitsForRoomOnAFullQueueInsteadOfBeingDropped) {
  // The reply queue is filled before the worker starts. A push with a wait of 0 returns false once
  // there is no room, so filled ends up as the number of records ahead of the login answer.
  CMsgQueue* replies = host_.GetQueue(kQueueTradeRsp);
  int filled = 0;
  while (replies->Push(MakeRecord(1, 6061), 0)) ++filled;
  Running<CTraderReqTradeThread> thread(&host_);
  ASSERT_TRUE(host_.queues.Push(kQueueTradeReq, MakeRecord(1, kFnLogin, "R|||6011|"), kWaitMs));
  // ReadTopicFile is the last step of the chain, so once it has run the answer is the next thing
  // due on the full queue.
  ASSERT_TRUE(host_.steps.WaitFor("ReadTopicFile"));
  SleepMs(3 * kQueueShortWaitMs);  // well past the wait a login answer used to get
  SQZFMsgField record;
  // Taking out the records put in first makes the room the worker is waiting for. The queue is
  // first in, first out, so the next record has to be the login answer.
  for (int i = 0; i < filled; ++i) ASSERT_TRUE(PopWithin(replies, &record));
  ASSERT_TRUE(PopWithin(replies, &record));
  EXPECT_EQ(record.FunctionNo, kFnLogin);
  EXPECT_EQ(dm().GetConnectState(), kSessionSynchronised);
}

TEST_F(LoginChain, StoppedWhileTheAnswerWaitsLeavesTheSessionUnsynchronised) {
  CMsgQueue* replies = host_.GetQueue(kQueueTradeRsp);
  while (replies->Push(MakeRecord(1, 6061), 0)) {
  }
  {
    // This scope ends while the reply queue is still full, so the worker is stopped with its
    // answer undelivered. All steps succeeded, but a login the program never hears of must not
    // leave the session synchronised.
    Running<CTraderReqTradeThread> thread(&host_);
    ASSERT_TRUE(host_.queues.Push(kQueueTradeReq, MakeRecord(1, kFnLogin, "R|||6011|"), kWaitMs));
    ASSERT_TRUE(host_.steps.WaitFor("ReadTopicFile"));
  }
  EXPECT_EQ(dm().GetConnectState(), kSessionFrontFound);
}

// The line drops while the chain runs: the push thread marks the session
// disconnected and the connect thread may find the front again before the
// chain ends. The chain then leaves the state alone and fails the login, so
// that the program logs in again instead of being left "synchronised" on a
// closed channel.
TEST_F(LoginChain, ADropDuringTheChainIsNotOverwrittenByItsEnd) {
  // In the second case the state at the end equals the one at the start, front found. Comparing
  // the two would therefore miss the drop, and the login must fail all the same.
  const struct {
    const char* what;
    bool reconnected;
    int state;
  } cases[] = {
      {"still disconnected", false, kSessionDisconnected},
      {"front found again", true, kSessionFrontFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Needed for each case, since the first one leaves the session disconnected.
    dm().SetConnectState(kSessionFrontFound);
    // The hook acts in the last step, the latest point at which a drop still falls inside the
    // chain. It holds c by reference, which is sound because Login stops the worker before the
    // loop moves on.
    host_.steps.OnStep("ReadTopicFile", [&] {
      dm().SetConnectState(kSessionDisconnected);
      if (c.reconnected) dm().SetConnectState(kSessionFrontFound);
    });
    const SQZFMsgField answer = Login();
    EXPECT_NE(answer.RspInfo.ErrorID, 0);
    EXPECT_EQ(dm().GetConnectState(), c.state);
  }
}

}  // namespace
