/*
 * Provides the portal library behind one interface, either as functions looked up at run time or
 * as a fallback that reports kPortalNotAvailable. LoadPortalLibrary chooses between them and
 * returns an object in both cases, so callers need no null check; the reason for a fallback goes
 * into *why.
 */
#include "session/fronts/portal_library.h"

#include "runtime/platform/dynlib.h"
#include "runtime/text_utils.h"

namespace {

// Stands in when no library could be loaded: both requests fail at once with the same code, and
// *out of a switch-list request is left untouched.
class CUnavailablePortal : public IPortalLibrary {
 public:
  int InitInstance(const SPortalProxyField&, const SPortalServerListField&, char, int) override {
    return kPortalNotAvailable;
  }
  int GetSwitchList(const char*, int, SPortalServerListField*, int, int) override { return kPortalNotAvailable; }
  void GetErrorDescribe(int, char* text, int size) override {
    if (text != nullptr && size > 0) SafeStrCopy(text, kPortalNotAvailableText, static_cast<size_t>(size) - 1);
  }
  void ExitInstance() override {}
};

// The library's exported functions, as the closed library declares them:
// both records pass by value to the start call.
using InitFn = int (*)(SPortalProxyField, SPortalServerListField, char, int);
using SwitchListFn = int (*)(const char*, int, SPortalServerListField*, int, int);
using DescribeFn = void (*)(int, char*, int);
using ExitFn = void (*)();

// Holds the opened library together with the four functions found in it. The loader builds it only
// when all four are present, so the calls below do not test the pointers.
class CLoadedPortal : public IPortalLibrary {
 public:
  CLoadedPortal(std::unique_ptr<qz::platform::DynLib> lib, InitFn init, SwitchListFn list, DescribeFn describe,
                ExitFn exit)
      : lib_(std::move(lib)), init_(init), list_(list), describe_(describe), exit_(exit) {}

  int InitInstance(const SPortalProxyField& proxy, const SPortalServerListField& servers, char loginMode,
                   int flag) override {
    // The interface takes references, but the exported function takes both records by value, so
    // they are copied at this call. The pointer type must match the library's own declaration
    // exactly, as nothing checks it at run time.
    return init_(proxy, servers, loginMode, flag);
  }
  int GetSwitchList(const char* user, int kind, SPortalServerListField* out, int timeoutMs, int flag) override {
    return list_(user, kind, out, timeoutMs, flag);
  }
  void GetErrorDescribe(int code, char* text, int size) override {
    if (text == nullptr || size <= 0) return;
    // If the library writes nothing for a code, the caller reads an empty text rather than
    // whatever its buffer held.
    text[0] = '\0';
    describe_(code, text, size);
    text[size - 1] = '\0';  // the closed library's text is not trusted to end
  }
  void ExitInstance() override { exit_(); }

 private:
  // The function pointers below are valid only while the library stays open, so its owner lives in
  // the same object. A switch-list thread that shares this object therefore keeps the library open
  // too.
  std::unique_ptr<qz::platform::DynLib> lib_;
  InitFn init_;
  SwitchListFn list_;
  DescribeFn describe_;
  ExitFn exit_;
};

}  // namespace

std::shared_ptr<IPortalLibrary> MakeUnavailablePortal() { return std::make_shared<CUnavailablePortal>(); }

std::shared_ptr<IPortalLibrary> LoadPortalLibrary(const char* file, std::string* why) {
  auto lib = std::make_unique<qz::platform::DynLib>();
  // The null test comes first, so Open is not called without a name; the reason below makes the
  // same distinction.
  if (file == nullptr || !lib->Open(file)) {
    if (why != nullptr) *why = file == nullptr ? "no file name" : lib->Error();
    return MakeUnavailablePortal();
  }
  auto init = lib->Function<InitFn>("PAPI_InitInstance");
  auto list = lib->Function<SwitchListFn>("PAPI_GetSwitchList");
  auto describe = lib->Function<DescribeFn>("PAPI_GetErrorDescribe");
  auto exit = lib->Function<ExitFn>("PAPI_ExitInstance");
  // One missing function rejects the whole library, so there is no half-usable portal. The opened
  // library is released when lib goes out of scope.
  if (init == nullptr || list == nullptr || describe == nullptr || exit == nullptr) {
    if (why != nullptr) *why = "a portal function is missing";
    return MakeUnavailablePortal();
  }
  // An empty reason is the sign of success: the registry logs a failed load only when this text is
  // not empty.
  if (why != nullptr) why->clear();
  return std::make_shared<CLoadedPortal>(std::move(lib), init, list, describe, exit);
}
