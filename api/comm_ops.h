// The calls the manager makes into the communication library, gathered in
// one table so that the manager can be run against a fake library in tests.
// DefaultCommOps() is the real library through its trader-side wrappers.
#pragma once
#include <cstddef>

#include "session/fronts/front_address.h"

// Connection-status callback: channel, old status, new status.
using TraderStatusCallback = void (*)(int channel, int oldStatus, int newStatus);

// Every answer buffer handed to the library holds this many bytes.
constexpr int kCommAnswerSize = 8193;

// Connection statuses of the communication library.
enum ECommStatus : int {
  kCommNotStarted = 0,
  kCommStopped = 1,
  kCommWaiting = 2,
  kCommConnected = 3,
  kCommHandshaken = 4,
  kCommLoggedIn = 5,
  kCommLost = 6,
};

struct STraderCommOps {
  // Starts the library for 512 channels; 0 on success.
  int (*Init)(int logLevel, TraderStatusCallback callback, const char* flowPath);
  int (*CleanUp)();
  int (*Close)(int channel);
  int (*StartConnect)(int channel);
  int (*StopConnect)(int channel);
  int (*GetStatus)(int channel);
  // Opens a channel to the front and logs in with the login line; the
  // answer goes to answer (kCommAnswerSize bytes). 0 on success.
  int (*Open)(int channel, const SQZFFrontAddressField& front, const char* loginText, char* answer);
  // The text of an error code into buffer (size bytes, terminated).
  int (*GetErrorText)(int code, char* buffer, int size);
};

// The communication library as the trader side uses it.
const STraderCommOps& DefaultCommOps();
