#pragma once
// The library's mutexes: CMUTEX and its scoped holder CPMUTEX, the
// mutex-with-event CMutexEvent for hand-shakes, and the critical section
// CSectionLock with its scoped guard CSectionGuard. All are process-local,
// re-entrant (the holder may lock again and unlocks as often) and never throw.
#include "runtime/platform/sync.h"
#include "runtime/platform/thread_annotations.h"

// Guards tables, flow files and logs.
class QZ_CAPABILITY("mutex") CMUTEX {
 public:
  CMUTEX() = default;
  virtual ~CMUTEX() = default;
  CMUTEX(const CMUTEX&) = delete;
  CMUTEX& operator=(const CMUTEX&) = delete;

  // Waits without time-out.
  void Lock() QZ_ACQUIRE() QZ_NO_THREAD_SAFETY_ANALYSIS { mutex_.Lock(); }
  void Unlock() QZ_RELEASE() QZ_NO_THREAD_SAFETY_ANALYSIS { mutex_.Unlock(); }

 private:
  qz::platform::Mutex mutex_;
};

// Holds a CMUTEX for its lifetime. A null mutex is held as nothing.
class QZ_SCOPED_CAPABILITY CPMUTEX {
 public:
  explicit CPMUTEX(CMUTEX* mutex) QZ_ACQUIRE(mutex) : mutex_(mutex) {
    if (mutex_ != nullptr) mutex_->Lock();
  }
  explicit CPMUTEX(CMUTEX& mutex) QZ_ACQUIRE(mutex) : CPMUTEX(&mutex) {}
  virtual ~CPMUTEX() QZ_RELEASE() {
    if (mutex_ != nullptr) mutex_->Unlock();
  }
  CPMUTEX(const CPMUTEX&) = delete;
  CPMUTEX& operator=(const CPMUTEX&) = delete;

 private:
  CMUTEX* mutex_;
};

// A CMUTEX with an auto-reset event, for "wait until told" hand-shakes. The
// event is not signalled at creation; a Signal made before anyone waits is
// kept, so the next Wait returns at once and uses it up.
class CMutexEvent : public CMUTEX {
 public:
  CMutexEvent() : event_(/*manualReset=*/false, /*initiallySet=*/false) {}
  ~CMutexEvent() override = default;

  // The caller holds the mutex (once). Releases it, waits without time-out
  // for the event, then takes the mutex again.
  void Wait() QZ_REQUIRES(this) {
    Unlock();
    event_.Wait(qz::platform::kInfinite);
    Lock();
  }
  // Sets the event, waking one waiter (or the next one to come).
  void Signal() { event_.Set(); }

 private:
  qz::platform::Event event_;
};

// A critical section: the short lock around a copy or a pool update.
class QZ_CAPABILITY("critical section") CSectionLock {
 public:
  CSectionLock() = default;
  CSectionLock(const CSectionLock&) = delete;
  CSectionLock& operator=(const CSectionLock&) = delete;

  void Lock() QZ_ACQUIRE() QZ_NO_THREAD_SAFETY_ANALYSIS { mutex_.Lock(); }
  void Unlock() QZ_RELEASE() QZ_NO_THREAD_SAFETY_ANALYSIS { mutex_.Unlock(); }

 private:
  qz::platform::Mutex mutex_;
};

// Holds a CSectionLock for its lifetime. A null lock is held as nothing.
class QZ_SCOPED_CAPABILITY CSectionGuard {
 public:
  explicit CSectionGuard(CSectionLock* lock) QZ_ACQUIRE(lock) : lock_(lock) {
    if (lock_ != nullptr) lock_->Lock();
  }
  explicit CSectionGuard(CSectionLock& lock) QZ_ACQUIRE(lock) : CSectionGuard(&lock) {}
  ~CSectionGuard() QZ_RELEASE() {
    if (lock_ != nullptr) lock_->Unlock();
  }
  CSectionGuard(const CSectionGuard&) = delete;
  CSectionGuard& operator=(const CSectionGuard&) = delete;

 private:
  CSectionLock* lock_;
};
