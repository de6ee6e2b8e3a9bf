// A stand-in for the communication library: records what the manager asks
// of it and answers as a test sets it up. The workers of a manager made over
// it use it too: nothing is pushed, every request fails.
#pragma once
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "comm/trade_channel.h"

struct FakeComm {
  static std::atomic<int> initCalls;
  static std::atomic<int> cleanUpCalls;
  static std::atomic<int> initResult;
  static std::atomic<int> startConnectResult;
  static std::atomic<int> openResult;
  static std::atomic<int> status[512];
  // What Open answers (the rest of its buffer is filled, as the library may):
  // by default a login accepted.
  static std::string openAnswer;

  static void Reset();
  // "close 3", "stop 508", "start 511", "open 511 <login text>" in call order.
  static std::vector<std::string> Events();
  static ITradeChannel& Channel();
};
