/*
 * Wraps pthread mutexes and condition variables, and builds Event and Semaphore from one of each
 * plus a flag or a count. Both of their waits go through WaitFor, which rechecks that state under
 * the mutex, and then take what they waited for before unlocking. A wake-up is therefore only a
 * hint, and the state decides who gets through.
 */
#include "runtime/platform/sync.h"

#include <cerrno>

#include "runtime/platform/clock.h"

namespace qz::platform {

Mutex::Mutex() {
  pthread_mutexattr_t attr;
  if (pthread_mutexattr_init(&attr) != 0) return;
  if (pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE) == 0) {
    valid_ = pthread_mutex_init(&mutex_, &attr) == 0;
  }
  pthread_mutexattr_destroy(&attr);
}

Mutex::~Mutex() {
  if (valid_) pthread_mutex_destroy(&mutex_);
}

bool Mutex::Lock() { return valid_ && pthread_mutex_lock(&mutex_) == 0; }

bool Mutex::Unlock() { return valid_ && pthread_mutex_unlock(&mutex_) == 0; }

CondVar::CondVar() {
  pthread_condattr_t attr;
  if (pthread_condattr_init(&attr) != 0) return;
  // WaitUntil's absolute deadline is measured on this clock, so setting the wall clock neither
  // shortens nor extends a wait.
  if (pthread_condattr_setclock(&attr, CLOCK_MONOTONIC) == 0) {
    valid_ = pthread_cond_init(&cond_, &attr) == 0;
  }
  pthread_condattr_destroy(&attr);
}

CondVar::~CondVar() {
  if (valid_) pthread_cond_destroy(&cond_);
}

// The wait gives back one level of the recursive mutex. Were it held twice, the thread meant to
// signal could never lock it.
WaitResult CondVar::Wait(Mutex& mutex) {
  if (!valid_ || !mutex.valid_) return WaitResult::kError;
  return pthread_cond_wait(&cond_, &mutex.mutex_) == 0 ? WaitResult::kSignalled : WaitResult::kError;
}

WaitResult CondVar::WaitUntil(Mutex& mutex, const timespec& monotonicDeadline) {
  if (!valid_ || !mutex.valid_) return WaitResult::kError;
  const int rc = pthread_cond_timedwait(&cond_, &mutex.mutex_, &monotonicDeadline);
  if (rc == 0) return WaitResult::kSignalled;
  return rc == ETIMEDOUT ? WaitResult::kTimeout : WaitResult::kError;
}

void CondVar::Signal() {
  if (valid_) pthread_cond_signal(&cond_);
}

void CondVar::Broadcast() {
  if (valid_) pthread_cond_broadcast(&cond_);
}

namespace {

// Waits on cond until ready() holds, for at most timeoutMs (kInfinite: no
// limit). REQUIRES: mutex held once.
template <typename Ready>
WaitResult WaitFor(Mutex& mutex, CondVar& cond, std::int64_t timeoutMs, Ready ready) {
  // Tested before the time-out, so a poll with 0 still succeeds when the state is already there.
  if (ready()) return WaitResult::kSignalled;
  if (timeoutMs == 0) return WaitResult::kTimeout;
  if (timeoutMs < 0) {
    while (!ready()) {
      if (cond.Wait(mutex) == WaitResult::kError) return WaitResult::kError;
    }
    return WaitResult::kSignalled;
  }
  // Fixed once, so wake-ups do not restart the time: woken after 40 of 100 ms, the next wait has
  // about 60 left.
  const timespec deadline = MonotonicDeadline(timeoutMs);
  while (!ready()) {
    const WaitResult r = cond.WaitUntil(mutex, deadline);
    if (r == WaitResult::kError) return r;
    // The state may have changed between the time-out and retaking the mutex, hence a last look.
    if (r == WaitResult::kTimeout) return ready() ? WaitResult::kSignalled : WaitResult::kTimeout;
  }
  return WaitResult::kSignalled;
}

}  // namespace

Event::Event(bool manualReset, bool initiallySet) : manual_(manualReset), set_(initiallySet) {}

bool Event::Set() {
  if (!mutex_.Lock()) return false;
  set_ = true;
  // A manual-reset event lets every waiter pass; an auto-reset one is used up by the first, so
  // waking one is enough.
  if (manual_) {
    cond_.Broadcast();
  } else {
    cond_.Signal();
  }
  mutex_.Unlock();
  return true;
}

bool Event::Reset() {
  if (!mutex_.Lock()) return false;
  set_ = false;
  mutex_.Unlock();
  return true;
}

WaitResult Event::Wait(std::int64_t timeoutMs) {
  if (!Valid() || !mutex_.Lock()) return WaitResult::kError;
  const WaitResult r = WaitFor(mutex_, cond_, timeoutMs, [this] { return set_; });
  if (r == WaitResult::kSignalled && !manual_) set_ = false;
  mutex_.Unlock();
  return r;
}

Semaphore::Semaphore(int initial, int maximum) : maximum_(maximum), count_(initial), waiters_(0) {}

WaitResult Semaphore::Wait(std::int64_t timeoutMs) {
  if (!Valid() || !mutex_.Lock()) return WaitResult::kError;
  // Counted under the mutex, which the wait gives up atomically, so a Post that gets in sees this
  // waiter and signals.
  ++waiters_;
  const WaitResult r = WaitFor(mutex_, cond_, timeoutMs, [this] { return count_ > 0; });
  --waiters_;
  if (r == WaitResult::kSignalled) --count_;
  mutex_.Unlock();
  return r;
}

Semaphore::PostResult Semaphore::Post() {
  if (!Valid() || !mutex_.Lock()) return PostResult::kError;
  PostResult r = PostResult::kAtMaximum;
  if (count_ < maximum_) {
    ++count_;
    // A wake-up costs a system call; skip it when nobody is waiting.
    if (waiters_ > 0) cond_.Signal();
    r = PostResult::kPosted;
  }
  mutex_.Unlock();
  return r;
}

}  // namespace qz::platform
