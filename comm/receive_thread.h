#pragma once
// CReceiveThread: the receive thread of one connection. It waits on the
// connection's socket and its own command signal together (poll), takes
// packages off the line, answers the server's heartbeats, sends its own when
// the line is idle, puts answers on the connection's data queue and pushes on
// the library's push queue, notices a broken line and logs in again by itself.
//
// Commands (also its loop modes):
//   0 idle: the socket is not watched      1 receive: the socket is watched
//   2 end the thread                       3 line lost: re-login every tick
//
// A full queue never blocks it for good: it waits a bounded time for room,
// then gives the line up with a logged reason (state 6, or 2 without
// automatic re-login), as it does for every other fault of the line.
#include <atomic>
#include <cstdint>

#include "comm/package_framer.h"
#include "comm/push_text.h"
#include "comm/zt_thread.h"
#include "runtime/locks.h"
#include "runtime/platform/sync.h"
#include "runtime/platform/wake_poll.h"
#include "runtime/spin_wait.h"

class CSpxSocket;

class CReceiveThread : public ZTThread {
 public:
  enum Command { kCommandIdle = 0, kCommandReceive = 1, kCommandEnd = 2, kCommandLost = 3 };

  explicit CReceiveThread(CSpxSocket& connection);
  ~CReceiveThread() override;

  // Hands the thread a command and waits up to timeoutMs until it has taken
  // it. With shutdownLine the line is shut down right after the command is
  // posted, so that a re-login in progress gives up at once. Called on the
  // thread itself (from a status callback) it only posts the command.
  bool Notify(int command, int timeoutMs, bool shutdownLine);
  // True while a posted command has not been taken yet.
  bool CommandPending() const { return pending_.load(); }

  void Run() override;

 private:
  bool TakeCommand(int* command);
  void Acknowledge();
  int Idle();
  int Receive();
  // Waits up to a tick for the line or a command (PollWithWake's result).
  int WaitForLine(int* osError);
  int Lost();
  bool Bind();
  void ClearBookkeeping();
  int Read();
  int HandleMessage(const char* message, int length, std::uint32_t sequence);
  int HandlePush(const char* message, int length);
  int BreakLine();
  bool HeartbeatTick();
  void DrainReadable();
  void LeaveLine(int command);

  CSpxSocket& conn_;
  const int number_;
  qz::platform::WakeSignal& wake_;  // the connection's
  CSectionLock notifyLock_;  // one command in flight
  qz::platform::Mutex commandMutex_;
  qz::platform::CondVar commandTaken_;
  int command_ QZ_GUARDED_BY(commandMutex_) = kCommandIdle;
  std::uint64_t posted_ QZ_GUARDED_BY(commandMutex_) = 0;
  std::uint64_t takenSeq_ QZ_GUARDED_BY(commandMutex_) = 0;
  std::uint64_t acked_ QZ_GUARDED_BY(commandMutex_) = 0;
  std::atomic<bool> pending_{false};
  // Set while a command waits: a wait for room in a queue gives up for it.
  qz::platform::Event commandWaiting_{/*manualReset=*/true, /*initiallySet=*/false};

  int mode_ = kCommandIdle;
  // Heartbeat bookkeeping, in ticks.
  int missed_ = 0;
  int idle_ = 0;
  int awaited_ = -1;  // ticks waited for a heartbeat answer, -1 when none is awaited

  CPackageAssembler assembly_;
  char message_[8192 + 8];
  char entry_[kPushEntryMax + 8];
};
