#include "runtime/platform/thread.h"

#include <process.h>

#include <string>

#include "runtime/platform/windows/win_api.h"

namespace qz::platform {

namespace {

// Names the thread for debuggers where the system can (Windows 10 and
// later); elsewhere the name is only the object's own.
void NameThread(HANDLE thread, const char* name) {
  using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  static const SetDescription set = [] {
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    return kernel != nullptr
               ? reinterpret_cast<SetDescription>(reinterpret_cast<void*>(GetProcAddress(kernel, "SetThreadDescription")))
               : nullptr;
  }();
  if (set == nullptr) return;
  wchar_t wide[64];
  const int n = MultiByteToWideChar(CP_ACP, 0, name, -1, wide, static_cast<int>(sizeof wide / sizeof wide[0]));
  if (n <= 0) return;
  wide[n - 1] = L'\0';
  set(thread, wide);
}

}  // namespace

// A read of the thread's own block, no system call: nothing to remember.
std::uint32_t CurrentThreadId() { return static_cast<std::uint32_t>(GetCurrentThreadId()); }

int UsableCoreCount() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    int n = 0;
    for (DWORD_PTR mask = process; mask != 0; mask &= mask - 1) ++n;
    return n;
  }
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors > 0 ? static_cast<int>(info.dwNumberOfProcessors) : 1;
}

namespace {

std::uint64_t Ticks(const FILETIME& t) {
  return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

}  // namespace

bool LoadPerCore(double* perCore) {
  // Windows keeps no run-queue average. What stands for it is the share of
  // all processors' time that was not idle since the previous call (since
  // the system started, on the first): 1.0 when every processor was busy
  // throughout, as a load average reaches 1.0 per processor when every one
  // is kept busy. The system's times already add up all processors.
  static SRWLOCK lock = SRWLOCK_INIT;
  static std::uint64_t lastIdle = 0;
  static std::uint64_t lastTotal = 0;
  FILETIME idleTime, kernelTime, userTime;
  if (perCore == nullptr || !GetSystemTimes(&idleTime, &kernelTime, &userTime)) return false;
  const std::uint64_t idle = Ticks(idleTime);
  const std::uint64_t total = Ticks(kernelTime) + Ticks(userTime);  // kernel time includes the idle time
  AcquireSRWLockExclusive(&lock);
  const std::uint64_t idleSpan = idle - lastIdle;
  const std::uint64_t totalSpan = total - lastTotal;
  const bool moved = total > lastTotal && idle >= lastIdle && totalSpan >= idleSpan;
  if (moved) {
    lastIdle = idle;
    lastTotal = total;
  }
  ReleaseSRWLockExclusive(&lock);
  if (!moved) return false;
  *perCore = static_cast<double>(totalSpan - idleSpan) / static_cast<double>(totalSpan);
  return true;
}

void SleepMs(std::int64_t ms) {
  if (ms <= 0) {
    SwitchToThread();
    return;
  }
  while (ms > 0) {
    const DWORD step = win::WaitMs(ms);
    Sleep(step);
    ms -= step;
  }
}

Thread::~Thread() {
  // Closing the handle of a thread that still runs detaches it; the thread
  // goes on to its end.
  mutex_.Lock();
  if (handle_ != nullptr) CloseHandle(handle_);
  handle_ = nullptr;
  mutex_.Unlock();
}

unsigned __stdcall Thread::Trampoline(void* self) {
  auto* t = static_cast<Thread*>(self);
  t->routine_(t->arg_);
  return 0;
}

bool Thread::Start(Routine routine, void* arg, const char* name) {
  if (!mutex_.Lock()) return false;
  if (started_) {
    mutex_.Unlock();
    return false;
  }
  routine_ = routine;
  arg_ = arg;
  unsigned id = 0;
  // Through the C runtime, which sets up its per-thread state for the new
  // thread; the id is known as soon as the call returns.
  const std::uintptr_t handle = _beginthreadex(nullptr, 0, &Trampoline, this, 0, &id);
  if (handle == 0) {
    mutex_.Unlock();
    return false;
  }
  handle_ = reinterpret_cast<void*>(handle);
  id_ = static_cast<std::uint32_t>(id);
  started_ = true;
  if (name != nullptr && name[0] != '\0') NameThread(handle_, name);
  mutex_.Unlock();
  return true;
}

bool Thread::Join() {
  mutex_.Lock();
  const bool started = started_;
  const HANDLE handle = handle_;
  const bool self = started_ && id_ == CurrentThreadId();
  mutex_.Unlock();
  if (!started || self) return false;
  joinMutex_.Lock();
  mutex_.Lock();
  const bool joined = joined_;
  mutex_.Unlock();
  bool ok = true;
  if (!joined) {
    ok = WaitForSingleObject(handle, INFINITE) == WAIT_OBJECT_0;
    mutex_.Lock();
    joined_ = true;
    mutex_.Unlock();
  }
  joinMutex_.Unlock();
  return ok;
}

bool Thread::IsCurrent() const {
  mutex_.Lock();
  const bool current = started_ && id_ == CurrentThreadId();
  mutex_.Unlock();
  return current;
}

}  // namespace qz::platform
