/*
 * Lists the host's network interfaces by merging two sources. getifaddrs gives a record per
 * address, so records are folded by name into one NetifEntry that gathers flags and IPv4
 * addresses. A second pass then reads the hardware type and MAC address of each plainly named
 * entry from sysfs.
 */
#include "runtime/platform/netif.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qz::platform {

namespace {

// Reads the first line of a small sysfs file; "" when it cannot be read.
std::string ReadSysLine(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) return std::string();
  char line[128] = {};
  const bool ok = std::fgets(line, sizeof line, file) != nullptr;
  std::fclose(file);
  return ok ? std::string(line) : std::string();
}

// The pointer goes into the vector, so a later call that appends may invalidate it; NetifList uses
// it only within one loop pass.
NetifEntry* FindOrAdd(std::vector<NetifEntry>* list, const char* name) {
  for (NetifEntry& entry : *list) {
    if (entry.name == name) return &entry;
  }
  list->emplace_back();
  list->back().name = name;
  return &list->back();
}

// Interface names come from the system, but they go into a path: only a
// plain name (no separator, not "." or "..") is looked up.
bool PlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

bool NetifList(std::vector<NetifEntry>* out) {
  if (out == nullptr) return false;
  out->clear();
  ifaddrs* head = nullptr;
  if (getifaddrs(&head) != 0) return false;
  for (const ifaddrs* it = head; it != nullptr; it = it->ifa_next) {
    if (it->ifa_name == nullptr) continue;
    NetifEntry* entry = FindOrAdd(out, it->ifa_name);
    entry->up = (it->ifa_flags & IFF_UP) != 0;
    entry->running = (it->ifa_flags & IFF_RUNNING) != 0;
    entry->loopback = (it->ifa_flags & IFF_LOOPBACK) != 0;
    // ifa_addr may be null for an interface without an address; it is still listed, with its
    // flags.
    if (it->ifa_addr != nullptr && it->ifa_addr->sa_family == AF_INET) {
      const auto* in = reinterpret_cast<const sockaddr_in*>(it->ifa_addr);
      char dotted[INET_ADDRSTRLEN] = {};
      if (inet_ntop(AF_INET, &in->sin_addr, dotted, sizeof dotted) != nullptr) entry->ipv4.emplace_back(dotted);
    }
  }
  freeifaddrs(head);
  for (NetifEntry& entry : *out) {
    if (!PlainName(entry.name)) continue;
    const std::string base = "/sys/class/net/" + entry.name + "/";
    const std::string type = ReadSysLine(base + "type");
    // Stays -1, so not Ethernet, when the file gave no number. Parsing stops at the newline: "1\n"
    // gives 1, which is ARPHRD_ETHER.
    int kind = -1;
    std::from_chars(type.data(), type.data() + type.size(), kind);  // in no locale
    entry.ethernet = kind == ARPHRD_ETHER;
    const std::string address = ReadSysLine(base + "address");
    if (NetifParseMac(address.c_str(), entry.mac)) {
      // An address of all zeros, as loopback reports, does not set has_mac.
      for (unsigned char byte : entry.mac) entry.has_mac = entry.has_mac || byte != 0;
    }
  }
  return true;
}

}  // namespace qz::platform
