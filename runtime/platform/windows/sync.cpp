#include "runtime/platform/sync.h"

#include "runtime/platform/clock.h"
#include "runtime/platform/windows/win_api.h"

namespace qz::platform {

namespace {

CRITICAL_SECTION* Section(unsigned char* storage) { return reinterpret_cast<CRITICAL_SECTION*>(storage); }
CONDITION_VARIABLE* Condition(void** storage) { return reinterpret_cast<CONDITION_VARIABLE*>(storage); }

// Milliseconds left until a deadline of MonotonicDeadline, rounded up so
// that a wait never ends before it; 0 once it has passed.
std::int64_t MsUntil(const timespec& deadline) {
  const std::uint64_t at = static_cast<std::uint64_t>(deadline.tv_sec) * 1000000000ull +
                           static_cast<std::uint64_t>(deadline.tv_nsec);
  const std::uint64_t now = MonotonicNs();
  if (now >= at) return 0;
  return static_cast<std::int64_t>((at - now + 999999ull) / 1000000ull);
}

// Waits for a kernel object for timeoutMs (negative: without limit). The
// system's timer may end a wait a little early; the remainder is waited for
// again, so that kTimeout always means the full time has passed.
WaitResult WaitObject(HANDLE handle, std::int64_t timeoutMs) {
  if (handle == nullptr) return WaitResult::kError;
  const timespec deadline = MonotonicDeadline(timeoutMs < 0 ? 0 : timeoutMs);
  std::int64_t left = timeoutMs;
  for (;;) {
    const DWORD rc = WaitForSingleObject(handle, win::WaitMs(left));
    if (rc == WAIT_OBJECT_0) return WaitResult::kSignalled;
    if (rc != WAIT_TIMEOUT) return WaitResult::kError;
    left = MsUntil(deadline);
    if (left == 0) return WaitResult::kTimeout;
  }
}

}  // namespace

// ---------------------------------------------------------------- Mutex

Mutex::Mutex() {
  static_assert(sizeof(CRITICAL_SECTION) <= sizeof section_, "a critical section fits the mutex's storage");
  static_assert(alignof(CRITICAL_SECTION) <= 8, "and its alignment");
  // A critical section is recursive for its owner thread, as this Mutex
  // promises.
  InitializeCriticalSection(Section(section_));
  valid_ = true;
}

Mutex::~Mutex() {
  if (valid_) DeleteCriticalSection(Section(section_));
}

bool Mutex::Lock() {
  if (!valid_) return false;
  EnterCriticalSection(Section(section_));
  return true;
}

bool Mutex::Unlock() {
  if (!valid_) return false;
  LeaveCriticalSection(Section(section_));
  return true;
}

// ---------------------------------------------------------------- CondVar

CondVar::CondVar() {
  static_assert(sizeof(CONDITION_VARIABLE) == sizeof cond_, "a condition variable is one pointer");
  InitializeConditionVariable(Condition(&cond_));
  valid_ = true;
}

// A condition variable holds no system resource.
CondVar::~CondVar() = default;

WaitResult CondVar::Wait(Mutex& mutex) {
  if (!valid_ || !mutex.valid_) return WaitResult::kError;
  return SleepConditionVariableCS(Condition(&cond_), Section(mutex.section_), INFINITE) ? WaitResult::kSignalled
                                                                                        : WaitResult::kError;
}

WaitResult CondVar::WaitUntil(Mutex& mutex, const timespec& monotonicDeadline) {
  if (!valid_ || !mutex.valid_) return WaitResult::kError;
  const std::int64_t left = MsUntil(monotonicDeadline);
  if (left == 0) return WaitResult::kTimeout;
  if (SleepConditionVariableCS(Condition(&cond_), Section(mutex.section_), win::WaitMs(left))) {
    return WaitResult::kSignalled;
  }
  if (GetLastError() != ERROR_TIMEOUT) return WaitResult::kError;
  // Woken by the timer before the deadline: to the caller that is a spurious
  // wake-up, and it waits again.
  return MsUntil(monotonicDeadline) == 0 ? WaitResult::kTimeout : WaitResult::kSignalled;
}

void CondVar::Signal() {
  if (valid_) WakeConditionVariable(Condition(&cond_));
}

void CondVar::Broadcast() {
  if (valid_) WakeAllConditionVariable(Condition(&cond_));
}

// ---------------------------------------------------------------- Event

Event::Event(bool manualReset, bool initiallySet)
    : handle_(CreateEventW(nullptr, manualReset ? TRUE : FALSE, initiallySet ? TRUE : FALSE, nullptr)) {}

Event::~Event() {
  if (handle_ != nullptr) CloseHandle(handle_);
}

bool Event::Set() { return handle_ != nullptr && SetEvent(handle_) != 0; }

bool Event::Reset() { return handle_ != nullptr && ResetEvent(handle_) != 0; }

WaitResult Event::Wait(std::int64_t timeoutMs) { return WaitObject(handle_, timeoutMs); }

// ---------------------------------------------------------------- Semaphore

Semaphore::Semaphore(int initial, int maximum)
    : handle_(CreateSemaphoreW(nullptr, initial, maximum, nullptr)) {}

Semaphore::~Semaphore() {
  if (handle_ != nullptr) CloseHandle(handle_);
}

WaitResult Semaphore::Wait(std::int64_t timeoutMs) { return WaitObject(handle_, timeoutMs); }

Semaphore::PostResult Semaphore::Post() {
  if (handle_ == nullptr) return PostResult::kError;
  if (ReleaseSemaphore(handle_, 1, nullptr)) return PostResult::kPosted;
  return GetLastError() == ERROR_TOO_MANY_POSTS ? PostResult::kAtMaximum : PostResult::kError;
}

}  // namespace qz::platform
