#pragma once
// The trader side's wrappers of the communication library. Every wrapper
// calls one library function, writes its outcome into the process log
// (level 1: the "success" line, or "error:" and the code's text) and returns
// the library's code (0 success, negative failure) unless said otherwise.
// The wrappers also prepare login and request texts (local addresses, the
// logged-in customer number) and turn every code, theirs and the library's,
// into a text (GetErrorText).
//
// Channels are the library's connection numbers 0..511: an interface instance
// uses trade channel n (0..255) and query channel 511 - n. A channel outside
// that range gives -100 from every wrapper that takes one.
//
// No password reaches the log: the logged login text has its password, second
// login field and re-login token masked, a login answer its re-login token,
// and request lines go through the process log's password masking.
//
// Threads: the wrappers hold no lock of their own. The local address texts
// are written once by CommInit before any worker starts; a channel's customer
// number and handshake settings are written only by the thread that owns the
// channel's login.
#include <cstddef>
#include <cstdint>

#include "QZTradeApiStructTrade.h"
#include "comm/qzi_api.h"
#include "comm/slist.h"

constexpr int kCommChannelCount = 512;
constexpr int kCommProtocolWord = 0x204E9;  // protocol 1257 with the no-delay option

// The wrappers' own result codes.
constexpr int kCommCustomerMismatch = -3001;  // the request's customer number is not the channel's
constexpr int kCommSubscribeFailed = -3003;
constexpr int kCommUnsubscribeFailed = -3004;
constexpr int kCommSubscribeLimit = -3005;
constexpr int kCommFlowLimit = -3007;

// Starts the library with the trader side's settings (time-out 15000 ms,
// heartbeats 5/3/3, pushes pulled through CommReceivePush, 512 connections,
// library lines into the process log) and fetches the local address texts.
int CommInit(int libraryLogLevel, QziStatusCallback statusCallback);
int CommCleanUp();

int CommStartConnect(int channel);
// 0 without a call when the channel was never started (state below 2).
int CommStopConnect(int channel);

// Connects channel to host:port (through the proxy when proxyType is 1..5)
// and logs in with loginText, a "|" line whose field 6 is the customer
// number (kept as the channel's), field 1 the MAC and field 8 the IP address
// (filled in when they read as 0). reply: kCommReplySize bytes.
int CommOpen(int channel, const char* host, unsigned port, int proxyType, const char* proxyHost,
             unsigned proxyPort, const char* proxyUser, const char* proxyPassword, const char* loginText,
             char* reply);

// What CommOpen does before it opens, shared with the secure login's open
// (securelogin/comm_secure_login.h): hands the channel's handshake settings
// to the library, keeps field 6 as the channel's customer number, fills in
// field 1 (MAC) and field 8 (IP) when they read as 0, joins the fields into
// joined (size bytes) and logs the joined text, secrets masked. False when
// the text does not fit. REQUIRES: channel in 0..511, fields and joined
// not null.
bool CommPrepareLoginText(int channel, const char* loginText, CSList* fields, char* joined, std::size_t size);
// The server record of one front: all three slots the same host (19
// characters) and port, the proxy as given (its type's low 16 bits).
SServerAddrField CommServerRecord(const char* host, unsigned port, int proxyType, const char* proxyHost,
                                  unsigned proxyPort, const char* proxyUser, const char* proxyPassword);

// Sends a request line and waits for its answer (reply: kCommReplySize
// bytes). A request whose field 6 is not the channel's customer number is
// refused with -3001 before anything is sent; field 1 is replaced by the
// local MAC address text.
int CommSend(int channel, const char* request, char* reply);
// CommSend without its log lines.
int CommSendChecked(int channel, const char* request, char* reply);

// One push: *channel (in: 0 for any; out: the pushing channel), the text in
// buffer (kCommReplySize bytes) and its length. -2 when nothing came within
// timeoutMs, without a log line.
int CommReceivePush(int* channel, char* buffer, int* length, QziEvent* abort, int timeoutMs);

// 0 without a call when the channel was never started (state below 2). The
// channel's handshake settings stay as configured for its next open.
int CommClose(int channel);

// Whether a front answers on host:port (proxy as for CommOpen).
int CommTestServer(int channel, const char* host, unsigned port, int proxyType, const char* proxyHost,
                   unsigned proxyPort, const char* proxyUser, const char* proxyPassword, int timeoutMs);

// The channel's connection state 0..6 (2: waiting to connect, 5: logged in).
int CommGetStatus(int channel);

// The text of any code into buffer (size bytes, cut and terminated); returns
// the code.
int GetErrorText(int code, char* buffer, int size);

// The handshake settings handed to the library before every open: a login
// value text (at most 19 characters) and a 24-byte initial key (null: 24 zero
// bytes). channel -1 sets them for every channel.
void CommSetHandshake(int channel, const char* loginValue, const std::uint8_t* initKey);
// The same for every channel.
void CommSetHandshakeSettings(const char* loginValue, const std::uint8_t* initKey);

// The logged-in customer number of a channel ("" before any open, and for a
// channel outside 0..511).
const char* CommCustomerNumber(int channel);

// The local address texts found by CommInit ("" before it, or when none).
const char* CommLocalIpAddress();
const char* CommLocalMacAddress();

// True when text holds no byte c outside double-byte characters: a byte of
// 0x80 or above starts a two-byte character whose second byte is not
// examined.
bool CheckNoSeparator(const char* text, char c);
// The same over at most length bytes (a field filled to its end needs no
// terminator).
bool CheckNoSeparator(const char* text, int length, char c);

// True when none of the ten text fields of the login request holds a "|"
// (by CheckNoSeparator), so that none can add a field to the login text.
bool CheckLoginNoSeparator(const CVarneObluReqUserLoginField& login);
