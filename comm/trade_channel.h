// ITradeChannel: the trader side's one way into the communication library.
// The manager, the data manager, the connect routine, the login and alias
// lookups and the worker threads all call the library through the one
// object they are handed, so that each can be run against a fake library in
// tests. CommTradeChannel() is the library itself, through the trader-side
// wrappers (comm_wrappers.h), which log every call.
//
// Channels are the library's connection numbers 0..511 (an instance trades
// on n and queries on 511 - n). Every answer and push buffer handed over
// holds kCommReplySize bytes; statuses are EConnectState (qzi_types.h).
#pragma once
#include "comm/comm_wrappers.h"

// Where a channel connects: a front and, for proxy kinds 1 to 5, the proxy
// in front of it. The texts are read during the call only.
struct SCommEndpoint {
  const char* Host = "";
  unsigned Port = 0;
  int ProxyType = 0;  // 0 none, 1 SOCKS4, 2 SOCKS5, 3 SOCKS5 with user, 4 HTTP, 5 HTTP with user
  const char* ProxyHost = "";
  unsigned ProxyPort = 0;
  const char* ProxyUser = "";
  const char* ProxyPassword = "";
};

class ITradeChannel {
 public:
  virtual ~ITradeChannel() = default;

  // --- the library -------------------------------------------------------
  // Starts it for the trader side (512 channels, statuses to callback); 0 on
  // success.
  virtual int Init(int logLevel, QziStatusCallback callback) = 0;
  virtual int CleanUp() = 0;

  // --- one channel ---------------------------------------------------------
  virtual int StartConnect(int channel) = 0;
  // Stops the channel's automatic connecting (nothing to stop is no error).
  virtual int StopConnect(int channel) = 0;
  // 0 when a front answers at `front` within timeoutMs.
  virtual int TestServer(int channel, const SCommEndpoint& front, int timeoutMs) = 0;
  // Connects to the front and logs in with loginText; the login answer goes
  // to reply (kCommReplySize bytes). 0 on success.
  virtual int Open(int channel, const SCommEndpoint& front, const char* loginText, char* reply) = 0;
  // One request and its answer (reply: kCommReplySize bytes). 0 on success.
  virtual int Send(int channel, const char* request, char* reply) = 0;
  // Closes the channel (nothing to close is no error). 0 on success.
  virtual int Close(int channel) = 0;
  // The channel's EConnectState.
  virtual int Status(int channel) = 0;

  // --- pushes and texts --------------------------------------------------------
  // One push of any channel: *channel out, the text in buffer
  // (kCommReplySize bytes) and its length. Nonzero when nothing came within
  // timeoutMs (QZI_TIMEOUT) or on an error.
  virtual int ReceivePush(int* channel, char* buffer, int* length, int timeoutMs) = 0;
  // The text of a code into buffer (size bytes, terminated).
  virtual void ErrorText(int code, char* buffer, int size) = 0;
};

// The communication library through its trader-side wrappers.
ITradeChannel& CommTradeChannel();
