#pragma once
// CSpxSocket: one numbered connection of the communication library. It
// connects to the first of up to three front servers that answers (directly
// or through a proxy), performs the package handshake, logs in with a login
// command and then carries request texts and their answers. Its receive
// thread (CReceiveThread) takes answers and pushes off the line, answers and
// sends heartbeats, and logs in again by itself after a broken line.
//
// States (reported through the status callback and GetState):
//   1 stopped          2 waiting to connect (receive thread running, no line)
//   3 TCP connected    4 handshake done     5 logged in
//   6 lost: the line broke and automatic re-login is running
//
// Threads. Caller threads open, close and send; the receive thread owns the
// line while it receives (state 5) or re-logs in (state 6), the opening
// caller owns it otherwise. Only the owner connects or closes the socket;
// anybody else shuts it down (which wakes the owner) and lets the owner close
// it. Every package leaves under the send lock, so that the send key rotates
// in sending order. Requests on one connection are serialised by the
// exchange lock: the answer matching needs one request in flight.
#include <atomic>
#include <cstdint>
#include <memory>

#include "comm/cmd_queue.h"
#include "comm/package.h"
#include "comm/package_keys.h"
#include "comm/qzi_types.h"
#include "comm/socket.h"
#include "runtime/locks.h"
#include "runtime/platform/sync.h"
#include "runtime/platform/wake_poll.h"
#include "runtime/spin_wait.h"

class CReceiveThread;

// Protocol-word option bits (the high 16 bits of the protocol word).
constexpr int kOptionNoRelogin = 0x10000;
constexpr int kOptionNoDelay = 0x20000;
constexpr int kOptionTimedConnect = 0x40000;

// What a connection takes from the library's start-up block. Times are in
// milliseconds; the heartbeat numbers count receive-thread ticks, which are
// one second long unless a test makes them shorter.
struct SConnectionSettings {
  int DefaultTimeoutMs = 15000;
  int HeartbeatInterval = 0;  // all three 0: no heartbeats
  int HeartbeatAnswerWait = 0;
  int HeartbeatTolerance = 0;
  int TickMs = 1000;
  int DataQueueSize = 64;
  // How long the receive thread waits for room in a full answer or push
  // queue before it gives the line up (0: the default time-out).
  int QueueWaitMs = 0;
  bool PushSwitch = false;
  std::shared_ptr<CCmdQueue> PushQueue;  // shared with the library; may be null
  QziStatusCallback StatusCallback = nullptr;
  char HandshakeText1[30] = {};
  char HandshakeText2[30] = {};
  char MacAddress[22] = {};
  char IpAddress[20] = {};
};

class CSpxSocket : public CSSocket {
 public:
  static constexpr int kMaxLoginCommand = 512;
  static constexpr int kMaxKeyBlob = 8192;
  static constexpr int kReplyBufferSize = kCommReplySize;

  CSpxSocket(int number, const SConnectionSettings& settings);
  ~CSpxSocket() override;

  bool SetServer(const SServerAddrField& record);
  bool GetServer(SServerAddrField* record) const;

  int StartConnect();
  int StopConnect();

  // Connects, shakes hands and logs in. reply receives the login answer
  // (kReplyBufferSize bytes). Returns 0 or a code of the library's table.
  int Open(const SServerAddrField& record, int protocolWord, const char* keyBlob, int keyLength,
           const char* loginCommand, char* reply, qz::platform::Event* abort, int timeoutMs);
  int Close();
  int TestServer(const SServerAddrField& record, int timeoutMs);

  // Sends one request and waits for its answer: the send-and-wait of the
  // library interface (function number 0 fetches the next record of the
  // last answer, taking one that is already waiting first). Returns 0 with
  // the answer in reply (replySize bytes), -20 when not logged in, -4 when
  // the send failed, -5 when the line was lost while waiting, -2 on time-out,
  // -1000 when abort was set.
  int Request(int function, const char* text, char* reply, int replySize, qz::platform::Event* abort,
              int timeoutMs);

  int SendData(const char* text);
  bool Exchange(const char* request, char* reply, int timeoutMs);
  bool CheckReply(const char* answer);
  int SendBuffer(const void* bytes, int length);
  int ReceiveSome(void* buffer, int length, int timeoutMs);
  int ReceiveExact(void* buffer, int length, int timeoutMs);
  int SendHeartbeat();
  int SendHeartbeatAnswer(const uint8_t header[kPackageHeadSize]);
  bool Reconnect();
  void SetState(int state, bool force);
  int GetState() const { return state_.load(); }
  bool GetCurrentServer(char* host, int hostSize, unsigned* port, int* slot) const;

  // Per-connection settings of the caller.
  void SetLoginValue(const char* text);
  void SetInitKey(const uint8_t key[kInitialKeySize]);
  void SetReloginToken(const char* text);

  int Number() const { return number_; }
  bool Framed() const { return framed_; }
  int Options() const { return options_; }
  CCmdQueue& DataQueue() { return dataQueue_; }
  // Set whenever the state is not 5.
  qz::platform::Event& NotLoggedIn() { return notLoggedIn_; }
  const SConnectionSettings& Settings() const { return settings_; }
  // Sequence word of the last request package sent (0 before any).
  std::uint32_t LastRequestSequence() const { return lastSequence_.load(); }
  // The login command as last sent (with a re-login's changes).
  void GetLoginCommand(char* out, int outSize) const;

  // Shuts the line down without closing it: the owner sees the line end and
  // closes it. Safe from any thread.
  void ShutdownLine();
  // Closes the socket. REQUIRES: the caller owns the line.
  void CloseLine();

 private:
  friend class CReceiveThread;
  class StateGuard;

  // alwaysTimed: bounded by timeoutMs whatever the options say.
  int ConnectSlot(int slot, int timeoutMs, bool alwaysTimed);
  int ConnectServers(qz::platform::Event* abort1, qz::platform::Event* abort2, int timeoutMs, int slotFlags[3]);
  bool Handshake(int timeoutMs);
  bool ReceivePackage(SPackageHeadField* head, std::uint8_t* body, int bodyCapacity, int* bodyLength, int timeoutMs);
  int PackAndSend(std::uint8_t type, const char* data, int length, std::uint32_t* sequence);
  void PrepareRequest(const char* text, char* out, int outSize);
  bool CheckLoginCommand(const char* command);
  bool AcceptAnswer(std::uint32_t tag, const char* answer, std::uint32_t expected1, std::uint32_t expected2);
  int EffectiveTimeout(int timeoutMs) const;
  bool RunCallback() const;
  void PublishLine();
  int LineFd() const { return lineFd_.load(); }

  const int number_;
  const SConnectionSettings settings_;
  std::atomic<int> state_{kStateStopped};
  qz::platform::Event notLoggedIn_{/*manualReset=*/true, /*initiallySet=*/true};
  CCmdQueue dataQueue_;
  std::atomic<bool> callbackOn_{true};

  mutable CSectionLock stateLock_;  // serialises state changes and their callbacks
  CSectionLock sendLock_;           // every package that leaves; the send key
  CSectionLock exchangeLock_;       // one request in flight per connection
  mutable CSectionLock settingsLock_;  // the fields below marked "settings"
  CSectionLock lineLock_;           // publishing and retiring lineFd_
  std::atomic<int> lineFd_{-1};     // the open socket as others may see it

  SServerAddrField server_{};       // settings
  char loginCommand_[kMaxLoginCommand] = {};  // settings
  char loginField1_[20] = {};
  char loginField2_[20] = {};
  int protocolId_ = 0;
  bool framed_ = false;
  int cipherKind_ = 0;
  int compressed_ = 0;
  int options_ = 0;
  std::unique_ptr<char[]> keyBlob_;
  int keyLength_ = 0;
  std::uint32_t identifier1_ = 0;
  std::uint32_t identifier2_ = 0;
  CPackageKeys keys_;  // send block under sendLock_; receive block by the line's owner
  char serverCode_ = 'A';
  char serverText1_[5] = {};
  char serverText2_[5] = {};
  std::uint8_t serverByte_ = 0;
  std::atomic<std::uint32_t> heartbeatSequence_{1};
  std::atomic<std::uint32_t> lastSequence_{0};

  // Request keys: under exchangeLock_.
  char key1_[100] = {};
  char key2_[100] = {};
  char fetchKey1_[100] = {};
  char fetchKey2_[100] = {};
  bool hasKey_ = false;
  bool hasFetchKey_ = false;
  std::uint32_t requestSequence_ = 0;  // of the last non-zero request
  std::uint32_t fetchSequence_ = 0;    // of the last function-0 request

  char loginValue_[20] = {};     // settings
  std::uint8_t initKey_[kInitialKeySize] = {};  // settings
  char reloginToken_[80] = {};   // settings

  // The receive thread's wake-up signal and its spin on the line: kept by
  // the connection, which outlives every receive thread it makes, so that a
  // sender may announce its answer (AnswerAwaited) at any time. The signal
  // (a descriptor) is made with the first receive thread, under
  // threadLock_, and never replaced.
  void AnswerAwaited(bool pushesFollow);
  std::unique_ptr<qz::platform::WakeSignal> receiveWakeOwned_;
  std::atomic<qz::platform::WakeSignal*> receiveWake_{nullptr};
  qz::CSpinWaiter lineSpin_;
  std::atomic<bool> receiverAsleep_{false};  // the receive thread sleeps on the line

  CSectionLock threadLock_;  // receiveThread_: made, replaced and used by the caller side under it
  std::unique_ptr<CReceiveThread> receiveThread_;
};

// Process-wide statistics of all connections.
struct SCommStatistics {
  std::uint64_t PackagesSent;
  std::uint64_t BytesSent;
  std::uint64_t SendFailures;
  std::uint64_t PackagesReceived;
  std::uint64_t BytesReceived;
};
SCommStatistics GetCommStatistics();
