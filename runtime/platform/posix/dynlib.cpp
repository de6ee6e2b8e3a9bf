/*
 * Wraps dlopen so that one object owns at most one library handle: Open and the destructor both go
 * through Close.
 */
#include "runtime/platform/dynlib.h"

#include <dlfcn.h>

namespace qz::platform {

DynLib::~DynLib() { Close(); }

bool DynLib::Open(const std::string& path) {
  Close();
  error_.clear();
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    // dlerror hands out its message once and then clears it, so the text is copied at once.
    const char* reason = dlerror();
    error_ = reason != nullptr ? reason : "cannot be loaded";
    return false;
  }
  return true;
}

void* DynLib::Symbol(const char* name) const {
  if (handle_ == nullptr || name == nullptr) return nullptr;
  return dlsym(handle_, name);
}

void DynLib::Close() {
  if (handle_ != nullptr) dlclose(handle_);
  handle_ = nullptr;
}

}  // namespace qz::platform
