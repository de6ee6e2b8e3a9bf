#include "runtime/platform/message_box.h"

#include "runtime/platform/windows/win_api.h"

namespace qz::platform {

void ShowErrorMessage(const char* caption, const char* text) {
  // The window library is loaded only for this: a program without windows
  // does not carry it.
  using MessageBoxFn = int(WINAPI*)(HWND, LPCSTR, LPCSTR, UINT);
  const HMODULE user = LoadLibraryExA("user32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  const auto show =
      user != nullptr ? reinterpret_cast<MessageBoxFn>(reinterpret_cast<void*>(GetProcAddress(user, "MessageBoxA")))
                      : nullptr;
  if (show != nullptr) show(nullptr, text, caption, MB_OK | MB_ICONERROR);
  if (user != nullptr) FreeLibrary(user);
}

}  // namespace qz::platform
