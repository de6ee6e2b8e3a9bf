#pragma once
// One session of the simulated front: the server side of one accepted
// connection, on its own thread. It answers the handshake, the login command
// and every request from the scenario, answers the client's heartbeats and
// can send its own. Tests steer it through the controls below, which are
// carried out on the session's thread in the order given.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "comm/handshake.h"
#include "comm/package_framer.h"
#include "comm/package_keys.h"
#include "runtime/platform/net.h"
#include "runtime/platform/sync.h"
#include "runtime/platform/thread.h"
#include "runtime/platform/wake_poll.h"
#include "tools/simfront/sim_scenario.h"

namespace simfront {

class Front;

// What the front spent on one request: from the moment the bytes that
// completed it were read to the last package sent for it (its answer and the
// pushes its handler made), with the sizes of those packages on the wire.
// Benchmarks charge this time to the front, not to the library.
struct FrontStamp {
  int Session = 0;
  int Function = 0;
  std::uint64_t Ns = 0;
  int InBytes = 0;            // the request's package
  std::vector<int> OutBytes;  // the packages sent for it, in order
};

class Session {
 public:
  Session(int number, NetHandle handle, const Scenario& scenario, Front& front, bool silent = false);
  ~Session();  // drops the connection and waits for the thread
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Sends a pushed line ("B|flow|seq|15xxx|...") as one data package.
  void Push(const std::string& line);
  // Sends one data package of any bytes (zero bytes included).
  void SendData(const std::string& bytes, std::uint32_t sequence = 0);
  // Closes the connection.
  void Drop();
  // A silent session answers nothing: no handshake, request or heartbeat.
  void SetSilent(bool silent);
  // Sends a package header that fails its check.
  void SendMalformed();

  int Number() const { return number_; }
  bool Ended() const { return ended_.load(); }
  // A login command was answered (set just before the answer leaves).
  bool LoggedIn() const { return loggedIn_.load(); }
  int HeartbeatsReceived() const { return heartbeats_.load(); }
  int HeartbeatAnswersReceived() const { return heartbeatAnswers_.load(); }
  // The client's handshake request (valid once HandshakeDone()).
  bool HandshakeDone() const { return handshaken_.load(); }
  // The client's handshake request has come (answered or not).
  bool HelloReceived() const { return helloReceived_.load(); }
  SHandshakeRequestInfo Hello() const;
  // CPU time the session's thread had used when it last closed a stamp.
  std::uint64_t CpuNs() const { return cpuNs_.load(); }

 private:
  struct Delayed {
    std::uint64_t dueMs;
    std::string line;
    std::uint32_t sequence;
  };
  static void Entry(void* self);
  void Run();
  // Carries out action on the session's thread, or sends push (when action
  // is empty), in the order given.
  void Control(std::function<void()> action, std::string push = std::string());
  bool ReadSome();
  void OnPackage(const SReceivedPackage& package, const char* data);
  void OnHandshake(const char* data, int length, std::uint32_t sequence);
  void OnRequest(const char* data, int length, std::uint32_t sequence);
  void Answer(const std::string& line, std::uint32_t sequence, int delayMs);
  // Packs a package into the bytes to send; Flush sends them, so that what
  // one request, one run of controls or one tick makes leaves in one send.
  bool SendPackage(std::uint8_t type, const char* data, int length, std::uint32_t sequence);
  void Queue(const void* bytes, std::size_t length);
  bool Flush();
  void SendOwnPushes();
  void Close();
  void OpenStamp(int function, int inBytes);
  // Closes the open stamp once nothing more is due for its request.
  void CloseStampWhenDone();
  void CloseStamp();

  const int number_;
  const Scenario& scenario_;
  Front& front_;
  NetHandle handle_;  // used by the session's thread only
  qz::platform::WakeSignal wake_;
  qz::platform::Thread thread_;

  struct SControl {
    std::function<void()> action;
    std::string push;
  };
  mutable qz::platform::Mutex mutex_;  // guards controls_ and hello_
  std::deque<SControl> controls_;
  SHandshakeRequestInfo hello_;

  std::atomic<bool> stop_{false};
  std::atomic<bool> ended_{false};
  std::atomic<bool> loggedIn_{false};
  std::atomic<bool> handshaken_{false};
  std::atomic<bool> helloReceived_{false};
  std::atomic<int> heartbeats_{0};
  std::atomic<int> heartbeatAnswers_{0};
  std::atomic<std::uint64_t> cpuNs_{0};
  std::atomic<std::uint32_t> runningThread_{0};  // the session thread's id, once it runs

  // The session thread's own state.
  bool silent_ = false;
  int cipher_ = 0;
  int compressed_ = 0;
  CPackageKeys keys_;
  CPackageAssembler assembly_;
  std::deque<std::string> records_;  // left to fetch, served from the front
  std::vector<Delayed> delayed_;
  std::uint32_t heartbeatSequence_ = 1;
  std::uint64_t nextHeartbeatMs_ = 0;
  std::string out_;                     // packed, not sent yet
  std::vector<std::string> ownPushes_;  // pushed by a handler while it answers
  std::uint64_t readNs_ = 0;  // when the last bytes were read
  bool stampOpen_ = false;
  FrontStamp stamp_;
  std::uint64_t stampStartNs_ = 0;
  std::uint64_t lastSendNs_ = 0;
};

}  // namespace simfront
