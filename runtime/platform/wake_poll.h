#pragma once
// A wake-up signal that a poll can wait on beside a socket: a receive thread
// sleeps on its socket and its command signal together, so a command never
// waits for the socket to have something to say.
#include <cstdint>

namespace qz::platform {

class WakeSignal {
 public:
  // An eventfd (non-blocking, close-on-exec), or on Windows a loopback
  // datagram socket that sends to itself, so that select can wait on it.
  WakeSignal();
  ~WakeSignal();
  WakeSignal(const WakeSignal&) = delete;
  WakeSignal& operator=(const WakeSignal&) = delete;

  bool Valid() const { return fd_ >= 0; }
  // Makes the signal readable; several Raise calls before a Drain count once.
  void Raise();
  // Clears the signal.
  void Drain();
  // The descriptor (on Windows the socket) to wait on.
  int Fd() const { return fd_; }

 private:
  int fd_;
};

// What PollWithWake found.
constexpr int kPollSocketReadable = 1;
constexpr int kPollSocketClosed = 2;  // error or hang-up on the socket
constexpr int kPollWake = 4;

// Waits up to timeoutMs (negative: without limit) until the socket (ignored
// when negative) is readable or reports an error or hang-up, or the signal is
// raised. Returns a mask of the kPoll* bits, 0 when the wait ran out, -1 when
// the wait itself failed (*osError set).
int PollWithWake(int socketFd, const WakeSignal& wake, int timeoutMs, int* osError);

}  // namespace qz::platform
