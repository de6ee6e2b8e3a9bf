/*
 * Runs one TCP connection over the net* calls: it opens the line directly or through a SOCKS4,
 * SOCKS5 or HTTP proxy, then sends and receives whole buffers. Each connect starts in Prepare,
 * which drops the old handle, makes a new one and resolves the host. ConnectProxy reaches the
 * proxy that way, then runs one handshake under the shared handshake_deadline_ms_. SendAll and
 * ReceiveAll serve the handshakes and only report failure, leaving the closing to ConnectProxy;
 * Send and Receive serve the open line and close the socket themselves on an error.
 */
#include "comm/socket.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "comm/base64.h"

namespace {

// Longest HTTP proxy answer head we read before giving up on its blank line.
constexpr size_t kMaxHttpAnswer = 4096;

// Taken from the steady clock, so that setting the system time neither stretches nor cuts a
// running deadline.
long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Guards the later narrowing of the port to 16 bits: 65537 would otherwise be cut to port 1.
bool ValidPort(unsigned port) { return port <= 0xFFFFu; }

// High byte first, as the SOCKS requests need it: port 8080 is 0x1F90 and goes out as 1F 90.
void PutPort(std::string* out, unsigned port) {
  out->push_back(static_cast<char>((port >> 8) & 0xFF));
  out->push_back(static_cast<char>(port & 0xFF));
}

// The highest byte goes first here too: 0x7F000001 leaves as 7F 00 00 01, which is 127.0.0.1.
void PutAddress(std::string* out, uint32_t addr) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<char>((addr >> shift) & 0xFF));
}

// A host that goes as text into an HTTP request line must not carry blanks or
// control characters, or it could add lines of its own to the request.
bool PlainHostText(const char* host) {
  if (host == nullptr || host[0] == '\0') return false;
  for (const char* p = host; *p != '\0'; ++p) {
    // Through unsigned char, bytes from 0x80 up pass; as a signed char they would be negative and
    // fall under the 0x20 test.
    unsigned char c = static_cast<unsigned char>(*p);
    if (c <= 0x20 || c == 0x7F) return false;
  }
  return true;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.compare(0, std::strlen(prefix), prefix) == 0; }

}  // namespace

// Statuses without a code of their own, kFailed among them, end as kSockConnectFailed.
int SocketConnectCode(NetStatus status) {
  switch (status) {
    case NetStatus::kRefused:
      return kSockRefused;
    case NetStatus::kTimedOut:
      return kSockTimedOut;
    case NetStatus::kUnreachable:
      return kSockUnreachable;
    default:
      return kSockConnectFailed;
  }
}

CSSocket::~CSSocket() { Close(); }

// Without a log sink nothing is formatted; a text longer than 511 characters is cut.
void CSSocket::Log(int level, const char* format, ...) const {
  if (!log_) return;
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  log_(level, text);
}

// Set the name after connecting: every connect goes through Prepare, whose Close clears it.
void CSSocket::SetName(const char* name) {
  std::snprintf(name_, sizeof name_, "%s", name != nullptr ? name : "");
}

// An open handle is kept and only gets the no-delay option, so calling this again does not replace
// the socket. A failure to set that option does not fail the call.
bool CSSocket::Create(int kind, bool no_delay) {
  NetError err;
  if (handle_ == kNetInvalidHandle) {
    if (kind != kStreamKind) {
      Log(0, "socket(AF_INET...)   %d", -1);
      return false;
    }
    handle_ = netOpenTcp(&err);
    if (handle_ == kNetInvalidHandle) {
      Log(0, "socket(AF_INET...)   %d", err.os_code);
      return false;
    }
    kind_ = kind;
  }
  if (no_delay) netSetNoDelay(handle_, true, &err);
  return true;
}

void CSSocket::Close() {
  if (handle_ != kNetInvalidHandle) {
    netClose(handle_);
    handle_ = kNetInvalidHandle;
  }
  name_[0] = '\0';
  reserved_ = 0;
}

// Closes first because Create would keep an open handle, and the connect would then run on the old
// socket. When a later step fails, the new handle stays open until the next Close.
bool CSSocket::Prepare(const char* host, unsigned port, uint32_t* addr, int* code) {
  Close();
  if (!Create(kStreamKind, false)) {
    *code = kSockCreateFailed;
    return false;
  }
  NetError err;
  if (!netResolveIPv4(host, addr, &err)) {
    Log(0, "connect to %s : %u fail resolve [%d]", host != nullptr ? host : "", port, err.os_code);
    *code = kSockBadHost;
    return false;
  }
  if (!ValidPort(port)) {
    Log(0, "connect to %s : %u fail bad port", host, port);
    *code = kSockConnectFailed;
    return false;
  }
  return true;
}

int CSSocket::FailConnect(const char* host, unsigned port, const char* reason, const NetError& err) {
  Log(0, "connect to %s : %u fail %s[%d]", host, port, reason, err.os_code);
  return SocketConnectCode(err.status);
}

int CSSocket::Connect(const char* host, unsigned port) {
  uint32_t addr = 0;
  int code = kSockOk;
  if (!Prepare(host, port, &addr, &code)) return code;
  NetError err;
  if (netConnect(handle_, addr, static_cast<uint16_t>(port), &err) == NetStatus::kOk) return kSockOk;
  return FailConnect(host, port, "", err);
}

// Starts the connect on a non-blocking socket and waits for it with a poll. The socket stays
// non-blocking afterwards, which is why the send and receive loops handle kWouldBlock.
int CSSocket::ConnectTimeout(const char* host, unsigned port, int timeout_ms) {
  uint32_t addr = 0;
  int code = kSockOk;
  if (!Prepare(host, port, &addr, &code)) return code;
  NetError err;
  if (!netSetNonBlocking(handle_, true, &err)) {
    Log(0, "connect to %s : %u fail set FIONBIO [%d, %d]", host, port, -1, err.os_code);
    return kSockConnectFailed;
  }
  NetStatus started = netConnect(handle_, addr, static_cast<uint16_t>(port), &err);
  if (started == NetStatus::kOk) return kSockOk;
  if (started != NetStatus::kInProgress) return FailConnect(host, port, "", err);

  // A negative time-out becomes 0, a single look without waiting, and is not handed on to the
  // poll.
  int ready = netPoll(handle_, kNetWritable, timeout_ms < 0 ? 0 : timeout_ms, &err);
  if (ready == 0) {
    Log(0, "connect to %s : %u fail [select timeout]", host, port);
    return kSockTimedOut;
  }
  if (ready < 0) return FailConnect(host, port, "select error", err);
  // A failed connect shows as writable (and as an error): its pending error
  // tells which it was.
  NetError pending;
  char reason[64];
  if (!netPendingError(handle_, &pending, &err)) {
    std::snprintf(reason, sizeof reason, "select rtn=%d with edfs set err=-1", 1);
    return FailConnect(host, port, reason, err);
  }
  // Both signs are needed: no pending error and the writable bit. An error event without a pending
  // error is turned into kFailed below, so that FailConnect cannot report it with an OK status.
  if (pending.status == NetStatus::kOk && (ready & kNetWritable) != 0) return kSockOk;
  if (pending.status == NetStatus::kOk) pending.status = NetStatus::kFailed;
  std::snprintf(reason, sizeof reason, "select rtn=%d with edfs set", 1);
  return FailConnect(host, port, reason, pending);
}

int CSSocket::ConnectAny(const char* host, unsigned port, int timeout_ms) {
  return timeout_ms > 0 ? ConnectTimeout(host, port, timeout_ms) : Connect(host, port);
}

int CSSocket::ConnectProxy(const char* host, unsigned port, int proxy_type, const char* proxy_host,
                           unsigned proxy_port, const char* user, const char* password, int timeout_ms,
                           bool timed_connect) {
  // An untimed connect passes 0, which makes ConnectAny take the blocking path; timeout_ms still
  // limits the handshake after it.
  const int connect_ms = timed_connect ? timeout_ms : 0;
  if (proxy_type < kProxySocks4 || proxy_type > kProxyHttpAuth) return ConnectAny(host, port, connect_ms);

  // The time-out bounds the whole connect: the proxy's handshake gets what
  // the connect to it has left, not the proxy wait on top of it.
  handshake_deadline_ms_ = timeout_ms > 0 ? NowMs() + timeout_ms : 0;
  const bool http = proxy_type == kProxyHttp || proxy_type == kProxyHttpAuth;
  int code = ConnectAny(proxy_host, proxy_port, connect_ms);
  // These two codes pass through as they are; other failures on the way to the proxy become one
  // "proxy unreachable" code, so the caller can tell them from a target that refused.
  if (code == kSockCreateFailed || code == kSockBadHost) return code;
  if (code != kSockOk) return http ? kSockHttpUnreachable : kSockSocksUnreachable;

  if (host == nullptr) host = "";
  // Prepare has checked only the proxy's port. The target's port goes into the handshake and needs
  // its own check.
  if (!ValidPort(port)) {
    code = kSockConnectFailed;
  } else if (proxy_type == kProxySocks4) {
    code = Socks4(host, port);
  } else if (!http) {
    code = Socks5(host, port, proxy_type == kProxySocks5Auth, user, password);
  } else {
    code = Http(host, port, proxy_type == kProxyHttpAuth, user, password);
  }
  // 0 means no deadline, so a later wait is not measured against this connect's time.
  handshake_deadline_ms_ = 0;
  // After a failed handshake the line still leads to the proxy and not to the target, so it must
  // not stay open for use.
  if (code != kSockOk) Close();
  return code;
}

long CSSocket::SendSome(const char* data, size_t len, NetError* err) { return netSend(handle_, data, len, err); }

// Sends all len bytes or returns false. A partial send moves done forward and the loop goes on
// with the rest; only kWouldBlock is waited for, any other error ends it.
bool CSSocket::SendAll(const char* data, size_t len) {
  size_t done = 0;
  while (done < len) {
    NetError err;
    long n = SendSome(data + done, len - done, &err);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    int wait_ms = send_wait_ms_;
    // The wait is cut to what the handshake has left: with send_wait_ms_ at 5000 and 1200 ms to go
    // it is 1200, and past the deadline it is 0, which fails the send.
    if (handshake_deadline_ms_ > 0) {
      const long long left = handshake_deadline_ms_ - NowMs();
      if (left < wait_ms) wait_ms = left > 0 ? static_cast<int>(left) : 0;
    }
    if (n < 0 && err.status == NetStatus::kWouldBlock && wait_ms > 0 && netPoll(handle_, kNetWritable, wait_ms, &err) > 0)
      continue;
    return false;
  }
  return true;
}

// The earlier of two limits, as a point in time. With the clock at 7000, a proxy wait of 5000 and
// a handshake deadline of 10000, the result is 10000 and not 12000.
long long CSSocket::ProxyDeadline() const {
  const long long wait = NowMs() + (proxy_wait_ms_ < 0 ? 0 : proxy_wait_ms_);
  return handshake_deadline_ms_ > 0 && handshake_deadline_ms_ < wait ? handshake_deadline_ms_ : wait;
}

// Reads exactly len bytes or returns false. The deadline is absolute, so a peer that sends one
// byte at a time cannot extend the wait; time left is worked out anew before each poll.
bool CSSocket::ReceiveAll(char* data, size_t len, long long deadline_ms) {
  size_t done = 0;
  while (done < len) {
    long long left = deadline_ms - NowMs();
    NetError err;
    if (left <= 0 || netPoll(handle_, kNetReadable, static_cast<int>(left), &err) <= 0) return false;
    long n = netRecv(handle_, data + done, len - done, &err);
    if (n == 0) return false;
    if (n < 0) {
      if (err.status == NetStatus::kWouldBlock) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// A SOCKS4 request carries only an IPv4 address, so a host name is turned down before anything is
// sent. The reply is always 8 bytes, and 0x5A in its second byte means granted.
int CSSocket::Socks4(const char* host, unsigned port) {
  uint32_t addr = 0;
  if (!netParseDotted(host, &addr)) return kSockSocks4NeedsAddress;
  std::string request{'\x04', '\x01'};
  PutPort(&request, port);
  PutAddress(&request, addr);
  request.push_back('\0');  // empty user id
  if (!SendAll(request.data(), request.size())) return kSockSocksSendFailed;
  char reply[8];
  if (!ReceiveAll(reply, sizeof reply, ProxyDeadline())) return kSockSocksRecvFailed;
  return reply[1] == 0x5A ? kSockOk : kSockConnectFailed;
}

// Three steps in fixed order: offer the login methods, log in if the proxy picks that, then ask
// for the target. With with_auth both password login (02) and no login (00) are offered, and the
// proxy chooses.
int CSSocket::Socks5(const char* host, unsigned port, bool with_auth, const char* user, const char* password) {
  static const char kGreeting[] = {0x05, 0x01, 0x00};
  static const char kGreetingAuth[] = {0x05, 0x02, 0x02, 0x00};
  bool sent = with_auth ? SendAll(kGreetingAuth, sizeof kGreetingAuth) : SendAll(kGreeting, sizeof kGreeting);
  if (!sent) return kSockSocksSendFailed;
  char choice[2];
  if (!ReceiveAll(choice, sizeof choice, ProxyDeadline())) return kSockSocksRecvFailed;
  // A proxy that asks for a password which was not offered ends the handshake. Any choice other
  // than 02 or 00, such as FF for "none acceptable", is handled in the last branch.
  if (choice[1] == 0x02) {
    if (!with_auth) return kSockSocksAuthFailed;
    const std::string name = user != nullptr ? user : "";
    const std::string secret = password != nullptr ? password : "";
    // Both lengths go as single bytes; longer credentials cannot be offered.
    if (name.size() > 255 || secret.size() > 255) return kSockSocksAuthFailed;
    std::string auth{'\x01'};
    auth.push_back(static_cast<char>(name.size()));
    auth += name;
    auth.push_back(static_cast<char>(secret.size()));
    auth += secret;
    if (!SendAll(auth.data(), auth.size())) return kSockSocksSendFailed;
    char verdict[2];
    if (!ReceiveAll(verdict, sizeof verdict, ProxyDeadline())) return kSockSocksRecvFailed;
    if (verdict[1] != 0x00) return kSockSocksAuthFailed;
  } else if (choice[1] != 0x00) {
    return kSockSocksUnreachable;
  }

  std::string request{'\x05', '\x01', '\x00'};
  uint32_t addr = 0;
  // A dotted address goes as type 01 with 4 bytes; anything else goes as a name of type 03, which
  // leaves the name lookup to the proxy.
  if (netParseDotted(host, &addr)) {
    request.push_back('\x01');
    PutAddress(&request, addr);
  } else {
    const size_t len = std::strlen(host);
    if (len == 0 || len > 255) return kSockBadHost;  // the name's length goes as one byte
    request.push_back('\x03');
    request.push_back(static_cast<char>(len));
    request.append(host, len);
  }
  PutPort(&request, port);
  if (!SendAll(request.data(), request.size())) return kSockSocksSendFailed;

  // The answer is VER REP RSV ATYP, the bound address, the bound port. It is
  // read to its end so that nothing of it is left for the tunnel's user.
  const long long deadline = ProxyDeadline();
  unsigned char head[4];
  if (!ReceiveAll(reinterpret_cast<char*>(head), sizeof head, deadline)) return kSockSocksRecvFailed;
  if (head[1] != 0x00) return kSockConnectFailed;
  // Counts what is still to come after the head, the 2 port bytes included. For a name, its length
  // byte is read first: 11 characters leave 13 bytes.
  size_t rest = 0;
  if (head[3] == 0x01) {
    rest = 4 + 2;
  } else if (head[3] == 0x04) {
    rest = 16 + 2;
  } else if (head[3] == 0x03) {
    unsigned char len = 0;
    if (!ReceiveAll(reinterpret_cast<char*>(&len), 1, deadline)) return kSockSocksRecvFailed;
    rest = len + 2u;
  } else {
    return kSockSocksRecvFailed;  // an answer we cannot measure
  }
  // The longest case is a name of 255 bytes plus the port, 257 bytes, so rest always fits.
  char bound[257 + 2];
  if (!ReceiveAll(bound, rest, deadline)) return kSockSocksRecvFailed;
  return kSockOk;
}

// The host is checked before the request is built, since it is copied into two of its lines.
// Returns kSockOk only for a 200 status from an HTTP/1.0 or 1.1 proxy.
int CSSocket::Http(const char* host, unsigned port, bool with_auth, const char* user, const char* password) {
  if (!PlainHostText(host)) return kSockBadHost;
  const std::string target = std::string(host) + ':' + std::to_string(port);
  // HTTP/1.1 asks for the Host header; proxies refuse a request without it.
  std::string request = "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n";
  if (with_auth) {
    std::string credential = user != nullptr ? user : "";
    credential += ':';
    credential += password != nullptr ? password : "";
    request += "Proxy-Authorization:Basic ";
    request += Base64EncodeText(credential);
    request += "\r\n";
  }
  request += "\r\n";
  if (!SendAll(request.data(), request.size())) return kSockHttpSendFailed;

  // Byte by byte up to the blank line, so that nothing after the answer's
  // head (the tunnel's first bytes) is taken away from the caller.
  const long long deadline = ProxyDeadline();
  std::string answer;
  // The size test must come first: with fewer than 4 characters, size() - 4 would wrap around. The
  // limit below stops a proxy that never sends the blank line.
  while (answer.size() < 4 || answer.compare(answer.size() - 4, 4, "\r\n\r\n") != 0) {
    if (answer.size() >= kMaxHttpAnswer) return kSockHttpRecvFailed;
    char c;
    if (!ReceiveAll(&c, 1, deadline)) return kSockHttpRecvFailed;
    answer.push_back(c);
  }
  if (answer.find("HTTP/1.0 407") != std::string::npos || answer.find("HTTP/1.1 407") != std::string::npos)
    return kSockHttpAuthFailed;
  if (!StartsWith(answer, "HTTP/1.0 200") && !StartsWith(answer, "HTTP/1.1 200")) return kSockHttpUnreachable;
  return kSockOk;
}

// Returns len once everything is handed over, or -1 with the socket closed. A length of 0 gives 1
// and a negative one comes back unchanged, both without touching the socket.
int CSSocket::Send(const char* data, int len) {
  if (handle_ == kNetInvalidHandle) return -1;
  if (len == 0) return 1;
  if (len < 0) return len;
  size_t done = 0;
  const size_t total = static_cast<size_t>(len);
  while (done < total) {
    const size_t piece = total - done < kSendPiece ? total - done : kSendPiece;
    NetError err;
    long n = SendSome(data + done, piece, &err);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    // send_wait_ms_ limits each stall and not the whole call, because every bit of progress starts
    // a new wait.
    if (n < 0 && err.status == NetStatus::kWouldBlock) {
      NetError wait_err;
      int ready = netPoll(handle_, kNetWritable, send_wait_ms_, &wait_err);
      if (ready > 0) continue;
      if (ready < 0) err = wait_err;
    }
    // Logged before Close, which clears name_.
    Log(0, "%s send  error ErrorCode %d", name_, err.os_code);
    Close();
    return -1;
  }
  return len;
}

// Returns len when the buffer is full, 0 when nothing arrived within timeout_s or len is 0, and -1
// with the socket closed otherwise. A length above kMaxReceive also closes the line.
int CSSocket::Receive(char* data, int len, int timeout_s) {
  if (handle_ == kNetInvalidHandle) return -1;
  if (len == 0) return 0;
  if (len < 0 || len > kMaxReceive) {
    Log(0, "数据包桢太大");
    Close();
    return -1;
  }
  // Whole seconds into the poll's milliseconds, capped well inside an int.
  constexpr int kMaxWaitSeconds = 1000000;
  // At the cap this gives 1,000,000,000 ms, below the int limit of 2,147,483,647.
  const int wait_ms = timeout_s > 0 ? (timeout_s < kMaxWaitSeconds ? timeout_s : kMaxWaitSeconds) * 1000 : -1;
  NetError err;
  if (timeout_s > 0) {
    int ready = netPoll(handle_, kNetReadable, wait_ms, &err);
    if (ready < 0) {
      Log(0, "select Socket Error ");
      Close();
      return -1;
    }
    // Nothing has been read yet, so the line stays usable and the caller may simply try again.
    if (ready == 0) return 0;
  }
  size_t done = 0;
  const size_t total = static_cast<size_t>(len);
  while (done < total) {
    long n = netRecv(handle_, data + done, total - done, &err);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    // A non-blocking socket (after a timed connect) has to wait for the rest.
    if (n < 0 && err.status == NetStatus::kWouldBlock) {
      int ready = netPoll(handle_, kNetReadable, wait_ms, &err);
      if (ready > 0) continue;
      // A time-out after reading has begun ends the line, unlike the one above: bytes already
      // taken off would be missing from the next read. The code is set to 0 because no system
      // error occurred.
      if (ready == 0) err.os_code = 0;
    }
    Log(1, "%s Close ExitCode %d !", name_, err.os_code);
    Close();
    return -1;
  }
  return len;
}
