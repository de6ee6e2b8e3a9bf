// The library's only door to the operating system's sockets.
//
// Everything above this layer sees handles, byte counts and a `NetStatus`;
// the OS error number travels along in `NetError::os_code` only so that log
// lines can show it. Interrupted calls are retried here and nowhere else, and
// the translation of OS error numbers into `NetStatus` is done here alone.
//
// IPv4 addresses are passed as 32-bit numbers in host order with the first
// dotted octet in the high byte (127.0.0.1 is 0x7F000001).
#pragma once

#include <cstddef>
#include <cstdint>

using NetHandle = int;
constexpr NetHandle kNetInvalidHandle = -1;

// What an operation ran into, independent of the OS's numbering.
enum class NetStatus {
  kOk,
  kWouldBlock,    // non-blocking socket: try again when ready
  kInProgress,    // non-blocking connect under way
  kRefused,       // the peer refused the connection
  kTimedOut,      // the network gave up (or our own wait ran out)
  kUnreachable,   // no route to the network or host
  kPeerClosed,    // reset by the peer, or writing to a closed connection
  kAccessDenied,  // the system does not allow this socket or operation
  kNoName,        // a host name that cannot be resolved
  kFailed,        // anything else
};

struct NetError {
  NetStatus status = NetStatus::kOk;
  int os_code = 0;  // the OS error number, for log lines only
};

// Starting the system's socket layer. Windows needs its socket library
// (Winsock 2.2) started before use and stopped after; each netStartup that
// gave kOk is matched by one netCleanup. Elsewhere both do nothing.
enum class NetStartup {
  kOk,
  kUnavailable,   // the socket library cannot be started
  kWrongVersion,  // it started, but not in version 2.2 (and was stopped again)
};
NetStartup netStartup();
void netCleanup();

// The mapping of OS error numbers; exposed so that it can be checked.
NetStatus netStatusFromOsError(int os_code);

// Events for netPoll; the result is a mask of these.
constexpr int kNetReadable = 1;
constexpr int kNetWritable = 2;
constexpr int kNetErrorEvent = 4;  // error or hang-up reported by the socket

// --- sockets --------------------------------------------------------------

// An IPv4 stream socket (not inherited by child processes), or
// kNetInvalidHandle with `err` set.
NetHandle netOpenTcp(NetError* err);

// An ICMP echo socket. On Linux the unprivileged datagram kind, refused with
// kAccessDenied unless the caller's group is inside net.ipv4.ping_group_range;
// on Windows a raw socket, refused with kAccessDenied to non-administrators.
// Replies may arrive with or without their IP header in front.
NetHandle netOpenIcmp(NetError* err);

bool netSetNoDelay(NetHandle h, bool on, NetError* err);
bool netSetNonBlocking(NetHandle h, bool on, NetError* err);

// Starts or completes a connect. kOk: connected; kInProgress: a non-blocking
// connect is under way (wait for kNetWritable, then netPendingError). A
// blocking connect interrupted by a signal is awaited to its end here.
NetStatus netConnect(NetHandle h, uint32_t addr, uint16_t port, NetError* err);

// Waits up to `timeout_ms` (negative: without limit) for any of `events`.
// Returns the mask of events that are ready (errors and hang-ups are always
// reported as kNetErrorEvent), 0 when the wait ran out, -1 on failure.
int netPoll(NetHandle h, int events, int timeout_ms, NetError* err);

// Reads and clears the socket's pending error (SO_ERROR) into `pending`
// (status kOk when there is none). False when it cannot be read (`err` set).
bool netPendingError(NetHandle h, NetError* pending, NetError* err);

// Bytes sent (never SIGPIPE), or -1 with `err` set (kWouldBlock included).
long netSend(NetHandle h, const void* data, size_t len, NetError* err);
// Bytes received, 0 when the peer closed, or -1 with `err` set.
long netRecv(NetHandle h, void* data, size_t len, NetError* err);
// One datagram to an IPv4 address (port 0 for ICMP).
long netSendTo(NetHandle h, const void* data, size_t len, uint32_t addr, NetError* err);

void netShutdown(NetHandle h);
void netClose(NetHandle h);

// --- names ----------------------------------------------------------------

// True when `text` is a dotted IPv4 address "a.b.c.d" (nothing else).
bool netParseDotted(const char* text, uint32_t* addr);
// A dotted address is taken as it is; otherwise the name's first IPv4
// address. False with kNoName when the name cannot be resolved.
bool netResolveIPv4(const char* host, uint32_t* addr, NetError* err);
// "a.b.c.d" into `out` (at least 16 bytes; always terminated).
void netFormatDotted(uint32_t addr, char* out, size_t size);

// --- listening (servers and test peers) ----------------------------------

// A stream socket listening on 127.0.0.1 at `port` (0: any free port) with
// the given backlog; `bound_port` receives the port in use.
NetHandle netListenLoopback(uint16_t port, int backlog, uint16_t* bound_port, NetError* err);
// Accepts one connection (blocking unless the listener is non-blocking).
NetHandle netAccept(NetHandle listener, NetError* err);
