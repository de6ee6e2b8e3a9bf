// CCallbackGate: the one door through which the worker threads call an
// instance's trader callback object, so that the program may delete that
// object as soon as Release has returned.
//
// A worker enters the gate before it reads the callback pointer and leaves
// it after the last callback of the record it is handling has returned.
// The release closes the gate (every later Enter is refused) and then waits
// until no callback of the instance runs on another thread. A callback
// running on the releasing thread itself (a release made from inside a
// callback) is not waited for: it returns after the release, and nothing
// further is called for the instance once it has.
//
// Thread safety: every member may be called on any thread. No lock of the
// gate is held while a callback runs.
#pragma once
#include <atomic>
#include <cstdint>

#include "runtime/platform/sync.h"

class CCallbackGate {
 public:
  // Threads that may be inside at once (each worker thread counts once,
  // however deeply it has entered).
  static constexpr int kMaxThreads = 32;

  CCallbackGate() = default;
  CCallbackGate(const CCallbackGate&) = delete;
  CCallbackGate& operator=(const CCallbackGate&) = delete;

  // False once the gate is closed: nothing may be called. Each true is
  // paired with one Leave on the same thread.
  bool Enter();
  void Leave();

  // Refuses every later Enter.
  void Close();
  bool IsClosed() const { return closed_.load(std::memory_order_acquire); }
  // Waits until no thread but the caller is inside. False when waitMs
  // passed first.
  bool WaitIdle(int waitMs);

 private:
  struct Inside {
    std::uint32_t thread = 0;
    int depth = 0;  // 0: a free slot
  };
  bool OthersInsideLocked(std::uint32_t self) const QZ_REQUIRES(mutex_);

  std::atomic<bool> closed_{false};  // written under mutex_, read without it
  mutable qz::platform::Mutex mutex_;
  qz::platform::CondVar changed_;
  Inside inside_[kMaxThreads] QZ_GUARDED_BY(mutex_);
};

// Holds the gate for a scope; refused when the gate is closed (or absent).
class CCallbackPass {
 public:
  explicit CCallbackPass(CCallbackGate* gate) : gate_(gate != nullptr && gate->Enter() ? gate : nullptr) {}
  ~CCallbackPass() {
    if (gate_ != nullptr) gate_->Leave();
  }
  CCallbackPass(const CCallbackPass&) = delete;
  CCallbackPass& operator=(const CCallbackPass&) = delete;
  explicit operator bool() const { return gate_ != nullptr; }

 private:
  CCallbackGate* const gate_;
};
