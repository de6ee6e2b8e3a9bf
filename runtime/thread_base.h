#pragma once
// CThreadBase: the base of every worker thread. A worker overrides Run (and
// optionally InitInstance and ExitInstance); Run loops until StopRequested().
// An exception that escapes them is caught and logged with the thread's
// name; it ends the thread, not the process.
// Workers are stopped (Stop) before they are deleted: the base destructor
// stops too, but by then the derived part is already gone.
#include <atomic>
#include <cstdint>

#include "runtime/platform/thread.h"

class CThreadBase {
 public:
  static constexpr int kNameSize = 32;  // 31 characters and the terminator

  // name: copied, at most 31 characters; null reads as "".
  explicit CThreadBase(const char* name);
  // Virtual operations, in this order: destructor, InitInstance, Run,
  // ExitInstance.
  virtual ~CThreadBase();
  // Runs first on the new thread; Run runs only when it returns true.
  virtual bool InitInstance() { return true; }
  virtual void Run() = 0;
  // Runs last on the new thread, whatever InitInstance returned.
  virtual void ExitInstance() {}

  CThreadBase(const CThreadBase&) = delete;
  CThreadBase& operator=(const CThreadBase&) = delete;

  // Creates and starts the thread. False when already started (nothing
  // done) or when the thread could not be created.
  bool Start();
  // Sets the stop flag and waits for the thread's end. Called on the thread
  // itself it only sets the flag. On a never-started thread only sets the flag.
  void Stop();
  // Waits without time-out for the thread's end.
  void Join();

  bool StopRequested() const { return stop_.load(std::memory_order_acquire); }
  bool IsStarted() const { return started_.load(std::memory_order_acquire); }
  bool IsFinished() const { return finished_.load(std::memory_order_acquire); }
  // Kernel id of the thread, 0 before Start.
  std::uint32_t GetThreadId() const { return threadId_.load(std::memory_order_acquire); }
  const char* GetName() const { return name_; }

 private:
  static void ThreadEntry(void* self);

  std::atomic<bool> stop_{false};
  qz::platform::Thread thread_;
  std::atomic<std::uint32_t> threadId_{0};
  std::atomic<bool> started_{false};
  char name_[kNameSize];
  std::atomic<bool> finished_{false};
};

// Suspends the calling thread for ms milliseconds.
void SleepMs(int ms);
