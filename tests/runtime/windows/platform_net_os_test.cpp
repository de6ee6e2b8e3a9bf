// The mapping of this half's own socket error numbers.
#include <gtest/gtest.h>

#include "runtime/platform/net.h"
#include "runtime/platform/windows/win_api.h"

namespace {

TEST(PlatformNet, OsErrorsMapToStatus) {
  struct Case {
    int os_code;
    NetStatus status;
  };
  // Codes may share a status: the network and host unreachable errors both give kUnreachable,
  // reset and aborted both kPeerClosed. The last row stands for an error without a status of its
  // own, which ends as kFailed.
  for (const Case& c : {Case{0, NetStatus::kOk}, Case{WSAEWOULDBLOCK, NetStatus::kWouldBlock},
                        Case{WSAEINPROGRESS, NetStatus::kInProgress}, Case{WSAECONNREFUSED, NetStatus::kRefused},
                        Case{WSAETIMEDOUT, NetStatus::kTimedOut}, Case{WSAENETUNREACH, NetStatus::kUnreachable},
                        Case{WSAEHOSTUNREACH, NetStatus::kUnreachable}, Case{WSAECONNRESET, NetStatus::kPeerClosed},
                        Case{WSAECONNABORTED, NetStatus::kPeerClosed}, Case{WSAEACCES, NetStatus::kAccessDenied},
                        Case{WSAEMFILE, NetStatus::kFailed}}) {
    EXPECT_EQ(netStatusFromOsError(c.os_code), c.status) << c.os_code;
  }
}

// A non-blocking connect reports "would block" on Windows; callers are told
// it is under way, as on POSIX systems.
TEST(PlatformNet, NonBlockingConnectIsInProgress) {
  NetError err;
  uint16_t port = 0;
  // Port 0 lets the system pick a free port, which comes back in port for the connect below.
  const NetHandle listener = netListenLoopback(0, 1, &port, &err);
  ASSERT_NE(listener, kNetInvalidHandle);
  const NetHandle h = netOpenTcp(&err);
  // Must come before netConnect, or the call would wait for the connection and the in-progress
  // answer could not show.
  ASSERT_TRUE(netSetNonBlocking(h, true, &err));
  const NetStatus status = netConnect(h, 0x7F000001u, port, &err);
  // A loopback connect may finish at once, so kOk is accepted as well; the poll then proves that
  // the connection was made.
  EXPECT_TRUE(status == NetStatus::kInProgress || status == NetStatus::kOk);
  EXPECT_EQ(netPoll(h, kNetWritable, 2000, &err) & kNetWritable, kNetWritable);
  netClose(h);
  netClose(listener);
}

}  // namespace
