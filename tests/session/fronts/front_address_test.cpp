// Address parsing and registration of fronts and name servers.
#include <gtest/gtest.h>

#include <string>

#include "session/fronts/front_address_parse.h"
#include "session/fronts/front_registry.h"
#include "session/fronts/portal_library.h"

namespace {

// Checks how an address text is split into host, port and proxy parts, and how a registry stores
// the result. One table of rows drives the main front test: each address is parsed and the fields
// are compared with the other columns of its row. The name-server test feeds similar texts to a
// second parser that numbers its proxy kinds differently. The registration tests use a registry on
// an unavailable portal, so just its two record lists matter.
struct FrontCase {
  const char* address;
  const char* host;
  int port;
  int proxyType;
  const char* proxyHost;
  int proxyPort;
  const char* proxyUser;
  const char* proxyPassword;
};

TEST(FrontAddressParse, FormsAndSchemes) {
  // The part after the slash is the proxy, with an optional user:password@ before its host. A user
  // changes the kind: socks5 gives 2 without one and 3 with one, http gives 4 and 5. The scheme is
  // matched with case, so SOCKS5 gives 0 although px and 1080 are still filled in.
  const FrontCase cases[] = {
      {"tcp://10.0.0.1:17001", "10.0.0.1", 17001, 0, "", 0, "", ""},
      {"socks4://fronthost:41205/px:1080", "fronthost", 41205, 1, "px", 1080, "", ""},
      {"socks5://h:1/px:1080", "h", 1, 2, "px", 1080, "", ""},
      {"socks5://h:1/u:pw@px:1080", "h", 1, 3, "px", 1080, "u", "pw"},
      {"http://h:2/px:8080", "h", 2, 4, "px", 8080, "", ""},
      {"http://h:2/user:secret@proxy.lan:3128", "h", 2, 5, "proxy.lan", 3128, "user", "secret"},
      // Any other scheme keeps the proxy fields but uses no proxy.
      {"tcp://h:3/px:1080", "h", 3, 0, "px", 1080, "", ""},
      {"SOCKS5://h:3/px:1080", "h", 3, 0, "px", 1080, "", ""},
      // Missing pieces: a blank host, port 0; numbers that are no number read 0.
      {"tcp://", " ", 0, 0, "", 0, "", ""},
      {"tcp://h:port", "h", 0, 0, "", 0, "", ""},
      {"", " ", 0, 0, "", 0, "", ""},
  };
  for (const FrontCase& c : cases) {
    SCOPED_TRACE(c.address);
    SQZFFrontAddressField f;
    ASSERT_EQ(ParseFrontAddress(c.address, &f), AddressParse::kOk);
    EXPECT_STREQ(f.Address, c.address);
    EXPECT_STREQ(f.Host, c.host);
    EXPECT_EQ(f.Port, c.port);
    EXPECT_EQ(f.ProxyType, c.proxyType);
    EXPECT_STREQ(f.ProxyHost, c.proxyHost);
    EXPECT_EQ(f.ProxyPort, c.proxyPort);
    EXPECT_STREQ(f.ProxyUser, c.proxyUser);
    EXPECT_STREQ(f.ProxyPassword, c.proxyPassword);
  }
}

TEST(FrontAddressParse, PiecesAreCutToTheirWidths) {
  const std::string user(30, 'u');
  const std::string password(60, 'p');
  // The text is 228 characters long (11 + 30 + 1 + 60 + 6 + 120), so user, password and stored
  // address each overrun their field. The result is still kOk: these pieces are shortened, not
  // refused.
  const std::string address = "http://h:1/" + user + ":" + password + "@px:2/" + std::string(120, 'z');
  SQZFFrontAddressField f;
  ASSERT_EQ(ParseFrontAddress(address.c_str(), &f), AddressParse::kOk);
  EXPECT_EQ(std::string(f.ProxyUser), user.substr(0, 15));
  EXPECT_EQ(std::string(f.ProxyPassword), password.substr(0, 40));
  EXPECT_EQ(std::string(f.Address), address.substr(0, 100));
}

TEST(NsAddressParse, OwnKindsAndWiderFields) {
  SQZFNsAddressField n;
  ASSERT_EQ(ParseNsAddress("socks5://ns.example:9000/user:pw@px:1080", &n), AddressParse::kOk);
  EXPECT_EQ(n.ProxyType, 2);  // no separate kind with a user
  EXPECT_EQ(n.ServerCount, 1);
  EXPECT_STREQ(n.Servers[0].Host, "ns.example");
  EXPECT_EQ(n.Servers[0].Port, 9000);
  // One address describes one server, so the second entry stays empty.
  EXPECT_STREQ(n.Servers[1].Host, "");
  EXPECT_STREQ(n.ProxyUser, "user");
  EXPECT_STREQ(n.ProxyPassword, "pw");
  EXPECT_STREQ(n.ProxyHost, "px");
  EXPECT_EQ(n.ProxyPort, 1080);

  const struct {
    const char* address;
    int type;
  } kinds[] = {{"socks4://a:1/p:2", 1}, {"http://a:1/u:p@q:2", 3}, {"tcp://a:1/p:2", 0}};
  // The record is reused from row to row, so tcp giving 0 right after http gave 3 shows that a
  // parse replaces the earlier kind.
  for (const auto& k : kinds) {
    ASSERT_EQ(ParseNsAddress(k.address, &n), AddressParse::kOk);
    EXPECT_EQ(n.ProxyType, k.type) << k.address;
  }
  // A 31-character host fits a name-server entry, not a front record.
  const std::string host(31, 'n');
  EXPECT_EQ(ParseNsAddress(("tcp://" + host + ":1").c_str(), &n), AddressParse::kOk);
  EXPECT_EQ(std::string(n.Servers[0].Host), host);
}

TEST(FrontRegistration, HostsThatCannotFitAreRefused) {
  CFrontRegistry registry(MakeUnavailablePortal());
  const std::string fits(15, 'a');
  EXPECT_TRUE(registry.RegisterFront(("tcp://" + fits + ":1").c_str()));
  // One character more than the 15 that fit: the address is refused, because a shortened host
  // would name another machine.
  EXPECT_FALSE(registry.RegisterFront(("tcp://" + fits + "b:1").c_str()));
  EXPECT_TRUE(registry.RegisterNameServer(("tcp://" + std::string(31, 'n') + ":1").c_str()));
  EXPECT_FALSE(registry.RegisterNameServer(("tcp://" + std::string(32, 'n') + ":1").c_str()));
  // A refused address leaves no record behind.
  EXPECT_EQ(registry.Fronts().Count(), 1u);
  EXPECT_EQ(registry.NameServers().Count(), 1u);
}

TEST(FrontRegistration, SameAddressReplacesItsRecordInPlace) {
  CFrontRegistry registry(MakeUnavailablePortal());
  ASSERT_TRUE(registry.RegisterFront("tcp://a:1"));
  ASSERT_TRUE(registry.RegisterFront("tcp://b:2"));
  // Registering "a" again must not move it behind "b", since fronts are tried in the order of
  // their records.
  ASSERT_TRUE(registry.RegisterFront("tcp://a:1"));
  ASSERT_EQ(registry.Fronts().Count(), 2u);
  SQZFFrontAddressField front;
  ASSERT_TRUE(registry.Fronts().CopyAt(0, &front));
  EXPECT_STREQ(front.Host, "a");
  ASSERT_TRUE(registry.Fronts().CopyAt(1, &front));
  EXPECT_STREQ(front.Host, "b");
}

}  // namespace
