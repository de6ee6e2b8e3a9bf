#pragma once
// The local MAC and IP address texts that the library puts into logins and
// requests, found once when the library starts.
//
// The IP address text is taken from the machine's interfaces rather than by
// resolving the host name: many systems resolve their own name to a loopback
// address (127.0.1.1), which tells the back office nothing. Among the IPv4
// addresses of the interfaces that are up and not loopback, each logged as
// "NO%d IP Address : %s\n", the dotted text that sorts greatest byte by byte
// is taken.
//
// The MAC address text is twelve upper-case hexadecimal digits. It comes from
// an operational (up and running) interface that is not loopback and has a
// hardware address; the first Ethernet one ends the search, otherwise a later
// operational interface replaces an earlier one. Each candidate is logged as
// "Adapter Addr: %s, type = %d, status = %d\n" (type 6 for Ethernet, 1 for
// others; status 5 for operational).
//
// Either text is empty when nothing suitable was found.
#include <string>
#include <vector>

#include "runtime/platform/netif.h"

constexpr int kLocalMacTextSize = 22;  // twelve digits and room the callers know
constexpr int kLocalIpTextSize = 20;   // at most 19 characters

struct SLocalAddresses {
  std::string Mac;
  std::string Ip;
};

// The rule above over a given interface list (logs as described).
SLocalAddresses ChooseLocalAddresses(const std::vector<qz::platform::NetifEntry>& interfaces);

// Lists the machine's interfaces and applies the rule.
SLocalAddresses DiscoverLocalAddresses();

// "%02X%02X%02X%02X%02X%02X" of six bytes.
std::string FormatMacText(const unsigned char mac[6]);
