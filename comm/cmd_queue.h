#pragma once
// CCmdQueue: the package queue between a connection's receive thread and the
// threads that take its answers and pushes. Each entry is a 32-bit tag and a
// byte string of at most 8192 bytes.
//
// Capacity (clamped to -1024..1024):
//   > 0  bounded; a producer waits for room (up to its time-out);
//   < 0  keeps the newest |capacity| entries: a push into a full queue drops
//        the oldest entry and never waits;
//   = 0  bounded only by 1024 entries, like a positive capacity of 1024.
//
// Waits take up to two abort events (manual-reset events, or none): when the
// first is set the call gives -1000, the second -1001; a time-out gives -2.
// A time-out of -1 waits without limit, 0 polls. A set abort event is seen at
// once when it was set before the call, and otherwise within a few
// milliseconds; a caller whose abort events are all announced (whoever sets
// them calls WakeWaiters afterwards) says so and is woken at once instead.
//
// A taker whose recent entries came quickly spins on the entry count for a
// short time before it sleeps (runtime/spin_wait.h); only sleepers are
// woken, so a push that finds no sleeper makes no system call.
#include <atomic>
#include <cstdint>
#include <deque>
#include <string>

#include "runtime/platform/sync.h"
#include "runtime/spin_wait.h"

class CCmdQueue {
 public:
  static constexpr int kMaxEntryBytes = 8192;
  static constexpr int kMaxEntries = 1024;

  enum Result { kOk = 0, kTimeout = -2, kAbort1 = -1000, kAbort2 = -1001 };

  // name: at most 19 characters are kept.
  CCmdQueue(const char* name, int capacity);
  CCmdQueue(const CCmdQueue&) = delete;
  CCmdQueue& operator=(const CCmdQueue&) = delete;

  // A null buffer or a negative length stores an empty entry; more than 8192
  // bytes are cut to 8192 (and logged).
  int Push(std::uint32_t tag, const void* bytes, int length, qz::platform::Event* abort1,
           qz::platform::Event* abort2, std::int64_t timeoutMs, bool abortsAnnounced = false);

  // Takes the front entry whole. The bytes are copied into buffer (at most
  // bufferSize - 1 of them) and terminated; *length is the number copied.
  // An entry already there is taken even when an abort event is set.
  int Pop(std::uint32_t* tag, char* buffer, int bufferSize, int* length, qz::platform::Event* abort1,
          qz::platform::Event* abort2, std::int64_t timeoutMs, bool abortsAnnounced = false);

  // As Pop, but gives only the front entry's bytes up to its first zero
  // byte; what follows that zero byte stays at the front as a new entry with
  // the same tag.
  int PopLine(std::uint32_t* tag, char* buffer, int bufferSize, int* length, qz::platform::Event* abort1,
              qz::platform::Event* abort2, std::int64_t timeoutMs, bool abortsAnnounced = false);

  int GetCount() const;
  void Clear();

  // Wakes every waiting producer and consumer so that they look at their
  // abort events again; called by whoever sets such an event.
  void WakeWaiters();

  // Announces that an entry is on its way (see CSpinWaiter::Expect): a taker
  // asleep is woken to spin for it, and sleeps on for what is left of its
  // time-out when it does not come. Queues nothing.
  void Expect();

  const char* Name() const { return name_; }
  int Capacity() const { return capacity_; }

 private:
  struct Entry {
    std::uint32_t tag;
    std::string bytes;
  };
  int Take(std::uint32_t* tag, char* buffer, int bufferSize, int* length, qz::platform::Event* abort1,
           qz::platform::Event* abort2, std::int64_t timeoutMs, bool lineOnly, bool abortsAnnounced);
  // Waits until ready() or an abort or timeoutMs after startNs
  // (MonotonicNs); with readyFirst, ready() is looked at before the abort
  // events (a taker's wait) and kNudged is given when an announcement woke it.
  template <typename Ready>
  int WaitLocked(Ready ready, qz::platform::Event* abort1, qz::platform::Event* abort2, std::int64_t timeoutMs,
                 bool abortsAnnounced, std::uint64_t startNs, bool readyFirst = false) QZ_REQUIRES(mutex_);
  static constexpr int kNudged = 1;
  int Limit() const;
  // Wakes the sleepers, when there are any.
  void ChangedLocked() QZ_REQUIRES(mutex_);
  // Keeps the unlocked mirror of the entry count current.
  void CountedLocked() QZ_REQUIRES(mutex_) { count_.store(static_cast<int>(entries_.size()), std::memory_order_release); }

  char name_[20];
  int capacity_;  // constant after construction

  mutable qz::platform::Mutex mutex_;
  qz::platform::CondVar changed_;  // signalled on a change of entries_ while anyone sleeps
  std::deque<Entry> entries_ QZ_GUARDED_BY(mutex_);
  int sleepers_ QZ_GUARDED_BY(mutex_) = 0;  // waiters inside changed_
  std::uint64_t announcements_ QZ_GUARDED_BY(mutex_) = 0;  // Expect calls that woke sleepers
  std::atomic<int> count_{0};               // entries_.size(), readable without the lock
  qz::CSpinWaiter takeSpin_;                // the takers' side
};
