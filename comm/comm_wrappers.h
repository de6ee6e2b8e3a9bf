#pragma once
// The trader side's wrappers of the communication library: one per library
// operation it uses, each logging its outcome to the process log, preparing
// login and request texts (local addresses, the logged-in customer number)
// and sharing one table of result texts with the library.
//
// Channels are the library's connection numbers 0..511: an interface
// instance uses its trade channel n and its query channel 511 - n. The
// wrappers hold no lock of their own; per-channel state is written only by
// the thread that owns the channel's login.
//
// Not here: the secure-login open (it belongs to the secure-login component)
// and the login record's separator check (it needs the interface records).
#include <cstdint>

#include "comm/qzi_api.h"

// Own result codes of the wrappers.
constexpr int kCommCustomerMismatch = -3001;
constexpr int kCommSubscribeFailed = -3003;
constexpr int kCommUnsubscribeFailed = -3004;
constexpr int kCommSubscribeLimit = -3005;
constexpr int kCommFlowLimit = -3007;

// The protocol word of every trader-side open: protocol 1257 (compressed,
// cipher kind 1) with TCP_NODELAY.
constexpr int kCommProtocolWord = 0x204E9;

// The handshake settings from the trader's configuration, handed to the
// library before every open of every channel: a login value text (at most
// 19 characters) and a 24-byte initial key (null: 24 zero bytes).
void CommSetHandshakeSettings(const char* loginValue, const std::uint8_t* initialKey24);

int CommInit(int logLevel, QziStatusCallback statusCallback);
int CommCleanUp();
int CommStartConnect(int channel);
int CommStopConnect(int channel);
// reply: at least 8193 bytes.
int CommOpen(int channel, const char* host, unsigned port, int proxyType, const char* proxyHost, unsigned proxyPort,
             const char* proxyUser, const char* proxyPassword, const char* loginText, char* reply);
// Refuses (-3001) a request whose field 6 is not the channel's logged-in
// customer number; puts the local MAC address into field 1.
int CommSend(int channel, const char* request, char* reply);
int CommSendChecked(int channel, const char* request, char* reply);
// *channel: 0 for any on entry; the pushing connection on return.
int CommReceivePush(int* channel, char* buffer, int* length, QziEvent* abort, int timeoutMs);
int CommClose(int channel);
int CommTestServer(int channel, const char* host, unsigned port, int proxyType, const char* proxyHost,
                   unsigned proxyPort, const char* proxyUser, const char* proxyPassword, int timeoutMs);
int CommGetStatus(int channel);
// The text of a wrapper's or the library's code; returns the code.
int GetErrorText(int code, char* buffer, int bufferSize);

// True when text (of length bytes) has no single byte `separator`; a byte of
// 0x80 or above starts a double-byte character and skips the next byte.
bool CheckNoSeparator(const char* text, int length, char separator);

// The logged-in customer number of a channel ("" before any open).
const char* CommCustomerNumber(int channel);
