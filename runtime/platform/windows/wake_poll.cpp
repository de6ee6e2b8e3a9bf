/*
 * Lets a thread wait on a socket while another can end that wait early. A WakeSignal holds a
 * loopback datagram socket connected to itself; Raise sends it a byte, and PollWithWake selects on
 * it together with the caller's socket, returning a bit mask of what is ready, 0 for a timeout or
 * -1 for an error. The poll does not consume the byte, so a raised signal goes on ending waits
 * until Drain empties the socket.
 */
#include "runtime/platform/wake_poll.h"

#include "runtime/platform/clock.h"
#include "runtime/platform/windows/win_api.h"

namespace qz::platform {

namespace {

// Widening through unsigned int keeps sign bits out of the upper half of a 64-bit SOCKET.
SOCKET Sock(int fd) { return static_cast<SOCKET>(static_cast<unsigned int>(fd)); }

// A datagram socket on 127.0.0.1 connected to itself: what is sent to it
// makes it readable. -1 when it cannot be made.
int MakeSelfSocket() {
  if (!win::EnsureWinsock()) return -1;
  const SOCKET s = WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET) return -1;
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int len = sizeof sa;
  u_long nonBlocking = 1;
  // The port in sa is 0, so bind lets the system pick one; getsockname then writes it into sa, and
  // connect can aim at the socket's own address.
  if (bind(s, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len) != 0 ||
      connect(s, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 || ioctlsocket(s, FIONBIO, &nonBlocking) != 0) {
    closesocket(s);
    return -1;
  }
  return static_cast<int>(s);
}

}  // namespace

WakeSignal::WakeSignal() : fd_(MakeSelfSocket()) {}

WakeSignal::~WakeSignal() {
  if (fd_ >= 0) closesocket(Sock(fd_));
}

void WakeSignal::Raise() {
  if (fd_ < 0) return;
  // When the socket's buffer is full the signal is raised already.
  const char one = 1;
  send(Sock(fd_), &one, 1, 0);
}

void WakeSignal::Drain() {
  if (fd_ < 0) return;
  char bytes[64];
  // The socket is non-blocking, so recv fails once nothing is queued, and that ends the loop.
  while (recv(Sock(fd_), bytes, sizeof bytes, 0) > 0) {
  }
}

int PollWithWake(int socketFd, const WakeSignal& wake, int timeoutMs, int* osError) {
  const SOCKET wakeSocket = Sock(wake.Fd());
  const SOCKET socket = Sock(socketFd);
  const std::uint64_t start = MonotonicMs();
  for (;;) {
    // select overwrites its sets, so they are filled anew in each round.
    fd_set readable, failed;
    FD_ZERO(&readable);
    FD_ZERO(&failed);
    if (wake.Fd() >= 0) FD_SET(wakeSocket, &readable);
    if (socketFd >= 0) {
      FD_SET(socket, &readable);
      FD_SET(socket, &failed);
    }
    timeval wait{};
    timeval* waitFor = nullptr;
    if (timeoutMs >= 0) {
      const std::uint64_t spent = MonotonicMs() - start;
      // Time already spent comes off: 2500 ms asked for and 1000 spent leave 1500, which is 1 s
      // and 500000 us.
      const std::uint64_t left = spent >= static_cast<std::uint64_t>(timeoutMs) ? 0 : timeoutMs - spent;
      wait.tv_sec = static_cast<long>(left / 1000);
      wait.tv_usec = static_cast<long>((left % 1000) * 1000);
      waitFor = &wait;
    }
    int rc;
    if (readable.fd_count == 0) {
      // Nothing to wait on (select refuses empty sets): just the time.
      Sleep(timeoutMs < 0 ? INFINITE : static_cast<DWORD>(wait.tv_sec * 1000 + wait.tv_usec / 1000));
      rc = 0;
    } else {
      rc = select(0, &readable, nullptr, &failed, waitFor);
    }
    if (rc < 0) {
      if (osError != nullptr) *osError = WSAGetLastError();
      return -1;
    }
    if (rc == 0) {
      // select may end a little before the time asked for.
      if (timeoutMs >= 0 && MonotonicMs() - start < static_cast<std::uint64_t>(timeoutMs)) continue;
      return 0;
    }
    int mask = 0;
    if (wake.Fd() >= 0 && FD_ISSET(wakeSocket, &readable)) mask |= kPollWake;
    if (socketFd >= 0) {
      if (FD_ISSET(socket, &readable)) mask |= kPollSocketReadable;
      if (FD_ISSET(socket, &failed)) mask |= kPollSocketClosed;
    }
    return mask;
  }
}

}  // namespace qz::platform
