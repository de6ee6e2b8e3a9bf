// The plain-function interface around the connections: its start-up checks,
// the error texts, the server test and the push thread.
#include <atomic>
#include <cctype>
#include <string>

#include "tests/comm/connection_fixture.h"

namespace conntest {
namespace {

// The return value is the code passed in, even for 0, so it says nothing about success. A buffer
// of six bytes cuts the text to five characters and a terminator.
TEST(QziErrors, TextsAndUnknownCodes) {
  char text[256];
  EXPECT_EQ(-7, QZI_GetErrorText(-7, text, sizeof text));
  EXPECT_STREQ("[QZI]失败.", text);
  EXPECT_EQ(-20, QZI_GetErrorText(-20, text, sizeof text));
  EXPECT_STREQ("[QZI]和服务器的连接还未建立，无法执行命令.", text);
  EXPECT_EQ(-1001, QZI_GetErrorText(-1001, text, sizeof text));
  EXPECT_STREQ("[QZI]检查到退出信号2.", text);
  char small[6];
  EXPECT_EQ(0, QZI_GetErrorText(0, small, sizeof small));
  EXPECT_STREQ("[QZI]", small);
}

TEST_F(ConnectionTest, StartUpBlockIsChecked) {
  SInitOptionsField options = Options();
  options.ConnectionCount = 513;
  EXPECT_EQ(QZI_BAD_ARGUMENT, QZI_InitSystem_B2C(&options));
  options = Options();
  // Options() sets Size to the real size of the struct. Any caller whose block has another size is
  // turned away before its fields are used.
  options.Size = 99;
  EXPECT_EQ(QZI_BAD_ARGUMENT, QZI_InitSystem_B2C(&options));
  EXPECT_EQ(QZI_BAD_ARGUMENT, QZI_InitSystem_B2C(nullptr));
  // None of the refused start-ups may leave the library half initialised, so this call must still
  // report that it is not initialised.
  EXPECT_EQ(QZI_NOT_INITIALISED, QZI_StartConnect_B2C(0));
  options = Options();
  EXPECT_EQ(0, QZI_InitSystem_B2C(&options));
  EXPECT_EQ(QZI_ALREADY_INITIALISED, QZI_InitSystem_B2C(&options));
  EXPECT_EQ(kStateStopped, QZI_GetConnectStatus(7));
  // Options() asks for 8 connections, numbered 0 to 7, so 8 is the first number refused.
  EXPECT_EQ(QZI_BAD_ARGUMENT, QZI_StartConnect_B2C(8));
  EXPECT_EQ(0, QZI_StartConnect_B2C(7));
  EXPECT_EQ(QZI_ALREADY_STARTED, QZI_StartConnect_B2C(7));
  EXPECT_EQ(kStateWaiting, QZI_GetConnectStatus(7));
  EXPECT_EQ(0, QZI_CleanUp_B2C());
  // After clean-up there is no connection to ask, and the status is 0. A later start-up with the
  // same block must work again.
  EXPECT_EQ(0, QZI_GetConnectStatus(7));
  EXPECT_EQ(0, QZI_InitSystem_B2C(&options));
}

TEST_F(ConnectionTest, ServerTestOnALiveAndADeadPort) {
  Start();
  ASSERT_EQ(0, QZI_StartConnect_B2C(0));
  SServerAddrField live = Server(front_->Port());
  EXPECT_EQ(0, QZI_TestServer_B2C(0, &live, 1000));
  // The server test does not log in, so the connection stays in the waiting state it had before.
  EXPECT_EQ(kStateWaiting, QZI_GetConnectStatus(0));
  // One forced report of the unchanged state.
  EXPECT_TRUE(Recorder::Get().WaitTransition(0, kStateWaiting, kStateWaiting));
  const std::uint16_t port = front_->Port();
  front_->Stop();
  SServerAddrField dead = Server(port);
  EXPECT_EQ(QZI_CONNECTION_REFUSED, QZI_TestServer_B2C(0, &dead, 1000));
  SServerAddrField empty = Server(port);
  // The port alone does not make a slot usable. With every host empty there is nothing to try,
  // which is a bad argument and not a refused connection.
  for (SServerSlotField& slot : empty.Servers) slot.Host[0] = '\0';
  EXPECT_EQ(QZI_BAD_ARGUMENT, QZI_TestServer_B2C(0, &empty, 1000));
  EXPECT_TRUE(Recorder::Get().LogContains("[0]没有一个可以使用的服务器的ip地址."));
}

TEST_F(ConnectionTest, OnlyTheSlotsWithAHostAreTried) {
  Start();
  ASSERT_EQ(0, QZI_StartConnect_B2C(0));
  SServerAddrField server = Server(front_->Port());
  server.Servers[0].Host[0] = '\0';
  // Slot 0 is skipped and slot 1 fails, so a later slot has to reach the front. Those slots all
  // name the same front, and the single session shows that the others are dropped or never tried.
  server.Servers[1].Port = 1;  // nothing listens there
  char reply[8193];
  ASSERT_EQ(0, QZI_Open_B2C(0, &server, kProtocolDes, nullptr, 0, LoginCommand().c_str(), reply, nullptr, -2));
  EXPECT_EQ(1, front_->SessionCount());
}

// The callback is a plain function pointer and cannot carry a test object, so its results go into
// globals. They are atomic because the push thread writes them while the test thread reads.
std::atomic<int> g_pushes{0};
std::atomic<int> g_lastConnection{-1};
void OnPush(int connection, const char*, int) {
  // The connection is stored before the count goes up. Once the test sees a count of 5, the
  // connection number is already in place.
  g_lastConnection.store(connection);
  g_pushes.fetch_add(1);
}

TEST_F(ConnectionTest, ThePushThreadDeliversThroughTheCallback) {
  SInitOptionsField options = Options();
  // The callback is part of the start-up block, so it has to be set before Start() initialises the
  // library.
  options.PushCallback = &OnPush;
  Start(simfront::Scenario(), options);
  ASSERT_EQ(0, QZI_Start_PushThread_B2C());
  ASSERT_EQ(0, Open(4));
  for (int i = 0; i < 5; ++i) front_->SessionAt(0)->Push("B|1|" + std::to_string(i) + "|15002|x|");
  EXPECT_TRUE(front_->WaitUntil([] { return g_pushes.load() == 5; }));
  EXPECT_EQ(4, g_lastConnection.load());
  char buffer[8193];
  int from = 0;
  int length = 0;
  // With a callback set, pushes belong to the push thread, and asking for one directly is refused.
  EXPECT_EQ(QZI_PUSH_CALLBACK_SET, QZI_ReceivePushData_B2C(&from, buffer, &length, nullptr, 10));
  EXPECT_EQ(0, QZI_Stop_PushThread_B2C());
}

}  // namespace
}  // namespace conntest

namespace conntest {
namespace {

TEST_F(ConnectionTest, LocalAddressesReachTheHandshake) {
  Start();
  // The "x" must be overwritten even when no address is found. An untouched buffer would fail the
  // hexadecimal check on the MAC.
  char ip[20] = "x";
  char mac[22] = "x";
  EXPECT_EQ(0, QZI_GetIPAddress_M(ip));
  EXPECT_EQ(0, QZI_GetMacAddress_M(mac));
  // Loopback addresses do not count; a machine without another interface
  // reports none.
  EXPECT_NE(0, std::strncmp(ip, "127.", 4)) << ip;
  if (ip[0] != '\0') {
    EXPECT_TRUE(Recorder::Get().LogContains("NO1 IP Address : "));
  }
  // The MAC is plain hexadecimal digits without separators. An empty text passes, for a machine
  // that reports none.
  for (const char* c = mac; *c != '\0'; ++c) EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(*c))) << mac;
  ASSERT_EQ(0, Open(0));
  const SHandshakeRequestInfo hello = front_->SessionAt(0)->Hello();
  EXPECT_STREQ(ip, hello.IpAddress);
  EXPECT_STREQ(mac, hello.MacAddress);
}

}  // namespace
}  // namespace conntest

namespace conntest {
namespace {

TEST_F(ConnectionTest, TheFirstSlotThatCompletesTheHandshakeIsKept) {
  // Slots 0 and 1 accept and hang up at once; only slot 2 shakes hands.
  simfront::Front first{simfront::Scenario()};
  simfront::Front second{simfront::Scenario()};
  ASSERT_TRUE(first.Start());
  ASSERT_TRUE(second.Start());
  first.SetRefusing(true);
  second.SetRefusing(true);
  Start();
  ASSERT_EQ(0, QZI_StartConnect_B2C(0));
  // The slots first all name the front. Only 0 and 1 are then pointed at the two that hang up.
  SServerAddrField server = Server(front_->Port());
  server.Servers[0].Port = first.Port();
  server.Servers[1].Port = second.Port();
  char reply[8193];
  ASSERT_EQ(0, QZI_Open_B2C(0, &server, kProtocolDes, nullptr, 0, LoginCommand().c_str(), reply, nullptr, 1000));
  EXPECT_EQ(1, front_->SessionCount());
  // With every slot hanging up, no server completed the handshake.
  front_->SetRefusing(true);
  // The fronts still accept the TCP connection, so the code is a failed handshake and not a
  // refused connection. The line that was logged in before is gone as well, and the state is back
  // to waiting.
  EXPECT_EQ(QZI_HANDSHAKE_FAILED,
            QZI_Open_B2C(0, &server, kProtocolDes, nullptr, 0, LoginCommand().c_str(), reply, nullptr, 1000));
  EXPECT_EQ(kStateWaiting, QZI_GetConnectStatus(0));
}

}  // namespace
}  // namespace conntest
