#include "runtime/thread_base.h"

#include <exception>

#include "runtime/api_log.h"

CThreadBase::CThreadBase(const char* name) {
  int i = 0;
  if (name != nullptr) {
    for (; i < kNameSize - 1 && name[i] != '\0'; ++i) name_[i] = name[i];
  }
  name_[i] = '\0';
}

CThreadBase::~CThreadBase() { Stop(); }

bool CThreadBase::Start() {
  // exchange makes a second Start, even a concurrent one, a no-op.
  if (started_.exchange(true, std::memory_order_acq_rel)) return false;
  if (!thread_.Start(&CThreadBase::ThreadEntry, this, name_)) {
    started_.store(false, std::memory_order_release);
    return false;
  }
  threadId_.store(thread_.Id(), std::memory_order_release);
  return true;
}

void CThreadBase::ThreadEntry(void* self) {
  auto* t = static_cast<CThreadBase*>(self);
  // The last resort: an exception that leaves a thread's own code is logged
  // with the thread's name and ends that thread, never the process.
  try {
    if (t->InitInstance()) t->Run();
  } catch (const std::exception& e) {
    ApiLog().Write(1, "uncaught exception in thread %s: %s; the thread ends", t->name_, e.what());
  } catch (...) {
    ApiLog().Write(1, "uncaught exception in thread %s; the thread ends", t->name_);
  }
  try {
    t->ExitInstance();
  } catch (...) {
    ApiLog().Write(1, "uncaught exception in thread %s while it ended", t->name_);
  }
  t->finished_.store(true, std::memory_order_release);
}

void CThreadBase::Stop() {
  stop_.store(true, std::memory_order_release);
  // A finished thread is joined too: that returns at once and releases the
  // thread's resources.
  if (IsStarted() && !thread_.IsCurrent()) thread_.Join();
}

void CThreadBase::Join() {
  if (IsStarted()) thread_.Join();
}

void SleepMs(int ms) { qz::platform::SleepMs(ms); }
