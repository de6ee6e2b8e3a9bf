/*
 * Puts the POSIX socket calls behind handles, counts and NetStatus values. Most functions clear
 * the caller's optional NetError first and pass a failing errno to Fail, which translates it
 * through netStatusFromOsError. A non-blocking connect takes three steps: netConnect reports
 * kInProgress, netPoll waits for writability, and netPendingError tells how it ended. The state
 * between calls lives in the socket itself, and the caller closes each handle it was given with
 * netClose.
 */
#include "runtime/platform/net.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

namespace {

// Returns false in every case, so that a bool function can record the error and leave in one
// statement. A null err is allowed, and the details are then dropped.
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
  // Address and port arrive in host order and must be in network order here: 0x7F000001 is stored
  // as the bytes 127, 0, 0, 1.
  sa.sin_addr.s_addr = htonl(addr);
  sa.sin_port = htons(port);
  return sa;
}

int64_t MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

// POSIX sockets need no start.
NetStartup netStartup() { return NetStartup::kOk; }
void netCleanup() {}

NetStatus netStatusFromOsError(int os_code) {
  switch (os_code) {
    case 0:
      return NetStatus::kOk;
    // On Linux both names stand for the same number, and a second case label with that value would
    // not compile, hence the guard.
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
      return NetStatus::kWouldBlock;
    case EINPROGRESS:
    case EALREADY:
      return NetStatus::kInProgress;
    case ECONNREFUSED:
      return NetStatus::kRefused;
    case ETIMEDOUT:
      return NetStatus::kTimedOut;
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ENETDOWN:
    case EHOSTDOWN:
      return NetStatus::kUnreachable;
    case ECONNRESET:
    case EPIPE:
    case ENOTCONN:
    case ECONNABORTED:
      return NetStatus::kPeerClosed;
    case EACCES:
    case EPERM:
    case EPROTONOSUPPORT:
    case EAFNOSUPPORT:
      return NetStatus::kAccessDenied;
    default:
      return NetStatus::kFailed;
  }
}

NetHandle netOpenTcp(NetError* err) {
  Clear(err);
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (fd < 0) Fail(err, errno);
  return fd < 0 ? kNetInvalidHandle : fd;
}

NetHandle netOpenIcmp(NetError* err) {
  Clear(err);
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (fd < 0) Fail(err, errno);
  return fd < 0 ? kNetInvalidHandle : fd;
}

bool netSetNoDelay(NetHandle h, bool on, NetError* err) {
  Clear(err);
  int value = on ? 1 : 0;
  if (::setsockopt(h, IPPROTO_TCP, TCP_NODELAY, &value, sizeof value) != 0) return Fail(err, errno);
  return true;
}

bool netSetNonBlocking(NetHandle h, bool on, NetError* err) {
  Clear(err);
  int flags = ::fcntl(h, F_GETFL, 0);
  if (flags < 0) return Fail(err, errno);
  // Changes only the O_NONBLOCK bit; the other status flags are read first and written back as
  // they were.
  flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  if (::fcntl(h, F_SETFL, flags) != 0) return Fail(err, errno);
  return true;
}

NetStatus netConnect(NetHandle h, uint32_t addr, uint16_t port, NetError* err) {
  // Collects the result locally, so the returned status is right even when err is null.
  NetError local;
  sockaddr_in sa = MakeAddr(addr, port);
  if (::connect(h, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
    // Saved at once, because the fcntl call below may overwrite errno.
    int e = errno;
    int flags = ::fcntl(h, F_GETFL, 0);
    if (e == EINTR && flags >= 0 && (flags & O_NONBLOCK) == 0) {
      // The connect goes on in the background; a blocking caller expects
      // its end, so wait for it here.
      NetError pending;
      // The poll also wakes when the connect has failed, so the socket's pending error decides:
      // none gives kOk. If the poll or the query itself fails, local already holds that error.
      if (netPoll(h, kNetWritable, -1, &local) >= 0 && netPendingError(h, &pending, &local)) local = pending;
    } else {
      // On a non-blocking socket an interrupted connect is still under way as well, so EINTR is
      // reported as kInProgress.
      Fail(&local, e == EINTR ? EINPROGRESS : e);
    }
  }
  if (err != nullptr) *err = local;
  return local.status;
}

int netPoll(NetHandle h, int events, int timeout_ms, NetError* err) {
  Clear(err);
  pollfd pfd{};
  pfd.fd = h;
  if ((events & kNetReadable) != 0) pfd.events |= POLLIN;
  if ((events & kNetWritable) != 0) pfd.events |= POLLOUT;
  // A fixed end time keeps repeated signals from stretching the wait. It is not used when
  // timeout_ms is negative.
  const int64_t deadline = timeout_ms >= 0 ? MonotonicMs() + timeout_ms : 0;
  int wait = timeout_ms;
  for (;;) {
    pfd.revents = 0;
    int n = ::poll(&pfd, 1, wait);
    if (n > 0) break;
    if (n == 0) return 0;
    if (errno != EINTR) {
      Fail(err, errno);
      return -1;
    }
    if (timeout_ms >= 0) {
      // Only the rest is waited for: a 500 ms wait interrupted after 200 ms goes on with 300.
      int64_t left = deadline - MonotonicMs();
      if (left <= 0) return 0;
      wait = static_cast<int>(left);
    }
  }
  int ready = 0;
  if ((pfd.revents & POLLIN) != 0) ready |= kNetReadable;
  if ((pfd.revents & POLLOUT) != 0) ready |= kNetWritable;
  // poll reports these two without being asked, so the result can hold kNetErrorEvent alone, even
  // when events is 0.
  if ((pfd.revents & (POLLERR | POLLHUP)) != 0) ready |= kNetErrorEvent;
  // The handle is not an open descriptor. poll counts this as an event, not as a failure, so it is
  // turned into an error here.
  if ((pfd.revents & POLLNVAL) != 0) {
    Fail(err, EBADF);
    return -1;
  }
  return ready;
}

bool netPendingError(NetHandle h, NetError* pending, NetError* err) {
  Clear(err);
  int value = 0;
  socklen_t len = sizeof value;
  // Reading SO_ERROR also resets it, so a second call no longer sees the same error. If the query
  // fails, pending stays untouched.
  if (::getsockopt(h, SOL_SOCKET, SO_ERROR, &value, &len) != 0) return Fail(err, errno);
  Clear(pending);
  if (value != 0) Fail(pending, value);
  return true;
}

// Runs a byte-moving call again while a signal interrupts it.
template <typename Call>
long RetryInterrupted(NetError* err, Call call) {
  Clear(err);
  for (;;) {
    ssize_t n = call();
    // A count below the requested length is passed on as it is; only interrupted calls are
    // repeated, so sending the rest is up to the caller.
    if (n >= 0) return static_cast<long>(n);
    if (errno != EINTR) {
      Fail(err, errno);
      return -1;
    }
  }
}

long netSend(NetHandle h, const void* data, size_t len, NetError* err) {
  // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE, which by default
  // ends the process; with it the call fails with EPIPE, reported as kPeerClosed.
  return RetryInterrupted(err, [&] { return ::send(h, data, len, MSG_NOSIGNAL); });
}

long netRecv(NetHandle h, void* data, size_t len, NetError* err) {
  return RetryInterrupted(err, [&] { return ::recv(h, data, len, 0); });
}

long netSendTo(NetHandle h, const void* data, size_t len, uint32_t addr, NetError* err) {
  sockaddr_in sa = MakeAddr(addr, 0);
  return RetryInterrupted(err, [&] {
    return ::sendto(h, data, len, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
  });
}

void netShutdown(NetHandle h) {
  if (h != kNetInvalidHandle) ::shutdown(h, SHUT_RDWR);
}

void netClose(NetHandle h) {
  // close() is not retried on EINTR: on Linux the descriptor is gone either way.
  if (h != kNetInvalidHandle) ::close(h);
}

bool netParseDotted(const char* text, uint32_t* addr) {
  if (text == nullptr) return false;
  in_addr a{};
  // inet_pton insists on four decimal parts, so a short form such as "127.1" is refused here.
  if (::inet_pton(AF_INET, text, &a) != 1) return false;
  *addr = ntohl(a.s_addr);
  return true;
}

bool netResolveIPv4(const char* host, uint32_t* addr, NetError* err) {
  Clear(err);
  if (netParseDotted(host, addr)) return true;
  if (host == nullptr || host[0] == '\0') {
    if (err != nullptr) *err = NetError{NetStatus::kNoName, 0};
    return false;
  }
  addrinfo hints{};
  // Asking for AF_INET alone is what makes the cast to sockaddr_in below valid.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  int rc;
  do {
    rc = ::getaddrinfo(host, nullptr, &hints, &list);
  } while (rc == EAI_SYSTEM && errno == EINTR);
  if (rc != 0 || list == nullptr) {
    // os_code holds an errno value only for EAI_SYSTEM; otherwise it is getaddrinfo's own EAI
    // code, which belongs to a different numbering.
    if (err != nullptr) *err = NetError{NetStatus::kNoName, rc == EAI_SYSTEM ? errno : rc};
    if (list != nullptr) ::freeaddrinfo(list);
    return false;
  }
  *addr = ntohl(reinterpret_cast<const sockaddr_in*>(list->ai_addr)->sin_addr.s_addr);
  ::freeaddrinfo(list);
  return true;
}

NetHandle netListenLoopback(uint16_t port, int backlog, uint16_t* bound_port, NetError* err) {
  NetHandle h = netOpenTcp(err);
  if (h == kNetInvalidHandle) return h;
  int one = 1;
  ::setsockopt(h, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in sa = MakeAddr(INADDR_LOOPBACK, port);
  socklen_t len = sizeof sa;
  // getsockname overwrites sa with the address really bound, so for port 0 the port chosen by the
  // system can be read from it afterwards.
  if (::bind(h, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 || ::listen(h, backlog) != 0 ||
      ::getsockname(h, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
    // Recorded before the close, which may change errno.
    Fail(err, errno);
    ::close(h);
    return kNetInvalidHandle;
  }
  if (bound_port != nullptr) *bound_port = ntohs(sa.sin_port);
  return h;
}

NetHandle netAccept(NetHandle listener, NetError* err) {
  Clear(err);
  for (;;) {
    // On Linux the new socket does not inherit O_NONBLOCK, so it starts out blocking even when the
    // listener is non-blocking.
    int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) return fd;
    if (errno != EINTR) {
      Fail(err, errno);
      return kNetInvalidHandle;
    }
  }
}
