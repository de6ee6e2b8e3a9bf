/*
 * Plays a small relay proxy on the loopback for tests, speaking SOCKS4, SOCKS5 or HTTP CONNECT as
 * its configuration says. An acceptor thread takes one client at a time through the handshake,
 * records what the client asked for, and connects onward only to the configured target. A granted
 * connection becomes a tunnel with two pump threads, one for each direction. The handshake list is
 * shared with the test under a mutex, while the tunnel list belongs to the acceptor until it has
 * been joined. The stop event wakes every poll, so stopping raises it first, then joins the
 * threads, then closes the sockets.
 */
#include "tests/support/relay_proxy.h"

#include <cctype>
#include <chrono>
#include <utility>

#include <gtest/gtest.h>

using qz::platform::kPollSocketReadable;
using qz::platform::kPollWake;

namespace {
// A safety net only: a client that stops half-way must not hang the run.
constexpr int kSafetyWaitMs = 20000;
// Http refuses a request head that has reached this many bytes without its closing blank line.
constexpr size_t kMaxHttpHead = 4096;

// One send may take only part of the data, so the loop goes on from where it ended. A result of
// zero counts as failure, otherwise the loop could spin. An empty buffer succeeds without a send.
bool SendAll(NetHandle h, const void* data, size_t len) {
  const char* p = static_cast<const char*>(data);
  while (len > 0) {
    NetError err;
    long n = netSend(h, p, len, &err);
    if (n <= 0) return false;
    p += n;
    len -= static_cast<size_t>(n);
  }
  return true;
}

bool SendText(NetHandle h, const std::string& text) { return SendAll(h, text.data(), text.size()); }

// High byte first, as the SOCKS replies carry it: 8080 goes out as 0x1F 0x90. GetPort is the
// reverse.
void PutPort(std::string* out, uint16_t port) {
  out->push_back(static_cast<char>(port >> 8));
  out->push_back(static_cast<char>(port & 0xFF));
}

uint16_t GetPort(const unsigned char* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

std::string Dotted(const unsigned char* p) {
  return std::to_string(p[0]) + "." + std::to_string(p[1]) + "." + std::to_string(p[2]) + "." + std::to_string(p[3]);
}

// Decodes standard base64; false on any other character or a bad length.
bool DecodeBase64(const std::string& text, std::string* out) {
  static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  if (text.size() % 4 != 0) return false;
  out->clear();
  unsigned bits = 0;
  int held = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '=') {
      // Padding is accepted only in the last two positions. It adds no bits: "dTo=" gives 18 bits,
      // of which two bytes, "u:", are kept and the last two bits dropped.
      if (i + 2 < text.size()) return false;
      continue;
    }
    const size_t value = kAlphabet.find(text[i]);
    if (value == std::string::npos) return false;
    bits = (bits << 6) | static_cast<unsigned>(value);
    held += 6;
    // Each character brings six bits, and a byte leaves as soon as eight are held. For "dTpw" held
    // goes 6, 12 to 4, 10 to 2, 8 to 0, giving "u:p". Bits pushed off the top of the word were
    // already written out.
    if (held >= 8) {
      held -= 8;
      out->push_back(static_cast<char>((bits >> held) & 0xFF));
    }
  }
  return true;
}

// Sends the handshake's last answer; the tunnel's target when there is one
// and the answer went out.
NetHandle Answer(NetHandle client, const std::string& reply, NetHandle target, RelayProxy::Handshake* record) {
  if (!SendText(client, reply)) {
    netClose(target);
    return kNetInvalidHandle;
  }
  // Refusals pass through here too, with an invalid target, so sending the answer alone does not
  // mark a handshake as tunnelled.
  record->tunnelled = target != kNetInvalidHandle;
  return target;
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    // The casts matter: tolower is undefined for a negative char other than EOF, and header bytes
    // can be above 127.
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  }
  return true;
}
}  // namespace

RelayProxy::RelayProxy(Config config) : config_(std::move(config)) {
  NetError err;
  listener_ = netListenLoopback(0, 4, &port_, &err);
  EXPECT_NE(listener_, kNetInvalidHandle) << "listen failed: " << err.os_code;
  EXPECT_TRUE(stop_.Valid());
  // Started last, because the loop uses the listener and Socks5 reports port_. After a failed
  // listen the test is marked failed and the loop returns at once.
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

RelayProxy::~RelayProxy() {
  Stop();
  netClose(listener_);
}

// The count is the total since the start, refused handshakes included. False means the time ran
// out first.
bool RelayProxy::WaitHandshakes(std::size_t count, int ms) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return recorded_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return handshakes_.size() >= count; });
}

std::vector<RelayProxy::Handshake> RelayProxy::Handshakes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return handshakes_;
}

void RelayProxy::Stop() {
  // Must come before the join: the acceptor polls without a time limit and would otherwise wait
  // for another client. A second call finds nothing joinable and no tunnels, so the destructor may
  // follow an explicit Stop.
  stop_.Raise();
  if (acceptor_.joinable()) acceptor_.join();
  // The acceptor is gone: the tunnels are this thread's now.
  for (std::unique_ptr<Tunnel>& t : tunnels_) {
    // Both pumps use both sockets, so neither handle is closed until both threads have ended.
    if (t->up.joinable()) t->up.join();
    if (t->down.joinable()) t->down.join();
    netClose(t->client);
    netClose(t->target);
    t->client = t->target = kNetInvalidHandle;
  }
  tunnels_.clear();
}

void RelayProxy::AcceptLoop() {
  if (listener_ == kNetInvalidHandle) return;
  for (;;) {
    int osError = 0;
    const int ready = qz::platform::PollWithWake(listener_, stop_, -1, &osError);
    if (ready < 0 || (ready & kPollWake) != 0) return;
    if ((ready & kPollSocketReadable) == 0) continue;
    NetError err;
    NetHandle client = netAccept(listener_, &err);
    if (client == kNetInvalidHandle) continue;
    netSetNoDelay(client, true, &err);
    Handshake record;
    // Runs on the acceptor thread, so a slow client holds up the next one. The last answer goes
    // out in here, before the record is stored: a test that sees its connection granted still has
    // to use WaitHandshakes.
    NetHandle target = Serve(client, &record);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      handshakes_.push_back(record);
      recorded_.notify_all();
    }
    if (target == kNetInvalidHandle) {
      netClose(client);
      continue;
    }
    auto tunnel = std::make_unique<Tunnel>();
    tunnel->client = client;
    tunnel->target = target;
    tunnel->up = std::thread([this, client, target] { Pump(client, target); });
    tunnel->down = std::thread([this, client, target] { Pump(target, client); });
    tunnels_.push_back(std::move(tunnel));
  }
}

// Reads exactly len bytes and no more, so whatever the client sends after its handshake stays in
// the socket for the pump. The safety wait applies to each poll, not to the whole read. A timeout,
// a stop, an error or a closed peer all give false; a length of zero gives true.
bool RelayProxy::ReadExact(NetHandle h, void* data, size_t len) const {
  char* p = static_cast<char*>(data);
  while (len > 0) {
    int osError = 0;
    const int ready = qz::platform::PollWithWake(h, stop_, kSafetyWaitMs, &osError);
    if (ready <= 0 || (ready & kPollWake) != 0) return false;
    NetError err;
    long n = netRecv(h, p, len, &err);
    if (n <= 0) return false;
    p += n;
    len -= static_cast<size_t>(n);
  }
  return true;
}

// Both directions end together: whichever side closes first shuts the
// other down too, so the opposite pump wakes and leaves.
void RelayProxy::Pump(NetHandle from, NetHandle to) const {
  char buffer[16384];
  for (;;) {
    int osError = 0;
    const int ready = qz::platform::PollWithWake(from, stop_, -1, &osError);
    if (ready < 0 || (ready & kPollWake) != 0) break;
    if (ready == 0) continue;
    NetError err;
    long n = netRecv(from, buffer, sizeof buffer, &err);
    if (n <= 0 || !SendAll(to, buffer, static_cast<size_t>(n))) break;
  }
  // Only shut down, not closed: the opposite pump may still be using these handles, and Stop
  // closes them after joining both.
  netShutdown(to);
  netShutdown(from);
}

bool RelayProxy::Allowed(const Handshake& record) const {
  // The host is compared as text, so a name matches only if the configuration spells it the same
  // way, even where it would resolve to the same address.
  return record.host == config_.targetHost && record.port == config_.targetPort;
}

bool RelayProxy::CredentialsMatch(const Handshake& record) const {
  // With no user configured, nothing is demanded and offered credentials are ignored.
  if (config_.user.empty()) return true;
  return record.offeredCredentials && record.user == config_.user && record.password == config_.password;
}

NetHandle RelayProxy::ConnectTarget() const {
  uint32_t addr = 0;
  // Takes dotted addresses only; no name is looked up.
  if (!netParseDotted(config_.targetHost.c_str(), &addr)) return kNetInvalidHandle;
  NetError err;
  NetHandle h = netOpenTcp(&err);
  if (h == kNetInvalidHandle) return h;
  if (netConnect(h, addr, config_.targetPort, &err) != NetStatus::kOk) {
    netClose(h);
    return kNetInvalidHandle;
  }
  netSetNoDelay(h, true, &err);
  return h;
}

NetHandle RelayProxy::Serve(NetHandle client, Handshake* record) {
  switch (config_.kind) {
    case Kind::kSocks4:
      return Socks4(client, record);
    case Kind::kSocks5:
      return Socks5(client, record);
    case Kind::kHttp:
      return Http(client, record);
  }
  return kNetInvalidHandle;
}

NetHandle RelayProxy::Socks4(NetHandle client, Handshake* record) {
  // VN CD DSTPORT DSTIP, then the user id up to its zero byte.
  unsigned char head[8];
  if (!ReadExact(client, head, sizeof head) || head[0] != 4 || head[1] != 1) return kNetInvalidHandle;
  record->port = GetPort(head + 2);
  record->host = Dotted(head + 4);
  std::string userId;
  for (char c = 1; c != '\0';) {
    // Allows 255 characters plus the zero byte. The limit ends the read for a client that never
    // sends the zero.
    if (userId.size() > 255 || !ReadExact(client, &c, 1)) return kNetInvalidHandle;
    if (c != '\0') userId.push_back(c);
  }
  record->user = userId;
  NetHandle target = Allowed(*record) ? ConnectTarget() : kNetInvalidHandle;
  // The braces build the string from single characters, so the leading zero byte is kept. 0x5A
  // grants and 0x5B refuses, whether the target was not allowed or could not be reached.
  std::string reply{'\0', static_cast<char>(target != kNetInvalidHandle ? 0x5A : 0x5B)};
  PutPort(&reply, record->port);
  reply.append(reinterpret_cast<const char*>(head + 4), 4);
  return Answer(client, reply, target, record);
}

NetHandle RelayProxy::Socks5(NetHandle client, Handshake* record) {
  unsigned char greeting[2];
  if (!ReadExact(client, greeting, sizeof greeting) || greeting[0] != 5) return kNetInvalidHandle;
  std::string methods(greeting[1], '\0');
  if (!ReadExact(client, &methods[0], methods.size())) return kNetInvalidHandle;
  // Method 0 is no authentication, 2 is user name and password. The client must offer the one the
  // configuration needs; otherwise the answer is 0xFF and the handshake ends.
  const char wanted = config_.user.empty() ? '\x00' : '\x02';
  if (methods.find(wanted) == std::string::npos) {
    SendText(client, std::string{'\x05', '\xFF'});
    return kNetInvalidHandle;
  }
  if (!SendText(client, std::string{'\x05', wanted})) return kNetInvalidHandle;
  if (wanted == '\x02') {
    unsigned char version_len[2];
    if (!ReadExact(client, version_len, 2) || version_len[0] != 1) return kNetInvalidHandle;
    record->user.assign(version_len[1], '\0');
    unsigned char passwordLen = 0;
    if (!ReadExact(client, &record->user[0], record->user.size()) || !ReadExact(client, &passwordLen, 1))
      return kNetInvalidHandle;
    record->password.assign(passwordLen, '\0');
    if (!ReadExact(client, &record->password[0], record->password.size())) return kNetInvalidHandle;
    record->offeredCredentials = true;
    const bool good = CredentialsMatch(*record);
    if (!SendText(client, std::string{'\x01', good ? '\x00' : '\x01'}) || !good) return kNetInvalidHandle;
  }

  unsigned char request[4];
  if (!ReadExact(client, request, sizeof request) || request[0] != 5 || request[1] != 1) return kNetInvalidHandle;
  unsigned char where[257];
  if (request[3] == 1) {
    if (!ReadExact(client, where, 4)) return kNetInvalidHandle;
    record->host = Dotted(where);
  } else if (request[3] == 3) {
    unsigned char len = 0;
    // The length is one byte, at most 255, so the name fits in where.
    if (!ReadExact(client, &len, 1) || !ReadExact(client, where, len)) return kNetInvalidHandle;
    record->host.assign(reinterpret_cast<const char*>(where), len);
  } else {
    return kNetInvalidHandle;
  }
  unsigned char port[2];
  if (!ReadExact(client, port, 2)) return kNetInvalidHandle;
  record->port = GetPort(port);
  NetHandle target = Allowed(*record) ? ConnectTarget() : kNetInvalidHandle;
  // The bound address given back is the proxy's own end.
  std::string reply{'\x05', static_cast<char>(target != kNetInvalidHandle ? 0x00 : 0x02), '\x00', '\x01',
                    '\x7F', '\x00', '\x00', '\x01'};
  PutPort(&reply, port_);
  return Answer(client, reply, target, record);
}

NetHandle RelayProxy::Http(NetHandle client, Handshake* record) {
  std::string head;
  while (head.size() < 4 || head.compare(head.size() - 4, 4, "\r\n\r\n") != 0) {
    char c;
    // Read byte by byte, since the head's length is unknown beforehand and a larger read could
    // swallow the first tunnelled bytes.
    if (head.size() >= kMaxHttpHead || !ReadExact(client, &c, 1)) return kNetInvalidHandle;
    head.push_back(c);
  }
  std::vector<std::string> lines;
  // Stops at the empty line that ends the head, where end equals start.
  for (size_t start = 0, end; (end = head.find("\r\n", start)) != std::string::npos && end > start;
       start = end + 2) {
    lines.push_back(head.substr(start, end - start));
  }
  // "CONNECT host:port HTTP/1.x"
  if (lines.empty() || lines[0].compare(0, 8, "CONNECT ") != 0) return kNetInvalidHandle;
  const size_t space = lines[0].find(' ', 8);
  const std::string authority = lines[0].substr(8, space == std::string::npos ? std::string::npos : space - 8);
  const size_t colon = authority.rfind(':');
  if (colon == std::string::npos) return kNetInvalidHandle;
  record->host = authority.substr(0, colon);
  // The leading zero lets an empty port read as 0, where stoul would throw on an empty string.
  record->port = static_cast<uint16_t>(std::stoul("0" + authority.substr(colon + 1)));

  for (size_t i = 1; i < lines.size(); ++i) {
    if (!StartsWithNoCase(lines[i], "Proxy-Authorization:")) continue;
    std::string value = lines[i].substr(20);
    value.erase(0, value.find_first_not_of(' '));
    std::string credential;
    // A header with another scheme or undecodable text is passed over, as if it had not been sent.
    // Of several usable ones the last counts.
    if (!StartsWithNoCase(value, "Basic ") || !DecodeBase64(value.substr(6), &credential)) continue;
    const size_t split = credential.find(':');
    if (split == std::string::npos) continue;
    record->offeredCredentials = true;
    record->user = credential.substr(0, split);
    record->password = credential.substr(split + 1);
  }
  if (!CredentialsMatch(*record)) {
    SendText(client,
             "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"relay\"\r\n"
             "Content-Length: 0\r\n\r\n");
    return kNetInvalidHandle;
  }
  NetHandle target = Allowed(*record) ? ConnectTarget() : kNetInvalidHandle;
  if (target == kNetInvalidHandle) {
    SendText(client, "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
    return kNetInvalidHandle;
  }
  return Answer(client, "HTTP/1.1 200 Connection established\r\n\r\n", target, record);
}
