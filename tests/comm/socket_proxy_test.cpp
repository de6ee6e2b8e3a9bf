#include <gtest/gtest.h>

#include <chrono>

#include <string>
#include <vector>

#include "comm/socket.h"
#include "tests/comm/socket_test_util.h"
#include "tests/support/scripted_peer.h"

namespace {

using P = ScriptedPeer;

const char kUser[] = "trader";
const char kPassword[] = "s3cret";

// SOCKS5 answers to the connect request.
const std::string kSocks5Granted = Bytes({5, 0, 0, 1, 127, 0, 0, 1, 0x9C, 0x40});
const std::string kSocks5AuthGreeting = Bytes({5, 2, 2, 0});
const std::string kSocks5AuthBlock = Bytes({1, 6}) + "trader" + Bytes({6}) + "s3cret";

struct ProxyCase {
  const char* name;
  int type;
  const char* target;
  std::vector<P::Step> script;
  int code;
  std::string sent;  // every byte the proxy must have received
  int timeout_ms = 0;
};

std::vector<ProxyCase> Cases() {
  const std::string socks4_request = Bytes({4, 1, 0x9C, 0x40, 10, 1, 2, 3, 0});
  const std::string socks5_ipv4 = Bytes({5, 1, 0, 1, 10, 1, 2, 3, 0x9C, 0x40});
  const std::string socks5_name = Bytes({5, 1, 0, 3, 9}) + "front.lan" + Bytes({0x9C, 0x40});
  const std::string http_plain = "CONNECT 10.1.2.3:40000 HTTP/1.1\r\nHost: 10.1.2.3:40000\r\n\r\n";
  // "trader:s3cret" in base64, on one line.
  const std::string http_auth =
      "CONNECT 10.1.2.3:40000 HTTP/1.1\r\nHost: 10.1.2.3:40000\r\n"
      "Proxy-Authorization:Basic dHJhZGVyOnMzY3JldA==\r\n\r\n";
  return {
      {"socks4 granted", kProxySocks4, "10.1.2.3",
       {P::Read(9), P::Write(Bytes({0, 0x5A, 0, 0, 0, 0, 0, 0})), P::Drain()}, kSockOk, socks4_request},
      {"socks4 granted in pieces, timed", kProxySocks4, "10.1.2.3",
       {P::Read(9), P::Write(Bytes({0, 0x5A})), P::Pause(30), P::Write(Bytes({0, 0, 0, 0, 0, 0})), P::Drain()},
       kSockOk, socks4_request, 5000},
      {"socks4 rejected", kProxySocks4, "10.1.2.3", {P::Read(9), P::Write(Bytes({0, 0x5B, 0, 0, 0, 0, 0, 0}))},
       kSockConnectFailed, socks4_request},
      {"socks4 host name", kProxySocks4, "front.lan", {P::Drain()}, kSockSocks4NeedsAddress, ""},
      {"socks4 closes early", kProxySocks4, "10.1.2.3", {P::Read(9), P::Write(Bytes({0, 0x5A, 0})), P::Close()},
       kSockSocksRecvFailed, socks4_request},

      {"socks5 ipv4 target", kProxySocks5, "10.1.2.3",
       {P::Read(3), P::Write(Bytes({5, 0})), P::Read(10), P::Write(kSocks5Granted), P::Drain()}, kSockOk,
       Bytes({5, 1, 0}) + socks5_ipv4},
      {"socks5 name target", kProxySocks5, "front.lan",
       {P::Read(3), P::Write(Bytes({5, 0})), P::Read(16), P::Write(kSocks5Granted), P::Drain()}, kSockOk,
       Bytes({5, 1, 0}) + socks5_name},
      {"socks5 answer in pieces with name form, timed", kProxySocks5, "10.1.2.3",
       {P::Read(3), P::Write(Bytes({5})), P::Pause(30), P::Write(Bytes({0})), P::Read(10),
        P::Write(Bytes({5, 0, 0, 3, 4}) + "prox"), P::Pause(30), P::Write(Bytes({0x1F, 0x90})), P::Drain()},
       kSockOk, Bytes({5, 1, 0}) + socks5_ipv4, 5000},
      {"socks5 asks for credentials not configured", kProxySocks5, "10.1.2.3",
       {P::Read(3), P::Write(Bytes({5, 2})), P::Drain()}, kSockSocksAuthFailed, Bytes({5, 1, 0})},
      {"socks5 no acceptable method", kProxySocks5, "10.1.2.3", {P::Read(3), P::Write(Bytes({5, 0xFF}))},
       kSockSocksUnreachable, Bytes({5, 1, 0})},
      {"socks5 target refused", kProxySocks5, "10.1.2.3",
       {P::Read(3), P::Write(Bytes({5, 0})), P::Read(10), P::Write(Bytes({5, 5, 0, 1, 0, 0, 0, 0, 0, 0}))},
       kSockConnectFailed, Bytes({5, 1, 0}) + socks5_ipv4},
      {"socks5 closes after greeting", kProxySocks5, "10.1.2.3", {P::Read(3), P::Close()}, kSockSocksRecvFailed,
       Bytes({5, 1, 0})},
      {"socks5 truncated connect answer", kProxySocks5, "10.1.2.3",
       {P::Read(3), P::Write(Bytes({5, 0})), P::Read(10), P::Write(Bytes({5, 0, 0, 1, 127})), P::Close()},
       kSockSocksRecvFailed, Bytes({5, 1, 0}) + socks5_ipv4},
      {"socks5 unknown address type", kProxySocks5, "10.1.2.3",
       {P::Read(3), P::Write(Bytes({5, 0})), P::Read(10), P::Write(Bytes({5, 0, 0, 9, 0, 0})), P::Drain()},
       kSockSocksRecvFailed, Bytes({5, 1, 0}) + socks5_ipv4},

      {"socks5 credentials accepted", kProxySocks5Auth, "10.1.2.3",
       {P::Read(4), P::Write(Bytes({5, 2})), P::Read(15), P::Write(Bytes({1, 0})), P::Read(10),
        P::Write(kSocks5Granted), P::Drain()},
       kSockOk, kSocks5AuthGreeting + kSocks5AuthBlock + socks5_ipv4},
      {"socks5 with credentials, proxy wants none", kProxySocks5Auth, "10.1.2.3",
       {P::Read(4), P::Write(Bytes({5, 0})), P::Read(10), P::Write(kSocks5Granted), P::Drain()}, kSockOk,
       kSocks5AuthGreeting + socks5_ipv4},
      {"socks5 credentials refused", kProxySocks5Auth, "10.1.2.3",
       {P::Read(4), P::Write(Bytes({5, 2})), P::Read(15), P::Write(Bytes({1, 1}))}, kSockSocksAuthFailed,
       kSocks5AuthGreeting + kSocks5AuthBlock},
      {"socks5 closes during credentials", kProxySocks5Auth, "10.1.2.3",
       {P::Read(4), P::Write(Bytes({5, 2})), P::Read(15), P::Close()}, kSockSocksRecvFailed,
       kSocks5AuthGreeting + kSocks5AuthBlock},

      {"http 200", kProxyHttp, "10.1.2.3",
       {P::ReadUntil("\r\n\r\n"), P::Write("HTTP/1.0 200 Tunnel ready, go ahead\r\n\r\n"), P::Drain()}, kSockOk,
       http_plain},
      {"http 200 in pieces, timed", kProxyHttp, "10.1.2.3",
       {P::ReadUntil("\r\n\r\n"), P::Write("HTTP/1.1 20"), P::Pause(30), P::Write("0 OK\r\nVia: x\r\n"),
        P::Pause(30), P::Write("\r\n"), P::Drain()},
       kSockOk, http_plain, 5000},
      {"http 403", kProxyHttp, "10.1.2.3", {P::ReadUntil("\r\n\r\n"), P::Write("HTTP/1.1 403 Forbidden\r\n\r\n")},
       kSockHttpUnreachable, http_plain},
      {"http 407", kProxyHttp, "10.1.2.3",
       {P::ReadUntil("\r\n\r\n"), P::Write("HTTP/1.1 407 Proxy Authentication Required\r\n\r\n")},
       kSockHttpAuthFailed, http_plain},
      {"http closes before answering", kProxyHttp, "10.1.2.3", {P::ReadUntil("\r\n\r\n"), P::Close()},
       kSockHttpRecvFailed, http_plain},
      {"http closes mid answer", kProxyHttp, "10.1.2.3",
       {P::ReadUntil("\r\n\r\n"), P::Write("HTTP/1.1 200 OK\r\n"), P::Close()}, kSockHttpRecvFailed, http_plain},
      {"http endless answer head", kProxyHttp, "10.1.2.3",
       {P::ReadUntil("\r\n\r\n"), P::Write("HTTP/1.1 200 OK\r\n" + std::string(5000, 'x')), P::Drain()},
       kSockHttpRecvFailed, http_plain},
      {"http host with line break", kProxyHttp, "10.1.2.3\r\nX-Evil: 1", {P::Drain()}, kSockBadHost, ""},
      {"http basic accepted", kProxyHttpAuth, "10.1.2.3",
       {P::ReadUntil("\r\n\r\n"), P::Write("HTTP/1.1 200 Connection established\r\n\r\n"), P::Drain()}, kSockOk,
       http_auth},
      {"http basic refused", kProxyHttpAuth, "10.1.2.3",
       {P::ReadUntil("\r\n\r\n"), P::Write("HTTP/1.0 407 Denied\r\nProxy-Authenticate: Basic\r\n\r\n")},
       kSockHttpAuthFailed, http_auth},
  };
}

TEST(SocketProxy, Handshakes) {
  for (ProxyCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    ScriptedPeer proxy(std::move(c.script));
    CSSocket s;
    LogCapture log;
    s.SetLog(log.Fn());
    int code = s.ConnectProxy(c.target, 40000, c.type, "127.0.0.1", proxy.port(), kUser, kPassword, c.timeout_ms);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(s.IsOpen(), c.code == kSockOk);  // every handshake failure closes
    s.Close();
    EXPECT_EQ(proxy.Finish(), c.sent);
    EXPECT_FALSE(log.Contains(kPassword));
  }
}

TEST(SocketProxy, TunnelBytesAfterAnswerStayForCaller) {
  struct Case {
    int type;
    std::vector<P::Step> script;
  };
  std::vector<Case> cases;
  cases.push_back({kProxySocks5, {P::Read(3), P::Write(Bytes({5, 0})), P::Read(10),
                                  P::Write(kSocks5Granted + "FRONT"), P::Drain()}});
  cases.push_back({kProxyHttp, {P::ReadUntil("\r\n\r\n"), P::Write("HTTP/1.1 200 OK\r\n\r\nFRONT"), P::Drain()}});
  cases.push_back({kProxySocks4, {P::Read(9), P::Write(Bytes({0, 0x5A, 0, 0, 0, 0, 0, 0}) + "FRONT"), P::Drain()}});
  for (Case& c : cases) {
    SCOPED_TRACE(c.type);
    ScriptedPeer proxy(std::move(c.script));
    CSSocket s;
    ASSERT_EQ(s.ConnectProxy("10.1.2.3", 40000, c.type, "127.0.0.1", proxy.port(), "", "", 0), kSockOk);
    char buf[5];
    EXPECT_EQ(s.Receive(buf, 5, 5), 5);
    EXPECT_EQ(std::string(buf, 5), "FRONT");
  }
}

// A connect's time-out bounds the proxy's handshake too: a proxy that takes
// the connection and never answers costs the time-out, not the (here 20 s)
// proxy wait, whether the connect itself is timed or blocks.
TEST(SocketProxy, TheTimeOutBoundsTheHandshakeOfASilentProxy) {
  for (const bool timed : {true, false}) {
    for (const int type : {kProxySocks4, kProxySocks5, kProxySocks5Auth, kProxyHttp}) {
      SCOPED_TRACE(std::to_string(type) + (timed ? " timed" : " blocking"));
      ScriptedPeer proxy({P::Drain()});
      CSSocket s;
      s.SetProxyWaitMs(20000);
      const auto start = std::chrono::steady_clock::now();
      const int code = s.ConnectProxy("10.1.2.3", 40000, type, "127.0.0.1", proxy.port(), kUser, kPassword, 200, timed);
      const auto spent = std::chrono::steady_clock::now() - start;
      EXPECT_EQ(code, type == kProxyHttp ? kSockHttpRecvFailed : kSockSocksRecvFailed);
      EXPECT_LT(spent, std::chrono::seconds(10)) << "waited out the proxy wait";
      EXPECT_FALSE(s.IsOpen());
    }
  }
}

TEST(SocketProxy, SilentProxyWaitsOutTheProxyWait) {
  struct Case {
    int type;
    std::vector<P::Step> script;
    int code;
  };
  std::vector<Case> cases;
  cases.push_back({kProxySocks4, {P::Drain()}, kSockSocksRecvFailed});
  cases.push_back({kProxySocks5, {P::Drain()}, kSockSocksRecvFailed});
  cases.push_back({kProxyHttp, {P::Drain()}, kSockHttpRecvFailed});
  for (Case& c : cases) {
    SCOPED_TRACE(c.type);
    ScriptedPeer proxy(std::move(c.script));
    CSSocket s;
    s.SetProxyWaitMs(150);
    EXPECT_EQ(s.ConnectProxy("10.1.2.3", 40000, c.type, "127.0.0.1", proxy.port(), "", "", 0), c.code);
    EXPECT_FALSE(s.IsOpen());
  }
}

TEST(SocketProxy, UnreachableProxyAndDirectTypes) {
  const uint16_t closed = ClosedPort();
  struct Case {
    int type;
    int code;
  };
  for (const Case& c : {Case{kProxySocks4, kSockSocksUnreachable}, Case{kProxySocks5, kSockSocksUnreachable},
                        Case{kProxySocks5Auth, kSockSocksUnreachable}, Case{kProxyHttp, kSockHttpUnreachable},
                        Case{kProxyHttpAuth, kSockHttpUnreachable}}) {
    for (int timeout_ms : {0, 2000}) {
      CSSocket s;
      EXPECT_EQ(s.ConnectProxy("10.1.2.3", 40000, c.type, "127.0.0.1", closed, "", "", timeout_ms), c.code)
          << "type " << c.type << " timeout " << timeout_ms;
    }
  }
  CSSocket s;
  EXPECT_EQ(s.ConnectProxy("10.1.2.3", 40000, kProxySocks5, "", closed, "", "", 0), kSockBadHost);

  // No proxy (or an unknown type): straight to the target.
  for (int type : {kProxyNone, 6, -1}) {
    ScriptedPeer front({P::Drain()});
    CSSocket direct;
    EXPECT_EQ(direct.ConnectProxy("127.0.0.1", front.port(), type, "127.0.0.1", closed, "", "", 0), kSockOk)
        << type;
    direct.Close();
    EXPECT_EQ(front.Finish(), "");
    CSSocket refused;
    EXPECT_EQ(refused.ConnectProxy("127.0.0.1", closed, type, "", 0, "", "", 1000), kSockRefused) << type;
  }
}

// Fails every send after the first `ok_sends` calls.
class FailingSendSocket : public CSSocket {
 public:
  explicit FailingSendSocket(int ok_sends) : ok_sends_(ok_sends) {}

 protected:
  long SendSome(const char* data, size_t len, NetError* err) override {
    if (ok_sends_-- > 0) return CSSocket::SendSome(data, len, err);
    *err = NetError{NetStatus::kPeerClosed, 104};
    return -1;
  }

 private:
  int ok_sends_;
};

TEST(SocketProxy, SendFailuresGiveTheTypesSendCode) {
  struct Case {
    int type;
    int ok_sends;
    std::vector<P::Step> script;
    int code;
  };
  std::vector<Case> cases;
  cases.push_back({kProxySocks4, 0, {P::Drain()}, kSockSocksSendFailed});
  cases.push_back({kProxySocks5, 0, {P::Drain()}, kSockSocksSendFailed});
  cases.push_back({kProxySocks5, 1, {P::Read(3), P::Write(Bytes({5, 0})), P::Drain()}, kSockSocksSendFailed});
  cases.push_back({kProxySocks5Auth, 1, {P::Read(4), P::Write(Bytes({5, 2})), P::Drain()}, kSockSocksSendFailed});
  cases.push_back({kProxyHttp, 0, {P::Drain()}, kSockHttpSendFailed});
  for (Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " ok sends " << c.ok_sends);
    ScriptedPeer proxy(std::move(c.script));
    FailingSendSocket s(c.ok_sends);
    EXPECT_EQ(s.ConnectProxy("10.1.2.3", 40000, c.type, "127.0.0.1", proxy.port(), kUser, kPassword, 0), c.code);
    EXPECT_FALSE(s.IsOpen());
  }
}

TEST(SocketProxy, OverlongSocks5FieldsAreRefusedBeforeSending) {
  const std::string long_text(256, 'n');
  {
    ScriptedPeer proxy({P::Read(4), P::Write(Bytes({5, 2})), P::Drain()});
    CSSocket s;
    EXPECT_EQ(s.ConnectProxy("10.1.2.3", 40000, kProxySocks5Auth, "127.0.0.1", proxy.port(), long_text.c_str(),
                             kPassword, 0),
              kSockSocksAuthFailed);
    EXPECT_EQ(proxy.Finish(), kSocks5AuthGreeting);
  }
  {
    ScriptedPeer proxy({P::Read(3), P::Write(Bytes({5, 0})), P::Drain()});
    CSSocket s;
    EXPECT_EQ(s.ConnectProxy(long_text.c_str(), 40000, kProxySocks5, "127.0.0.1", proxy.port(), "", "", 0),
              kSockBadHost);
    EXPECT_EQ(proxy.Finish(), Bytes({5, 1, 0}));
  }
}

}  // namespace
