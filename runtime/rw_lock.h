#pragma once
// CRWLock: a reader/writer lock that prefers writers. Readers share; a writer
// excludes everyone; once a writer has announced itself no new reader enters
// until it has come and gone. Not re-entrant: a thread never asks for it
// again while it holds it.
#include "runtime/platform/sync.h"
#include "runtime/platform/thread_annotations.h"

class QZ_CAPABILITY("reader/writer lock") CRWLock {
 public:
  CRWLock();
  CRWLock(const CRWLock&) = delete;
  CRWLock& operator=(const CRWLock&) = delete;

  void ReadLock() QZ_ACQUIRE_SHARED();
  void WriteLock() QZ_ACQUIRE();
  // Ends either kind of hold.
  void Unlock() QZ_RELEASE_GENERIC();

  // Writers announced and not yet inside; lets tests and diagnostics see a
  // writer queue up.
  int GetWaitingWriters() const;

 private:
  mutable qz::platform::Mutex mutex_;
  qz::platform::CondVar changed_;  // signalled whenever one of the two marks is set
  bool readersMayEnter_ = true;    // guarded by mutex_
  bool noOneInside_ = true;        // guarded by mutex_
  int holders_ = 0;                // guarded by mutex_
  int waitingWriters_ = 0;         // guarded by mutex_
  int writer_ = 0;                 // guarded by mutex_
  const bool valid_;               // after the objects it checks: set once they exist
};
