/*
 * Runs one client connection to a server chosen from a record of three slots, on top of the
 * blocking or timed connects of CSSocket. StartConnect must come first, since Open needs the
 * receive thread; Open then connects, shakes hands on a framed protocol, sends the login command
 * and hands the line to that thread. From there Request sends a line and takes its answer out of
 * dataQueue_, while Reconnect repeats the login on the next slot. threadLock_ covers start, stop,
 * open and close, exchangeLock_ one request at a time, and sendLock_ packing together with
 * sending. Several methods take a lock their caller already holds, so the locks must allow nested
 * entry by the same thread.
 */
#include "comm/spx_socket.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "comm/handshake.h"
#include "comm/line_fields.h"
#include "comm/ping.h"
#include "comm/qzi_errors.h"
#include "comm/qzi_log.h"
#include "comm/receive_thread.h"
#include "comm/slist.h"
#include "runtime/platform/clock.h"
#include "runtime/platform/net.h"
#include "runtime/text_utils.h"

namespace {

// These counters are shared by the sockets of the whole process. Packages sent counts completed
// SendBuffer calls, heartbeats and unframed texts included, while packages received counts framed
// ones.
std::atomic<std::uint64_t> g_packagesSent{0};
std::atomic<std::uint64_t> g_bytesSent{0};
std::atomic<std::uint64_t> g_sendFailures{0};
std::atomic<std::uint64_t> g_packagesReceived{0};
std::atomic<std::uint64_t> g_bytesReceived{0};

// The answer fields that every request accepts.
constexpr const char kAnyReplyKey1[] = "1919750603503";
constexpr const char kAnyReplyKey2[] = "00";

// The size is that of the whole array; one byte of it is held back for the terminator. A size of 0
// writes nothing at all.
void CopyText(char* dest, std::size_t size, const char* src) {
  if (size > 0) SafeStrCopy(dest, src, size - 1);
}

void CopyText(char* dest, std::size_t size, const std::string& src) { CopyText(dest, size, src.c_str()); }

// Spans the states from waiting to lost, so it also holds for a started socket that has not logged
// in. Close and StopConnect use it to tell whether there is anything to end.
bool IsLoggedInRange(int state) { return state >= kStateWaiting && state <= kStateLost; }

// A callback that throws must not take the calling thread (often the
// receive thread) down with it.
void Report(QziStatusCallback callback, int number, int from, int to) {
  try {
    callback(number, from, to);
  } catch (...) {
    QziLog(0, "[%d]status callback (%d -> %d) except", number, from, to);
  }
}

}  // namespace

// The counters are loaded one after another, so while traffic runs they need not belong to the
// same instant.
SCommStatistics GetCommStatistics() {
  return SCommStatistics{g_packagesSent.load(), g_bytesSent.load(), g_sendFailures.load(), g_packagesReceived.load(),
                         g_bytesReceived.load()};
}

// While Open or TestServer runs, the intermediate states are not reported:
// one forced callback tells the change from the state at entry to the final
// state when the operation ends.
class CSpxSocket::StateGuard {
 public:
  // Open and TestServer create the guard after their own Close, so that the change made by Close
  // is still reported and entry_ is the state it left behind.
  explicit StateGuard(CSpxSocket& socket) : socket_(socket), entry_(socket.GetState()) {
    socket_.callbackOn_.store(false);
  }
  // Runs on the early returns too, so a refused argument also gives one callback, with equal
  // states. A successful Open from waiting reports waiting to logged in and leaves out connected
  // and handshaken.
  ~StateGuard() {
    socket_.callbackOn_.store(true);
    // SetState takes the same lock, so the state cannot move between being read here and being
    // reported.
    CSectionGuard guard(socket_.stateLock_);
    const int now = socket_.GetState();
    if (socket_.settings_.StatusCallback != nullptr) Report(socket_.settings_.StatusCallback, socket_.number_, entry_, now);
  }

 private:
  CSpxSocket& socket_;
  const int entry_;
};

// The lambda's string lives until the queue's constructor returns, so its pointer is good for that
// call and no longer. Both names are cut to 19 bytes by snprintf if the number is long.
CSpxSocket::CSpxSocket(int number, const SConnectionSettings& settings)
    : number_(number),
      settings_(settings),
      dataQueue_([number] {
        char name[20];
        std::snprintf(name, sizeof name, "数据队列%d", number);
        return std::string(name);
      }().c_str(),
                 settings.DataQueueSize) {
  char name[20];
  std::snprintf(name, sizeof name, "Spx%d", number);
  SetName(name);
}

// The receive thread works on this object, so it has to be joined before the members go away.
CSpxSocket::~CSpxSocket() { StopConnect(); }

// Only -2 is replaced. Other values pass unchanged: Request sets no deadline for a negative one,
// and ConnectServers sets none for 0 or less.
int CSpxSocket::EffectiveTimeout(int timeoutMs) const {
  return timeoutMs == -2 ? settings_.DefaultTimeoutMs : timeoutMs;
}

// The callback runs with stateLock_ held, which keeps the reports in the order of the changes. A
// callback must therefore not wait for another thread that itself has to change the state. An
// unchanged state is reported only with `force`, and nothing is reported while a StateGuard has
// switched callbackOn_ off.
void CSpxSocket::SetState(int state, bool force) {
  CSectionGuard guard(stateLock_);
  const int old = state_.exchange(state);
  // The event is right before anybody hears of the change.
  if (state == kStateLoggedIn) {
    notLoggedIn_.Reset();
  } else {
    // Set before the wake: Request waits in the queue with this event as its second abort, and a
    // waiter that woke to find it unset would go back to sleep on a lost line.
    notLoggedIn_.Set();
    dataQueue_.WakeWaiters();
  }
  if (callbackOn_.load() && settings_.StatusCallback != nullptr && (old != state || force)) {
    Report(settings_.StatusCallback, number_, old, state);
  }
}

// ---- settings ---------------------------------------------------------------

bool CSpxSocket::SetServer(const SServerAddrField& given) {
  // All corrections are made on a copy, so a record without any usable host leaves the stored one
  // untouched.
  SServerAddrField record = given;
  // The record comes from the caller as plain arrays; the last byte is forced to zero before any
  // of them is read as a string.
  record.ProxyHost[sizeof record.ProxyHost - 1] = '\0';
  record.ProxyUser[sizeof record.ProxyUser - 1] = '\0';
  record.ProxyPassword[sizeof record.ProxyPassword - 1] = '\0';
  // Without a proxy host the type means nothing, so the connection goes straight to the server.
  if (record.ProxyHost[0] == '\0') record.ProxyType = kProxyNone;
  CopyText(record.ProxyUser, sizeof record.ProxyUser, StripBlanks(record.ProxyUser));
  CopyText(record.ProxyPassword, sizeof record.ProxyPassword, StripBlanks(record.ProxyPassword));
  // Tested after the blanks are stripped, so a user name of blanks alone does not switch to the
  // variant with credentials.
  if (record.ProxyType == kProxySocks5 && record.ProxyUser[0] != '\0') record.ProxyType = kProxySocks5Auth;
  bool any = false;
  for (SServerSlotField& slot : record.Servers) {
    slot.Host[sizeof slot.Host - 1] = '\0';
    if (slot.Host[0] == '\0') {
      // Clears the port along with the host, so that an unused slot holds nothing from the caller.
      std::memset(&slot, 0, sizeof slot);
    } else {
      any = true;
    }
  }
  if (!any) {
    QziLog(0, "[%d]没有一个可以使用的服务器的ip地址.", number_);
    return false;
  }
  // Brings the start slot into 0 to 2; a value of 5, for example, starts at slot 2.
  record.CurrentSlot %= 3;
  CSectionGuard guard(settingsLock_);
  server_ = record;
  return true;
}

// Hands out a copy, so a connect in progress keeps its own record even if SetServer replaces the
// stored one meanwhile.
bool CSpxSocket::GetServer(SServerAddrField* record) const {
  CSectionGuard guard(settingsLock_);
  if (record != nullptr) *record = server_;
  return true;
}

void CSpxSocket::SetLoginValue(const char* text) {
  CSectionGuard guard(settingsLock_);
  CopyText(loginValue_, sizeof loginValue_, text);
}

// A key that is given must have kInitialKeySize bytes. It is picked up by the next Handshake; the
// keys of a line already up are not touched.
void CSpxSocket::SetInitKey(const uint8_t key[kInitialKeySize]) {
  CSectionGuard guard(settingsLock_);
  if (key == nullptr) {
    std::memset(initKey_, 0, sizeof initKey_);
  } else {
    std::memcpy(initKey_, key, sizeof initKey_);
  }
}

// Reconnect puts this text into the repeated login command when that command asks for it.
void CSpxSocket::SetReloginToken(const char* text) {
  CSectionGuard guard(settingsLock_);
  CopyText(reloginToken_, sizeof reloginToken_, text);
}

void CSpxSocket::GetLoginCommand(char* out, int outSize) const {
  CSectionGuard guard(settingsLock_);
  if (out != nullptr && outSize > 0) CopyText(out, static_cast<std::size_t>(outSize), loginCommand_);
}

// Answers from connected to logged in, which includes the time while Open is still working. In any
// other state it returns false and leaves the outputs as they were; each output may be null.
bool CSpxSocket::GetCurrentServer(char* host, int hostSize, unsigned* port, int* slot) const {
  const int state = GetState();
  if (state < kStateConnected || state > kStateLoggedIn) return false;
  CSectionGuard guard(settingsLock_);
  const unsigned current = server_.CurrentSlot % 3;
  if (host != nullptr && hostSize > 0) CopyText(host, static_cast<std::size_t>(hostSize), server_.Servers[current].Host);
  if (port != nullptr) *port = server_.Servers[current].Port;
  if (slot != nullptr) *slot = static_cast<int>(current);
  return true;
}

// ---- the line ---------------------------------------------------------------

void CSpxSocket::PublishLine() {
  // lineFd_ is the copy of the handle that the send, receive and shutdown paths use. It is
  // published after the connect has succeeded, so they do not see a socket still being set up.
  CSectionGuard guard(lineLock_);
  lineFd_.store(Handle());
}

// Ends the traffic without giving up the descriptor, which stays with the owner until CloseLine.
// lineLock_ keeps CloseLine from closing it between the load and the shutdown, when the system
// could already have given the number to something else.
void CSpxSocket::ShutdownLine() {
  CSectionGuard guard(lineLock_);
  const int fd = lineFd_.load();
  if (fd >= 0) netShutdown(fd);
}

// sendLock_ is taken first so that no send is under way on the descriptor being closed. The order
// sendLock_ before lineLock_ is also that of a failing SendBuffer, which calls ShutdownLine under
// its caller's sendLock_; turning it round here could deadlock.
void CSpxSocket::CloseLine() {
  CSectionGuard send(sendLock_);
  CSectionGuard guard(lineLock_);
  lineFd_.store(-1);
  // Named with its class because Close of this class calls CloseLine itself.
  CSSocket::Close();
}

// The caller holds sendLock_, otherwise the pieces of two buffers could mix on the line. Returns
// the full length, 0 for nothing to send, or -1. After a failure part of the buffer may already be
// out, so the stream cannot be continued and the line is shut down.
int CSpxSocket::SendBuffer(const void* bytes, int length) {
  const int fd = LineFd();
  if (fd < 0) {
    g_sendFailures.fetch_add(1);
    QziLog(0, "[%d]SendBuffer on Closed Socket", number_);
    return -1;
  }
  if (length <= 0) return 0;
  const char* p = static_cast<const char*>(bytes);
  int left = length;
  // One deadline for the whole buffer, not for each piece: a peer that drains slowly does not
  // extend it.
  const std::uint64_t deadline = qz::platform::MonotonicMs() + static_cast<std::uint64_t>(kDefaultSendWaitMs);
  while (left > 0) {
    NetError err;
    const long n = netSend(fd, p, static_cast<std::size_t>(left), &err);
    if (n > 0) {
      // The system may take less than offered. If 600 of 1000 bytes go, the next round offers the
      // remaining 400 from p + 600.
      p += n;
      left -= static_cast<int>(n);
      continue;
    }
    const std::uint64_t now = qz::platform::MonotonicMs();
    if (err.status == NetStatus::kWouldBlock && now < deadline) {
      // The result is not needed: the next netSend shows whether there is room, and once the
      // deadline has passed a send that would still block ends in the failure below.
      netPoll(fd, kNetWritable, static_cast<int>(deadline - now), &err);
      continue;
    }
    // The owner closes the line; shutting it down wakes it.
    QziLog(0, "%s send  error ErrorCode %d", Name(), err.os_code);
    g_sendFailures.fetch_add(1);
    ShutdownLine();
    return -1;
  }
  g_packagesSent.fetch_add(1);
  g_bytesSent.fetch_add(static_cast<std::uint64_t>(length));
  return length;
}

// Returns the bytes read, 0 when the time ran out, or -1 when the line is unusable. A timeoutMs of
// 0 skips the poll altogether and leaves the waiting to the socket's own mode.
int CSpxSocket::ReceiveSome(void* buffer, int length, int timeoutMs) {
  const int fd = LineFd();
  if (fd < 0) return -1;
  if (length <= 0) return 0;
  NetError err;
  if (timeoutMs != 0) {
    const int ready = netPoll(fd, kNetReadable, timeoutMs, &err);
    if (ready < 0) {
      QziLog(0, "[%d]select Socket Error ", number_);
      return -1;
    }
    if (ready == 0) {
      QziLog(0, "[%d]time out ", number_);
      return 0;
    }
  }
  const long n = netRecv(fd, buffer, static_cast<std::size_t>(length), &err);
  // A count of 0 is turned into -1 as well, because 0 is this method's own sign for a time-out.
  if (n <= 0) {
    QziLog(1, "[%d]Close ExitCode %d !", number_, err.os_code);
    return -1;
  }
  g_bytesReceived.fetch_add(static_cast<std::uint64_t>(n));
  return static_cast<int>(n);
}

// Returns the full length, or the 0 or -1 of the read that fell short. Bytes read before that are
// not reported, so the caller can no longer find the next package boundary and has to give up the
// line.
int CSpxSocket::ReceiveExact(void* buffer, int length, int timeoutMs) {
  char* p = static_cast<char*>(buffer);
  int got = 0;
  const std::uint64_t start = qz::platform::MonotonicMs();
  while (got < length) {
    int wait = timeoutMs;
    if (timeoutMs > 0) {
      const auto spent = static_cast<int>(qz::platform::MonotonicMs() - start);
      // The time-out covers all pieces together: with 1000 ms and 300 spent, 700 are left. Once it
      // is used up the wait is 1 and not 0, since 0 would make ReceiveSome skip its poll.
      wait = spent >= timeoutMs ? 1 : timeoutMs - spent;
    }
    const int n = ReceiveSome(p + got, length - got, wait);
    if (n <= 0) return n;
    got += n;
  }
  return got;
}

// ---- packages ---------------------------------------------------------------

int CSpxSocket::PackAndSend(std::uint8_t type, const char* data, int length, std::uint32_t* sequence) {
  // Held from drawing the number to the last byte, so that packages leave in the order of their
  // numbers and keys_ is not changed by Handshake halfway through packing.
  CSectionGuard guard(sendLock_);
  const std::uint32_t seq = NextPackageSequence();
  SPackageHeadField head = MakePackageHead(type, cipherKind_, compressed_, seq);
  std::uint8_t out[kMaxPackageLength];
  int outLength = 0;
  int error = 0;
  if (!keys_.Pack(data, length, &head, out, sizeof out, &outLength, &error)) {
    QziLog(0, "[%d]pack a package failed: %s", number_, PackageErrorText(error));
    g_sendFailures.fetch_add(1);
    return -1;
  }
  // Set before the sending, so a number in `sequence` does not mean that the package went out;
  // callers look at the return value first.
  if (sequence != nullptr) *sequence = seq;
  return SendBuffer(out, outLength);
}

// Reads the fixed head first, since it alone tells how much follows. The body comes back as it was
// on the line, and the caller passes it to keys_.Unpack with the head. A false may leave the
// stream in the middle of a package; Handshake and Exchange hand it up, and Open and Reconnect
// then close the line.
bool CSpxSocket::ReceivePackage(SPackageHeadField* head, std::uint8_t* body, int bodyCapacity, int* bodyLength,
                                int timeoutMs) {
  std::uint8_t raw[kPackageHeadSize];
  if (ReceiveExact(raw, kPackageHeadSize, timeoutMs) != kPackageHeadSize) return false;
  *head = DecodePackageHead(raw);
  if (!CheckPackageHead(*head)) {
    QziLog(0, "[%d]received a bad package header", number_);
    return false;
  }
  // The length on the line depends on the cipher. Reading just BodyLength bytes would leave any
  // padding to be taken for the start of the next head. A length of 0 is valid here and gives an
  // empty body.
  const int padded = GetPaddedLength(head->CipherKind, head->BodyLength);
  if (padded > bodyCapacity) return false;
  if (padded > 0 && ReceiveExact(body, padded, timeoutMs) != padded) return false;
  g_packagesReceived.fetch_add(1);
  *bodyLength = padded;
  return true;
}

// Returns 1 when sent, 0 on an unframed line, which has no heartbeats, and -1 on failure.
int CSpxSocket::SendHeartbeat() {
  if (!framed_) return 0;
  CSectionGuard guard(sendLock_);
  // Heartbeats count in a sequence of their own, apart from the numbers PackAndSend draws and
  // answers are matched by.
  SPackageHeadField head = MakePackageHead(kPackageHeartbeat, cipherKind_, compressed_, heartbeatSequence_.fetch_add(1));
  head.BodyMarker = 0;
  std::uint8_t out[kPackageHeadSize + 8];
  int outLength = 0;
  if (!keys_.Pack(nullptr, 0, &head, out, sizeof out, &outLength)) return -1;
  return SendBuffer(out, outLength) > 0 ? 1 : -1;
}

// The answer is built from the received head and consists of a head alone. If none can be made
// from it, nothing is sent and the result is -1.
int CSpxSocket::SendHeartbeatAnswer(const uint8_t header[kPackageHeadSize]) {
  std::uint8_t answer[kPackageHeadSize];
  if (!MakeHeartbeatAnswer(header, answer)) return -1;
  CSectionGuard guard(sendLock_);
  return SendBuffer(answer, kPackageHeadSize) > 0 ? 1 : -1;
}

// ---- connecting -------------------------------------------------------------

int CSpxSocket::ConnectSlot(int slot, int timeoutMs, bool alwaysTimed) {
  SServerAddrField record;
  GetServer(&record);
  const SServerSlotField& server = record.Servers[slot % 3];
  if (server.Host[0] == '\0') return kSockConnectFailed;
  // Open leaves the connect blocking unless the caller's options ask for a timed one; TestServer
  // and Reconnect ask for it through alwaysTimed. A time-out of 0 or less cannot bound anything,
  // so it blocks too.
  const bool timed = (alwaysTimed || (options_ & kOptionTimedConnect) != 0) && timeoutMs > 0;
  int rc;
  {
    // The new socket becomes visible to ShutdownLine only once it exists.
    CSectionGuard guard(lineLock_);
    // ConnectProxy first closes any socket still held, after which its number may be used again,
    // so the old one is withdrawn before that.
    lineFd_.store(-1);
  }
  // The time-out bounds a proxy's handshake even when the connect blocks.
  rc = ConnectProxy(server.Host, server.Port, static_cast<int>(record.ProxyType), record.ProxyHost, record.ProxyPort,
                    record.ProxyUser, record.ProxyPassword, timeoutMs > 0 ? timeoutMs : 0, timed);
  if (rc != kSockOk) return rc;
  PublishLine();
  if ((options_ & kOptionNoDelay) != 0) {
    NetError err;
    // The result is left aside because the line works without this option, only with other timing.
    netSetNoDelay(Handle(), true, &err);
  }
  return kSockOk;
}

// Tries the slots whose flag is set, beginning with the current one: with CurrentSlot 1 the order
// is 1, 2, 0. A flag is cleared before its attempt, so Open can call again with the same array
// after a failed handshake and get the slots not yet tried. Returns 0, an abort code, or the code
// of the last attempt.
int CSpxSocket::ConnectServers(qz::platform::Event* abort1, qz::platform::Event* abort2, int timeoutMs,
                               int slotFlags[3]) {
  SServerAddrField record;
  GetServer(&record);
  int code = kSockConnectFailed;
  const int first = static_cast<int>(record.CurrentSlot % 3);
  // The time-out bounds the slots' attempts together: each gets what the
  // ones before it have left.
  const std::uint64_t start = qz::platform::MonotonicMs();
  for (int i = 0; i < 3; ++i) {
    const int slot = (first + i) % 3;
    if (slotFlags[slot] == 0) continue;
    slotFlags[slot] = 0;
    if (record.Servers[slot].Host[0] == '\0') continue;
    int left = timeoutMs;
    if (timeoutMs > 0) {
      const std::uint64_t spent = qz::platform::MonotonicMs() - start;
      if (spent >= static_cast<std::uint64_t>(timeoutMs)) return code;
      // With 3000 ms in all and 1200 spent on the first slot, the second gets 1800. The check
      // above keeps the result over 0, which would otherwise mean no bound.
      left = timeoutMs - static_cast<int>(spent);
    }
    code = ConnectSlot(slot, left, /*alwaysTimed=*/false);
    if (code == kSockOk) {
      CSectionGuard guard(settingsLock_);
      // Remembered for GetCurrentServer and as the slot from which Reconnect moves on.
      server_.CurrentSlot = static_cast<std::uint32_t>(slot);
      return 0;
    }
    // Every slot goes through the same proxy with the same credentials:
    // once refused, trying again only counts more failed logins there.
    if (code == kSockSocksAuthFailed || code == kSockHttpAuthFailed) return code;
    // The events are looked at between attempts, not during one, and not after a success; Open
    // looks at its own again later.
    if (abort1 != nullptr && abort1->Wait(0) == qz::platform::WaitResult::kSignalled) return QZI_ABORT_1;
    if (abort2 != nullptr && abort2->Wait(0) == qz::platform::WaitResult::kSignalled) return QZI_ABORT_2;
    if (timeoutMs > 0 && qz::platform::MonotonicMs() - start >= static_cast<std::uint64_t>(timeoutMs)) return code;
  }
  return code;
}

// Sends the request under the initial key, waits for the reply that carries the same sequence
// number, and lets the reply set up keys_ for the packages after it. Runs before the receive
// thread gets the line, or on its behalf from Reconnect, since the reply is read directly here. On
// false the line stays open and the caller closes it.
bool CSpxSocket::Handshake(int timeoutMs) {
  SHandshakeRequestInfo info;
  info.CipherKind = static_cast<std::uint8_t>(cipherKind_);
  info.Compressed = static_cast<std::uint8_t>(compressed_);
  CopyText(info.StartText1, sizeof info.StartText1, settings_.HandshakeText1);
  CopyText(info.StartText2, sizeof info.StartText2, settings_.HandshakeText2);
  info.Id1 = identifier1_;
  info.Id2 = identifier2_;
  CopyText(info.MacAddress, sizeof info.MacAddress, settings_.MacAddress);
  CopyText(info.IpAddress, sizeof info.IpAddress, settings_.IpAddress);
  CopyText(info.LoginField1, sizeof info.LoginField1, loginField1_);
  CopyText(info.LoginField2, sizeof info.LoginField2, loginField2_);
  std::uint8_t request[kHandshakeRequestLength];
  BuildHandshakeRequest(info, request);
  std::uint32_t sequence = 0;
  {
    // Covers the key change and the request together, so that no heartbeat slips in between.
    // settingsLock_ is taken inside it, so code that holds settingsLock_ must not go on to take
    // sendLock_.
    CSectionGuard guard(sendLock_);
    {
      CSectionGuard settings(settingsLock_);
      keys_.SetInitialKey(initKey_, kInitialKeySize);
    }
    // The handshake of an earlier line may have changed keys_ through ApplyHandshakeReply, so they
    // are started afresh before the request is packed.
    keys_.Reset();
    if (PackAndSend(kPackageHandshake, reinterpret_cast<const char*>(request), kHandshakeRequestLength, &sequence) <=
        0) {
      return false;
    }
  }
  SPackageHeadField head;
  std::uint8_t body[kMaxBodyLength];
  int bodyLength = 0;
  if (!ReceivePackage(&head, body, sizeof body, &bodyLength, timeoutMs)) return false;
  if (head.Type != kPackageHandshakeReply || head.Sequence != sequence) {
    QziLog(0, "[%d]handshake reply of type %d with sequence %u, expected %u", number_, head.Type, head.Sequence,
           sequence);
    return false;
  }
  char data[kMaxPlainLength + 1];
  int dataLength = 0;
  if (!keys_.Unpack(body, bodyLength, head, data, sizeof data, &dataLength)) return false;
  SHandshakeReplyInfo reply;
  if (!ParseHandshakeReply(reinterpret_cast<const std::uint8_t*>(data), dataLength, &reply)) {
    QziLog(0, "[%d]handshake reply of %d bytes is too short", number_, dataLength);
    return false;
  }
  serverByte_ = reply.ServerByte;
  serverCode_ = reply.ServerCode;
  CopyText(serverText1_, sizeof serverText1_, reply.ServerText1);
  CopyText(serverText2_, sizeof serverText2_, reply.ServerText2);
  // Switching keys while another thread packs would give a package made with two sets of keys.
  CSectionGuard guard(sendLock_);
  ApplyHandshakeReply(cipherKind_, reply, &keys_);
  return true;
}

// Accepts a command of more than 8 characters whose field 3 is one of three function numbers. The
// upper limit leaves room for the terminator in buffers of kMaxLoginCommand, such as the one in
// Open. On success the command is stored for Open and for later calls of Reconnect.
bool CSpxSocket::CheckLoginCommand(const char* command) {
  const std::size_t length = command != nullptr ? std::strlen(command) : 0;
  const std::string function = LineField(command, 3);
  if (length <= 8 || length >= static_cast<std::size_t>(kMaxLoginCommand) ||
      (function != "6011" && function != "5501" && function != "61")) {
    QziLog(0, "[%d]szLoginCmd[%s] is not a Login Command.", number_, MaskSecretFields(command).c_str());
    return false;
  }
  // The two fields sent along in the handshake sit at 7 and 8 for function 61, and at 6 and 7 for
  // the other two.
  const int firstField = function == "61" ? 7 : 6;
  CopyText(loginField1_, sizeof loginField1_, LineField(command, firstField, 19));
  CopyText(loginField2_, sizeof loginField2_, LineField(command, firstField + 1, 19));
  CSectionGuard guard(settingsLock_);
  CopyText(loginCommand_, sizeof loginCommand_, command);
  return true;
}

int CSpxSocket::StartConnect() {
  CSectionGuard guard(threadLock_);
  if (GetState() != kStateStopped) return QZI_ALREADY_STARTED;
  // Made once and kept over stop and start, because AnswerAwaited uses the raw pointer from other
  // threads.
  if (!receiveWakeOwned_) {
    receiveWakeOwned_ = std::make_unique<qz::platform::WakeSignal>();
    receiveWake_.store(receiveWakeOwned_.get());
  }
  if (!receiveThread_) receiveThread_ = std::make_unique<CReceiveThread>(*this);
  if (!receiveThread_->Start()) {
    // The state is still stopped at this point, so the start can simply be tried again.
    receiveThread_.reset();
    return QZI_START_FAILED;
  }
  receiveThread_->Notify(CReceiveThread::kCommandIdle, 1000, false);
  SetState(kStateWaiting, false);
  return 0;
}

// The two bounded waits serve to log a slow stop; Join then waits as long as it takes. The line is
// closed after that, when the thread can no longer use it. The receive thread itself must not call
// this, as it would wait for its own end.
int CSpxSocket::StopConnect() {
  CSectionGuard guard(threadLock_);
  const int state = GetState();
  if (!IsLoggedInRange(state) || !receiveThread_) return QZI_STOP_FAILED;
  if (!receiveThread_->Notify(CReceiveThread::kCommandEnd, 1000, true) ||
      receiveThread_->WaitStopped(1000) != 0) {
    QziLog(0, "stop %s timeout", receiveThread_->GetName());
  }
  // The thread object is never deleted while its thread still runs.
  receiveThread_->Join();
  receiveThread_.reset();
  // The two can differ, since ConnectSlot withdraws lineFd_ while the base class may still hold a
  // socket.
  if (LineFd() >= 0 || IsOpen()) CloseLine();
  SetState(kStateStopped, false);
  return 0;
}

// Ends the connection but keeps the receive thread, idle, so that Open can follow without a new
// StartConnect. Returns 0 if the socket was started on entry and -1 otherwise; the line is dealt
// with in both cases.
int CSpxSocket::Close() {
  CSectionGuard threadGuard(threadLock_);
  const int state = GetState();
  if (receiveThread_) {
    // Taken by the receive thread: it closes a line it owns. The line is shut
    // down as well, so that a re-login in progress gives up at once.
    if (!receiveThread_->Notify(CReceiveThread::kCommandIdle, settings_.DefaultTimeoutMs + 1000, true)) {
      QziLog(0, "[%d]m_pReceiveThread->Notify(0) except", number_);
    }
  }
  // With the receive thread idle, no one else owns the line any more, unless
  // an Open runs on another thread (states 3 and 4): that one closes its own.
  const int now = GetState();
  if (now != kStateConnected && now != kStateHandshaken) {
    CloseLine();
  } else {
    ShutdownLine();
  }
  if (!IsLoggedInRange(state)) return -1;
  SetState(kStateWaiting, false);
  return 0;
}

// Moves the state from waiting through connected and handshaken to logged in; after a failure on
// the way the line is closed and the state is waiting again. `reply`, if given, must hold
// kReplyBufferSize characters. A result of 0 says that the server answered the login, not what it
// answered: the caller has to read `reply`.
int CSpxSocket::Open(const SServerAddrField& record, int protocolWord, const char* keyBlob, int keyLength,
                     const char* loginCommand, char* reply, qz::platform::Event* abort, int timeoutMs) {
  CSectionGuard threadGuard(threadLock_);
  if (!receiveThread_) return QZI_START_FAILED;
  const int entryState = GetState();
  // Open reads the login answer from the line itself, so the receive thread must first be taken
  // off it.
  if (entryState == kStateLoggedIn || entryState == kStateLost) Close();
  StateGuard stateGuard(*this);
  timeoutMs = EffectiveTimeout(timeoutMs);
  CloseLine();
  if (reply != nullptr) reply[0] = '\0';
  if (!CheckLoginCommand(loginCommand)) return QZI_BAD_ARGUMENT;
  keyLength_ = 0;
  keyBlob_.reset();
  identifier1_ = identifier2_ = 0;
  // A key length out of range does not stop the login; it goes on without a key blob and with both
  // identifiers 0.
  if (keyLength < 0 || keyLength > kMaxKeyBlob) {
    QziLog(0, "[%d]CA_KeySize[%d] is out of range, reset to 0.", number_, keyLength);
  } else if (keyBlob != nullptr && keyLength > 0) {
    keyBlob_ = std::make_unique<char[]>(static_cast<std::size_t>(keyLength));
    std::memcpy(keyBlob_.get(), keyBlob, static_cast<std::size_t>(keyLength));
    keyLength_ = keyLength;
    HandshakeIdsFromKeyBlob(reinterpret_cast<const std::uint8_t*>(keyBlob), keyLength, &identifier1_, &identifier2_);
  }
  // The low 16 bits select the protocol and the rest are option bits: 0x00010003 gives protocol 3
  // and options 0x00010000.
  protocolId_ = protocolWord & 0xFFFF;
  options_ = protocolWord & ~0xFFFF;
  bool framed = false;
  int cipher = 0;
  int compressed = 0;
  if (!DecodeProtocolId(protocolId_, &framed, &cipher, &compressed)) {
    QziLog(0, "[%d]不支持的通讯协议[%d]，reset to 0.", number_, protocolId_);
    // An unknown protocol is not refused but replaced by 0, an unframed line without cipher or
    // compression.
    protocolId_ = 0;
    framed = false;
    cipher = compressed = 0;
  }
  framed_ = framed;
  cipherKind_ = cipher;
  compressed_ = compressed;
  if (!SetServer(record)) return QZI_BAD_ARGUMENT;

  // Shared by the rounds of the loop below. If slot 0 connects but its handshake fails, the flags
  // are 0, 1, 1 and the next round goes on with slot 1. Each round gets the whole time-out again.
  int slotFlags[3] = {1, 1, 1};
  for (;;) {
    const int rc = ConnectServers(abort, nullptr, timeoutMs, slotFlags);
    if (rc != 0) {
      CloseLine();
      SetState(kStateWaiting, false);
      return rc;
    }
    SetState(kStateConnected, false);
    if (!framed_ || Handshake(timeoutMs)) break;
    CloseLine();
    SetState(kStateWaiting, false);
    if (slotFlags[0] == 0 && slotFlags[1] == 0 && slotFlags[2] == 0) return QZI_HANDSHAKE_FAILED;
  }
  // The handshake and the login exchange do not watch the abort event while they wait, so it is
  // looked at after each of them.
  auto aborted = [&]() { return abort != nullptr && abort->Wait(0) == qz::platform::WaitResult::kSignalled; };
  if (aborted()) {
    CloseLine();
    SetState(kStateWaiting, false);
    return QZI_ABORT_1;
  }
  SetState(kStateHandshaken, false);
  char command[kMaxLoginCommand];
  GetLoginCommand(command, sizeof command);
  char answer[kReplyBufferSize];
  if (!Exchange(command, answer, timeoutMs)) {
    CloseLine();
    SetState(kStateWaiting, false);
    return QZI_LOGIN_FAILED;
  }
  if (reply != nullptr) CopyText(reply, kReplyBufferSize, answer);
  if (aborted()) {
    CloseLine();
    SetState(kStateWaiting, false);
    return QZI_ABORT_1;
  }
  // The order matters: records of an earlier line go first, then the state admits requests, and
  // last the receive thread gets the line. Clearing after the Notify could throw away records that
  // have just arrived.
  dataQueue_.Clear();
  SetState(kStateLoggedIn, false);
  receiveThread_->Notify(CReceiveThread::kCommandReceive, timeoutMs, false);
  return 0;
}

// Looks for a slot that accepts a connection and closes it again, without handshake or login. The
// record is stored as by SetServer, and a slot that worked becomes the current one. Returns 0 or
// the code of the last slot tried.
int CSpxSocket::TestServer(const SServerAddrField& record, int timeoutMs) {
  CSectionGuard threadGuard(threadLock_);
  if (!receiveThread_) return QZI_START_FAILED;
  const int entryState = GetState();
  if (entryState == kStateLoggedIn || entryState == kStateLost) Close();
  StateGuard stateGuard(*this);
  timeoutMs = EffectiveTimeout(timeoutMs);
  CloseLine();
  if (!SetServer(record)) return QZI_BAD_ARGUMENT;
  SServerAddrField server;
  GetServer(&server);
  const bool proxy = server.ProxyType >= kProxySocks4 && server.ProxyType <= kProxyHttpAuth;
  int code = kSockConnectFailed;
  const int first = static_cast<int>(server.CurrentSlot % 3);
  for (int i = 0; i < 3; ++i) {
    const int slot = (first + i) % 3;
    if (server.Servers[slot].Host[0] == '\0') continue;
    const std::uint64_t start = qz::platform::MonotonicMs();
    bool probeAnswered = false;
    // Behind a proxy only the proxy has to reach the server, so an echo sent from here would prove
    // nothing.
    if (!proxy) {
      const int probe = CheckHostReachable(server.Servers[slot].Host);
      // Where the system allows no echo socket, the connect alone decides.
      probeAnswered = probe == 0;
      if (probe != 0 && probe != kSockCreateFailed) {
        code = probe;
        // The start time is taken anew for each slot, so the search stops when a single slot has
        // used more than the time-out. A negative time-out turns into a huge unsigned number and
        // does not stop it.
        if (qz::platform::MonotonicMs() - start > static_cast<std::uint64_t>(timeoutMs)) break;
        continue;
      }
    }
    code = ConnectSlot(slot, timeoutMs, /*alwaysTimed=*/true);
    if (code == kSockOk) {
      CSectionGuard guard(settingsLock_);
      server_.CurrentSlot = static_cast<std::uint32_t>(slot);
      break;
    }
    if (code == kSockSocksAuthFailed || code == kSockHttpAuthFailed) break;  // the same credentials at every slot
    // The host is known to be up, so whatever the connect reported, for example -31 for a
    // time-out, is given as refused, -30.
    if (probeAnswered && code != kSockOk) code = kSockRefused;
    if (qz::platform::MonotonicMs() - start > static_cast<std::uint64_t>(timeoutMs)) break;
  }
  CloseLine();
  return code;
}

// ---- requests ---------------------------------------------------------------

void CSpxSocket::PrepareRequest(const char* text, char* out, int outSize) {
  // The fields are read as a field list would store them, and the line is
  // joined again with field 5 replaced, in one pass without the list.
  const std::string key1 = StripBlanks(ListField(text, 1).str().substr(0, 99));
  const std::string key2 = StripBlanks(ListField(text, 2).str().substr(0, 99));
  // A nonzero field 3 marks a new request, whose key replaces the old one and drops any fetch key.
  // With zero the line is a fetch: its key is kept beside that of the request, and CheckReply
  // accepts either. The caller holds exchangeLock_, which guards these keys.
  if (ParseDecimal(ListField(text, 3).str().c_str()) != 0) {
    CopyText(key1_, sizeof key1_, key1);
    CopyText(key2_, sizeof key2_, key2);
    hasKey_ = true;
    fetchKey1_[0] = fetchKey2_[0] = '\0';
    hasFetchKey_ = false;
  } else {
    CopyText(fetchKey1_, sizeof fetchKey1_, key1);
    CopyText(fetchKey2_, sizeof fetchKey2_, key2);
    hasFetchKey_ = true;
  }
  // Field 5 carries the login value text, keeping what follows a second "#"
  // of the caller's own "#...#..." form.
  std::string loginValue;
  {
    CSectionGuard guard(settingsLock_);
    loginValue = loginValue_;
  }
  const std::string field5 = ListField(text, 5).str();
  std::string value = loginValue;
  // With a login value of "#x" and a field 5 of "#a#b", the tail from the second "#" is "#b" and
  // the field becomes "#x#b", cut to 19 characters. If either text has no "#", or field 5 has no
  // second one, the login value replaces the field as a whole.
  const std::size_t hash = field5.substr(0, 19).find('#');
  if (hash != std::string::npos && loginValue.find('#') != std::string::npos) {
    const std::string tail = field5.substr(hash);
    const std::size_t second = tail.size() > 2 ? tail.find('#', 1) : std::string::npos;
    if (second != std::string::npos) value = (loginValue + tail.substr(second)).substr(0, 19);
  }
  // Joined again as it stands (an empty field travels as a blank).
  JoinListReplacing(text, 5, value.c_str(), out, static_cast<std::size_t>(outSize));
}

// Compares fields 1 and 2 of the answer with the keys PrepareRequest kept. Before the first
// request there is nothing to compare with, so any answer passes.
bool CSpxSocket::CheckReply(const char* answer) {
  CSectionGuard guard(exchangeLock_);
  if (!hasKey_) return true;
  const std::string a1 = LineField(answer, 1, 99);
  const std::string a2 = LineField(answer, 2, 99);
  if (a1 == kAnyReplyKey1 && a2 == kAnyReplyKey2) return true;
  const bool matchesKey = a1 == key1_ && a2 == key2_;
  if (hasFetchKey_) return matchesKey || (a1 == fetchKey1_ && a2 == fetchKey2_);
  return matchesKey;
}

// With a request numbered 10 and a fetch numbered 12, answers tagged 10, 12 or 0 go on to the key
// check and one tagged 9 is dropped, unless its fields 1 and 2 hold the values every request
// accepts. Unframed lines have no number to test, so the keys alone decide.
bool CSpxSocket::AcceptAnswer(std::uint32_t tag, const char* answer, std::uint32_t expected1,
                              std::uint32_t expected2) {
  // On a framed line every answer carries the sequence word of the request it
  // answers (or 0): an answer to an earlier request that arrives late is told
  // apart by it, even when its fields 1 and 2 are the same.
  if (framed_ && tag != 0 && tag != expected1 && tag != expected2) {
    if (LineField(answer, 1, 99) != kAnyReplyKey1 || LineField(answer, 2, 99) != kAnyReplyKey2) return false;
  }
  return CheckReply(answer);
}

// Returns the bytes put on the line, 0 for an empty text, or -1. It does not wait for an answer;
// Request does that.
int CSpxSocket::SendData(const char* text) {
  if (LineFd() < 0 || GetState() != kStateLoggedIn) {
    g_sendFailures.fetch_add(1);
    QziLog(0, "[%d]SendData on Closed Socket", number_);
    return -1;
  }
  if (text == nullptr || text[0] == '\0') return 0;
  if (!framed_) {
    CSectionGuard guard(sendLock_);
    return SendBuffer(text, static_cast<int>(std::strlen(text)));
  }
  char line[kMaxPlainLength + 1];
  {
    // Needed for callers that come here directly; Request already holds this lock. PrepareRequest
    // changes the keys by which answers are checked.
    CSectionGuard guard(exchangeLock_);
    PrepareRequest(text, line, sizeof line);
  }
  std::uint32_t sequence = 0;
  const int rc = PackAndSend(kPackageClientData, line, static_cast<int>(std::strlen(line)), &sequence);
  // Stored after a successful send only, so Request does not wait for the answer to a package that
  // never left.
  if (rc > 0) lastSequence_.store(sequence);
  return rc;
}

// Sends one line and reads its answer on the calling thread, past the queue. This is for the
// login, when nothing else reads the line. `reply` must hold kReplyBufferSize characters.
bool CSpxSocket::Exchange(const char* request, char* reply, int timeoutMs) {
  reply[0] = '\0';
  if (!framed_) {
    {
      CSectionGuard guard(sendLock_);
      if (SendBuffer(request, static_cast<int>(std::strlen(request))) <= 0) return false;
    }
    // Without frames no length is announced, so what a single read brings counts as the answer.
    const int n = ReceiveSome(reply, kReplyBufferSize - 1, timeoutMs);
    if (n <= 0) return false;
    reply[n] = '\0';
    return true;
  }
  char line[kMaxPlainLength + 1];
  {
    CSectionGuard guard(exchangeLock_);
    PrepareRequest(request, line, sizeof line);
  }
  std::uint32_t sequence = 0;
  if (PackAndSend(kPackageClientData, line, static_cast<int>(std::strlen(line)), &sequence) <= 0) return false;
  lastSequence_.store(sequence);
  SPackageHeadField head;
  std::uint8_t body[kMaxBodyLength];
  int bodyLength = 0;
  if (!ReceivePackage(&head, body, sizeof body, &bodyLength, timeoutMs)) return false;
  if (head.Type != kPackageServerData || (head.Sequence != sequence && head.Sequence != 0)) {
    QziLog(0, "[%d]login answer of type %d with sequence %u, expected %u", number_, head.Type, head.Sequence,
           sequence);
    return false;
  }
  int dataLength = 0;
  if (bodyLength == 0) return false;
  if (!keys_.Unpack(body, bodyLength, head, reply, kReplyBufferSize, &dataLength)) return false;
  // Refuses an empty answer and one with a zero byte inside, whose text would end before its data
  // does.
  return dataLength > 0 && static_cast<int>(std::strlen(reply)) == dataLength;
}

// A nonzero function sends the text as a new request. Function 0 fetches: it takes a record
// already in the queue and sends only when there is none. exchangeLock_ is held until the end, so
// a second caller waits its turn and its time-out starts counting after that.
int CSpxSocket::Request(int function, const char* text, char* reply, int replySize, qz::platform::Event* abort,
                        int timeoutMs) {
  CSectionGuard exchange(exchangeLock_);
  timeoutMs = EffectiveTimeout(timeoutMs);
  if (reply != nullptr && replySize > 0) reply[0] = '\0';
  const std::uint64_t start = qz::platform::MonotonicMs();
  bool sent = false;
  std::uint32_t expected1 = 0;
  std::uint32_t expected2 = 0;
  auto send = [&]() -> int {
    if (GetState() != kStateLoggedIn) return QZI_NOT_CONNECTED;
    if (SendData(text) < 1) return QZI_SEND_ERROR;
    sent = true;
    AnswerAwaited(function != 0);
    const std::uint32_t sequence = lastSequence_.load();
    if (function != 0) {
      // A new request makes the number of the last fetch worthless, while a fetch leaves that of
      // its request in place, since records of it may still arrive.
      requestSequence_ = sequence;
      fetchSequence_ = 0;
    } else {
      fetchSequence_ = sequence;
    }
    return 0;
  };
  if (function != 0) {
    // What is left in the queue belongs to earlier requests and would otherwise be taken for the
    // first answer.
    dataQueue_.Clear();
    if (const int rc = send(); rc != 0) return rc;
  } else if (dataQueue_.GetCount() == 0) {
    if (const int rc = send(); rc != 0) return rc;
  }
  for (;;) {
    // A fetch may also take a record still on its way for the request itself.
    expected1 = function != 0 ? requestSequence_ : fetchSequence_;
    expected2 = requestSequence_;
    std::int64_t left = -1;
    if (timeoutMs >= 0) {
      left = timeoutMs - static_cast<std::int64_t>(qz::platform::MonotonicMs() - start);
      // Held at 0 because a negative value stands for no limit: with 3000 ms allowed and 3200
      // spent, -200 would be taken for an endless wait.
      if (left < 0) left = 0;
    }
    std::uint32_t tag = 0;
    int length = 0;
    // The not-logged-in event is announced (SetState wakes the queue); only a
    // caller's own abort event needs looking at while waiting.
    const int rc = dataQueue_.PopLine(&tag, reply, replySize, &length, abort, &notLoggedIn_, left, abort == nullptr);
    if (rc == CCmdQueue::kAbort1) return QZI_ABORT_1;
    // The second event is notLoggedIn_, so the line was lost or closed while the answer was
    // awaited.
    if (rc == CCmdQueue::kAbort2) return QZI_RECEIVE_ERROR;
    if (rc != CCmdQueue::kOk) return QZI_TIMEOUT;
    if (AcceptAnswer(tag, reply, expected1, expected2)) return 0;
    // A late answer may be a login answer with its token.
    QziLog(0, "[%d]丢弃一个序号不对的应答包[%s]", number_, MaskSecretFields(reply).c_str());
    if (reply != nullptr && replySize > 0) reply[0] = '\0';
    // The fetch began with a queued record and so sent nothing. If that record was refused and the
    // queue is empty now, no answer is on order, and it has to send after all.
    if (function == 0 && !sent && dataQueue_.GetCount() == 0) {
      if (const int rc2 = send(); rc2 != 0) return rc2;
    }
  }
}

void CSpxSocket::AnswerAwaited(bool pushesFollow) {
  // The answer comes through the receive thread: woken now when it sleeps,
  // it watches the line while the front works. A request (not a fetch) may
  // also bring pushes.
  if (lineSpin_.Expect() && receiverAsleep_.load()) {
    if (qz::platform::WakeSignal* wake = receiveWake_.load()) wake->Raise();
  }
  if (pushesFollow && settings_.PushQueue != nullptr) settings_.PushQueue->Expect();
}

// Makes a single attempt on the next slot. On false the line is closed and the state stays lost,
// so the caller can try again. The forced report tells the callback of each attempt, even when the
// state was lost before.
bool CSpxSocket::Reconnect() {
  SetState(kStateLost, true);
  // True once a close or stop has left a command for the receive thread. It is asked after each
  // network step, so that the login is not completed against the caller's wish.
  auto interrupted = [this]() { return receiveThread_ && receiveThread_->CommandPending(); };
  int slot;
  {
    CSectionGuard guard(settingsLock_);
    // Moved on before the attempt, so repeated calls go round the slots, 0, 1, 2 and 0 again; one
    // without a host fails at once.
    server_.CurrentSlot = (server_.CurrentSlot + 1) % 3;
    slot = static_cast<int>(server_.CurrentSlot);
  }
  // Bounded, unlike a blocking connect, so that a close or stop never waits
  // for the network.
  const int rc = ConnectSlot(slot, settings_.DefaultTimeoutMs, /*alwaysTimed=*/true);
  if (rc != kSockOk || interrupted()) {
    CloseLine();
    return false;
  }
  if (framed_ && (!Handshake(settings_.DefaultTimeoutMs) || interrupted())) {
    CloseLine();
    return false;
  }
  std::string command;
  {
    CSectionGuard guard(settingsLock_);
    command = loginCommand_;
    CSList fields;
    fields.Parse(loginCommand_, '|');
    // A login command of this form is repeated with the relogin token instead. The changed command
    // is stored, so this test no longer holds at the next call and the stored line is sent as it
    // is.
    if (StripBlanks(fields.GetAt(11)) == "3" && StripBlanks(fields.GetAt(14)) == "2") {
      fields.SetAt(14, "9");
      fields.SetAt(22, reloginToken_);
      char changed[kMaxLoginCommand];
      // If the list cannot be joined again, the command goes out unchanged.
      if (fields.GetBuff(changed, false) > 0) {
        command = changed;
        CopyText(loginCommand_, sizeof loginCommand_, command);
      }
    }
  }
  char answer[kReplyBufferSize];
  // Unlike Open, which leaves judging the answer to its caller, this login counts only with "Y" in
  // field 3, as nobody else reads the answer.
  if (!Exchange(command.c_str(), answer, settings_.DefaultTimeoutMs) || interrupted() ||
      LineField(answer, 3) != "Y") {
    QziLog(0, "[%d]re-login failed: [%s]", number_, MaskSecretFields(answer).c_str());
    CloseLine();
    return false;
  }
  // Cleared before the state changes, so that a fetch admitted by the new state does not take a
  // record of the lost line.
  dataQueue_.Clear();
  SetState(kStateLoggedIn, false);
  return true;
}
