// A stand-in portal library with the closed library's four exported
// functions, loaded at run time by the portal tests. It answers one user
// with a fixed front and checks what the start call was given.
#include <cstdio>
#include <cstring>

#include "session/fronts/portal_library.h"

namespace {
int exits = 0;
}

extern "C" {

__attribute__((visibility("default"))) int PAPI_InitInstance(SPortalProxyField proxy, SPortalServerListField servers,
                                                             char loginMode, int flag) {
  const bool expected = proxy.ProxyPort == 1080 && std::strcmp(proxy.ProxyHost, "px") == 0 &&
                        servers.ServerCount == 2 && std::strcmp(servers.Servers[1].Host, "ns2") == 0 &&
                        loginMode == '7' && flag == 1;
  return expected ? 0 : 33;
}

__attribute__((visibility("default"))) int PAPI_GetSwitchList(const char* user, int kind,
                                                              SPortalServerListField* out, int timeoutMs,
                                                              int flag) {
  if (std::strcmp(user, "stub-user") != 0 || kind != 8 || timeoutMs != 3000 || flag != 1) return 17;
  out->ServerCount = 1;
  std::strcpy(out->Servers[0].Host, "127.0.0.9");
  out->Servers[0].Port = 7777;
  return 0;
}

__attribute__((visibility("default"))) void PAPI_GetErrorDescribe(int code, char* text, int size) {
  std::snprintf(text, static_cast<std::size_t>(size), "stub error %d", code);
}

__attribute__((visibility("default"))) void PAPI_ExitInstance() { ++exits; }

__attribute__((visibility("default"))) int StubExitCount() { return exits; }
}
