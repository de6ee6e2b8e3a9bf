/*
 * Runs a pthread per Thread object and answers questions about thread ids, load and cores. Start
 * creates the thread with mutex_ held, then waits on idKnown_ until Trampoline has recorded the
 * kernel id under that same mutex. Join takes joinMutex_ before mutex_ and does not hold mutex_
 * during pthread_join, so state queries are not blocked meanwhile.
 */
#include "runtime/platform/thread.h"

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace qz::platform {

std::uint32_t CurrentThreadId() {
  // Asked for on every lock of the callback gates and the release drain:
  // one system call per thread, not per call.
  thread_local std::uint32_t id = 0;
  if (id == 0) id = static_cast<std::uint32_t>(syscall(SYS_gettid));
  return id;
}

bool LoadPerCore(double* perCore) {
  double load[1];
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  if (perCore == nullptr || online <= 0 || getloadavg(load, 1) != 1) return false;
  *perCore = load[0] / static_cast<double>(online);
  return true;
}

int UsableCoreCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // The affinity mask can be smaller than the machine: pinned to 2 of 8 processors, this gives 2.
  // The online count is only the fallback.
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}

void SleepMs(std::int64_t ms) {
  if (ms <= 0) {
    sched_yield();
    return;
  }
  // 1500 ms becomes 1 s and 500000000 ns; nanosleep needs the nanoseconds below one second.
  timespec left{static_cast<time_t>(ms / 1000), static_cast<long>((ms % 1000) * 1000000)};
  // An interrupted nanosleep stores the time remaining in left, so the loop sleeps only the rest.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

Thread::~Thread() {
  mutex_.Lock();
  if (started_ && !joined_) pthread_detach(handle_);
  mutex_.Unlock();
}

void* Thread::Trampoline(void* self) {
  auto* t = static_cast<Thread*>(self);
  // Copied to locals because the object may be destroyed, detaching the thread, while the routine
  // still runs.
  const Routine routine = t->routine_;
  void* const arg = t->arg_;
  t->mutex_.Lock();
  t->id_ = CurrentThreadId();
  t->idKnown_.Broadcast();
  t->mutex_.Unlock();
  routine(arg);
  return nullptr;
}

bool Thread::Start(Routine routine, void* arg, const char* name) {
  if (!mutex_.Lock()) return false;
  if (started_) {
    mutex_.Unlock();
    return false;
  }
  routine_ = routine;
  arg_ = arg;
  id_ = 0;
  if (pthread_create(&handle_, nullptr, &Trampoline, this) != 0) {
    mutex_.Unlock();
    return false;
  }
  started_ = true;
  if (name != nullptr && name[0] != '\0') {
    // pthread_setname_np rejects names longer than 15 characters instead of shortening them, so
    // the copy is cut first.
    char shortName[16];
    std::strncpy(shortName, name, sizeof shortName - 1);
    shortName[sizeof shortName - 1] = '\0';
    pthread_setname_np(handle_, shortName);
  }
  // The caller is promised the id as soon as Start returns.
  while (id_ == 0) {
    // Waiting gives mutex_ back, which lets the new thread past its Lock in Trampoline.
    if (idKnown_.Wait(mutex_) == WaitResult::kError) break;
  }
  mutex_.Unlock();
  return true;
}

bool Thread::Join() {
  mutex_.Lock();
  const bool started = started_;
  const pthread_t handle = handle_;
  mutex_.Unlock();
  if (!started || pthread_equal(handle, pthread_self())) return false;
  // A second caller blocks here until the first has reaped the thread, then finds joined_ set and
  // skips pthread_join, which must not run twice on one handle.
  joinMutex_.Lock();
  mutex_.Lock();
  const bool joined = joined_;
  mutex_.Unlock();
  bool ok = true;
  if (!joined) {
    ok = pthread_join(handle, nullptr) == 0;
    mutex_.Lock();
    joined_ = true;
    mutex_.Unlock();
  }
  joinMutex_.Unlock();
  return ok;
}

bool Thread::IsCurrent() const {
  mutex_.Lock();
  const bool current = started_ && pthread_equal(handle_, pthread_self());
  mutex_.Unlock();
  return current;
}

}  // namespace qz::platform
