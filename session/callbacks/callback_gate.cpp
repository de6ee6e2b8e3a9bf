/*
 * Keeps a fixed table of the threads now inside callbacks, each with its depth, under one mutex.
 * Enter and Leave raise and lower the depth; WaitIdle sleeps until a Leave that empties a slot
 * wakes it.
 */
#include "session/callbacks/callback_gate.h"

#include "runtime/api_log.h"
#include "runtime/platform/clock.h"
#include "runtime/platform/thread.h"

using CHold = qz::platform::MutexHold;

bool CCallbackGate::Enter() {
  const std::uint32_t self = qz::platform::CurrentThreadId();
  CHold hold(mutex_);
  // Checked under the mutex Close takes, so after Close a thread is either counted already or
  // refused, even one that is inside.
  if (closed_.load(std::memory_order_relaxed)) return false;
  Inside* free = nullptr;
  for (Inside& slot : inside_) {
    if (slot.depth > 0 && slot.thread == self) {
      ++slot.depth;
      return true;
    }
    // The scan goes on past a free slot, since the thread's own slot may lie further back.
    if (slot.depth == 0 && free == nullptr) free = &slot;
  }
  if (free == nullptr) {
    // More threads than any build of the library runs: refusing is safe,
    // calling without being counted would not be.
    ApiLog().Write(1, "callback gate: more than %d threads inside, a callback is not delivered", kMaxThreads);
    return false;
  }
  free->thread = self;
  free->depth = 1;
  return true;
}

void CCallbackGate::Leave() {
  const std::uint32_t self = qz::platform::CurrentThreadId();
  CHold hold(mutex_);
  for (Inside& slot : inside_) {
    if (slot.depth > 0 && slot.thread == self) {
      if (--slot.depth == 0) changed_.Broadcast();
      return;
    }
  }
}

void CCallbackGate::Close() {
  CHold hold(mutex_);
  closed_.store(true, std::memory_order_release);
}

bool CCallbackGate::OthersInsideLocked(std::uint32_t self) const {
  for (const Inside& slot : inside_) {
    if (slot.depth > 0 && slot.thread != self) return true;
  }
  return false;
}

bool CCallbackGate::WaitIdle(int waitMs) {
  const std::uint32_t self = qz::platform::CurrentThreadId();
  const timespec deadline = qz::platform::MonotonicDeadline(waitMs);
  CHold hold(mutex_);
  // The deadline is fixed before the loop, so wake-ups that leave others inside do not lengthen
  // the wait.
  while (OthersInsideLocked(self)) {
    if (changed_.WaitUntil(mutex_, deadline) == qz::platform::WaitResult::kTimeout) {
      return !OthersInsideLocked(self);
    }
  }
  return true;
}
