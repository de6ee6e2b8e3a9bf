// A one-connection server on 127.0.0.1 that plays a fixed script: read so
// many bytes, read up to a delimiter, write, pause, close. Tests use it as a
// tiny proxy or front whose every byte they choose.
#pragma once

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "runtime/platform/net.h"

class ScriptedPeer {
 public:
  struct Step {
    enum Kind { kRead, kReadUntil, kWrite, kPause, kClose, kDrain } kind;
    std::string bytes;  // kWrite: what to send; kReadUntil: the delimiter
    size_t count = 0;   // kRead: how many bytes; kPause: milliseconds
  };
  static Step Read(size_t n) { return {Step::kRead, {}, n}; }
  static Step ReadUntil(std::string delimiter) { return {Step::kReadUntil, std::move(delimiter), 0}; }
  static Step Write(std::string bytes) { return {Step::kWrite, std::move(bytes), 0}; }
  // Gives the client time to read what came before, so that a reply reaches
  // it in pieces. It shapes the traffic; the tests do not rely on it.
  static Step Pause(size_t ms) { return {Step::kPause, {}, ms}; }
  static Step Close() { return {Step::kClose, {}, 0}; }
  // Reads, answering nothing, until the client closes.
  static Step Drain() { return {Step::kDrain, {}, 0}; }

  explicit ScriptedPeer(std::vector<Step> script);
  ~ScriptedPeer();
  ScriptedPeer(const ScriptedPeer&) = delete;
  ScriptedPeer& operator=(const ScriptedPeer&) = delete;

  uint16_t port() const { return port_; }
  // Waits for the script to end; then everything read from the client.
  std::string Finish();

 private:
  void Run(std::vector<Step> script);

  NetHandle listener_ = kNetInvalidHandle;
  uint16_t port_ = 0;
  std::thread thread_;
  std::string received_;  // written by the peer's thread only until Finish joins it
};

// A listener on 127.0.0.1 whose only backlog place is taken and never
// accepted: a further connect to it gets no answer and has to time out.
class SilentListener {
 public:
  SilentListener();
  ~SilentListener();
  uint16_t port() const { return port_; }

 private:
  NetHandle listener_ = kNetInvalidHandle;
  NetHandle filler_ = kNetInvalidHandle;
  uint16_t port_ = 0;
};
