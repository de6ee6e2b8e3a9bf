// A relaying proxy on 127.0.0.1 for end-to-end tests: it accepts clients one
// after another, plays the server side of a SOCKS4, SOCKS5 or HTTP CONNECT
// handshake, connects to the one target it allows and then pumps bytes both
// ways until either side closes or the proxy stops.
#pragma once

#include <cstdint>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/platform/net.h"
#include "runtime/platform/wake_poll.h"

class RelayProxy {
 public:
  enum class Kind { kSocks4, kSocks5, kHttp };

  struct Config {
    Kind kind = Kind::kSocks5;
    // Credentials demanded of every client; none when the user is empty.
    std::string user;
    std::string password;
    // The only target the proxy connects to; any other is refused.
    std::string targetHost = "127.0.0.1";
    uint16_t targetPort = 0;
  };

  // What one client asked for.
  struct Handshake {
    std::string host;
    uint16_t port = 0;
    bool offeredCredentials = false;
    std::string user;
    std::string password;
    bool tunnelled = false;  // accepted and connected to the target
  };

  explicit RelayProxy(Config config);
  ~RelayProxy();  // stops
  RelayProxy(const RelayProxy&) = delete;
  RelayProxy& operator=(const RelayProxy&) = delete;

  uint16_t port() const { return port_; }
  // Every client's handshake so far, in arrival order.
  std::vector<Handshake> Handshakes() const;
  // Waits up to ms for `count` handshakes to be recorded (a client hears
  // the proxy's answer just before its handshake is recorded).
  bool WaitHandshakes(std::size_t count, int ms) const;
  // Ends the accepting and every tunnel, and joins their threads.
  void Stop();

 private:
  struct Tunnel {
    NetHandle client = kNetInvalidHandle;
    NetHandle target = kNetInvalidHandle;
    std::thread up;    // client -> target
    std::thread down;  // target -> client
  };

  void AcceptLoop();
  // Plays the handshake on `client`; the connected target, or
  // kNetInvalidHandle when the client was refused or went away.
  NetHandle Serve(NetHandle client, Handshake* record);
  NetHandle Socks4(NetHandle client, Handshake* record);
  NetHandle Socks5(NetHandle client, Handshake* record);
  NetHandle Http(NetHandle client, Handshake* record);
  bool Allowed(const Handshake& record) const;
  bool CredentialsMatch(const Handshake& record) const;
  NetHandle ConnectTarget() const;
  bool ReadExact(NetHandle h, void* data, size_t len) const;
  void Pump(NetHandle from, NetHandle to) const;

  const Config config_;
  NetHandle listener_ = kNetInvalidHandle;
  uint16_t port_ = 0;
  qz::platform::WakeSignal stop_;  // raised once, never drained
  std::thread acceptor_;
  std::vector<std::unique_ptr<Tunnel>> tunnels_;  // the acceptor's alone until it is joined

  mutable std::mutex mutex_;  // guards handshakes_
  mutable std::condition_variable recorded_;
  std::vector<Handshake> handshakes_;
};
