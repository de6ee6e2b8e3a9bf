#pragma once
// CSyncSemaphore: a counting semaphore with numeric results, the blocking
// half of the ring queues.
#include <atomic>
#include <memory>

#include "runtime/platform/sync.h"

class CSyncSemaphore {
 public:
  // Largest maximum count; a maximum above it, or below 1, becomes it.
  static constexpr int kMaxCount = 32767;

  // Wait results.
  static constexpr int kTaken = 0;
  static constexpr int kTimedOut = 1;
  static constexpr int kWaitError = 3;
  // Post results.
  static constexpr int kPosted = 0;
  static constexpr int kAtMaximum = 1;
  static constexpr int kPostError = 2;

  // name: null or empty for an unnamed semaphore. The semaphore is local to
  // the process either way; the name is only kept. The initial count is held
  // within 0 .. maximum, so a queue whose size exceeds the clamped maximum
  // still gets a working semaphore.
  CSyncSemaphore(const char* name, int initialCount, int maximumCount);
  virtual ~CSyncSemaphore();
  CSyncSemaphore(const CSyncSemaphore&) = delete;
  CSyncSemaphore& operator=(const CSyncSemaphore&) = delete;

  // Takes one count, waiting up to timeoutMs (0 polls). Returns kTaken,
  // kTimedOut, or kWaitError (no semaphore, or a negative time-out, which
  // returns at once).
  int Wait(int timeoutMs);
  // Releases one count. Returns kPosted, kAtMaximum (count unchanged), or
  // kPostError (no semaphore; any other failure leaves it unusable for good).
  int Post();

  int GetMaximum() const { return maximum_; }
  const char* GetName() const { return name_; }

 private:
  std::unique_ptr<qz::platform::Semaphore> semaphore_;  // null when creation failed
  std::atomic<bool> broken_{false};                     // set by a failed post
  char name_[64];
  int maximum_;
};
