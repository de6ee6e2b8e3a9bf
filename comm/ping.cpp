#include "comm/ping.h"

#include <chrono>

#include "comm/socket.h"
#include "runtime/platform/clock.h"
#include "runtime/platform/net.h"

namespace {

constexpr uint8_t kEchoRequest = 8;
constexpr uint8_t kEchoReply = 0;
constexpr size_t kIcmpHeaderSize = 8;

int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

uint16_t InternetChecksum(const uint8_t* data, size_t len) {
  uint32_t sum = 0;
  size_t i = 0;
  for (; i + 1 < len; i += 2) sum += static_cast<uint32_t>(data[i] << 8 | data[i + 1]);
  if (i < len) sum += static_cast<uint32_t>(data[i] << 8);
  while ((sum >> 16) != 0) sum = (sum & 0xFFFFu) + (sum >> 16);
  return static_cast<uint16_t>(~sum & 0xFFFFu);
}

void BuildEchoRequest(uint16_t sequence, int64_t seconds, uint8_t out[kEchoRequestSize]) {
  out[0] = kEchoRequest;
  out[1] = 0;
  out[2] = out[3] = 0;  // checksum, filled below
  out[4] = out[5] = 0;  // identifier
  out[6] = static_cast<uint8_t>(sequence >> 8);
  out[7] = static_cast<uint8_t>(sequence & 0xFF);
  const uint64_t value = static_cast<uint64_t>(seconds);
  for (int i = 0; i < 8; ++i) out[kIcmpHeaderSize + i] = static_cast<uint8_t>(value >> (8 * i));
  const uint16_t sum = InternetChecksum(out, kEchoRequestSize);
  out[2] = static_cast<uint8_t>(sum >> 8);
  out[3] = static_cast<uint8_t>(sum & 0xFF);
}

namespace {

// The ICMP type of a received message, or -1 when it is too short.
int IcmpType(const uint8_t* data, size_t len) {
  if (data == nullptr || len == 0) return -1;
  size_t offset = 0;
  // No ICMP type has 4 in its high nibble, so such a first byte is the
  // version field of an IPv4 header that precedes the message.
  if ((data[0] >> 4) == 4) offset = static_cast<size_t>(data[0] & 0x0F) * 4;
  if (len < offset + kIcmpHeaderSize) return -1;
  return data[offset];
}

}  // namespace

bool IsEchoReply(const uint8_t* data, size_t len) { return IcmpType(data, len) == kEchoReply; }

int PingHost(const char* dotted, int tries, int wait_ms) {
  uint32_t addr = 0;
  if (!netParseDotted(dotted, &addr)) return 0;
  NetError err;
  NetHandle h = netOpenIcmp(&err);
  if (h == kNetInvalidHandle) return err.status == NetStatus::kAccessDenied ? kSockCreateFailed : 0;
  // The datagram form lets the kernel own the identifier and pass us only the
  // replies to this socket; its checksum is recomputed by the kernel as well.
  int result = 0;
  for (int sent = 0; sent < tries; ++sent) {
    uint8_t request[kEchoRequestSize];
    BuildEchoRequest(static_cast<uint16_t>(sent), NowSeconds(), request);
    if (netSendTo(h, request, sizeof request, addr, &err) != static_cast<long>(sizeof request)) break;
    // A raw socket (the only kind Windows has) also sees the request itself
    // when it goes to this machine: that one is passed over and the wait
    // goes on for the answer.
    constexpr int kNothing = -100;  // the wait ran out
    const uint64_t deadline = qz::platform::MonotonicMs() + static_cast<uint64_t>(wait_ms);
    int type = kEchoRequest;
    while (type == kEchoRequest) {
      const uint64_t now = qz::platform::MonotonicMs();
      const int left = now >= deadline ? 0 : static_cast<int>(deadline - now);
      const int ready = netPoll(h, kNetReadable, left, &err);
      if (ready <= 0) {
        type = ready < 0 ? -1 : kNothing;
        break;
      }
      uint8_t answer[4096];
      const long n = netRecv(h, answer, sizeof answer, &err);
      type = n > 0 ? IcmpType(answer, static_cast<size_t>(n)) : -1;
    }
    if (type == kNothing) continue;  // the next try
    if (type == kEchoReply) result = 1;
    break;
  }
  netClose(h);
  return result;
}

int CheckHostReachable(const char* host) {
  uint32_t addr = 0;
  NetError err;
  if (!netResolveIPv4(host, &addr, &err)) return kSockBadHost;
  char dotted[16];
  netFormatDotted(addr, dotted, sizeof dotted);
  int answered = PingHost(dotted, 3);
  if (answered == kSockCreateFailed) return kSockCreateFailed;
  return answered == 1 ? 0 : -1;
}
