// CReleaseDrain: what an instance's release waits for, so that no record
// already delivered to the program is missing from its private flow file
// when the data manager closes it, and no worker calls the program's
// callback object once the release has returned (its callback gate).
//
// A push is saved through queue 6 only after its callback has returned, and
// the flow thread drops records of instances that are gone. So a release
// right after (or inside) a notification callback would lose that record.
// The release therefore:
//   1. stops new dispatches (a push that has not reached its callback yet is
//      not delivered any more) and closes the callback gate;
//   2. waits until the dispatch that is running has queued its record - not
//      when the release is made inside that very dispatch, whose record the
//      dispatch then saves itself after its callback returned;
//   3. waits until no callback of the instance runs on another thread
//      (CCallbackGate::WaitIdle);
//   4. sends a marker through queue 6 and waits until the flow thread has
//      reached it: everything queued before it is then saved.
// Both waits are bounded by the caller.
//
// Thread safety: every member may be called on any thread.
#pragma once
#include <cstdint>

#include "runtime/platform/sync.h"
#include "session/callbacks/callback_gate.h"

class CMsgQueues;

// The function number of the marker record on queue 6; never saved.
constexpr int kFnFlowMarker = -6;

class CReleaseDrain {
 public:
  CReleaseDrain() = default;
  CReleaseDrain(const CReleaseDrain&) = delete;
  CReleaseDrain& operator=(const CReleaseDrain&) = delete;

  // --- the push dispatch (under the instance's push lock) ------------------
  // False once the release has begun: the push is not delivered.
  bool BeginDispatch();
  void EndDispatch();
  // True when the release was made inside the dispatch now running (on its
  // thread, from its callback).
  bool ReleasedInsideDispatch() const;

  // The gate of every worker's calls into the program's trader callback.
  CCallbackGate& Callbacks() { return callbacks_; }

  // --- the release -----------------------------------------------------------
  // Stops new dispatches and closes the callback gate. True when called
  // inside the running dispatch.
  bool StartRelease();
  // Waits until no dispatch runs; true at once inside the running dispatch.
  // False when waitMs passed first.
  bool WaitDispatchIdle(int waitMs);
  // The number of the next marker record (its request id).
  int NextMarker();
  // The flow thread reached marker n.
  void MarkerReached(int n);
  // Waits until marker n was reached; false when waitMs passed first.
  bool WaitMarker(int n, int waitMs);

 private:
  mutable qz::platform::Mutex mutex_;
  qz::platform::CondVar changed_;
  bool releasing_ QZ_GUARDED_BY(mutex_) = false;
  bool dispatching_ QZ_GUARDED_BY(mutex_) = false;
  std::uint32_t dispatcher_ QZ_GUARDED_BY(mutex_) = 0;  // thread of the running dispatch
  bool insideDispatch_ QZ_GUARDED_BY(mutex_) = false;
  int lastMarker_ QZ_GUARDED_BY(mutex_) = 0;  // the last number handed out
  int reachedMarker_ QZ_GUARDED_BY(mutex_) = 0;
  CCallbackGate callbacks_;
};

// Sends a marker of instance instanceNo through queue 6 and waits up to
// waitMs until the flow thread reached it. False when the queue stayed full
// or the wait ran out.
bool WaitFlowSaved(CReleaseDrain& drain, CMsgQueues& queues, int instanceNo, int waitMs);
