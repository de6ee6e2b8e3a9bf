/*
 * Passes tagged byte strings from producers to takers under one mutex and one condition variable,
 * which both sides share. Push and Take sleep in WaitLocked until their own condition holds, an
 * abort event is set or the time-out ends. Each change of the entries goes through ChangedLocked,
 * which updates the unlocked count that takers spin on and wakes the sleepers. Expect and
 * WakeWaiters wake sleepers without changing any entry.
 */
#include "comm/cmd_queue.h"

#include <algorithm>
#include <cstring>

#include "comm/qzi_log.h"
#include "runtime/platform/clock.h"

namespace {

// How often a waiter looks at abort events that nobody announces.
constexpr std::int64_t kAbortPollMs = 5;

bool IsSet(qz::platform::Event* event) {
  return event != nullptr && event->Wait(0) == qz::platform::WaitResult::kSignalled;
}

}  // namespace

CCmdQueue::CCmdQueue(const char* name, int capacity) {
  std::memset(name_, 0, sizeof name_);
  if (name != nullptr) std::strncpy(name_, name, sizeof name_ - 1);
  capacity_ = std::clamp(capacity, -kMaxEntries, kMaxEntries);
}

int CCmdQueue::Limit() const { return capacity_ > 0 ? capacity_ : kMaxEntries; }

// Call it after every change of entries_, before the mutex is released: a count left stale would
// mislead takers that spin without the lock. It wakes all sleepers because producers and takers
// wait on the same variable.
void CCmdQueue::ChangedLocked() {
  CountedLocked();
  if (sleepers_ > 0) changed_.Broadcast();
}

// Called with the mutex held. Each turn looks at the conditions before the deadline, so a time-out
// of 0 still succeeds when ready() already holds.
template <typename Ready>
int CCmdQueue::WaitLocked(Ready ready, qz::platform::Event* abort1, qz::platform::Event* abort2,
                          std::int64_t timeoutMs, bool abortsAnnounced, std::uint64_t startNs, bool readyFirst) {
  const std::uint64_t start = startNs / 1000000;
  // The deadline counts from the caller's start, so time a taker spent spinning, or in an earlier
  // round, comes off its time-out.
  const std::uint64_t announced = announcements_;
  for (;;) {
    if (readyFirst && ready()) return kOk;
    if (readyFirst && announcements_ != announced) return kNudged;
    if (IsSet(abort1)) return kAbort1;
    if (IsSet(abort2)) return kAbort2;
    if (ready()) return kOk;
    std::int64_t slice = -1;
    if (timeoutMs >= 0) {
      const std::int64_t left = timeoutMs - static_cast<std::int64_t>(qz::platform::MonotonicMs() - start);
      if (left <= 0) return kTimeout;
      slice = left;
    }
    // Unannounced abort events cannot wake the condition variable, so the sleep is cut into
    // slices: with 12 ms left, roughly 5, 5 and 2 ms.
    if (!abortsAnnounced && (abort1 != nullptr || abort2 != nullptr)) slice = slice < 0 ? kAbortPollMs : std::min(slice, kAbortPollMs);
    ++sleepers_;
    if (slice < 0) {
      changed_.Wait(mutex_);
    } else {
      changed_.WaitUntil(mutex_, qz::platform::MonotonicDeadline(slice));
    }
    --sleepers_;
  }
}

int CCmdQueue::Push(std::uint32_t tag, const void* bytes, int length, qz::platform::Event* abort1,
                    qz::platform::Event* abort2, std::int64_t timeoutMs, bool abortsAnnounced) {
  if (bytes == nullptr || length < 0) length = 0;
  if (length > kMaxEntryBytes) {
    QziLog(0, "Queue[%s] push a package size = %d > %d, truncated length to %d. ", name_, length, kMaxEntryBytes,
           kMaxEntryBytes);
    length = kMaxEntryBytes;
  }
  bool dropped = false;
  {
    // Held by scope: the copy of the entry may throw.
    qz::platform::MutexHold hold(mutex_);
    if (capacity_ >= 0) {
      const int limit = Limit();
      const int rc = WaitLocked([&]() QZ_REQUIRES(mutex_) { return static_cast<int>(entries_.size()) < limit; },
                                abort1, abort2, timeoutMs, abortsAnnounced, qz::platform::MonotonicNs());
      if (rc != kOk) return rc;
    } else if (static_cast<int>(entries_.size()) >= -capacity_) {
      // Making room first keeps the size within the limit: at capacity -3 with three entries, the
      // oldest goes and the new one becomes the third.
      entries_.pop_front();
      dropped = true;
    }
    entries_.push_back(Entry{tag, std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(length))});
    ChangedLocked();
  }
  if (dropped) QziLog(0, "Queue[%s] deleted a element.", name_);
  return kOk;
}

int CCmdQueue::Take(std::uint32_t* tag, char* buffer, int bufferSize, int* length, qz::platform::Event* abort1,
                    qz::platform::Event* abort2, std::int64_t timeoutMs, bool lineOnly, bool abortsAnnounced) {
  const std::uint64_t start = qz::platform::MonotonicNs();
  const bool waiting = count_.load(std::memory_order_acquire) > 0;
  bool caught = waiting;
  qz::platform::MutexHold hold(mutex_);  // by scope: the split of an entry may throw
  int rc = kNudged;
  // A nudged taker comes back here to spin again for the announced entry, unless an earlier spin
  // had already seen one; then it goes straight back to waiting.
  while (rc == kNudged) {
    if (!caught) {
      // Spinning with the mutex held would keep out the very producer it waits for. Another taker
      // may win the entry meanwhile, so WaitLocked checks again under the lock.
      qz::platform::MutexRelease release(mutex_);
      caught = takeSpin_.Spin([this] { return count_.load(std::memory_order_acquire) > 0; }, timeoutMs, start);
    }
    // An entry that is there is taken even when an abort event was signalled
    // after it came: an answer that arrived just before its line dropped
    // still answers its request.
    rc = WaitLocked([&]() QZ_REQUIRES(mutex_) { return !entries_.empty(); }, abort1, abort2, timeoutMs,
                    abortsAnnounced, start, /*readyFirst=*/true);
  }
  if (waiting) {
    takeSpin_.Waited(0, false);
  } else if (!caught) {
    takeSpin_.Waited(qz::platform::MonotonicNs() - start, rc == kTimeout);
  }
  if (rc != kOk) return rc;
  Entry& front = entries_.front();
  std::size_t take = front.bytes.size();
  std::string rest;
  bool hasRest = false;
  if (lineOnly) {
    const std::size_t zero = front.bytes.find('\0');
    if (zero != std::string::npos) {
      take = zero;
      // "ab\0cd" gives "ab" and leaves "cd" at the front; "ab\0" gives "ab" and leaves nothing, so
      // no empty entry follows.
      if (zero + 1 < front.bytes.size()) {
        rest = front.bytes.substr(zero + 1);
        hasRest = true;
      }
    }
  }
  // One byte is kept for the terminator. What does not fit is lost, not left queued: a 10-byte
  // entry popped into 8 bytes gives 7, and the other 3 go with it.
  const std::size_t room = bufferSize > 0 ? static_cast<std::size_t>(bufferSize - 1) : 0;
  const std::size_t copied = std::min(take, room);
  if (buffer != nullptr && bufferSize > 0) {
    std::memcpy(buffer, front.bytes.data(), copied);
    buffer[copied] = '\0';
  }
  if (tag != nullptr) *tag = front.tag;
  if (length != nullptr) *length = static_cast<int>(buffer != nullptr && bufferSize > 0 ? copied : 0);
  if (hasRest) {
    front.bytes = std::move(rest);
  } else {
    entries_.pop_front();
  }
  ChangedLocked();
  return kOk;
}

int CCmdQueue::Pop(std::uint32_t* tag, char* buffer, int bufferSize, int* length, qz::platform::Event* abort1,
                   qz::platform::Event* abort2, std::int64_t timeoutMs, bool abortsAnnounced) {
  return Take(tag, buffer, bufferSize, length, abort1, abort2, timeoutMs, false, abortsAnnounced);
}

int CCmdQueue::PopLine(std::uint32_t* tag, char* buffer, int bufferSize, int* length, qz::platform::Event* abort1,
                       qz::platform::Event* abort2, std::int64_t timeoutMs, bool abortsAnnounced) {
  return Take(tag, buffer, bufferSize, length, abort1, abort2, timeoutMs, true, abortsAnnounced);
}

int CCmdQueue::GetCount() const {
  qz::platform::MutexHold hold(mutex_);
  return static_cast<int>(entries_.size());
}

void CCmdQueue::Clear() {
  qz::platform::MutexHold hold(mutex_);
  entries_.clear();
  ChangedLocked();
}

void CCmdQueue::Expect() {
  if (!takeSpin_.Expect()) return;
  // Raising the counter under the mutex lets a sleeping taker tell this wake from others and
  // return kNudged; a sleeping producer ignores the counter and sleeps on.
  qz::platform::MutexHold hold(mutex_);
  if (sleepers_ == 0) return;
  ++announcements_;
  changed_.Broadcast();
}

void CCmdQueue::WakeWaiters() {
  // Waiters test their events with the mutex held, so taking it here means none can miss the
  // broadcast between its test and its sleep. The event must be set before this call.
  qz::platform::MutexHold hold(mutex_);
  changed_.Broadcast();
}
