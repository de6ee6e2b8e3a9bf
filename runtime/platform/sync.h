#pragma once
// Synchronisation objects of the platform layer: POSIX threads in the POSIX
// half, critical sections, condition variables and kernel events and
// semaphores in the Windows half. These are the only places in the library
// that call the OS for mutexes, condition variables, events and semaphores.
// None of them throws; a failed creation leaves the object invalid (Valid()
// false) and its operations fail.
#ifndef _WIN32
#include <pthread.h>
#endif

#include <cstdint>
#include <ctime>

#include "runtime/platform/thread_annotations.h"

namespace qz::platform {

// Result of a wait.
enum class WaitResult { kSignalled, kTimeout, kError };

// Time-out value for a wait without limit.
constexpr std::int64_t kInfinite = -1;

// A process-local mutex. Recursive: the thread that holds it may lock it
// again and must unlock it as often.
class QZ_CAPABILITY("mutex") Mutex {
 public:
  Mutex();
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  bool Valid() const { return valid_; }
  bool Lock() QZ_ACQUIRE();
  bool Unlock() QZ_RELEASE();

 private:
  friend class CondVar;
#ifdef _WIN32
  // A critical section, kept as raw storage so that this header needs no
  // system header (the Windows half checks that it fits).
  alignas(8) unsigned char section_[40];
#else
  pthread_mutex_t mutex_;
#endif
  bool valid_ = false;
};

// Holds a Mutex for a scope.
class QZ_SCOPED_CAPABILITY MutexHold {
 public:
  explicit MutexHold(Mutex& mutex) QZ_ACQUIRE(mutex) : mutex_(mutex) { mutex_.Lock(); }
  ~MutexHold() QZ_RELEASE() { mutex_.Unlock(); }
  MutexHold(const MutexHold&) = delete;
  MutexHold& operator=(const MutexHold&) = delete;

 private:
  Mutex& mutex_;
};

// Gives a Mutex the caller holds (once) back for a scope and takes it again
// when the scope ends, also when an exception leaves it. The thread-safety
// analysis of the clang we check with does not follow a scope that gives a
// lock back: it takes the lock as held throughout, so code inside such a
// scope must touch nothing the lock guards.
class MutexRelease {
 public:
  explicit MutexRelease(Mutex& mutex) QZ_NO_THREAD_SAFETY_ANALYSIS : mutex_(mutex) { mutex_.Unlock(); }
  ~MutexRelease() QZ_NO_THREAD_SAFETY_ANALYSIS { mutex_.Lock(); }
  MutexRelease(const MutexRelease&) = delete;
  MutexRelease& operator=(const MutexRelease&) = delete;

 private:
  Mutex& mutex_;
};

// A condition variable whose timed waits run on the monotonic clock.
class CondVar {
 public:
  CondVar();
  ~CondVar();
  CondVar(const CondVar&) = delete;
  CondVar& operator=(const CondVar&) = delete;

  bool Valid() const { return valid_; }
  // REQUIRES: mutex held exactly once by the caller. kSignalled may also be
  // a spurious wake-up: callers re-check their condition.
  WaitResult Wait(Mutex& mutex) QZ_REQUIRES(mutex);
  WaitResult WaitUntil(Mutex& mutex, const timespec& monotonicDeadline) QZ_REQUIRES(mutex);
  void Signal();
  void Broadcast();

 private:
#ifdef _WIN32
  void* cond_ = nullptr;  // a CONDITION_VARIABLE: one pointer-sized word
#else
  pthread_cond_t cond_;
#endif
  bool valid_ = false;
};

// An event: auto-reset (a Set wakes one waiter, or the next one to come,
// and is used up by it) or manual-reset (stays set until Reset). A Set made
// while nobody waits is kept until a Wait takes it.
class Event {
 public:
  Event(bool manualReset, bool initiallySet);
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

#ifdef _WIN32
  ~Event();
  bool Valid() const { return handle_ != nullptr; }
#else
  bool Valid() const { return mutex_.Valid() && cond_.Valid(); }
#endif
  bool Set();
  bool Reset();
  // timeoutMs: kInfinite, or milliseconds (0 polls).
  WaitResult Wait(std::int64_t timeoutMs);

 private:
#ifdef _WIN32
  void* handle_ = nullptr;  // a kernel event
#else
  Mutex mutex_;
  CondVar cond_;
  const bool manual_;
  bool set_;  // guarded by mutex_
#endif
};

// A counting semaphore with a maximum count.
class Semaphore {
 public:
  enum class PostResult { kPosted, kAtMaximum, kError };

  // REQUIRES: 0 <= initial <= maximum, maximum >= 1 (the caller clamps).
  Semaphore(int initial, int maximum);
  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;

#ifdef _WIN32
  ~Semaphore();
  bool Valid() const { return handle_ != nullptr; }
#else
  bool Valid() const { return mutex_.Valid() && cond_.Valid(); }
#endif
  // timeoutMs: kInfinite, or milliseconds (0 polls).
  WaitResult Wait(std::int64_t timeoutMs);
  // Adds one count, waking one waiter; at the maximum changes nothing.
  PostResult Post();

 private:
#ifdef _WIN32
  void* handle_ = nullptr;  // a kernel semaphore
#else
  Mutex mutex_;
  CondVar cond_;
  const int maximum_;
  int count_;    // guarded by mutex_
  int waiters_;  // guarded by mutex_
#endif
};

}  // namespace qz::platform
