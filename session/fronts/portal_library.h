// The broker's portal library: a closed shared library that, given the
// registered name servers, hands out the list of fronts to use. Everything
// of it the session needs sits behind IPortalLibrary; LoadPortalLibrary
// finds the library at run time by name and, when it is absent or lacks one
// of its four functions, gives a stand-in that answers "not available", so
// that the connect routine falls back to the registered fronts.
#pragma once

#include <memory>
#include <string>

#include "runtime/platform/file_suffixes.h"
#include "session/fronts/front_address.h"

// The portal's proxy block: the first five fields of a name-server record.
struct SPortalProxyField {
  char ProxyUser[128];
  char ProxyPassword[64];
  char ProxyHost[32];
  int ProxyPort;
  int ProxyType;  // 0 none, 1 SOCKS4, 2 SOCKS5, 3 HTTP
};
static_assert(sizeof(SPortalProxyField) == 232, "portal proxy block layout");

// A portal server list: the name servers handed to the portal, or the
// fronts it hands back (entry 0 is the one to use).
struct SPortalServerListField {
  int ServerCount;
  SPortalServerField Servers[16];
};
static_assert(sizeof(SPortalServerListField) == 580, "portal server list layout");
static_assert(offsetof(SQZFNsAddressField, ServerCount) == sizeof(SPortalProxyField),
              "a name-server record starts with the proxy block");

// The four calls of the portal library, in the order the session makes them.
// Implementations need not be thread-safe: CPortalClient serialises them.
class IPortalLibrary {
 public:
  virtual ~IPortalLibrary() = default;
  // 0 on success.
  virtual int InitInstance(const SPortalProxyField& proxy, const SPortalServerListField& servers,
                           char loginMode, int flag) = 0;
  // 0 and a ServerCount of at least 1 when *out holds fronts.
  virtual int GetSwitchList(const char* user, int kind, SPortalServerListField* out, int timeoutMs,
                            int flag) = 0;
  // Leaves a terminated description of code in text (size bytes).
  virtual void GetErrorDescribe(int code, char* text, int size) = 0;
  virtual void ExitInstance() = 0;
};

// The portal library's file name (with the platform's library ending),
// looked up through the system's library search path like any other library
// loaded by name.
inline const std::string kPortalLibraryFile = std::string("zaDazudiVAR") + qz::platform::kLibrarySuffix;

// The stand-in's answer to every call.
constexpr int kPortalNotAvailable = -1;
constexpr const char* kPortalNotAvailableText = "portal library not available";

// The portal library named file (a bare name is searched for, a path is
// loaded as it is), or the stand-in when it cannot be loaded or lacks a
// function; *why (when given) then tells why.
std::shared_ptr<IPortalLibrary> LoadPortalLibrary(const char* file, std::string* why = nullptr);

// The stand-in on its own.
std::shared_ptr<IPortalLibrary> MakeUnavailablePortal();
