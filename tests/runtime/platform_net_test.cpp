/*
 * Checks the socket layer without needing an outside host: dotted addresses are parsed and
 * formatted back, "localhost" is resolved, and a connection to a closed loopback port must be
 * refused.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/platform/net.h"

namespace {

TEST(PlatformNet, DottedAddresses) {
  struct Case {
    const char* text;
    bool ok;
    uint32_t addr;
  };
  for (const Case& c : {Case{"127.0.0.1", true, 0x7F000001u}, Case{"10.1.2.3", true, 0x0A010203u},
                        Case{"255.255.255.255", true, 0xFFFFFFFFu}, Case{"127.1", false, 0},
                        Case{"1.2.3.256", false, 0}, Case{"front.lan", false, 0}, Case{"", false, 0},
                        Case{nullptr, false, 0}}) {
    uint32_t addr = 0;
    EXPECT_EQ(netParseDotted(c.text, &addr), c.ok) << (c.text ? c.text : "null");
    if (c.ok) {
      EXPECT_EQ(addr, c.addr);
      // Fits the longest form, 15 characters and a terminator.
      char back[16];
      netFormatDotted(addr, back, sizeof back);
      EXPECT_STREQ(back, c.text);
    }
  }
  uint32_t addr = 0;
  NetError err;
  EXPECT_TRUE(netResolveIPv4("localhost", &addr, &err));
  EXPECT_EQ(addr, 0x7F000001u);
  EXPECT_FALSE(netResolveIPv4("", &addr, &err));
  EXPECT_EQ(err.status, NetStatus::kNoName);
}

TEST(PlatformNet, NonBlockingConnectReportsRefusalThroughPendingError) {
  NetError err;
  uint16_t port = 0;
  // Port 0 lets the system choose a free port, which comes back in `port`.
  NetHandle l = netListenLoopback(0, 1, &port, &err);
  ASSERT_NE(l, kNetInvalidHandle);
  netClose(l);  // nothing listens on `port` now

  NetHandle h = netOpenTcp(&err);
  ASSERT_TRUE(netSetNonBlocking(h, true, &err));
  NetStatus st = netConnect(h, 0x7F000001u, port, &err);
  // The refusal may come at once or later. In the second case the socket turns writable when the
  // attempt ends, and the pending error holds the outcome.
  if (st == NetStatus::kInProgress) {
    EXPECT_GT(netPoll(h, kNetWritable, 5000, &err), 0);
    NetError pending;
    ASSERT_TRUE(netPendingError(h, &pending, &err));
    st = pending.status;
  }
  EXPECT_EQ(st, NetStatus::kRefused);
  char byte;
  EXPECT_EQ(netSend(h, "x", 1, &err), -1);  // no SIGPIPE, an error
  EXPECT_EQ(netRecv(h, &byte, 1, &err) <= 0, true);
  netClose(h);
}

}  // namespace
