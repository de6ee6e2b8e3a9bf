/*
 * Checks sending and receiving on a connected CSSocket against peers that follow a short script.
 * RecordingSocket overrides the single send step, which lets the tests see the size of each piece
 * and break off a transfer midway. The rule behind most cases is that an I/O failure returns -1
 * and closes the socket, while a receive that merely runs out of time returns 0 and leaves it
 * open.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "comm/socket.h"
#include "tests/comm/socket_test_util.h"
#include "tests/support/scripted_peer.h"

namespace {

// Records how much each send call was handed, and can fail from a given call on.
class RecordingSocket : public CSSocket {
 public:
  std::vector<size_t> calls;
  // The default is the largest size_t, a count the calls never reach, so sending fails only when a
  // test sets this.
  size_t fail_from = static_cast<size_t>(-1);

 protected:
  long SendSome(const char* data, size_t len, NetError* err) override {
    // Recorded before the check, so the failing call counts too: with fail_from at 1 the first
    // call goes through and the second fails.
    calls.push_back(len);
    if (calls.size() > fail_from) {
      *err = NetError{NetStatus::kPeerClosed, 32};
      return -1;
    }
    return CSSocket::SendSome(data, len, err);
  }
};

// The running alphabet makes pieces that are swapped or lost visible in a comparison, which a
// constant fill would not.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 26);
  return s;
}

TEST(SocketSend, GoesOutInPiecesAndArrivesWhole) {
  const std::string data = Pattern(3000);
  for (int timeout_ms : {0, 5000}) {
    ScriptedPeer peer({ScriptedPeer::Read(data.size())});
    RecordingSocket s;
    ASSERT_EQ(timeout_ms > 0 ? s.ConnectTimeout("127.0.0.1", peer.port(), timeout_ms)
                             : s.Connect("127.0.0.1", peer.port()),
              kSockOk);
    EXPECT_EQ(s.Send(data.data(), static_cast<int>(data.size())), static_cast<int>(data.size()));
    // The sum of the pieces is covered by the return value and by what the peer received; here
    // only the limit of each piece is checked.
    for (size_t len : s.calls) EXPECT_LE(len, CSSocket::kSendPiece);
    EXPECT_EQ(peer.Finish(), data);
  }
}

TEST(SocketSend, EdgeLengthsAndClosedSocket) {
  CSSocket closed;
  EXPECT_EQ(closed.Send("x", 1), -1);

  ScriptedPeer peer({ScriptedPeer::Drain()});
  CSSocket s;
  ASSERT_EQ(s.Connect("127.0.0.1", peer.port()), kSockOk);
  // Length 0 returns 1 for this text and a negative length comes back unchanged; neither closes
  // the socket.
  EXPECT_EQ(s.Send("x", 0), 1);
  EXPECT_EQ(s.Send("x", -5), -5);
  EXPECT_TRUE(s.IsOpen());
}

TEST(SocketSend, FailureClosesAndLogsName) {
  ScriptedPeer peer({ScriptedPeer::Drain()});
  RecordingSocket s;
  LogCapture log;
  s.SetLog(log.Fn());
  ASSERT_EQ(s.Connect("127.0.0.1", peer.port()), kSockOk);
  s.SetName("conn7");
  s.fail_from = 1;
  // Long enough to need a second piece, which is the one that fails.
  const std::string data = Pattern(1200);
  EXPECT_EQ(s.Send(data.data(), static_cast<int>(data.size())), -1);
  EXPECT_FALSE(s.IsOpen());
  EXPECT_TRUE(log.Contains("conn7 send  error ErrorCode 32"));
}

TEST(SocketSend, BlockedSendGivesUpAfterItsWait) {
  // The peer reads nothing, so the socket buffers fill; the send must end.
  ScriptedPeer peer({ScriptedPeer::Drain()});
  CSSocket s;
  ASSERT_EQ(s.ConnectTimeout("127.0.0.1", peer.port(), 5000), kSockOk);
  s.SetSendWaitMs(100);
  const std::string chunk(1 << 20, 'z');
  int result = 0;
  // Each round offers 1 MiB and the loop stops at the first failure, so at most 256 MiB are
  // offered before the test gives up.
  for (int i = 0; i < 256 && result >= 0; ++i) result = s.Send(chunk.data(), static_cast<int>(chunk.size()));
  EXPECT_EQ(result, -1);
  EXPECT_FALSE(s.IsOpen());
}

TEST(SocketReceive, ReadsExactLengthEvenWhenSplit) {
  for (int timeout_ms : {0, 5000}) {
    // The first 8 bytes come in two writes with a pause between them, so Receive has to go on
    // reading after "HEAD". What follows "TAIL" must stay unread for the next call.
    ScriptedPeer peer({ScriptedPeer::Write("HEAD"), ScriptedPeer::Pause(30), ScriptedPeer::Write("TAIL-more")});
    CSSocket s;
    ASSERT_EQ(timeout_ms > 0 ? s.ConnectTimeout("127.0.0.1", peer.port(), timeout_ms)
                             : s.Connect("127.0.0.1", peer.port()),
              kSockOk);
    char buf[16] = {};
    EXPECT_EQ(s.Receive(buf, 8, 5), 8) << "timeout " << timeout_ms;
    EXPECT_EQ(std::string(buf, 8), "HEADTAIL");
    EXPECT_EQ(s.Receive(buf, 5, 0), 5);
    EXPECT_EQ(std::string(buf, 5), "-more");
  }
}

TEST(SocketReceive, WaitRunsOutWithNothingToRead) {
  ScriptedPeer peer({ScriptedPeer::Drain()});
  CSSocket s;
  ASSERT_EQ(s.ConnectTimeout("127.0.0.1", peer.port(), 5000), kSockOk);
  char buf[8];
  // 0 means that nothing came in time, as opposed to -1 for a lost connection.
  EXPECT_EQ(s.Receive(buf, 8, 1), 0);
  EXPECT_TRUE(s.IsOpen());
}

TEST(SocketReceive, PeerCloseMidPackageClosesAndLogs) {
  // Only 3 of the 8 bytes wanted arrive before the close, and a partial package is reported as a
  // failure, not as a short read.
  ScriptedPeer peer({ScriptedPeer::Write("abc"), ScriptedPeer::Close()});
  CSSocket s;
  LogCapture log;
  s.SetLog(log.Fn());
  ASSERT_EQ(s.Connect("127.0.0.1", peer.port()), kSockOk);
  s.SetName("conn3");
  char buf[8];
  EXPECT_EQ(s.Receive(buf, 8, 5), -1);
  EXPECT_FALSE(s.IsOpen());
  // Must stop the test here, because back() on an empty vector is undefined.
  ASSERT_FALSE(log.lines.empty());
  EXPECT_EQ(log.lines.back().level, 1);
  EXPECT_TRUE(log.Contains("conn3 Close ExitCode"));
}

TEST(SocketReceive, LengthLimitsAndClosedSocket) {
  CSSocket closed;
  // One byte above the limit, so the buffer really has the length that is asked for below.
  char buf[CSSocket::kMaxReceive + 1];
  EXPECT_EQ(closed.Receive(buf, 4, 0), -1);

  ScriptedPeer peer({ScriptedPeer::Write("data"), ScriptedPeer::Drain()});
  CSSocket s;
  LogCapture log;
  s.SetLog(log.Fn());
  ASSERT_EQ(s.Connect("127.0.0.1", peer.port()), kSockOk);
  EXPECT_EQ(s.Receive(buf, 0, 0), 0);
  EXPECT_TRUE(s.IsOpen());
  EXPECT_EQ(s.Receive(buf, CSSocket::kMaxReceive + 1, 0), -1);  // refused without reading
  EXPECT_FALSE(s.IsOpen());
  EXPECT_TRUE(log.Contains("数据包桢太大"));
}

}  // namespace
