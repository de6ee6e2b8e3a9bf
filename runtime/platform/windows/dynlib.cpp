#include "runtime/platform/dynlib.h"

#include "runtime/platform/windows/win_api.h"

namespace qz::platform {

namespace {

std::string SystemMessage(DWORD code) {
  char* text = nullptr;
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
  std::string message = n > 0 && text != nullptr ? std::string(text, n) : std::string();
  if (text != nullptr) LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
    message.pop_back();
  }
  return message.empty() ? "error " + std::to_string(code) : message;
}

bool IsBareName(const std::string& path) { return path.find_first_of("/\\:") == std::string::npos; }

}  // namespace

DynLib::~DynLib() { Close(); }

bool DynLib::Open(const std::string& path) {
  Close();
  error_.clear();
  // No error dialog for a missing or damaged file: the caller reports it.
  DWORD previousMode = 0;
  SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previousMode);
  // A bare name is looked for in the program's folder and the system
  // folders, never in the current folder, where anyone may have put a file
  // of that name; a path is loaded as it is.
  HMODULE module = IsBareName(path) ? LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS)
                                    : LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  const DWORD error = module == nullptr ? GetLastError() : 0;
  SetThreadErrorMode(previousMode, nullptr);
  if (module == nullptr) {
    error_ = path + ": " + SystemMessage(error);
    return false;
  }
  handle_ = module;
  return true;
}

void* DynLib::Symbol(const char* name) const {
  if (handle_ == nullptr || name == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

void DynLib::Close() {
  if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
  handle_ = nullptr;
}

}  // namespace qz::platform
