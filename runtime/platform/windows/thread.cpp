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

std::uint32_t CurrentThreadId() { return static_cast<std::uint32_t>(GetCurrentThreadId()); }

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
