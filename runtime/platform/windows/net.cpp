#include "runtime/platform/net.h"

#include <cstring>

#include "runtime/platform/clock.h"
#include "runtime/platform/windows/win_api.h"

// Winsock 2. A NetHandle holds the SOCKET: socket values are small kernel
// handles that fit an int, and INVALID_SOCKET becomes kNetInvalidHandle.

namespace {

SOCKET Sock(NetHandle h) { return static_cast<SOCKET>(static_cast<unsigned int>(h)); }

NetHandle Handle(SOCKET s) { return s == INVALID_SOCKET ? kNetInvalidHandle : static_cast<NetHandle>(s); }

bool Fail(NetError* err, int os_code) {
  if (err != nullptr) {
    err->os_code = os_code;
    err->status = netStatusFromOsError(os_code);
  }
  return false;
}

void Clear(NetError* err) {
  if (err != nullptr) *err = NetError{};
}

sockaddr_in MakeAddr(uint32_t addr, uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(addr);
  sa.sin_port = htons(port);
  return sa;
}

bool EnsureStarted() { return qz::platform::win::EnsureWinsock(); }

// A socket that child processes do not inherit.
SOCKET OpenSocket(int type, int protocol, NetError* err) {
  Clear(err);
  if (!EnsureStarted()) {
    Fail(err, WSANOTINITIALISED);
    return INVALID_SOCKET;
  }
  const SOCKET s = WSASocketW(AF_INET, type, protocol, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET) Fail(err, WSAGetLastError());
  return s;
}

}  // namespace

// Winsock must be started before the first socket call of the process. The
// platform's own users (servers, tests) get a start that lasts for the
// process; netStartup adds the library's counted one on top, so that the
// library's clean-up never stops sockets that others still use.
bool qz::platform::win::EnsureWinsock() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

NetStartup netStartup() {
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return NetStartup::kUnavailable;
  if (LOBYTE(data.wVersion) != 2 || HIBYTE(data.wVersion) != 2) {
    WSACleanup();
    return NetStartup::kWrongVersion;
  }
  return NetStartup::kOk;
}

void netCleanup() { WSACleanup(); }

NetStatus netStatusFromOsError(int os_code) {
  switch (os_code) {
    case 0:
      return NetStatus::kOk;
    case WSAEWOULDBLOCK:
      return NetStatus::kWouldBlock;
    case WSAEINPROGRESS:
    case WSAEALREADY:
      return NetStatus::kInProgress;
    case WSAECONNREFUSED:
      return NetStatus::kRefused;
    case WSAETIMEDOUT:
      return NetStatus::kTimedOut;
    case WSAENETUNREACH:
    case WSAEHOSTUNREACH:
    case WSAENETDOWN:
    case WSAEHOSTDOWN:
      return NetStatus::kUnreachable;
    case WSAECONNRESET:
    case WSAENOTCONN:
    case WSAECONNABORTED:
    case WSAESHUTDOWN:
    case WSAENETRESET:
      return NetStatus::kPeerClosed;
    case WSAEACCES:
    case WSAEPROTONOSUPPORT:
    case WSAEAFNOSUPPORT:
    case WSAESOCKTNOSUPPORT:
      return NetStatus::kAccessDenied;
    default:
      return NetStatus::kFailed;
  }
}

NetHandle netOpenTcp(NetError* err) { return Handle(OpenSocket(SOCK_STREAM, IPPROTO_TCP, err)); }

NetHandle netOpenIcmp(NetError* err) {
  // Windows has no unprivileged ICMP socket: a raw one, which the system
  // grants to administrators only (others get kAccessDenied). Its replies
  // arrive with their IP header.
  return Handle(OpenSocket(SOCK_RAW, IPPROTO_ICMP, err));
}

bool netSetNoDelay(NetHandle h, bool on, NetError* err) {
  Clear(err);
  BOOL value = on ? TRUE : FALSE;
  if (setsockopt(Sock(h), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&value), sizeof value) != 0) {
    return Fail(err, WSAGetLastError());
  }
  return true;
}

bool netSetNonBlocking(NetHandle h, bool on, NetError* err) {
  Clear(err);
  u_long value = on ? 1 : 0;
  if (ioctlsocket(Sock(h), FIONBIO, &value) != 0) return Fail(err, WSAGetLastError());
  return true;
}

NetStatus netConnect(NetHandle h, uint32_t addr, uint16_t port, NetError* err) {
  NetError local;
  sockaddr_in sa = MakeAddr(addr, port);
  if (connect(Sock(h), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
    const int e = WSAGetLastError();
    // A non-blocking connect under way reports "would block" here.
    Fail(&local, e == WSAEWOULDBLOCK ? WSAEINPROGRESS : e);
  }
  if (err != nullptr) *err = local;
  return local.status;
}

int netPoll(NetHandle h, int events, int timeout_ms, NetError* err) {
  Clear(err);
  const SOCKET s = Sock(h);
  const int64_t deadline = timeout_ms >= 0 ? static_cast<int64_t>(qz::platform::MonotonicMs()) + timeout_ms : 0;
  for (;;) {
    fd_set readable, writable, failed;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    if ((events & kNetReadable) != 0) FD_SET(s, &readable);
    if ((events & kNetWritable) != 0) FD_SET(s, &writable);
    // A connect that failed shows in the exception set.
    FD_SET(s, &failed);
    timeval wait{};
    timeval* waitFor = nullptr;
    if (timeout_ms >= 0) {
      int64_t left = deadline - static_cast<int64_t>(qz::platform::MonotonicMs());
      if (left < 0) left = 0;
      wait.tv_sec = static_cast<long>(left / 1000);
      wait.tv_usec = static_cast<long>((left % 1000) * 1000);
      waitFor = &wait;
    }
    const int n = select(0, &readable, &writable, &failed, waitFor);
    if (n < 0) {
      Fail(err, WSAGetLastError());
      return -1;
    }
    if (n == 0) {
      // select may end a little before the time asked for.
      if (timeout_ms >= 0 && static_cast<int64_t>(qz::platform::MonotonicMs()) < deadline) continue;
      return 0;
    }
    int ready = 0;
    if (FD_ISSET(s, &readable)) ready |= kNetReadable;
    if (FD_ISSET(s, &writable)) ready |= kNetWritable;
    if (FD_ISSET(s, &failed)) ready |= kNetErrorEvent;
    return ready;
  }
}

bool netPendingError(NetHandle h, NetError* pending, NetError* err) {
  Clear(err);
  int value = 0;
  int len = sizeof value;
  if (getsockopt(Sock(h), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&value), &len) != 0) {
    return Fail(err, WSAGetLastError());
  }
  Clear(pending);
  if (value != 0) Fail(pending, value);
  return true;
}

namespace {

int Clamp(size_t len) { return len > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(len); }

long Result(int n, NetError* err) {
  if (n == SOCKET_ERROR) {
    Fail(err, WSAGetLastError());
    return -1;
  }
  return n;
}

}  // namespace

long netSend(NetHandle h, const void* data, size_t len, NetError* err) {
  Clear(err);
  return Result(send(Sock(h), static_cast<const char*>(data), Clamp(len), 0), err);
}

long netRecv(NetHandle h, void* data, size_t len, NetError* err) {
  Clear(err);
  const int n = recv(Sock(h), static_cast<char*>(data), Clamp(len), 0);
  // A datagram longer than the buffer arrives cut, as on POSIX systems.
  if (n == SOCKET_ERROR && WSAGetLastError() == WSAEMSGSIZE) return static_cast<long>(len);
  return Result(n, err);
}

long netSendTo(NetHandle h, const void* data, size_t len, uint32_t addr, NetError* err) {
  Clear(err);
  sockaddr_in sa = MakeAddr(addr, 0);
  return Result(sendto(Sock(h), static_cast<const char*>(data), Clamp(len), 0, reinterpret_cast<const sockaddr*>(&sa),
                       sizeof sa),
                err);
}

void netShutdown(NetHandle h) {
  if (h != kNetInvalidHandle) shutdown(Sock(h), SD_BOTH);
}

void netClose(NetHandle h) {
  if (h != kNetInvalidHandle) closesocket(Sock(h));
}

bool netParseDotted(const char* text, uint32_t* addr) {
  if (text == nullptr) return false;
  in_addr a{};
  if (inet_pton(AF_INET, text, &a) != 1) return false;
  *addr = ntohl(a.s_addr);
  return true;
}

bool netResolveIPv4(const char* host, uint32_t* addr, NetError* err) {
  Clear(err);
  if (netParseDotted(host, addr)) return true;
  if (host == nullptr || host[0] == '\0' || !EnsureStarted()) {
    if (err != nullptr) *err = NetError{NetStatus::kNoName, 0};
    return false;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  const int rc = getaddrinfo(host, nullptr, &hints, &list);
  if (rc != 0 || list == nullptr) {
    if (err != nullptr) *err = NetError{NetStatus::kNoName, rc};
    if (list != nullptr) freeaddrinfo(list);
    return false;
  }
  *addr = ntohl(reinterpret_cast<const sockaddr_in*>(list->ai_addr)->sin_addr.s_addr);
  freeaddrinfo(list);
  return true;
}

NetHandle netListenLoopback(uint16_t port, int backlog, uint16_t* bound_port, NetError* err) {
  const SOCKET s = OpenSocket(SOCK_STREAM, IPPROTO_TCP, err);
  if (s == INVALID_SOCKET) return kNetInvalidHandle;
  // No SO_REUSEADDR: on Windows it would let another socket take the port
  // over; without it a port whose connections linger in TIME_WAIT still binds.
  sockaddr_in sa = MakeAddr(INADDR_LOOPBACK, port);
  int len = sizeof sa;
  if (bind(s, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 || listen(s, backlog) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
    Fail(err, WSAGetLastError());
    closesocket(s);
    return kNetInvalidHandle;
  }
  if (bound_port != nullptr) *bound_port = ntohs(sa.sin_port);
  return Handle(s);
}

NetHandle netAccept(NetHandle listener, NetError* err) {
  Clear(err);
  const SOCKET s = accept(Sock(listener), nullptr, nullptr);
  if (s == INVALID_SOCKET) {
    Fail(err, WSAGetLastError());
    return kNetInvalidHandle;
  }
  SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
  // An accepted socket takes the listener's blocking mode; callers expect a
  // blocking one, as on POSIX systems.
  u_long blocking = 0;
  ioctlsocket(s, FIONBIO, &blocking);
  return Handle(s);
}
