// Small helpers shared by the socket tests.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "comm/socket.h"
#include "runtime/platform/net.h"

inline std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// A loopback port with nothing listening on it.
inline uint16_t ClosedPort() {
  NetError err;
  uint16_t port = 0;
  NetHandle h = netListenLoopback(0, 1, &port, &err);
  netClose(h);
  return port;
}

// Collects a socket's log lines.
struct LogCapture {
  struct Line {
    int level;
    std::string text;
  };
  std::vector<Line> lines;
  SocketLogFn Fn() {
    return [this](int level, const char* text) { lines.push_back({level, text}); };
  }
  bool Contains(const std::string& part) const {
    for (const Line& l : lines)
      if (l.text.find(part) != std::string::npos) return true;
    return false;
  }
};
