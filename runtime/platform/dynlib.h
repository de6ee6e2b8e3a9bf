// The shared-library seam: loading a library file, finding its functions and
// unloading it. The caller decides which files may be loaded; this layer only
// loads the exact path it is given.
#pragma once

#include <string>

namespace qz::platform {

class DynLib {
 public:
  DynLib() = default;
  ~DynLib();  // unloads
  DynLib(const DynLib&) = delete;
  DynLib& operator=(const DynLib&) = delete;

  // Loads the library at path (resolving all its symbols now, keeping them
  // private to it). False, with Error() telling why, when it cannot be loaded.
  // A library already loaded by this object is unloaded first.
  bool Open(const std::string& path);
  // The address of an exported function or object, null when missing.
  void* Symbol(const char* name) const;
  void Close();
  bool IsOpen() const { return handle_ != nullptr; }
  const std::string& Error() const { return error_; }

  template <typename Fn>
  Fn Function(const char* name) const {
    return reinterpret_cast<Fn>(Symbol(name));
  }

 private:
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace qz::platform
