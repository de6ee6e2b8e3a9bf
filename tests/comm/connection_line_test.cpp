// The line over time: heartbeats keeping it alive, a silent or vanished front
// declared lost, automatic reconnect and re-login, and the faults that end a
// line (a malformed package, a data queue nobody drains).
#include <atomic>
#include <string>

#include "comm/line_fields.h"
#include "runtime/platform/thread.h"
#include "tests/comm/connection_fixture.h"

namespace conntest {
namespace {

SInitOptionsField WithHeartbeats(int interval, int wait, int tolerance) {
  SInitOptionsField o = Options();
  o.HeartbeatInterval = interval;
  o.HeartbeatAnswerWait = wait;
  o.HeartbeatTolerance = tolerance;
  return o;
}

TEST_F(ConnectionTest, HeartbeatsKeepAnIdleLineAlive) {
  simfront::Scenario scenario;
  scenario.ServerHeartbeat(30);
  Start(scenario, WithHeartbeats(2, 3, 3), /*tickMs=*/20);
  ASSERT_EQ(0, Open(0));
  auto session = front_->SessionAt(0);
  ASSERT_TRUE(session);
  // Both ends' heartbeats are answered: the client's by the front, the
  // front's by the client.
  EXPECT_TRUE(front_->WaitUntil([&] { return session->HeartbeatAnswersReceived() >= 3; }));
  EXPECT_EQ(kStateLoggedIn, QZI_GetConnectStatus(0));
  for (const Transition& t : Recorder::Get().Transitions()) EXPECT_NE(kStateLost, t.to);
}

TEST_F(ConnectionTest, TheClientSendsHeartbeatsOnAnIdleLine) {
  Start(simfront::Scenario(), WithHeartbeats(1, 3, 3), /*tickMs=*/20);
  ASSERT_EQ(0, Open(0));
  auto session = front_->SessionAt(0);
  ASSERT_TRUE(session);
  EXPECT_TRUE(front_->WaitUntil([&] { return session->HeartbeatsReceived() >= 3; }));
  EXPECT_EQ(kStateLoggedIn, QZI_GetConnectStatus(0));
  EXPECT_EQ(1, front_->SessionCount());
}

TEST_F(ConnectionTest, ASilentFrontIsDeclaredLostAndLoggedInAgain) {
  Start(simfront::Scenario(), WithHeartbeats(1, 1, 1), /*tickMs=*/10);
  ASSERT_EQ(0, Open(0));
  auto first = front_->SessionAt(0);
  ASSERT_TRUE(first);
  const std::size_t before = Recorder::Get().Transitions().size();
  first->SetSilent(true);
  EXPECT_TRUE(Recorder::Get().WaitTransition(0, kStateLoggedIn, kStateLost, before));
  EXPECT_TRUE(Recorder::Get().LogContains("heartbeats unanswered"));
  // The re-login runs on a new session, which answers.
  auto second = front_->SessionAt(1);
  ASSERT_TRUE(second);
  EXPECT_TRUE(Recorder::Get().WaitTransition(0, kStateLost, kStateLoggedIn, before));
  EXPECT_TRUE(second->LoggedIn());
}

TEST_F(ConnectionTest, ADroppedLineIsReconnectedAndTheRequestsGoOn) {
  simfront::Scenario scenario;
  scenario.On(6060, [](const simfront::Request& r) {
    return simfront::Answer::Raw("A|" + r.Field(1) + "|" + r.Field(2) + "|Y|0|s" + std::to_string(r.Session) + "|");
  });
  Start(scenario);
  ASSERT_EQ(0, Open(0));
  const std::size_t before = Recorder::Get().Transitions().size();
  front_->SessionAt(0)->Drop();
  EXPECT_TRUE(Recorder::Get().WaitTransition(0, kStateLoggedIn, kStateLost, before));
  EXPECT_TRUE(Recorder::Get().WaitTransition(0, kStateLost, kStateLoggedIn, before));
  char reply[8193];
  ASSERT_EQ(0, QZI_SendToServer_B2C(0, 6060, "R||3|6060|9999||u1001|pw|", reply, nullptr, -2));
  EXPECT_STREQ("A||3|Y|0|s1|", reply);
}

TEST_F(ConnectionTest, ReloginCarriesTheTokenAndNeverShowsIt) {
  Start();
  ASSERT_EQ(0, QZI_StartConnect_B2C(0));
  ASSERT_EQ(0, QZI_SetReloginToken(0, "TOKEN-42"));
  // Field 11 "3" and field 14 "2": a re-login sends field 14 "9" and the token in field 22.
  std::string login = "R|00AABBCCDDEE|1|6011|9999|other#pi|u1001|s3cret!|127.0.0.1|1|1|3|||2||||||||old|";
  ASSERT_EQ(0, Open(0, kProtocolDes, login));
  front_->SessionAt(0)->Drop();
  auto second = front_->SessionAt(1);
  ASSERT_TRUE(second);
  ASSERT_TRUE(front_->WaitUntil([&] { return second->LoggedIn(); }));
  const std::vector<std::string> log = front_->RequestLog();
  ASSERT_EQ(2u, log.size());
  EXPECT_EQ("9", LineField(log[1].c_str(), 14));
  EXPECT_EQ("********", LineField(log[1].c_str(), 22));
  EXPECT_EQ("********", LineField(log[1].c_str(), 7));
  for (const std::string& line : Recorder::Get().Log()) {
    EXPECT_EQ(std::string::npos, line.find("TOKEN-42")) << line;
    EXPECT_EQ(std::string::npos, line.find("s3cret!")) << line;
  }
}

TEST_F(ConnectionTest, WithoutAutomaticReloginABrokenLineWaits) {
  Start();
  ASSERT_EQ(0, Open(0, kProtocolDes | kOptionNoRelogin));
  const std::size_t before = Recorder::Get().Transitions().size();
  front_->SessionAt(0)->Drop();
  EXPECT_TRUE(Recorder::Get().WaitTransition(0, kStateLoggedIn, kStateWaiting, before));
  EXPECT_EQ(1, front_->SessionCount());
}

TEST_F(ConnectionTest, AMalformedPackageBreaksTheLine) {
  Start();
  ASSERT_EQ(0, Open(0));
  const std::size_t before = Recorder::Get().Transitions().size();
  front_->SessionAt(0)->SendMalformed();
  EXPECT_TRUE(Recorder::Get().WaitTransition(0, kStateLoggedIn, kStateLost, before));
  EXPECT_TRUE(Recorder::Get().WaitTransition(0, kStateLost, kStateLoggedIn, before));
}

struct FullQueueCase {
  const char* name;
  bool answers;  // unasked answers fill the data queue, else pushes fill the push queue
  const char* reason;
};

class FullQueue : public ConnectionTest, public ::testing::WithParamInterface<FullQueueCase> {};

TEST_P(FullQueue, GivesTheLineUpWithAReason) {
  SInitOptionsField options = Options();
  options.DataQueueSize = 2;
  options.PushQueueSize = -2;  // two entries, and the producer waits for room
  Start(simfront::Scenario(), options, /*tickMs=*/20, /*queueWaitMs=*/100);
  ASSERT_EQ(0, Open(0));
  const std::size_t before = Recorder::Get().Transitions().size();
  // Nobody takes what arrives.
  auto session = front_->SessionAt(0);
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i);
    session->SendData(GetParam().answers ? "A||" + n + "|Y|0||" : "B|1|" + n + "|15002|x|");
  }
  EXPECT_TRUE(Recorder::Get().WaitTransition(0, kStateLoggedIn, kStateLost, before));
  EXPECT_TRUE(Recorder::Get().LogContains(GetParam().reason));
  EXPECT_TRUE(Recorder::Get().WaitTransition(0, kStateLost, kStateLoggedIn, before));
}

INSTANTIATE_TEST_SUITE_P(Queues, FullQueue,
                         ::testing::Values(FullQueueCase{"answers", true, "已满, 应答包100毫秒无人取走, 断开连接"},
                                           FullQueueCase{"pushes", false, "推送队列已满, 推送包100毫秒无人取走, 断开连接"}),
                         [](const ::testing::TestParamInfo<FullQueueCase>& info) { return info.param.name; });

TEST_F(ConnectionTest, CloseDuringReloginEndsItAtOnce) {
  Start();
  ASSERT_EQ(0, Open(0));
  const std::size_t before = Recorder::Get().Transitions().size();
  // The next session never answers the handshake: the re-login waits for it.
  front_->SetNewSessionsSilent(true);
  front_->SessionAt(0)->Drop();
  ASSERT_TRUE(Recorder::Get().WaitTransition(0, kStateLoggedIn, kStateLost, before));
  auto second = front_->SessionAt(1);
  ASSERT_TRUE(second);
  ASSERT_TRUE(front_->WaitUntil([&] { return second->HelloReceived(); }));
  EXPECT_EQ(0, QZI_Close_B2C(0));
  EXPECT_EQ(kStateWaiting, QZI_GetConnectStatus(0));
  EXPECT_EQ(0, QZI_StopConnect_B2C(0));
  EXPECT_EQ(kStateStopped, QZI_GetConnectStatus(0));
}

TEST_F(ConnectionTest, StopWhileTheFrontRefusesLeavesNoThreadBehind) {
  Start();
  ASSERT_EQ(0, Open(0));
  front_->SetRefusing(true);
  const std::size_t before = Recorder::Get().Transitions().size();
  front_->SessionAt(0)->Drop();
  ASSERT_TRUE(Recorder::Get().WaitTransition(0, kStateLoggedIn, kStateLost, before));
  // Let a few re-login attempts fail.
  ASSERT_TRUE(front_->WaitUntil([&] {
    int lost = 0;
    for (const Transition& t : Recorder::Get().Transitions()) lost += t.to == kStateLost ? 1 : 0;
    return lost >= 3;
  }));
  EXPECT_EQ(0, QZI_StopConnect_B2C(0));
  EXPECT_EQ(kStateStopped, QZI_GetConnectStatus(0));
  EXPECT_EQ(0, QZI_StartConnect_B2C(0));
  front_->SetRefusing(false);
  EXPECT_EQ(0, Open(0));
}

}  // namespace
}  // namespace conntest

namespace conntest {
namespace {

std::atomic<bool> g_slowCallbackEntered{false};

// Stands for a program whose status callback takes its time: the first
// report of a lost line keeps the receive thread busy for longer than the
// stop waits for it.
void SlowOnStatus(int connection, int from, int to) {
  Recorder::OnStatus(connection, from, to);
  if (to == kStateLost && !g_slowCallbackEntered.exchange(true)) qz::platform::SleepMs(1300);
}

TEST_F(ConnectionTest, StopWaitsForABusyReceiveThreadBeforeDeletingIt) {
  g_slowCallbackEntered = false;  // each run of the test has its own slow report
  SInitOptionsField options = Options();
  options.StatusCallback = &SlowOnStatus;
  Start(simfront::Scenario(), options);
  ASSERT_EQ(0, Open(0));
  front_->SessionAt(0)->Drop();
  ASSERT_TRUE(front_->WaitUntil([] { return g_slowCallbackEntered.load(); }));
  EXPECT_EQ(0, QZI_StopConnect_B2C(0));
  EXPECT_TRUE(Recorder::Get().LogContains("stop ReceiveThread timeout"));
  EXPECT_EQ(kStateStopped, QZI_GetConnectStatus(0));
  EXPECT_EQ(0, QZI_StartConnect_B2C(0));
}

}  // namespace
}  // namespace conntest
