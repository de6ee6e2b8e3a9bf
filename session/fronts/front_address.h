// The address records of registered fronts and name servers.
#pragma once

#include <cstddef>

// One registered front (and the data manager's current front).
struct SQZFFrontAddressField {
  char Host[16];           // front host, name or dotted address
  int Port;                // front port
  int ProxyType;           // 0 none, 1 SOCKS4, 2 SOCKS5 without user, 3 SOCKS5 with user,
                           // 4 HTTP without user, 5 HTTP with user
  char ProxyHost[16];
  int ProxyPort;
  char ProxyUser[16];
  char ProxyPassword[41];
  char Address[101];       // the whole registered address text; the table key
};
static_assert(sizeof(SQZFFrontAddressField) == 204, "front address record layout");

// One entry of a portal server list: a name server, or a front handed out by
// the portal.
struct SPortalServerField {
  char Host[32];
  int Port;
};

// One registered name server. Its first five fields have the layout of the
// portal's proxy block (232 bytes), the next two that of the portal's server
// list (580 bytes).
struct SQZFNsAddressField {
  char ProxyUser[128];
  char ProxyPassword[64];
  char ProxyHost[32];
  int ProxyPort;
  int ProxyType;           // 0 none, 1 SOCKS4, 2 SOCKS5, 3 HTTP
  int ServerCount;         // valid entries in Servers; 1 for a registered name server
  SPortalServerField Servers[16];  // the name server itself in entry 0, the others zero
  char Address[101];       // the whole registered address text; the table key
};
static_assert(sizeof(SQZFNsAddressField) == 916, "name-server address record layout");
static_assert(offsetof(SQZFNsAddressField, ServerCount) == 232, "the proxy block is 232 bytes");
static_assert(offsetof(SQZFNsAddressField, Address) == 232 + 580, "the server list is 580 bytes");
