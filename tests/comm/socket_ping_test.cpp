/*
 * Checks the pieces of a ping: the checksum, the bytes of an echo request, the recognition of a
 * reply and the probes built on them. The first three work on fixed bytes; only the loopback probe
 * needs an ICMP socket, which a system may deny.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "comm/ping.h"
#include "comm/socket.h"
#include "runtime/platform/net.h"

namespace {

TEST(SocketPing, InternetChecksum) {
  // The worked example of the checksum's definition, and the odd-length rule.
  const uint8_t words[] = {0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7};
  // The words add up to 0x2DDF0; the carry 2 is added back in, giving 0xDDF2, and the result is
  // its complement.
  EXPECT_EQ(InternetChecksum(words, sizeof words), static_cast<uint16_t>(~0xDDF2 & 0xFFFF));
  const uint8_t odd[] = {0x01, 0x02, 0x03};
  // The odd last byte counts as the high half of a word, 0x0300.
  EXPECT_EQ(InternetChecksum(odd, sizeof odd), static_cast<uint16_t>(~(0x0102 + 0x0300) & 0xFFFF));
}

TEST(SocketPing, EchoRequestBytes) {
  uint8_t out[kEchoRequestSize];
  BuildEchoRequest(2, 0x0102030405060708LL, out);
  // Type 8 and code 0, the checksum, identifier 0 and sequence 2, then the 64-bit value with its
  // lowest byte first.
  const std::vector<uint8_t> want = {8, 0, 0xE3, 0xED, 0, 0, 0, 2, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01};
  EXPECT_EQ(std::vector<uint8_t>(out, out + sizeof out), want);
  EXPECT_EQ(InternetChecksum(out, sizeof out), 0);  // a correct checksum sums to zero
}

TEST(SocketPing, RecognisesEchoReplies) {
  std::vector<uint8_t> ip_reply(20 + 8, 0);
  ip_reply[0] = 0x45;  // IPv4, 20-byte header; ICMP type 0 follows
  std::vector<uint8_t> ip_unreachable = ip_reply;
  ip_unreachable[20] = 3;
  // 27 bytes are one short of the 20-byte IP header plus the 8-byte ICMP header.
  std::vector<uint8_t> ip_short(ip_reply.begin(), ip_reply.begin() + 27);
  // Here the ICMP header comes first, with no IP header before it, so byte 0 is the type: 0 for a
  // reply, 8 for a request.
  const std::vector<uint8_t> dgram_reply = {0, 0, 0x12, 0x34, 0, 7, 0, 1};
  const std::vector<uint8_t> dgram_request = {8, 0, 0x12, 0x34, 0, 7, 0, 1};
  const std::vector<uint8_t> dgram_short = {0, 0, 0, 0};
  struct Case {
    const std::vector<uint8_t>* bytes;
    bool reply;
  };
  for (const Case& c : {Case{&ip_reply, true}, Case{&ip_unreachable, false}, Case{&ip_short, false},
                        Case{&dgram_reply, true}, Case{&dgram_request, false}, Case{&dgram_short, false}}) {
    EXPECT_EQ(IsEchoReply(c.bytes->data(), c.bytes->size()), c.reply) << c.bytes->size() << " bytes";
  }
}

TEST(SocketPing, ProbesLoopbackOrSaysItCannot) {
  NetError err;
  // Opened only to learn whether ICMP is permitted, which decides what both probes must return.
  NetHandle h = netOpenIcmp(&err);
  const bool allowed = h != kNetInvalidHandle;
  netClose(h);
  EXPECT_EQ(CheckHostReachable("127.0.0.1"), allowed ? 0 : kSockCreateFailed);
  EXPECT_EQ(PingHost("127.0.0.1", 1), allowed ? 1 : kSockCreateFailed);
}

TEST(SocketPing, BadNames) {
  EXPECT_EQ(CheckHostReachable(""), kSockBadHost);
  // PingHost returns a count of replies, so a name it cannot use gives 0 and not an error code.
  EXPECT_EQ(PingHost("not-dotted", 1), 0);
}

}  // namespace
