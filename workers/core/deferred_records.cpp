/*
 * Keeps held records in one deque in the order they arrived and scans it for due times, which need
 * not follow that order. The caller supplies the clock: Hold stamps a due time, MsUntilNext gives
 * the time left, and TakeDue removes what is due. A due session record brings along its instance's
 * others, even those not yet due.
 */
#include "workers/core/deferred_records.h"

#include <algorithm>

bool CDeferredRecords::Hold(const SQZFMsgField& record, int kind, std::uint64_t nowMs, int delayMs, int attempts) {
  if (entries_.size() >= kCapacity) return false;
  entries_.push_back(Entry{SHeld{record, kind, attempts}, nowMs + static_cast<std::uint64_t>(std::max(delayMs, 0))});
  return true;
}

int CDeferredRecords::NextDelay(int attempts) {
  // Attempts 0, 1 and 2 give 50, 100 and 200 ms; stopping at the cap keeps a large count from
  // overflowing.
  int delay = kFirstDelayMs;
  for (int i = 0; i < attempts && delay < kMaxDelayMs; ++i) delay *= 2;
  return std::min(delay, kMaxDelayMs);
}

std::vector<CDeferredRecords::SHeld> CDeferredRecords::TakeDue(std::uint64_t nowMs) {
  std::vector<SHeld> due;
  auto earliest = entries_.end();
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    // The strict comparison lets the record held first win between equal due times.
    if (it->dueMs <= nowMs && (earliest == entries_.end() || it->dueMs < earliest->dueMs)) earliest = it;
  }
  if (earliest == entries_.end()) return due;
  if (earliest->held.kind != kWaitForSession) {
    due.push_back(earliest->held);
    entries_.erase(earliest);
    return due;
  }
  return TakeWaiting(earliest->held.record.InstanceNo);
}

std::vector<CDeferredRecords::SHeld> CDeferredRecords::TakeWaiting(int instanceNo) {
  std::vector<SHeld> taken;
  // Compacts in place: kept entries slide down over taken ones in unchanged order, and the check
  // avoids moving an entry onto itself.
  auto keep = entries_.begin();
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->held.kind == kWaitForSession && it->held.record.InstanceNo == instanceNo) {
      taken.push_back(it->held);
    } else {
      if (keep != it) *keep = std::move(*it);
      ++keep;
    }
  }
  entries_.erase(keep, entries_.end());
  return taken;
}

bool CDeferredRecords::IsWaiting(int instanceNo) const {
  return std::any_of(entries_.begin(), entries_.end(), [instanceNo](const Entry& e) {
    return e.held.kind == kWaitForSession && e.held.record.InstanceNo == instanceNo;
  });
}

int CDeferredRecords::MsUntilNext(std::uint64_t nowMs, int cap) const {
  std::uint64_t wait = static_cast<std::uint64_t>(std::max(cap, 0));
  for (const Entry& e : entries_) {
    if (e.dueMs <= nowMs) return 0;
    // The unsigned subtraction cannot wrap, as due entries have already returned 0.
    wait = std::min(wait, e.dueMs - nowMs);
  }
  return static_cast<int>(wait);
}
