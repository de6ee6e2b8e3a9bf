// ITradeChannel: the calls the worker threads make into the communication
// library, behind one seam so that the threads can be run against a fake
// in tests. CommTradeChannel() is the library through its trader-side
// wrappers.
#pragma once
#include "session/fronts/front_address.h"

// Every answer and push buffer handed to the library holds this many bytes.
constexpr int kChannelReplySize = 8193;

// Connection status of a channel that was never started or was stopped:
// above it, the library holds something to close.
constexpr int kChannelStopped = 1;

class ITradeChannel {
 public:
  virtual ~ITradeChannel() = default;
  // Connects `channel` to the front and logs in with loginText; the login
  // answer goes to reply (kChannelReplySize bytes). 0 on success.
  virtual int Open(int channel, const SQZFFrontAddressField& front, const char* loginText,
                   char* reply) = 0;
  // One request and its answer (reply: kChannelReplySize bytes). 0 on success.
  virtual int Send(int channel, const char* request, char* reply) = 0;
  // One push of any channel: *channel out, the text in buffer
  // (kChannelReplySize bytes) and its length. Nonzero when nothing came
  // within timeoutMs or on an error.
  virtual int ReceivePush(int* channel, char* buffer, int* length, int timeoutMs) = 0;
  // The text of a code into buffer (size bytes, terminated).
  virtual void ErrorText(int code, char* buffer, int size) = 0;
  // Closes the channel (nothing to close is no error). 0 on success.
  virtual int Close(int channel) = 0;
  // Stops the channel's automatic connecting (nothing to stop is no error).
  virtual int StopConnect(int channel) = 0;
  // The channel's connection status 0..6 (2: waiting to connect, 5: logged
  // in, 6: lost).
  virtual int Status(int channel) = 0;
};

ITradeChannel& CommTradeChannel();
