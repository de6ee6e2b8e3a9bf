// CDeferredRecords: message records a worker holds back and takes up again
// later, on its own thread, instead of putting them back on its own queue
// (which would spin while nothing else is queued, and stall once the queue
// is full).
//
// A record waits under one of two kinds until its due time:
//  - kWaitForSession: until its session is ready. An instance's waiting
//    records come back together and in the order they were held, so that
//    the session's queries keep their order; they can also be taken early,
//    once the worker learns the session is ready.
//  - kScheduled: until its time comes, one by one (a record polled at an
//    interval).
// The holder is bounded: Hold refuses a record once kCapacity wait, and the
// caller answers that record instead of losing it.
//
// The back-off of records held again (NextDelay) doubles from kFirstDelayMs
// up to kMaxDelayMs: a session that stays unready is looked at five times a
// second, whatever number of its records wait, and its records go out at
// most that long after it is ready.
//
// Threads: used by the one thread that owns it; not locked.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "session/queues/msg_field.h"

class CDeferredRecords {
 public:
  static constexpr std::size_t kCapacity = 1023;  // as many as one queue holds
  static constexpr int kFirstDelayMs = 50;
  static constexpr int kMaxDelayMs = 200;

  enum EKind : int {
    kWaitForSession = 0,
    kScheduled = 1,
  };

  struct SHeld {
    SQZFMsgField record;
    int kind;
    int attempts;  // how often the record was held before
  };

  // Holds `record` until nowMs + delayMs. False (nothing held) when
  // kCapacity records wait.
  bool Hold(const SQZFMsgField& record, int kind, std::uint64_t nowMs, int delayMs, int attempts = 0);

  // The delay of a record held for the attempts-th time (from 0).
  static int NextDelay(int attempts);

  // What has come due by nowMs, the earliest first: one kScheduled record,
  // or every kWaitForSession record of the instance whose earliest one is
  // due, in the order they were held. Empty when nothing is due.
  std::vector<SHeld> TakeDue(std::uint64_t nowMs);
  // Every kWaitForSession record of the instance, in the order they were
  // held, whatever their time.
  std::vector<SHeld> TakeWaiting(int instanceNo);
  // Whether a kWaitForSession record of the instance waits.
  bool IsWaiting(int instanceNo) const;

  // Milliseconds from nowMs to the earliest due time: 0 when one is due,
  // at most `cap` (also when nothing waits).
  int MsUntilNext(std::uint64_t nowMs, int cap) const;
  std::size_t Size() const { return entries_.size(); }

 private:
  struct Entry {
    SHeld held;
    std::uint64_t dueMs;
  };
  std::deque<Entry> entries_;  // in the order they were held
};
