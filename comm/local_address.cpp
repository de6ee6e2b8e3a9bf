/*
 * Picks one IPv4 text and one MAC text from the machine's interface list and logs the candidates.
 * The two are chosen in separate passes with different conditions, so they can belong to different
 * interfaces.
 */
#include "comm/local_address.h"

#include <cstdio>

#include "comm/qzi_log.h"

namespace {

constexpr int kAdapterEthernet = 6;
constexpr int kAdapterOther = 1;
constexpr int kStatusOperational = 5;

}  // namespace

std::string FormatMacText(const unsigned char mac[6]) {
  char text[13];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
  return text;
}

SLocalAddresses ChooseLocalAddresses(const std::vector<qz::platform::NetifEntry>& interfaces) {
  SLocalAddresses found;
  int number = 0;
  for (const qz::platform::NetifEntry& entry : interfaces) {
    if (!entry.up || entry.loopback) continue;
    for (const std::string& address : entry.ipv4) {
      const std::string text = address.substr(0, kLocalIpTextSize - 1);
      QziLog(1, "NO%d IP Address : %s\n", ++number, text.c_str());
      if (text > found.Ip) found.Ip = text;
    }
  }
  for (const qz::platform::NetifEntry& entry : interfaces) {
    if (!entry.up || !entry.running || entry.loopback || !entry.has_mac) continue;
    found.Mac = FormatMacText(entry.mac);
    QziLog(1, "Adapter Addr: %s, type = %d, status = %d\n", found.Mac.c_str(),
           entry.ethernet ? kAdapterEthernet : kAdapterOther, kStatusOperational);
    // Without this stop a later interface would replace the Ethernet one.
    if (entry.ethernet) break;
  }
  return found;
}

SLocalAddresses DiscoverLocalAddresses() {
  std::vector<qz::platform::NetifEntry> interfaces;
  // A failed listing gives two empty texts, the same result as finding no suitable interface.
  if (!qz::platform::NetifList(&interfaces)) return SLocalAddresses();
  return ChooseLocalAddresses(interfaces);
}
