/*
 * Keeps one process-wide library state and turns the plain functions into calls on numbered
 * connections, a shared push queue, an optional push thread and the extension libraries.
 * Initialisation fills the state and makes the connections under the mutex, then loads the
 * extensions under a second lock. Per-connection calls copy a shared pointer under the mutex and
 * work on it after unlocking, so a long wait does not hold the mutex and a clean-up meanwhile
 * cannot destroy the object. Pushes reach the program through the push thread if a callback was
 * given, otherwise through QZI_ReceivePushData_B2C.
 */
#include "comm/qzi_api.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "comm/cmd_queue.h"
#include "comm/des.h"
#include "comm/ext_dll_manager.h"
#include "comm/local_address.h"
#include "comm/push_text.h"
#include "comm/push_thread.h"
#include "comm/qzi_log.h"
#include "comm/spx_socket.h"
#include "runtime/platform/files.h"
#include "runtime/platform/message_box.h"
#include "runtime/platform/net.h"
#include "runtime/platform/thread.h"
#include "runtime/text_utils.h"

namespace {

constexpr int kMaxConnections = 512;

struct Library {
  qz::platform::Mutex mutex;  // guards everything below
  bool initialised = false;
  bool netStarted = false;  // the system's socket library started by the init
  SInitOptionsField options{};
  int count = 0;
  std::shared_ptr<CSpxSocket> connections[kMaxConnections];
  std::shared_ptr<CCmdQueue> pushQueue;  // shared with the connections
  // Holds a bare pointer to the push queue, so it must have ended before the last reference to the
  // queue goes.
  std::unique_ptr<CPushThread> pushThread;
  char mac[22] = {};
  char ip[20] = {};
  int tickMs = 1000;
  int queueWaitMs = 0;
  std::string extFolder;  // "" : the host program's folder

  // The extension libraries, under their own lock: they call back into the
  // push queue (which takes the mutex above) from Init and Start.
  qz::platform::Mutex extMutex;
  std::unique_ptr<CExtDllManager> extDlls QZ_GUARDED_BY(extMutex);
};

// The first caller constructs the static, and the language makes concurrent first callers wait for
// that.
Library& Lib() {
  static Library library;
  return library;
}

struct Locked {
  Locked() { Lib().mutex.Lock(); }
  ~Locked() { Lib().mutex.Unlock(); }
};

// The connection of a number, held for the duration of the call.
int Find(int connection, std::shared_ptr<CSpxSocket>* out, int rangeCode = QZI_BAD_CONNECTION_NUMBER) {
  Locked lock;
  Library& lib = Lib();
  if (!lib.initialised) return QZI_NOT_INITIALISED;
  // With four connections 0..3 pass, while 4 gives -14 to start and stop and -100 to the other
  // callers.
  if (connection < 0 || connection >= lib.count) return rangeCode;
  *out = lib.connections[connection];
  return *out ? 0 : QZI_NOT_INITIALISED;
}

// Replaces only -2: with a default of 5000, -2 becomes 5000, while -1 and 250 pass unchanged. It
// takes the mutex itself, so callers use it outside their own Locked scope.
int Timeout(int timeoutMs) {
  if (timeoutMs != -2) return timeoutMs;
  Locked lock;
  return Lib().options.DefaultTimeout;
}

// The push function handed to the extension libraries: the text, a zero byte
// and the connection number, waiting for room without limit.
int ExtPush(int connection, const char* text, int length) {
  if (text == nullptr || length < 0) return QZI_BAD_ARGUMENT;
  std::shared_ptr<CCmdQueue> queue;  // kept alive while the push waits
  {
    // The lock covers only the copy. QZI_ReceivePushData_B2C needs this mutex to reach the queue,
    // so waiting for room while holding it would block the reader that makes the room.
    Locked lock;
    queue = Lib().pushQueue;
  }
  if (!queue) return QZI_FAIL;
  char entry[kPushEntryMax];
  // Longer text is cut to kPushTextMax, not refused.
  const int n = length < kPushTextMax ? length : kPushTextMax;
  std::memcpy(entry, text, static_cast<std::size_t>(n));
  entry[n] = '\0';
  const auto number = static_cast<std::uint32_t>(connection);
  // The lowest byte goes first whatever the host's byte order: connection 258 is stored as 2, 1,
  // 0, 0.
  for (int i = 0; i < 4; ++i) entry[n + 1 + i] = static_cast<char>((number >> (8 * i)) & 0xFF);
  const int rc = queue->Push(0, entry, n + 5, nullptr, nullptr, -1);
  return rc == CCmdQueue::kOk ? 0 : rc;
}

void ExtLog(const char* text) {
  // Passed as an argument, so a percent sign in the text is not taken for a format.
  if (text != nullptr) QziLog(0, "%s", text);
}

// Lock order is extMutex first, then the main mutex, because extension code running under extMutex
// may push. The folder is therefore copied and the main mutex released before extMutex is taken;
// nesting them the other way round could deadlock.
void LoadExtensions(Library& lib) {
  std::string folder;
  {
    Locked lock;
    folder = lib.extFolder.empty() ? qz::platform::FilesProgramFolder() : lib.extFolder;
  }
  qz::platform::MutexHold hold(lib.extMutex);  // by scope: the loading may throw
  lib.extDlls = std::make_unique<CExtDllManager>(&ExtPush, &ExtLog);
  lib.extDlls->Load(folder);
}

void ReleaseExtensions(Library& lib) {
  qz::platform::MutexHold hold(lib.extMutex);
  try {
    if (lib.extDlls) lib.extDlls->CleanUp();
  } catch (...) {
    QziLog(0, "QZI_CleanUp_B2C exception");
  }
  // Reached after an exception too, so the manager is dropped either way.
  lib.extDlls.reset();
}

// Extensions go first, while the push queue is still there for their last pushes. The other
// objects are moved to locals under the mutex and destroyed after it is released: the push
// thread's destructor joins, and a callback still running there may itself need the mutex.
void ReleaseAll(Library& lib) {
  ReleaseExtensions(lib);
  std::shared_ptr<CSpxSocket> connections[kMaxConnections];
  std::unique_ptr<CPushThread> pushThread;
  std::shared_ptr<CCmdQueue> pushQueue;
  {
    Locked lock;
    // Empties the whole table rather than the first count slots, because an initialisation that
    // threw halfway leaves filled slots with count still 0.
    for (int i = 0; i < kMaxConnections; ++i) connections[i] = std::move(lib.connections[i]);
    pushThread = std::move(lib.pushThread);
    pushQueue = std::move(lib.pushQueue);
    lib.initialised = false;
    lib.count = 0;
  }
  if (lib.netStarted) {
    netCleanup();
    lib.netStarted = false;
  }
  try {
    // A call still working on a connection holds its own reference, so that object ends with the
    // call.
    for (auto& connection : connections) connection.reset();
    // Joined before the queue reference below is given up, since the thread reads the queue
    // through a bare pointer.
    pushThread.reset();
    pushQueue.reset();
    DesDone();
  } catch (...) {
    QziLog(0, "QZI_CleanUp_B2C exception");
  }
}

}  // namespace

void QziSetExtensionFolder(const char* folder) {
  Locked lock;
  Lib().extFolder = folder != nullptr ? folder : "";
}

void QziSetConnectionTiming(int tickMs, int queueWaitMs) {
  Locked lock;
  Lib().tickMs = tickMs > 0 ? tickMs : 1000;
  Lib().queueWaitMs = queueWaitMs > 0 ? queueWaitMs : 0;
}

int QZI_InitSystem_B2C(const SInitOptionsField* options) {
  if (options == nullptr || options->Size < 100 || options->Size > 724 || options->ConnectionCount < 1 ||
      options->ConnectionCount > kMaxConnections) {
    return QZI_BAD_ARGUMENT;
  }
  Library& lib = Lib();
  SConnectionSettings settings;
  {
    Locked lock;
    if (lib.initialised) return QZI_ALREADY_INITIALISED;
    // Windows Sockets 2.2 must be there; without it nothing can connect.
    const NetStartup net = netStartup();
    // Nothing has been stored at this point, so a failure leaves the state as it was and a later
    // call can try again.
    if (net != NetStartup::kOk) {
      qz::platform::ShowErrorMessage("Error", net == NetStartup::kUnavailable
                                                  ? " Could not find high enough version of WinSock"
                                                  : "Could not find the correct version of WinSock");
      return QZI_INIT_ERROR;
    }
    lib.netStarted = true;
    DesInit(kDesStandardMode);
    // Later calls read this copy, so the caller's block need not outlive the call.
    lib.options = *options;
    SInitOptionsField& o = lib.options;
    o.HandshakeText1[29] = '\0';
    o.HandshakeText2[29] = '\0';
    if (o.LogLevel < 0) o.LogLevel = 0;
    // The three values work only together: interval 30, wait 0 and tolerance 3 become 0, 0, 0,
    // which HeartbeatTick treats as switched off.
    if (o.HeartbeatInterval < 1 || o.HeartbeatAnswerWait < 1 || o.HeartbeatTolerance < 1) {
      o.HeartbeatInterval = o.HeartbeatAnswerWait = o.HeartbeatTolerance = 0;
    }
    // Comes before the address discovery and the making of connections, so that their log lines
    // already reach the caller's callback.
    QziLogSetup(o.LogCallback, o.LogLevel);
    const SLocalAddresses local = DiscoverLocalAddresses();
    SafeStrNCopy(lib.mac, local.Mac.c_str(), sizeof lib.mac);
    SafeStrNCopy(lib.ip, local.Ip.c_str(), sizeof lib.ip);
    lib.pushQueue = std::make_shared<CCmdQueue>("推送队列", -o.PushQueueSize);
    settings.DefaultTimeoutMs = o.DefaultTimeout;
    settings.HeartbeatInterval = o.HeartbeatInterval;
    settings.HeartbeatAnswerWait = o.HeartbeatAnswerWait;
    settings.HeartbeatTolerance = o.HeartbeatTolerance;
    settings.TickMs = lib.tickMs;
    settings.QueueWaitMs = lib.queueWaitMs;
    settings.DataQueueSize = o.DataQueueSize;
    settings.PushSwitch = o.PushSwitch != 0;
    settings.PushQueue = lib.pushQueue;
    settings.StatusCallback = o.StatusCallback;
    std::memcpy(settings.HandshakeText1, o.HandshakeText1, sizeof settings.HandshakeText1);
    std::memcpy(settings.HandshakeText2, o.HandshakeText2, sizeof settings.HandshakeText2);
    std::memcpy(settings.MacAddress, lib.mac, sizeof settings.MacAddress);
    std::memcpy(settings.IpAddress, lib.ip, sizeof settings.IpAddress);
    for (int i = 0; i < o.ConnectionCount; ++i) lib.connections[i] = std::make_shared<CSpxSocket>(i, settings);
    lib.count = o.ConnectionCount;
    // Set last, so if making a connection throws, the library still counts as not initialised.
    lib.initialised = true;
  }
  // Needs the mutex released and the push queue in place, because an extension may push while it
  // is being loaded.
  LoadExtensions(lib);
  return 0;
}

int QZI_CleanUp_B2C() {
  ReleaseAll(Lib());
  return 0;
}

int QZI_StartConnect_B2C(int connection) {
  std::shared_ptr<CSpxSocket> c;
  if (const int rc = Find(connection, &c, QZI_BAD_ARGUMENT); rc != 0) return rc;
  const int rc = c->StartConnect();
  // A connection that already runs is left running.
  if (rc != 0 && rc != QZI_ALREADY_STARTED) c->StopConnect();
  // The caller gets the code of the failed start; the result of the roll-back is dropped.
  return rc;
}

int QZI_StopConnect_B2C(int connection) {
  std::shared_ptr<CSpxSocket> c;
  if (const int rc = Find(connection, &c, QZI_BAD_ARGUMENT); rc != 0) return rc;
  return c->StopConnect();
}

int QZI_Open_B2C(int connection, const SServerAddrField* server, int protocolWord, const char* keyBlob,
                 int keyLength, const char* loginCommand, char* reply, QziEvent* abort, int timeoutMs) {
  std::shared_ptr<CSpxSocket> c;
  if (const int rc = Find(connection, &c); rc != 0) return rc;
  if (server == nullptr || loginCommand == nullptr) return QZI_BAD_ARGUMENT;
  return c->Open(*server, protocolWord, keyBlob, keyLength, loginCommand, reply, abort, Timeout(timeoutMs));
}

int QZI_Close_B2C(int connection) {
  std::shared_ptr<CSpxSocket> c;
  if (const int rc = Find(connection, &c); rc != 0) return rc;
  return c->Close();
}

int QZI_TestServer_B2C(int connection, const SServerAddrField* server, int timeoutMs) {
  std::shared_ptr<CSpxSocket> c;
  if (const int rc = Find(connection, &c); rc != 0) return rc;
  if (server == nullptr) return QZI_BAD_ARGUMENT;
  return c->TestServer(*server, Timeout(timeoutMs));
}

int QZI_SendToServer_B2C(int connection, int function, const char* request, char* reply, QziEvent* abort,
                         int timeoutMs) {
  std::shared_ptr<CSpxSocket> c;
  if (const int rc = Find(connection, &c); rc != 0) return rc;
  if (request == nullptr) return QZI_BAD_ARGUMENT;
  if (function == -1) {
    if (reply != nullptr) reply[0] = '\0';
    // With pushes switched off the text is dropped and the call still reports success.
    if (!c->Settings().PushSwitch || c->Settings().PushQueue == nullptr) return 0;
    char entry[kPushEntryMax];
    // The search for the terminator ends at kPushTextMax, so longer text is cut. The text "abc"
    // makes an entry of 3 + 5 = 8 bytes.
    int length = static_cast<int>(strnlen(request, kPushTextMax));
    std::memcpy(entry, request, static_cast<std::size_t>(length));
    entry[length] = '\0';
    const auto number = static_cast<std::uint32_t>(connection);
    for (int i = 0; i < 4; ++i) entry[length + 1 + i] = static_cast<char>((number >> (8 * i)) & 0xFF);
    // Unlike in ExtPush, the wait for room takes the caller's time-out and abort event, with the
    // connection's NotLoggedIn event as a second way out.
    return c->Settings().PushQueue->Push(0, entry, length + 5, abort, &c->NotLoggedIn(), Timeout(timeoutMs));
  }
  // The reply's size is not a parameter: the caller's buffer is taken to hold kReplyBufferSize
  // bytes.
  return c->Request(function, request, reply, CSpxSocket::kReplyBufferSize, abort, Timeout(timeoutMs));
}

int QZI_ReceivePushData_B2C(int* connection, char* buffer, int* length, QziEvent* abort, int timeoutMs) {
  std::shared_ptr<CCmdQueue> queue;
  bool callbackSet = false;
  {
    Locked lock;
    queue = Lib().pushQueue;
    callbackSet = Lib().options.PushCallback != nullptr;
  }
  if (queue == nullptr) return QZI_FAIL;
  if (callbackSet) {
    // Slows down a caller that polls in a loop although the pushes go to the callback.
    qz::platform::SleepMs(10);
    return QZI_PUSH_CALLBACK_SET;
  }
  char entry[CCmdQueue::kMaxEntryBytes + 1];
  std::uint32_t tag = 0;
  int entryLength = 0;
  const int rc = queue->Pop(&tag, entry, sizeof entry, &entryLength, abort, nullptr, Timeout(timeoutMs));
  // Only the queue's time-out code is translated; other failures, such as an abort, keep the
  // queue's own code.
  if (rc != CCmdQueue::kOk) return rc == CCmdQueue::kTimeout ? QZI_TIMEOUT : rc;
  int textLength = 0;
  int number = 0;
  // A 12-byte entry carries 7 bytes of text. One shorter than 5 bytes cannot hold the zero byte
  // and the number, and is reported as empty text of connection 0.
  if (entryLength >= 5) {
    textLength = entryLength - 5;
    number = PushEntryConnection(entry, entryLength);
  }
  // The entry has already left the queue, so whatever the caller declines with a null pointer is
  // lost. A buffer needs room for the text plus its terminator.
  if (buffer != nullptr) {
    std::memcpy(buffer, entry, static_cast<std::size_t>(textLength));
    buffer[textLength] = '\0';
  }
  if (connection != nullptr) *connection = number;
  if (length != nullptr) *length = textLength;
  return 0;
}

int QZI_GetConnectStatus(int connection) {
  std::shared_ptr<CSpxSocket> c;
  if (Find(connection, &c) != 0) return 0;
  return c->GetState();
}

int QZI_GetMacAddress_M(char* buffer) {
  Locked lock;
  // Copies the whole field however short the text is, so the buffer must hold 22 bytes.
  if (buffer != nullptr) std::memcpy(buffer, Lib().mac, sizeof Lib().mac);
  return 0;
}

int QZI_GetIPAddress_M(char* buffer) {
  Locked lock;
  // Copies the whole field here too: 20 bytes.
  if (buffer != nullptr) std::memcpy(buffer, Lib().ip, sizeof Lib().ip);
  return 0;
}

int QZI_SetLoginValue(int connection, const char* text) {
  std::shared_ptr<CSpxSocket> c;
  if (const int rc = Find(connection, &c); rc != 0) return rc;
  c->SetLoginValue(text);
  return 0;
}

int QZI_SetInitKey(int connection, const std::uint8_t* key24) {
  std::shared_ptr<CSpxSocket> c;
  if (const int rc = Find(connection, &c); rc != 0) return rc;
  c->SetInitKey(key24);
  return 0;
}

int QZI_SetReloginToken(int connection, const char* text) {
  std::shared_ptr<CSpxSocket> c;
  if (const int rc = Find(connection, &c); rc != 0) return rc;
  c->SetReloginToken(text);
  return 0;
}

int QZI_Start_PushThread_B2C() {
  Locked lock;
  Library& lib = Lib();
  if (!lib.initialised) return QZI_NOT_INITIALISED;
  // Having nothing to start counts as success, be it that pushes are off, no callback is set or
  // the thread already exists.
  if (lib.options.PushSwitch == 0 || lib.options.PushCallback == nullptr || lib.pushThread) return 0;
  lib.pushThread = std::make_unique<CPushThread>(lib.pushQueue.get(), lib.options.PushCallback, true);
  if (!lib.pushThread->Start()) {
    lib.pushThread.reset();
    return QZI_START_FAILED;
  }
  return 0;
}

int QZI_Stop_PushThread_B2C() {
  std::unique_ptr<CPushThread> thread;
  {
    Locked lock;
    // Taken out under the mutex but stopped after it, because Stop joins and the push callback may
    // be waiting for this mutex. A second call finds null and does nothing.
    thread = std::move(Lib().pushThread);
  }
  if (thread) thread->Stop();
  return 0;
}

int QZI_Start_ExtDllManager_B2C() {
  Library& lib = Lib();
  qz::platform::MutexHold hold(lib.extMutex);
  if (lib.extDlls) lib.extDlls->Start();
  return 0;
}

int QZI_Stop_ExtDllManager_B2C() {
  Library& lib = Lib();
  qz::platform::MutexHold hold(lib.extMutex);
  if (lib.extDlls) lib.extDlls->Stop();
  return 0;
}

int QZI_Start_B2C() {
  int count = 0;
  {
    Locked lock;
    if (!Lib().initialised) return QZI_NOT_INITIALISED;
    count = Lib().count;
  }
  for (int i = 0; i < count; ++i) {
    const int rc = QZI_StartConnect_B2C(i);
    // Any non-zero code, including -21 for a connection that already runs, stops everything again
    // and is returned.
    if (rc != 0) {
      QZI_Stop_B2C();
      return rc;
    }
  }
  if (const int rc = QZI_Start_PushThread_B2C(); rc != 0) return rc;
  return QZI_Start_ExtDllManager_B2C();
}

// Carries on after a failure and returns the last non-zero code: if connection 1 gives -19 and
// connection 3 gives -2, the result is -2.
int QZI_Stop_B2C() {
  int count = 0;
  {
    Locked lock;
    count = Lib().count;
  }
  int result = 0;
  for (int i = 0; i < count; ++i) {
    std::shared_ptr<CSpxSocket> c;
    if (Find(i, &c) != 0) continue;
    if (c->GetState() == kStateStopped) continue;
    if (const int rc = c->StopConnect(); rc != 0) result = rc;
  }
  // Stopped after the connections, so pushes that arrive while they close can still be delivered.
  QZI_Stop_PushThread_B2C();
  QZI_Stop_ExtDllManager_B2C();
  qz::platform::SleepMs(100);
  return result;
}

int QZI_Kill_B2C() { return QZI_Stop_B2C(); }
