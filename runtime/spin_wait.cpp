#include "runtime/spin_wait.h"

#include "runtime/platform/thread.h"

namespace qz {

namespace {

std::atomic<int> g_budgetUs{kDefaultSpinBudgetUs};
std::atomic<int> g_spinners{0};

// Half the cores may spin at once: the threads that post the items, and
// the program's own, need the rest. One core gets no spinner at all, since
// the poster could not run while the waiter spins.
int SpinnerLimit() {
  static const int limit = [] {
    const int cores = qz::platform::UsableCoreCount();
    return cores < 2 ? 0 : (cores < 4 ? 1 : cores / 2);
  }();
  return limit;
}

// Spinning takes a core from whoever else could run on it: while the
// machine's run queue is as long as its processors are many, nobody spins.
// Looked at a few times a second by whichever waiter comes by.
bool CoresToSpare() {
  static std::atomic<std::uint64_t> checkedNs{0};
  static std::atomic<bool> spare{true};
  const std::uint64_t now = qz::platform::MonotonicNs();
  std::uint64_t last = checkedNs.load(std::memory_order_relaxed);
  if (now - last > 250'000'000 && checkedNs.compare_exchange_strong(last, now, std::memory_order_relaxed)) {
    double perCore = 0;
    spare.store(!qz::platform::LoadPerCore(&perCore) || perCore < 1.0, std::memory_order_relaxed);
  }
  return spare.load(std::memory_order_relaxed);
}

// Waits count in the smoothed length at most as twice the budget (a
// time-out or a long sleep would otherwise keep a waiter from spinning for
// a long time after traffic resumed): three quick waits in a row switch it on.
std::uint64_t LongWaitNs(std::uint64_t budgetNs) { return 2 * budgetNs; }

}  // namespace

void SetSpinBudgetUs(int microseconds) { g_budgetUs.store(microseconds < 0 ? 0 : microseconds); }

int SpinBudgetUs() { return g_budgetUs.load(std::memory_order_relaxed); }

std::uint64_t CSpinWaiter::AllowedNs(std::int64_t timeoutMs) const {
  const int budgetUs = SpinBudgetUs();
  if (budgetUs <= 0 || timeoutMs == 0) return 0;
  std::uint64_t budget = static_cast<std::uint64_t>(budgetUs) * 1000;
  if (recentNs_.load(std::memory_order_relaxed) >= budget) return 0;
  // The spin is part of the wait and never outlasts its time-out.
  if (timeoutMs > 0 && static_cast<std::uint64_t>(timeoutMs) * 1000000 < budget) {
    budget = static_cast<std::uint64_t>(timeoutMs) * 1000000;
  }
  return budget;
}

std::uint64_t CSpinWaiter::SpinUntilNs(std::int64_t timeoutMs, std::uint64_t startNs) const {
  const int budgetUs = SpinBudgetUs();
  if (budgetUs <= 0 || timeoutMs == 0) return 0;
  const std::uint64_t budget = static_cast<std::uint64_t>(budgetUs) * 1000;
  const std::uint64_t byRecentWaits = AllowedNs(timeoutMs);
  std::uint64_t until = byRecentWaits != 0 ? startNs + byRecentWaits : 0;
  const std::uint64_t announced = expectedAtNs_.load(std::memory_order_relaxed);
  if (announced != 0 && announcedNs_.load(std::memory_order_relaxed) < budget && announced + budget > until) {
    until = announced + budget;
  }
  // The spin is part of the wait and never outlasts its time-out.
  if (until != 0 && timeoutMs > 0) {
    const std::uint64_t end = startNs + static_cast<std::uint64_t>(timeoutMs) * 1000000;
    if (end < until) until = end;
  }
  return until;
}

bool CSpinWaiter::Expect() {
  const int budgetUs = SpinBudgetUs();
  if (budgetUs <= 0) return false;
  const std::uint64_t budget = static_cast<std::uint64_t>(budgetUs) * 1000;
  const std::uint64_t now = qz::platform::MonotonicNs();
  const std::uint64_t pending = expectedAtNs_.load(std::memory_order_relaxed);
  // A pending announcement stands while it is young: its item is the one to
  // come first. One older than the budget was not kept.
  if (pending == 0 || now > pending + budget) {
    if (pending != 0) Arrived(0);
    expectedAtNs_.store(now, std::memory_order_relaxed);
  }
  return announcedNs_.load(std::memory_order_relaxed) < budget;
}

void CSpinWaiter::Arrived(std::uint64_t nowNs) {
  const std::uint64_t announced = expectedAtNs_.exchange(0, std::memory_order_relaxed);
  if (announced == 0) return;
  const std::uint64_t cap = LongWaitNs(static_cast<std::uint64_t>(SpinBudgetUs()) * 1000);
  const std::uint64_t took = nowNs == 0 || nowNs < announced || nowNs - announced > cap ? cap : nowNs - announced;
  const std::uint64_t before = announcedNs_.load(std::memory_order_relaxed);
  const std::uint64_t from = before > cap ? cap : before;
  announcedNs_.store((from + took) / 2, std::memory_order_relaxed);
}

bool CSpinWaiter::Enter() {
  if (!CoresToSpare()) return false;
  const int limit = SpinnerLimit();
  int now = g_spinners.load(std::memory_order_relaxed);
  while (now < limit) {
    if (g_spinners.compare_exchange_weak(now, now + 1, std::memory_order_relaxed)) return true;
  }
  return false;
}

void CSpinWaiter::Leave() { g_spinners.fetch_sub(1, std::memory_order_relaxed); }

void CSpinWaiter::Preempted() {
  const std::uint64_t budget = static_cast<std::uint64_t>(SpinBudgetUs()) * 1000;
  recentNs_.store(LongWaitNs(budget), std::memory_order_relaxed);
}

void CSpinWaiter::Waited(std::uint64_t waitedNs, bool timedOut) {
  const std::uint64_t budget = static_cast<std::uint64_t>(SpinBudgetUs()) * 1000;
  const std::uint64_t cap = LongWaitNs(budget);
  const std::uint64_t sample = timedOut || waitedNs > cap ? cap : waitedNs;
  const std::uint64_t before = recentNs_.load(std::memory_order_relaxed);
  const std::uint64_t from = before > cap ? cap : before;
  // A time-out means the waiter's traffic has stopped: no spinning until it
  // shows again.
  recentNs_.store(timedOut ? cap : (3 * from + sample) / 4, std::memory_order_relaxed);
  Arrived(timedOut ? 0 : qz::platform::MonotonicNs());
}

}  // namespace qz
