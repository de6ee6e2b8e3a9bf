// CSSocket: the communication library's TCP client socket.
//
// It connects to a host blocking or bounded by a time-out, directly or through
// a SOCKS4, SOCKS5 or HTTP proxy, and moves whole buffers. One thread uses an
// object at a time (the connection serialises its sends and receives).
#pragma once

#include <cstddef>
#include <functional>

#include "runtime/platform/cformat.h"
#include "runtime/platform/net.h"

// Return codes of the connects and proxy handshakes (their texts live in the
// library's error table).
constexpr int kSockOk = 0;
constexpr int kSockConnectFailed = -3;        // other connect failure; proxy refused the target
constexpr int kSockCreateFailed = -23;        // no socket could be created
constexpr int kSockBadHost = -24;             // host name cannot be resolved (or is malformed)
constexpr int kSockSocks4NeedsAddress = -25;  // SOCKS4 takes dotted IPv4 targets only
constexpr int kSockSocksUnreachable = -26;    // SOCKS proxy unreachable or unknown method chosen
constexpr int kSockSocksSendFailed = -27;
constexpr int kSockSocksRecvFailed = -28;
constexpr int kSockSocksAuthFailed = -29;     // credentials refused, or asked for when none are set
constexpr int kSockRefused = -30;
constexpr int kSockTimedOut = -31;
constexpr int kSockUnreachable = -32;
constexpr int kSockHttpUnreachable = -33;     // HTTP proxy unreachable or no "200" answer
constexpr int kSockHttpSendFailed = -34;
constexpr int kSockHttpRecvFailed = -35;
constexpr int kSockHttpAuthFailed = -36;      // HTTP proxy answered 407

// Proxy types of a server record; any other value means no proxy.
constexpr int kProxyNone = 0;
constexpr int kProxySocks4 = 1;
constexpr int kProxySocks5 = 2;
constexpr int kProxySocks5Auth = 3;
constexpr int kProxyHttp = 4;
constexpr int kProxyHttpAuth = 5;

// Receives the socket's log lines: level (0 errors, 1 information) and text.
using SocketLogFn = std::function<void(int level, const char* text)>;

// The connect code of a failed connect's status: refused -30, timed out -31,
// unreachable -32, anything else -3.
int SocketConnectCode(NetStatus status);

class CSSocket {
 public:
  static constexpr int kStreamKind = 2;        // IPv4 stream socket
  static constexpr size_t kSendPiece = 534;    // Send hands the system at most this much per call
  static constexpr int kMaxReceive = 4096;     // largest length Receive accepts
  static constexpr size_t kNameSize = 20;      // name text, terminator included
  static constexpr int kDefaultProxyWaitMs = 300000;
  static constexpr int kDefaultSendWaitMs = 30000;

  CSSocket() = default;
  virtual ~CSSocket();
  CSSocket(const CSSocket&) = delete;
  CSSocket& operator=(const CSSocket&) = delete;

  // True when a socket exists afterwards (an existing one is kept). With
  // `no_delay`, TCP_NODELAY is set on it (the existing one included).
  bool Create(int kind = kStreamKind, bool no_delay = false);
  // Closes the socket, if any, and clears handle, name and reserved word.
  void Close();

  // Every connect first closes the socket held and creates a new one.
  // Blocking connect; a return code.
  int Connect(const char* host, unsigned port);
  // Non-blocking connect bounded by `timeout_ms`; the socket then stays
  // non-blocking (Send and Receive wait with poll). A return code.
  int ConnectTimeout(const char* host, unsigned port, int timeout_ms);
  // Connects to `host` through the proxy of `proxy_type` (straight to it for
  // no proxy). With `timeout_ms` > 0 the whole of it, the proxy's handshake
  // included, ends within the time-out (a handshake that runs out gives its
  // type's receive code), and the connect itself is timed unless
  // `timed_connect` is false; else the connect blocks and each wait for the
  // proxy is bounded by the proxy wait. A handshake failure closes the
  // socket. Credentials are never logged. A return code.
  int ConnectProxy(const char* host, unsigned port, int proxy_type, const char* proxy_host, unsigned proxy_port,
                   const char* user, const char* password, int timeout_ms, bool timed_connect = true);

  // Sends all `len` bytes: `len` on success, 1 for a length of 0, a negative
  // length as it is, -1 on failure (the socket is then closed). A send that
  // cannot go on waits at most the send wait, then fails.
  int Send(const char* data, int len);
  // Reads exactly `len` bytes (1..4096): `len`, 0 when `len` is 0 or nothing
  // came within `timeout_s` seconds (0: wait without limit), -1 on failure
  // (the socket is then closed). Once a package has begun, the rest is
  // awaited with the same bound; running out then is a failure.
  int Receive(char* data, int len, int timeout_s);

  bool IsOpen() const { return handle_ != kNetInvalidHandle; }
  NetHandle Handle() const { return handle_; }
  const char* Name() const { return name_; }
  void SetName(const char* name);

  void SetLog(SocketLogFn log) { log_ = std::move(log); }
  // Bound of every wait for a proxy's answer (default 300 s; a connect's
  // time-out bounds it further).
  void SetProxyWaitMs(int ms) { proxy_wait_ms_ = ms; }
  // Bound of a send's wait for room in the socket (default 30 s).
  void SetSendWaitMs(int ms) { send_wait_ms_ = ms; }

 protected:
  // The one call that hands bytes to the system; tests wrap it to inject
  // failures. Returns the bytes taken or -1 with `err` set.
  virtual long SendSome(const char* data, size_t len, NetError* err);

 private:
  void Log(int level, const char* format, ...) const QZ_PRINTF_LIKE(3, 4);
  bool Prepare(const char* host, unsigned port, uint32_t* addr, int* code);
  int FailConnect(const char* host, unsigned port, const char* reason, const NetError& err);
  int ConnectAny(const char* host, unsigned port, int timeout_ms);

  // Handshake helpers: the whole buffer, or false.
  bool SendAll(const char* data, size_t len);
  bool ReceiveAll(char* data, size_t len, long long deadline_ms);
  long long ProxyDeadline() const;

  int Socks4(const char* host, unsigned port);
  int Socks5(const char* host, unsigned port, bool with_auth, const char* user, const char* password);
  int Http(const char* host, unsigned port, bool with_auth, const char* user, const char* password);

  NetHandle handle_ = kNetInvalidHandle;
  char name_[kNameSize] = {};
  int reserved_ = 0;
  int kind_ = kStreamKind;
  SocketLogFn log_;
  int proxy_wait_ms_ = kDefaultProxyWaitMs;
  long long handshake_deadline_ms_ = 0;  // the connect's bound, 0 for none
  int send_wait_ms_ = kDefaultSendWaitMs;
};
