// CMUTEX_ex: a mutex shared between processes, named by a lock file. Created
// unowned; the process holds it from a successful TryLock until Unlock or
// destruction, and the system drops it when the process ends.
#pragma once

#include <string>
#include <utility>

#include "runtime/platform/files.h"

class CMUTEX_ex {
 public:
  explicit CMUTEX_ex(std::string lock_path) : lock_(std::move(lock_path)) {}
  virtual ~CMUTEX_ex() = default;
  CMUTEX_ex(const CMUTEX_ex&) = delete;
  CMUTEX_ex& operator=(const CMUTEX_ex&) = delete;

  // Without waiting: 1 taken, 0 held elsewhere, -1 on failure.
  int TryLock() { return lock_.TryLock(); }
  void Unlock() { lock_.Unlock(); }

 private:
  qz::platform::FilesNamedLock lock_;
};
