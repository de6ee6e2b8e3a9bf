/*
 * Lets a thread block on a socket and an eventfd in one poll. Raise adds to the eventfd's counter,
 * which keeps it readable until Drain reads it. PollWithWake reports the signal without clearing
 * it, so without a Drain the next poll returns at once.
 */
#include "runtime/platform/wake_poll.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

#include "runtime/platform/clock.h"

namespace qz::platform {

WakeSignal::WakeSignal() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

WakeSignal::~WakeSignal() {
  if (fd_ >= 0) close(fd_);
}

void WakeSignal::Raise() {
  if (fd_ < 0) return;
  const std::uint64_t one = 1;
  while (write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void WakeSignal::Drain() {
  if (fd_ < 0) return;
  std::uint64_t value = 0;
  // One read resets the counter to 0, however many raises it holds; with nothing raised it fails
  // at once, as the descriptor is non-blocking.
  while (read(fd_, &value, sizeof value) < 0 && errno == EINTR) {
  }
}

int PollWithWake(int socketFd, const WakeSignal& wake, int timeoutMs, int* osError) {
  pollfd fds[2];
  int n = 0;
  fds[n++] = pollfd{wake.Fd(), POLLIN, 0};
  if (socketFd >= 0) fds[n++] = pollfd{socketFd, POLLIN, 0};
  const std::uint64_t start = MonotonicMs();
  for (;;) {
    int wait = timeoutMs;
    if (timeoutMs >= 0) {
      const std::uint64_t spent = MonotonicMs() - start;
      // After an interruption only the rest is waited: 150 of 200 ms spent leaves 50.
      wait = spent >= static_cast<std::uint64_t>(timeoutMs) ? 0 : timeoutMs - static_cast<int>(spent);
    }
    const int rc = poll(fds, static_cast<nfds_t>(n), wait);
    if (rc < 0 && errno == EINTR) continue;
    if (rc < 0) {
      if (osError != nullptr) *osError = errno;
      return -1;
    }
    int mask = 0;
    if (fds[0].revents & POLLIN) mask |= kPollWake;
    if (n > 1) {
      if (fds[1].revents & POLLIN) mask |= kPollSocketReadable;
      if (fds[1].revents & (POLLERR | POLLHUP | POLLNVAL)) mask |= kPollSocketClosed;
    }
    return mask;
  }
}

}  // namespace qz::platform
