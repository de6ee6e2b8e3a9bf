#pragma once
// The records that the communication library's plain-function interface
// takes: the start-up block and the server record. Both keep the field order
// and widths the callers know; the server record is exactly 304 bytes.
#include <cstddef>
#include <cstdint>

// Every reply and push buffer the library fills holds this many bytes (the
// largest text and its terminator).
constexpr int kCommReplySize = 8193;

// Connection states, as QZI_GetConnectStatus (and CommGetStatus) report
// them and the status callback passes them.
enum EConnectState {
  kStateNone = 0,        // never started
  kStateStopped = 1,     // started and stopped again
  kStateWaiting = 2,     // waiting to connect
  kStateConnected = 3,
  kStateHandshaken = 4,
  kStateLoggedIn = 5,
  kStateLost = 6,        // the line dropped (re-login follows unless switched off)
};

// Called on every state change of a connection (connection number, old
// state, new state); runs on the thread that changes the state.
using QziStatusCallback = void (*)(int connection, int oldState, int newState);
// Delivers one push (connection number, text, text length) on the push thread.
using QziPushCallback = void (*)(int connection, const char* text, int length);
using QziTextCallback = void (*)(const char* text);
using QziReservedCallback = void (*)();

struct SInitOptionsField {
  std::uint32_t Size;             // the block's size as the caller knows it: 100..724
  char HandshakeText1[30];        // sent in the handshake request (29 characters used)
  char HandshakeText2[30];
  int LogLevel;                   // lines above it are not logged; negative counts as 0
  int DefaultTimeout;             // ms, used wherever a time-out of -2 is given
  int HeartbeatInterval;          // idle seconds before a heartbeat
  int HeartbeatAnswerWait;        // seconds to wait for its answer
  int HeartbeatTolerance;         // missed heartbeats tolerated
  int PushSwitch;                 // non-zero: pushes are queued and delivered
  int PushQueueSize;              // the push queue's capacity is its negation
  int DataQueueSize;              // capacity of every connection's answer queue
  int AnswerMode;                 // reserved
  QziStatusCallback StatusCallback;
  QziPushCallback PushCallback;
  QziTextCallback LogCallback;
  QziReservedCallback ReservedCallback;
  int ReservedWord;
  int ConnectionCount;            // 1..512
};
// The size word is checked (100..724) but the whole record is always taken:
// with 4-byte pointers (the 32-bit Windows DLL) the record is the 124 bytes
// its callers know; on a 64-bit target the same fields take 144.
static_assert(offsetof(SInitOptionsField, LogLevel) == 64, "start-up block layout");
static_assert(offsetof(SInitOptionsField, StatusCallback) == (sizeof(void*) == 4 ? 100 : 104),
              "start-up block layout");
static_assert(offsetof(SInitOptionsField, ConnectionCount) == (sizeof(void*) == 4 ? 120 : 140),
              "start-up block layout");
static_assert(sizeof(SInitOptionsField) == (sizeof(void*) == 4 ? 124 : 144), "start-up block size");

struct SServerSlotField {
  char Host[20];
  std::uint32_t Port;
};

struct SServerAddrField {
  std::uint32_t CurrentSlot;      // 0..2
  SServerSlotField Servers[3];
  std::uint32_t ProxyType;        // 0 none, 1 SOCKS4, 2/3 SOCKS5, 4/5 HTTP
  char ProxyHost[20];
  std::uint32_t ProxyPort;
  char ProxyUser[100];
  char ProxyPassword[100];
};
static_assert(sizeof(SServerAddrField) == 304, "server record is 304 bytes on every caller's side");
