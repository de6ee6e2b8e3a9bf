#pragma once
// CSyncSemaphore: a counting semaphore with numeric results, the blocking
// half of the ring queues.
//
// The count lives in an atomic word; the kernel is asked only to put a
// waiter to sleep and to wake it. A count of n > 0 holds n units; a count
// of -n means n waiters are asleep (or on their way to sleep) in the
// platform semaphore, so a post that finds the count negative wakes one of
// them and a post that finds it at 0 or above makes no system call. Before
// it sleeps a waiter may spin on the count for a short time (see
// runtime/spin_wait.h): a spinning waiter is no sleeper, so the post that
// hands it its unit skips the wake-up. An announcement (Expect) wakes a
// sleeper without a unit: it gives its claim back, spins, and sleeps again
// for what is left of its time-out.
#include <atomic>
#include <cstdint>
#include <memory>

#include "runtime/platform/sync.h"
#include "runtime/spin_wait.h"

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

  // Announces that a unit is on its way (see CSpinWaiter::Expect): a waiter
  // asleep is woken to spin for it, unless spinning would not take it.
  // Counts nothing and never makes a Wait return without a unit.
  void Expect();

  int GetMaximum() const { return maximum_; }
  const char* GetName() const { return name_; }

 private:
  // Takes a unit when one is there, without waiting.
  bool TryTake();
  // Sleeps for a unit already counted against (the count was lowered by
  // this waiter); on a time-out gives its claim back, unless a post has
  // meanwhile been made for it, which it then takes.
  int Sleep(int timeoutMs, std::uint64_t startNs);
  // A sleeper's claim given back (true), or false when a post has already
  // counted it as woken.
  bool GiveClaimBack();
  // The wake-up a post owes this waiter, passing over announcements' ones.
  int TakeOwedWake();
  // True when the wake-up just taken was an announcement's.
  bool TakeNudge();
  static constexpr int kNudged = -1;  // Sleep: woken by an announcement, claim given back

  // The kernel half: counts the wake-ups owed to sleepers.
  std::unique_ptr<qz::platform::Semaphore> sleepers_;  // null when creation failed
  std::atomic<int> count_;
  std::atomic<bool> broken_{false};  // set by a failed post
  // Wake-ups in sleepers_ made by Expect rather than by a post: at most one.
  std::atomic<int> nudges_{0};
  qz::CSpinWaiter spin_;
  char name_[64];
  int maximum_;
};
