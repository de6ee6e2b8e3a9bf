#pragma once
// Spin before blocking. A thread that waits for an item another thread is
// about to hand it (a queued record, an answer, bytes on the socket) first
// watches for it for a bounded time, and only then sleeps in the kernel.
// While traffic flows a hand-over then costs neither the sleeper's wake-up
// nor the poster's system call; when it does not, the wait is what it was.
//
// The policy, kept apart from the waits that use it (the semaphore under
// the ring queues, the package queues, the receive thread's poll):
//   - The budget of one spin is a process-wide setting (SetSpinBudgetUs),
//     kDefaultSpinBudgetUs by default, somewhat more than an order's answer
//     takes from a front on a virtual machine's loopback; 0 turns spinning
//     off everywhere. A spin never outlasts the wait's own time-out: the
//     blocking wait after it gets what is left.
//   - Each waiter keeps a smoothed length of its recent waits and spins only
//     while that is below the budget, so a waiter whose items come rarely,
//     and an idle library (every wait runs into its time-out), spins not at
//     all. After an idle spell a few quick items switch it on again.
//   - A waiter whose item has been announced (Expect: a request went out
//     whose answer or pushes come to it) may spin until a budget after the
//     announcement, however long its waits between records were, as long
//     as its announcements have been followed by their items within the
//     budget. The owner of the wait wakes a sleeper so announced, so that
//     the hand-over finds it spinning.
//   - The machine's cores are shared: at most half of them (none on one
//     core) spin at once, nobody spins while the machine's run queue is as
//     long as it has processors (its load average), and a spinner that
//     finds it was taken off its core stops and counts its wait as a long
//     one.
//
//   CSpinWaiter spin;   // one per waiter (a queue's consumer side)
//   const std::uint64_t start = qz::platform::MonotonicNs();
//   if (spin.Spin([&] { return ready(); }, timeoutMs, start)) return taken;
//   ... block as before ...
//   spin.Waited(qz::platform::MonotonicNs() - start, timedOut);
#include <atomic>
#include <cstdint>

#include "runtime/platform/clock.h"

namespace qz {

constexpr int kDefaultSpinBudgetUs = 200;

// The longest spin of one wait, in microseconds (negative counts as 0).
void SetSpinBudgetUs(int microseconds);
int SpinBudgetUs();

// Eases the core while spinning (a pause hint where the processor has one).
inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield" ::: "memory");
#endif
}

class CSpinWaiter {
 public:
  CSpinWaiter() = default;
  CSpinWaiter(const CSpinWaiter&) = delete;
  CSpinWaiter& operator=(const CSpinWaiter&) = delete;

  // Spins until ready() holds (true) or the spin is over (false: block now).
  // Does not spin at all for a zero time-out (a poll), when spinning is off,
  // when this waiter's recent waits were long or when enough threads spin
  // already. startNs: when the wait began (MonotonicNs). A true result has
  // counted the wait; after a false one the caller reports it with Waited.
  template <typename Ready>
  bool Spin(Ready&& ready, std::int64_t timeoutMs, std::uint64_t startNs);

  // A wait that blocked has ended after waitedNs in all (timedOut: without
  // its item).
  void Waited(std::uint64_t waitedNs, bool timedOut);

  // The spin this waiter would allow now, in nanoseconds (0: none), going by
  // its recent waits alone.
  std::uint64_t AllowedNs(std::int64_t timeoutMs) const;

  // Announces that this waiter's item is on its way (any thread may call
  // it). False when the announcement cannot make it spin (spinning off, or
  // its announcements have not been kept within the budget lately): the
  // owner need not wake a sleeper for it then.
  bool Expect();

 private:
  bool Enter();
  void Leave();
  void Preempted();
  // Until when (MonotonicNs) a wait that began at startNs may spin; 0: not
  // at all.
  std::uint64_t SpinUntilNs(std::int64_t timeoutMs, std::uint64_t startNs) const;
  // The item came at nowNs, or (nowNs 0) the wait ended without it.
  void Arrived(std::uint64_t nowNs);

  // Smoothed length of the recent waits; starts long, so nothing spins
  // before traffic has shown itself.
  std::atomic<std::uint64_t> recentNs_{~std::uint64_t{0} >> 1};
  // When the pending announcement was made (0: none), and how long
  // announced items have smoothly taken to come; starts at 0, so the first
  // announcement is believed.
  std::atomic<std::uint64_t> expectedAtNs_{0};
  std::atomic<std::uint64_t> announcedNs_{0};
};

template <typename Ready>
bool CSpinWaiter::Spin(Ready&& ready, std::int64_t timeoutMs, std::uint64_t startNs) {
  std::uint64_t until = SpinUntilNs(timeoutMs, startNs);
  if (until == 0 || !Enter()) return false;
  // A clock read costs some tens of nanoseconds: look at it every few turns.
  // Two reads far apart mean the thread was off its core meanwhile. A look
  // may itself be a system call (the receive thread polls its socket), a
  // few microseconds each on a virtual machine, so "far" is well above what
  // four of them take, and well below a scheduler's time slice.
  constexpr std::uint64_t kOffCoreNs = 50'000;
  // From now, not from startNs: a waiter woken by an announcement spins
  // again late in its wait.
  std::uint64_t last = qz::platform::MonotonicNs();
  for (unsigned turn = 1;; ++turn) {
    if (ready()) {
      Leave();
      const std::uint64_t now = qz::platform::MonotonicNs();
      Waited(now - startNs, false);
      return true;
    }
    CpuRelax();
    if ((turn & 3) != 0) continue;
    const std::uint64_t now = qz::platform::MonotonicNs();
    if (now - last > kOffCoreNs) {
      Leave();
      Preempted();
      return false;
    }
    if (now >= until) {
      // An announcement made meanwhile lengthens the spin.
      until = SpinUntilNs(timeoutMs, startNs);
      if (now >= until) {
        Leave();
        return false;
      }
    }
    last = now;
  }
}

}  // namespace qz
