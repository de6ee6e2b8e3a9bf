// The network-interface seam: what the operating system tells about the
// machine's own interfaces, for the local MAC and IP address texts that the
// library puts into every login and request. Nothing here chooses among the
// interfaces; that is the caller's rule.
#pragma once

#include <string>
#include <vector>

namespace qz::platform {

struct NetifEntry {
  std::string name;                 // "eth0"
  bool up = false;                  // administratively up
  bool running = false;             // operational: carrier present
  bool loopback = false;
  bool ethernet = false;            // hardware type Ethernet
  unsigned char mac[6] = {};        // hardware address, all zero when none is known
  bool has_mac = false;             // mac holds a non-zero six-byte address
  std::vector<std::string> ipv4;    // dotted IPv4 addresses, in the order the system lists them
};

// Every interface of the machine in the system's order, with its flags, its
// IPv4 addresses and its hardware address: on Linux from getifaddrs and
// /sys/class/net/<name>/, on Windows from the IP helper library (loaded for
// the call; the adapter list and each adapter's interface entry). False when
// the list cannot be had.
bool NetifList(std::vector<NetifEntry>* out);

// Parses a hardware address text "aa:bb:cc:dd:ee:ff" (as sysfs writes it,
// trailing line end allowed) into six bytes. False for anything else.
bool NetifParseMac(const char* text, unsigned char mac[6]);

}  // namespace qz::platform
