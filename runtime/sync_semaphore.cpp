#include "runtime/sync_semaphore.h"

#include <new>

#include "runtime/platform/clock.h"

namespace {

int ClampMaximum(int maximum) { return (maximum < 1 || maximum > CSyncSemaphore::kMaxCount) ? CSyncSemaphore::kMaxCount : maximum; }

// The platform semaphore only counts wake-ups of sleepers: at most one per
// waiting thread.
constexpr int kMaxSleepers = 1 << 30;

}  // namespace

CSyncSemaphore::CSyncSemaphore(const char* name, int initialCount, int maximumCount)
    : maximum_(ClampMaximum(maximumCount)) {
  name_[0] = '\0';
  if (name != nullptr) {
    size_t i = 0;
    for (; i + 1 < sizeof name_ && name[i] != '\0'; ++i) name_[i] = name[i];
    name_[i] = '\0';
  }
  int initial = initialCount < 0 ? 0 : initialCount;
  if (initial > maximum_) initial = maximum_;
  count_.store(initial);
  sleepers_.reset(new (std::nothrow) qz::platform::Semaphore(0, kMaxSleepers));
  if (sleepers_ && !sleepers_->Valid()) sleepers_.reset();
}

CSyncSemaphore::~CSyncSemaphore() = default;

bool CSyncSemaphore::TryTake() {
  int now = count_.load(std::memory_order_relaxed);
  while (now > 0) {
    if (count_.compare_exchange_weak(now, now - 1, std::memory_order_acquire, std::memory_order_relaxed)) return true;
  }
  return false;
}

int CSyncSemaphore::Wait(int timeoutMs) {
  if (!sleepers_ || broken_.load(std::memory_order_acquire) || timeoutMs < 0) return kWaitError;
  if (TryTake()) {
    spin_.Waited(0, false);
    return kTaken;
  }
  if (timeoutMs == 0) return kTimedOut;
  const std::uint64_t start = qz::platform::MonotonicNs();
  for (;;) {
    if (spin_.Spin([this] { return TryTake(); }, timeoutMs, start)) return kTaken;
    // Count this waiter against the semaphore; a unit that came meanwhile is
    // taken by that alone.
    if (count_.fetch_sub(1, std::memory_order_acquire) > 0) {
      spin_.Waited(qz::platform::MonotonicNs() - start, false);
      return kTaken;
    }
    const int rc = Sleep(timeoutMs, start);
    if (rc == kNudged) continue;  // spin for the announced unit, then sleep on
    spin_.Waited(qz::platform::MonotonicNs() - start, rc == kTimedOut);
    return rc;
  }
}

bool CSyncSemaphore::TakeNudge() {
  int now = nudges_.load(std::memory_order_relaxed);
  while (now > 0) {
    if (nudges_.compare_exchange_weak(now, now - 1, std::memory_order_acquire, std::memory_order_relaxed)) return true;
  }
  return false;
}

bool CSyncSemaphore::GiveClaimBack() {
  int now = count_.load(std::memory_order_relaxed);
  while (now < 0) {
    if (count_.compare_exchange_weak(now, now + 1, std::memory_order_relaxed)) return true;
  }
  return false;
}

int CSyncSemaphore::TakeOwedWake() {
  for (;;) {
    if (sleepers_->Wait(qz::platform::kInfinite) != qz::platform::WaitResult::kSignalled) return kWaitError;
    // Wake-ups are alike: one that an announcement made is passed over, the
    // post's own is still there.
    if (!TakeNudge()) return kTaken;
  }
}

int CSyncSemaphore::Sleep(int timeoutMs, std::uint64_t startNs) {
  const std::uint64_t spentMs = (qz::platform::MonotonicNs() - startNs) / 1000000;
  const std::int64_t left = spentMs >= static_cast<std::uint64_t>(timeoutMs) ? 0 : timeoutMs - static_cast<std::int64_t>(spentMs);
  switch (sleepers_->Wait(left)) {
    case qz::platform::WaitResult::kSignalled:
      if (!TakeNudge()) return kTaken;
      // An announcement's: as on a time-out, give the claim back, unless a
      // post has meanwhile counted this waiter as woken.
      if (GiveClaimBack()) return kNudged;
      return TakeOwedWake();
    case qz::platform::WaitResult::kTimeout:
      break;
    default:
      // The claim stays counted; the wake-up a post owes it is left for the
      // next sleeper, which is what a lost waiter amounts to.
      return kWaitError;
  }
  // Give the claim back; when the count is no longer negative a post has
  // already counted this waiter as woken, and its wake-up is on the way.
  if (GiveClaimBack()) return kTimedOut;
  return TakeOwedWake();
}

void CSyncSemaphore::Expect() {
  if (!sleepers_ || broken_.load(std::memory_order_acquire)) return;
  if (!spin_.Expect()) return;
  // Only a sleeper needs waking, and one announcement's wake-up at a time.
  if (count_.load(std::memory_order_acquire) >= 0) return;
  int none = 0;
  if (!nudges_.compare_exchange_strong(none, 1, std::memory_order_release, std::memory_order_relaxed)) return;
  if (sleepers_->Post() != qz::platform::Semaphore::PostResult::kPosted) nudges_.fetch_sub(1, std::memory_order_relaxed);
}

int CSyncSemaphore::Post() {
  if (!sleepers_ || broken_.load(std::memory_order_acquire)) return kPostError;
  int now = count_.load(std::memory_order_relaxed);
  do {
    if (now >= maximum_) return kAtMaximum;
  } while (!count_.compare_exchange_weak(now, now + 1, std::memory_order_release, std::memory_order_relaxed));
  // Nobody asleep (a spinning waiter is not): no system call.
  if (now >= 0) return kPosted;
  switch (sleepers_->Post()) {
    case qz::platform::Semaphore::PostResult::kPosted:
      return kPosted;
    default:
      // The object stays allocated (another thread may be inside it) but no
      // operation will use it again.
      broken_.store(true, std::memory_order_release);
      return kPostError;
  }
}
