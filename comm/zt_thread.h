#pragma once
// ZTThread: the communication library's thread base. The thread body runs
// OnInit, then Run when OnInit gave non-zero, then OnExit, and finally sets
// the stopped event. An exception escaping them is caught and logged.
//
// An object is never deleted while its thread runs: the destructor joins.
// (There is no forced kill: a thread is always asked to end and awaited.)
#include <atomic>
#include <cstdint>

#include "runtime/platform/sync.h"
#include "runtime/platform/thread.h"

class ZTThread {
 public:
  static constexpr int kWaitSignalled = 0;
  static constexpr int kWaitTimedOut = 258;

  explicit ZTThread(const char* name);
  virtual ~ZTThread();
  ZTThread(const ZTThread&) = delete;
  ZTThread& operator=(const ZTThread&) = delete;

  virtual int OnInit() { return 1; }
  virtual void Run() = 0;
  virtual int OnExit() { return 1; }
  const char* GetName() const { return name_; }

  bool Start();
  // 0 when the thread body has ended within timeoutMs (-1: no limit), else 258.
  int WaitStopped(std::int64_t timeoutMs);
  // Waits without limit for the thread's end (nothing when never started or
  // when called on the thread itself).
  void Join();
  bool IsCurrent() const { return thread_.IsCurrent(); }

  // Live thread objects in the process.
  static int LiveCount();

 private:
  static void Entry(void* self);

  qz::platform::Event stopped_{/*manualReset=*/true, /*initiallySet=*/false};
  qz::platform::Thread thread_;
  char name_[32];
  std::uint64_t startTick_ = 0;
};
