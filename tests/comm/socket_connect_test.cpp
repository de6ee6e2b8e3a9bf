/*
 * Checks how CSSocket opens, fails to open and gives up a connection, using real peers on the
 * loopback address. Most cases run through both Connect and ConnectTimeout, since the two must
 * report the same codes for the same outcome. The last tests cover the state a socket holds
 * between connections: its handle and its name, which Close clears.
 */
#include <gtest/gtest.h>

#include <string>

#include "comm/socket.h"
#include "tests/comm/socket_test_util.h"
#include "tests/support/scripted_peer.h"

namespace {

TEST(SocketConnect, ReachesListeningPeerBlockingAndTimed) {
  // 0 selects the plain Connect and 5000 the timed one.
  for (int timeout_ms : {0, 5000}) {
    ScriptedPeer peer({ScriptedPeer::Drain()});
    CSSocket s;
    int code = timeout_ms > 0 ? s.ConnectTimeout("127.0.0.1", peer.port(), timeout_ms)
                              : s.Connect("127.0.0.1", peer.port());
    EXPECT_EQ(code, kSockOk) << "timeout " << timeout_ms;
    EXPECT_TRUE(s.IsOpen());
    s.Close();
    EXPECT_FALSE(s.IsOpen());
  }
}

TEST(SocketConnect, HostNameIsResolved) {
  ScriptedPeer peer({ScriptedPeer::Drain()});
  CSSocket s;
  EXPECT_EQ(s.Connect("localhost", peer.port()), kSockOk);
}

TEST(SocketConnect, ClosedPortIsRefusedAndLogged) {
  const uint16_t port = ClosedPort();
  for (int timeout_ms : {0, 5000}) {
    CSSocket s;
    LogCapture log;
    s.SetLog(log.Fn());
    int code = timeout_ms > 0 ? s.ConnectTimeout("127.0.0.1", port, timeout_ms) : s.Connect("127.0.0.1", port);
    EXPECT_EQ(code, kSockRefused) << "timeout " << timeout_ms;
    // A failed attempt must log exactly once; the socket and the capture are new in each round, so
    // nothing is carried over.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, 0);
    EXPECT_TRUE(log.Contains("connect to 127.0.0.1 : " + std::to_string(port) + " fail")) << log.lines[0].text;
  }
}

TEST(SocketConnect, TimedConnectRunsOutOnSilentListener) {
  // Neither accepts nor refuses, so only the limit of 200 can end the attempt.
  SilentListener silent;
  CSSocket s;
  LogCapture log;
  s.SetLog(log.Fn());
  EXPECT_EQ(s.ConnectTimeout("127.0.0.1", silent.port(), 200), kSockTimedOut);
  EXPECT_TRUE(log.Contains("fail [select timeout]"));
}

TEST(SocketConnect, BadHostOrPort) {
  struct Case {
    const char* host;
    unsigned port;
    int code;
  };
  // A missing or empty host has its own code, while 70000, above the highest port 65535, counts as
  // a failed connect.
  for (const Case& c : {Case{"", 80, kSockBadHost}, Case{nullptr, 80, kSockBadHost},
                        Case{"127.0.0.1", 70000, kSockConnectFailed}}) {
    CSSocket s;
    EXPECT_EQ(s.Connect(c.host, c.port), c.code) << (c.host ? c.host : "null") << ":" << c.port;
    EXPECT_EQ(s.ConnectTimeout(c.host, c.port, 1000), c.code) << (c.host ? c.host : "null") << ":" << c.port;
  }
}

TEST(SocketConnect, StatusMapsToCode) {
  struct Case {
    NetStatus status;
    int code;
  };
  // Three statuses have a code of their own; the other three listed here share kSockConnectFailed.
  for (const Case& c : {Case{NetStatus::kRefused, kSockRefused}, Case{NetStatus::kTimedOut, kSockTimedOut},
                        Case{NetStatus::kUnreachable, kSockUnreachable},
                        Case{NetStatus::kPeerClosed, kSockConnectFailed},
                        Case{NetStatus::kAccessDenied, kSockConnectFailed},
                        Case{NetStatus::kFailed, kSockConnectFailed}}) {
    EXPECT_EQ(SocketConnectCode(c.status), c.code) << static_cast<int>(c.status);
  }
}

TEST(SocketConnect, CreateKeepsExistingSocketAndCloseClearsName) {
  CSSocket s;
  ASSERT_TRUE(s.Create());
  const NetHandle first = s.Handle();
  // A second Create succeeds without opening anything, so the handle stays the same.
  EXPECT_TRUE(s.Create(CSSocket::kStreamKind, true));
  EXPECT_EQ(s.Handle(), first);
  s.SetName("a-very-long-connection-name");
  // 19 characters remain, which with the terminator fill 20 bytes.
  EXPECT_STREQ(s.Name(), "a-very-long-connect");  // bounded to the name field, terminator included
  s.Close();
  EXPECT_FALSE(s.IsOpen());
  EXPECT_STREQ(s.Name(), "");

  CSSocket other;
  // An unknown kind is refused and leaves no socket open.
  EXPECT_FALSE(other.Create(7));
  EXPECT_FALSE(other.IsOpen());
}

TEST(SocketConnect, ConnectReplacesHeldSocket) {
  ScriptedPeer peer({ScriptedPeer::Drain()});
  CSSocket s;
  ASSERT_TRUE(s.Create());
  s.SetName("old");
  EXPECT_EQ(s.Connect("127.0.0.1", peer.port()), kSockOk);
  // Connect drops the held socket along with its name, so a name has to be set after connecting.
  EXPECT_STREQ(s.Name(), "");
}

}  // namespace
