/*
 * Keeps the counts and marks of a reader/writer lock under mutex_, which is released before the
 * caller starts its own work. Readers sleep on changed_ until readersMayEnter_ is set, writers
 * until noOneInside_ is; Unlock sets the marks and wakes them. A failed lock call only prints to
 * stderr and returns without the hold.
 */
#include "runtime/rw_lock.h"

#include <cstdio>

namespace {

void Complain(const char* text) {
  std::fputs(text, stderr);
  std::fputc('\n', stderr);
}

}  // namespace

CRWLock::CRWLock() : valid_(mutex_.Valid() && changed_.Valid()) {
  if (!valid_) Complain("cannot create reader/writer lock");
}

void CRWLock::ReadLock() {
  if (!valid_ || !mutex_.Lock()) {
    Complain("cannot lock reader/writer lock");
    return;
  }
  while (!readersMayEnter_) {
    if (changed_.Wait(mutex_) == qz::platform::WaitResult::kError) {
      mutex_.Unlock();
      Complain("cannot lock reader/writer lock");
      return;
    }
  }
  ++holders_;
  noOneInside_ = false;
  mutex_.Unlock();
}

void CRWLock::WriteLock() {
  if (!valid_ || !mutex_.Lock()) {
    Complain("cannot lock reader/writer lock");
    return;
  }
  // Announce: from now on new readers wait behind this writer.
  if (++waitingWriters_ == 1) readersMayEnter_ = false;
  while (!noOneInside_) {
    if (changed_.Wait(mutex_) == qz::platform::WaitResult::kError) {
      // Withdraw the announcement.
      if (--waitingWriters_ == 0 && writer_ == 0) {
        // Readers held back by this announcement may have no Unlock coming to wake them, so they
        // are woken here.
        readersMayEnter_ = true;
        changed_.Broadcast();
      }
      mutex_.Unlock();
      Complain("cannot lock reader/writer lock");
      return;
    }
  }
  --waitingWriters_;
  ++holders_;
  writer_ = 1;
  readersMayEnter_ = false;
  noOneInside_ = false;
  mutex_.Unlock();
}

void CRWLock::Unlock() {
  if (!valid_ || !mutex_.Lock()) {
    Complain("cannot unlock reader/writer lock");
    return;
  }
  writer_ = 0;
  if (waitingWriters_ == 0) readersMayEnter_ = true;
  // With two readers inside and a writer waiting, holders_ goes 2, 1, 0; only the second Unlock
  // lets the writer in.
  if (holders_ > 0 && --holders_ == 0) noOneInside_ = true;
  // Readers and writers share changed_, so a single wake-up could reach a waiter that still cannot
  // enter.
  changed_.Broadcast();
  mutex_.Unlock();
}

int CRWLock::GetWaitingWriters() const {
  if (!valid_ || !mutex_.Lock()) return 0;
  const int waiting = waitingWriters_;
  mutex_.Unlock();
  return waiting;
}
