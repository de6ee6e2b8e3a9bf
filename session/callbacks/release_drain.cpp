/*
 * Lets a release wait for the push dispatch and for the flow thread, with the shared state under
 * one mutex and one condition variable. After StartRelease come WaitDispatchIdle and then
 * WaitFlowSaved, whose marker is reported back through MarkerReached.
 */
#include "session/callbacks/release_drain.h"

#include <cstring>

#include "session/queues/msg_field.h"
#include "session/queues/msg_queues.h"

#include "runtime/platform/clock.h"
#include "runtime/platform/thread.h"

using CHold = qz::platform::MutexHold;

bool CReleaseDrain::BeginDispatch() {
  CHold hold(mutex_);
  if (releasing_) return false;
  dispatching_ = true;
  dispatcher_ = qz::platform::CurrentThreadId();
  insideDispatch_ = false;
  return true;
}

void CReleaseDrain::EndDispatch() {
  CHold hold(mutex_);
  dispatching_ = false;
  changed_.Broadcast();
}

bool CReleaseDrain::ReleasedInsideDispatch() const {
  CHold hold(mutex_);
  return insideDispatch_;
}

bool CReleaseDrain::StartRelease() {
  callbacks_.Close();
  CHold hold(mutex_);
  releasing_ = true;
  // Stays set for the dispatch to ask about after its callback returned: BeginDispatch, which
  // clears it, is refused from here on.
  if (dispatching_ && dispatcher_ == qz::platform::CurrentThreadId()) insideDispatch_ = true;
  return insideDispatch_;
}

bool CReleaseDrain::WaitDispatchIdle(int waitMs) {
  const timespec deadline = qz::platform::MonotonicDeadline(waitMs);
  CHold hold(mutex_);
  while (dispatching_ && dispatcher_ != qz::platform::CurrentThreadId()) {
    if (changed_.WaitUntil(mutex_, deadline) == qz::platform::WaitResult::kTimeout) return !dispatching_;
  }
  return true;
}

int CReleaseDrain::NextMarker() {
  CHold hold(mutex_);
  return ++lastMarker_;
}

void CReleaseDrain::MarkerReached(int n) {
  CHold hold(mutex_);
  // Only raised: after 5, a late 3 changes nothing and WaitMarker(4) still succeeds.
  if (n > reachedMarker_) reachedMarker_ = n;
  changed_.Broadcast();
}

bool CReleaseDrain::WaitMarker(int n, int waitMs) {
  const timespec deadline = qz::platform::MonotonicDeadline(waitMs);
  CHold hold(mutex_);
  while (reachedMarker_ < n) {
    if (changed_.WaitUntil(mutex_, deadline) == qz::platform::WaitResult::kTimeout) return reachedMarker_ >= n;
  }
  return true;
}

bool WaitFlowSaved(CReleaseDrain& drain, CMsgQueues& queues, int instanceNo, int waitMs) {
  SQZFMsgField marker;
  std::memset(&marker, 0, sizeof(marker));
  marker.InstanceNo = instanceNo;
  marker.FunctionNo = kFnFlowMarker;
  marker.RequestID = drain.NextMarker();
  // Push and wait each get the full waitMs, so together they can take about twice as long. A
  // refused push skips the wait, as its marker would not arrive.
  return queues.Push(kQueueFlow, marker, waitMs) && drain.WaitMarker(marker.RequestID, waitMs);
}
