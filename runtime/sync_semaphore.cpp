#include "runtime/sync_semaphore.h"

#include <new>

namespace {

int ClampMaximum(int maximum) { return (maximum < 1 || maximum > CSyncSemaphore::kMaxCount) ? CSyncSemaphore::kMaxCount : maximum; }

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
  semaphore_.reset(new (std::nothrow) qz::platform::Semaphore(initial, maximum_));
  if (semaphore_ && !semaphore_->Valid()) semaphore_.reset();
}

CSyncSemaphore::~CSyncSemaphore() = default;

int CSyncSemaphore::Wait(int timeoutMs) {
  if (!semaphore_ || broken_.load(std::memory_order_acquire) || timeoutMs < 0) return kWaitError;
  switch (semaphore_->Wait(timeoutMs)) {
    case qz::platform::WaitResult::kSignalled:
      return kTaken;
    case qz::platform::WaitResult::kTimeout:
      return kTimedOut;
    default:
      return kWaitError;
  }
}

int CSyncSemaphore::Post() {
  if (!semaphore_ || broken_.load(std::memory_order_acquire)) return kPostError;
  switch (semaphore_->Post()) {
    case qz::platform::Semaphore::PostResult::kPosted:
      return kPosted;
    case qz::platform::Semaphore::PostResult::kAtMaximum:
      return kAtMaximum;
    default:
      // The object stays allocated (another thread may be inside it) but no
      // operation will use it again.
      broken_.store(true, std::memory_order_release);
      return kPostError;
  }
}
