/*
 * Checks how the machine's MAC and IP texts are chosen, first from made-up interface lists and
 * then from the real ones. The made-up lists go straight into the chooser, which makes the results
 * independent of the machine. The last test reads the real interfaces, works out which answers are
 * acceptable and compares them with the discovery and with the library interface. It skips itself
 * on a machine without a usable IPv4 address.
 */
#include "comm/local_address.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "comm/qzi_api.h"
#include "comm/qzi_log.h"
#include "runtime/platform/netif.h"
#include "tests/comm/connection_fixture.h"

namespace {

using qz::platform::NetifEntry;

// Lower-case digits and separators are refused: the expected form is like "02AB00100C01".
bool IsMacText(const std::string& text) {
  if (text.size() != 12) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

// Four numbers 0..255 of one to three digits, separated by dots.
bool IsDottedQuad(const std::string& text) {
  int parts = 0;
  std::size_t pos = 0;
  while (parts < 4) {
    std::size_t digits = 0;
    int value = 0;
    // Up to four digits are read so that "1234" is noticed as too long below. The bound also keeps
    // value at 9999 or less, so a long run of digits cannot overflow it.
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < 4) {
      value = value * 10 + (text[pos++] - '0');
      ++digits;
    }
    if (digits == 0 || digits > 3 || value > 255) return false;
    ++parts;
    if (parts < 4) {
      if (pos >= text.size() || text[pos] != '.') return false;
      ++pos;
    }
  }
  return pos == text.size();
}

NetifEntry Interface(const char* name, bool up, bool running, bool loopback, bool ethernet,
                     std::vector<std::string> ipv4, unsigned char lastMacByte) {
  NetifEntry e;
  e.name = name;
  e.up = up;
  e.running = running;
  e.loopback = loopback;
  e.ethernet = ethernet;
  e.ipv4 = std::move(ipv4);
  // A last byte of 0 stands for an interface without a MAC. Otherwise the five fixed bytes make
  // the text "02AB00100C" plus this byte, so the expected MAC tells which interface was picked.
  if (lastMacByte != 0) {
    const unsigned char mac[6] = {0x02, 0xAB, 0x00, 0x10, 0x0c, lastMacByte};
    std::memcpy(e.mac, mac, sizeof mac);
    e.has_mac = true;
  }
  return e;
}

struct ChoiceCase {
  const char* what;
  std::vector<NetifEntry> interfaces;
  const char* mac;
  const char* ip;
};

TEST(LocalAddressTest, ChoosesAmongUpNonLoopbackInterfaces) {
  const ChoiceCase cases[] = {
      {"greatest dotted text wins, loopback ignored",
       {Interface("lo", true, true, true, false, {"127.0.0.1"}, 0),
        Interface("eth0", true, true, false, true, {"10.0.0.5"}, 0x01),
        Interface("eth1", true, true, false, true, {"192.168.1.9"}, 0x02)},
       "02AB00100C01", "192.168.1.9"},
      {"down interfaces count for nothing",
       {Interface("eth0", false, false, false, true, {"192.168.7.7"}, 0x01),
        Interface("eth1", true, true, false, true, {"10.1.1.1"}, 0x02)},
       "02AB00100C02", "10.1.1.1"},
      {"a later non-Ethernet replaces an earlier one; Ethernet ends the search",
       {Interface("wg0", true, true, false, false, {}, 0x11),
        Interface("wg1", true, true, false, false, {}, 0x12),
        Interface("eth0", true, true, false, true, {}, 0x13),
        Interface("eth1", true, true, false, true, {}, 0x14)},
       "02AB00100C13", ""},
      {"not running or without an address gives no MAC",
       {Interface("eth0", true, false, false, true, {"10.0.0.1"}, 0x01),
        Interface("tun0", true, true, false, false, {"10.8.0.2"}, 0)},
       "", "10.8.0.2"},
      {"nothing at all", {Interface("lo", true, true, true, false, {"127.0.0.1"}, 0)}, "", ""},
  };
  for (const ChoiceCase& c : cases) {
    const SLocalAddresses found = ChooseLocalAddresses(c.interfaces);
    EXPECT_EQ(c.mac, found.Mac) << c.what;
    EXPECT_EQ(c.ip, found.Ip) << c.what;
  }
}

TEST(LocalAddressTest, LogsEveryCandidateAddress) {
  conntest::Recorder::Get().Reset();
  QziLogSetup(&conntest::Recorder::OnLog, 1);
  // The result is not used; the call is made for its log lines. Both addresses belong to one
  // interface, so the numbering counts addresses and not interfaces.
  ChooseLocalAddresses({Interface("eth0", true, true, false, true, {"10.0.0.5", "192.168.1.9"}, 0x01)});
  QziLogSetup(nullptr, 0);
  EXPECT_TRUE(conntest::Recorder::Get().LogContains("[QZI]NO1 IP Address : 10.0.0.5\n"));
  EXPECT_TRUE(conntest::Recorder::Get().LogContains("[QZI]NO2 IP Address : 192.168.1.9\n"));
  EXPECT_TRUE(conntest::Recorder::Get().LogContains("[QZI]Adapter Addr: 02AB00100C01, type = 6, status = 5\n"));
}

TEST(LocalAddressTest, ParsesHardwareAddressTexts) {
  unsigned char mac[6];
  // Mixed case and a trailing line end are accepted, and formatting brings the digits to upper
  // case without separators.
  ASSERT_TRUE(qz::platform::NetifParseMac("02:fc:00:0a:Bc:ff\n", mac));
  EXPECT_EQ("02FC000ABCFF", FormatMacText(mac));
  // In order: empty, one byte short, one byte too many, the wrong separator and a digit that is
  // not hexadecimal.
  for (const char* bad : {"", "02:fc:00:0a:bc", "02:fc:00:0a:bc:ff:00", "02-fc-00-0a-bc-ff", "0g:fc:00:0a:bc:ff"}) {
    EXPECT_FALSE(qz::platform::NetifParseMac(bad, mac)) << bad;
  }
}

// The machine's own interfaces: a twelve-digit MAC text and the dotted text
// of an up, non-loopback interface, never the host name's loopback address.
TEST(LocalAddressTest, DiscoversThisMachinesAddresses) {
  std::vector<NetifEntry> interfaces;
  ASSERT_TRUE(qz::platform::NetifList(&interfaces));
  std::vector<std::string> candidates;
  bool anyMac = false;
  for (const NetifEntry& e : interfaces) {
    // The same conditions as in the made-up cases: an interface must be up and not loopback to
    // offer an address, and must also be running to offer a MAC.
    if (!e.up || e.loopback) continue;
    candidates.insert(candidates.end(), e.ipv4.begin(), e.ipv4.end());
    anyMac = anyMac || (e.running && e.has_mac);
  }
  if (candidates.empty()) GTEST_SKIP() << "no up, non-loopback interface with an IPv4 address";

  const SLocalAddresses found = DiscoverLocalAddresses();
  EXPECT_TRUE(IsDottedQuad(found.Ip)) << found.Ip;
  EXPECT_NE(candidates.end(), std::find(candidates.begin(), candidates.end(), found.Ip));
  // Searching backwards from position 0 can match only at the start, so a result of 0 would mean
  // that the text begins with "127.".
  EXPECT_NE(0u, found.Ip.rfind("127.", 0));
  // A machine may have an address but no interface with a MAC, and then the MAC text is left
  // unchecked.
  if (anyMac) {
    EXPECT_TRUE(IsMacText(found.Mac)) << found.Mac;
  }

  // The library interface reports the same texts once started.
  SInitOptionsField options = conntest::Options();
  ASSERT_EQ(0, QZI_InitSystem_B2C(&options));
  char mac[22] = {};
  char ip[20] = {};
  EXPECT_EQ(0, QZI_GetMacAddress_M(mac));
  EXPECT_EQ(0, QZI_GetIPAddress_M(ip));
  QZI_CleanUp_B2C();
  // The texts were copied into local buffers, so they can still be compared after the clean-up.
  EXPECT_EQ(found.Mac, mac);
  EXPECT_EQ(found.Ip, ip);
}

}  // namespace
