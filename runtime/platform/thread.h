#pragma once
// Threads of the platform layer: POSIX threads, or Windows threads started
// through the C runtime (so that its per-thread state is set up).
#ifndef _WIN32
#include <pthread.h>
#endif

#include <cstdint>

#include "runtime/platform/sync.h"

namespace qz::platform {

// The system's id of the calling thread (where asking for it costs a system
// call, asked once per thread and then remembered).
std::uint32_t CurrentThreadId();

// The number of processors this process may run on (at least 1).
int UsableCoreCount();

// The machine's run-queue length averaged over the last minute, per online
// processor (1.0: every processor busy on average). Windows keeps no such
// average: there it is the share of the processors' time not idle since the
// previous call (at most 1.0, reached when none was idle). False when the
// system does not tell.
bool LoadPerCore(double* perCore);

// Suspends the calling thread for at least ms milliseconds (0 yields).
void SleepMs(std::int64_t ms);

// One OS thread. Start runs routine(arg) on a new thread with the default
// stack; Join waits for its end. Join may be called from several threads and
// more than once: the first call reaps the thread, the others wait for that.
class Thread {
 public:
  using Routine = void (*)(void* arg);

  Thread() = default;
  ~Thread();  // detaches a thread that was started and never joined
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // name: shown by debuggers and ps (Linux keeps 15 characters).
  // Returns false when the thread could not be created, or was started before.
  bool Start(Routine routine, void* arg, const char* name);
  // Returns false when called from the thread itself (it cannot wait for its
  // own end) or when no thread was started.
  bool Join();
  bool Started() const;
  // The kernel id of the started thread, 0 before Start.
  std::uint32_t Id() const;
  bool IsCurrent() const;

 private:
#ifdef _WIN32
  static unsigned __stdcall Trampoline(void* self);
#else
  static void* Trampoline(void* self);
#endif

  mutable Mutex mutex_;
  CondVar idKnown_;
#ifdef _WIN32
  void* handle_ = nullptr;      // guarded by mutex_; the thread's handle
#else
  pthread_t handle_{};          // guarded by mutex_
#endif
  bool started_ = false;        // guarded by mutex_
  bool joined_ = false;         // guarded by mutex_
  std::uint32_t id_ = 0;        // guarded by mutex_
  Mutex joinMutex_;             // serialises the join itself
  Routine routine_ = nullptr;   // written before the thread exists
  void* arg_ = nullptr;
};

}  // namespace qz::platform
