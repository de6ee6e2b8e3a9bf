// Reachability probe by ICMP echo.
//
// The probe uses the unprivileged datagram form of ICMP socket. Where the
// system refuses it (the caller's group outside net.ipv4.ping_group_range),
// the probe says so with kSockCreateFailed instead of pretending the host is
// down, so that a caller can go on to connect without probing.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kEchoRequestSize = 16;  // 8-byte header and 8 bytes of send time

// The Internet checksum (ones' complement of the ones' complement sum of
// 16-bit words; an odd last byte is padded with zero).
uint16_t InternetChecksum(const uint8_t* data, size_t len);

// Echo request: type 8, code 0, checksum, identifier 0, `sequence` (high byte
// first), then `seconds` as 8 bytes, low byte first.
void BuildEchoRequest(uint16_t sequence, int64_t seconds, uint8_t out[kEchoRequestSize]);

// True when `data` is an echo reply. It may start with the IPv4 header (raw
// form) or with the ICMP message itself (datagram form).
bool IsEchoReply(const uint8_t* data, size_t len);

// 1 when `dotted` answered within `tries` requests (each awaited `wait_ms`),
// 0 when not, kSockCreateFailed (-23) when the system refuses ICMP sockets.
int PingHost(const char* dotted, int tries, int wait_ms = 1000);

// 0 when `host` answered within three tries, -24 when the name cannot be
// resolved, -23 when the system refuses ICMP sockets, else -1.
int CheckHostReachable(const char* host);
