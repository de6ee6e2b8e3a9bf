#pragma once
// The library's mutexes: CMUTEX and its scoped holder CPMUTEX, the
// mutex-with-event CMutexEvent for hand-shakes, and the critical section
// CSectionLock with its scoped guard CSectionGuard. All are process-local,
// re-entrant (the holder may lock again and unlocks as often) and never throw.
#include "runtime/platform/sync.h"

// Guards tables, flow files and logs.
class CMUTEX {
 public:
  CMUTEX() = default;
  virtual ~CMUTEX() = default;
  CMUTEX(const CMUTEX&) = delete;
  CMUTEX& operator=(const CMUTEX&) = delete;

  // Waits without time-out.
  void Lock() { mutex_.Lock(); }
  void Unlock() { mutex_.Unlock(); }

 private:
  qz::platform::Mutex mutex_;
};

// Holds a CMUTEX for its lifetime. A null mutex is held as nothing.
class CPMUTEX {
 public:
  explicit CPMUTEX(CMUTEX* mutex) : mutex_(mutex) {
    if (mutex_ != nullptr) mutex_->Lock();
  }
  explicit CPMUTEX(CMUTEX& mutex) : CPMUTEX(&mutex) {}
  virtual ~CPMUTEX() {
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

  // REQUIRES: the caller holds the mutex (once). Releases it, waits without
  // time-out for the event, then takes the mutex again.
  void Wait() {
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
class CSectionLock {
 public:
  CSectionLock() = default;
  CSectionLock(const CSectionLock&) = delete;
  CSectionLock& operator=(const CSectionLock&) = delete;

  void Lock() { mutex_.Lock(); }
  void Unlock() { mutex_.Unlock(); }

 private:
  qz::platform::Mutex mutex_;
};

// Holds a CSectionLock for its lifetime. A null lock is held as nothing.
class CSectionGuard {
 public:
  explicit CSectionGuard(CSectionLock* lock) : lock_(lock) {
    if (lock_ != nullptr) lock_->Lock();
  }
  explicit CSectionGuard(CSectionLock& lock) : CSectionGuard(&lock) {}
  ~CSectionGuard() {
    if (lock_ != nullptr) lock_->Unlock();
  }
  CSectionGuard(const CSectionGuard&) = delete;
  CSectionGuard& operator=(const CSectionGuard&) = delete;

 private:
  CSectionLock* lock_;
};
