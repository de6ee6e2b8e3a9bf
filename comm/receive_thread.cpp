/*
 * Runs the receiving side of one connection as a loop over three modes: idle, receiving, and lost
 * while it tries to reconnect. Each mode's function does one step and returns the next mode; a
 * command outside these three ends the thread. Other threads steer it through Notify, which posts
 * a command, wakes the thread and can wait for its acknowledgement. Messages starting with 'A' go
 * to the connection's data queue, those starting with 'B' to the shared push queue. A failed read
 * or too many missed heartbeats break the line.
 */
#include "comm/receive_thread.h"

#include <algorithm>
#include <cstring>

#include "comm/qzi_log.h"
#include "comm/spx_socket.h"
#include "runtime/platform/clock.h"
#include "runtime/platform/net.h"

namespace {
constexpr int kReadChunk = 8192;
}  // namespace

// The connection's receiveWake_ must be set before this is built, because it is dereferenced here
// and the reference is kept.
CReceiveThread::CReceiveThread(CSpxSocket& connection)
    : ZTThread("ReceiveThread"), conn_(connection), number_(connection.Number()), wake_(*connection.receiveWake_.load()) {}

// Only joins, so a command that ends Run must have been posted before, or this keeps waiting.
CReceiveThread::~CReceiveThread() { Join(); }

bool CReceiveThread::Notify(int command, int timeoutMs, bool shutdownLine) {
  // On the receive thread itself there is no lock and no wait: another thread may hold notifyLock_
  // while waiting for this very thread to acknowledge, and both would be stuck.
  const bool self = IsCurrent();
  CSectionGuard guard(self ? nullptr : &notifyLock_);
  commandMutex_.Lock();
  command_ = command;
  // Posts are numbered but not queued. A later one overwrites command_, and acknowledging number 5
  // also satisfies a waiter for number 4.
  const std::uint64_t mine = ++posted_;
  pending_.store(true);
  commandWaiting_.Set();
  commandMutex_.Unlock();
  // The thread may be sleeping in a poll or waiting for room in either queue, and each of these
  // waits needs its own wake-up.
  wake_.Raise();
  conn_.DataQueue().WakeWaiters();
  if (conn_.Settings().PushQueue != nullptr) conn_.Settings().PushQueue->WakeWaiters();
  if (shutdownLine) conn_.ShutdownLine();
  if (self) return true;
  commandMutex_.Lock();
  // One fixed deadline for the whole loop, so early wake-ups do not lengthen the wait.
  const timespec deadline = qz::platform::MonotonicDeadline(timeoutMs < 0 ? 0 : timeoutMs);
  bool taken = acked_ >= mine;
  while (!taken) {
    const qz::platform::WaitResult rc =
        timeoutMs < 0 ? commandTaken_.Wait(commandMutex_) : commandTaken_.WaitUntil(commandMutex_, deadline);
    // Read before the time-out is judged, so an acknowledgement that arrives right at the deadline
    // still counts.
    taken = acked_ >= mine;
    if (rc == qz::platform::WaitResult::kTimeout || rc == qz::platform::WaitResult::kError) break;
  }
  commandMutex_.Unlock();
  return taken;
}

bool CReceiveThread::TakeCommand(int* command) {
  // Must come before posted_ is read: a command posted in between raises the wake-up again and the
  // next poll sees it. Draining afterwards could swallow that signal.
  wake_.Drain();
  commandMutex_.Lock();
  const bool any = posted_ > takenSeq_;
  if (any) {
    *command = command_;
    takenSeq_ = posted_;
    // Cleared under commandMutex_, where Notify sets both signals, so a newer post cannot be wiped
    // out.
    pending_.store(false);
    commandWaiting_.Reset();
  }
  commandMutex_.Unlock();
  return any;
}

void CReceiveThread::Acknowledge() {
  commandMutex_.Lock();
  // Confirms the command taken, not posted_, so one that arrived since stays open. Idle and
  // Receive act first and acknowledge afterwards, so their caller finds the line already bound or
  // closed.
  acked_ = takenSeq_;
  commandTaken_.Broadcast();
  commandMutex_.Unlock();
}

void CReceiveThread::ClearBookkeeping() {
  missed_ = 0;
  idle_ = 0;
  awaited_ = 0;
}

bool CReceiveThread::Bind() {
  ClearBookkeeping();
  // Bytes left from the previous line would otherwise be read as the start of the first new
  // package.
  assembly_.Reset();
  if (conn_.LineFd() < 0) {
    QziLog(0, "[%d]Open a invalid socket", number_);
    return false;
  }
  return true;
}

int CReceiveThread::BreakLine() {
  // Answers already queued stay: the request waiting for one still takes
  // it (the next request, open or re-login clears what is left).
  conn_.CloseLine();
  if ((conn_.Options() & kOptionNoRelogin) != 0) {
    conn_.SetState(kStateWaiting, false);
    return kCommandIdle;
  }
  conn_.SetState(kStateLost, false);
  return kCommandLost;
}

void CReceiveThread::LeaveLine(int command) {
  // Answers and pushes that have already arrived are still queued before the line closes. The poll
  // inside uses a time of 0, so it never waits for new data.
  DrainReadable();
  conn_.CloseLine();
  conn_.SetState(command == kCommandLost ? kStateLost : kStateWaiting, false);
}

void CReceiveThread::DrainReadable() {
  for (;;) {
    const int fd = conn_.LineFd();
    if (fd < 0) return;
    NetError err;
    if (netPoll(fd, kNetReadable, 0, &err) <= 0) return;
    if (Read() <= 0) return;
  }
}

// Returns 1 to keep the line, -1 to break it and -2 after a closing push, which Receive answers
// without a reconnect.
int CReceiveThread::Read() {
  const int fd = conn_.LineFd();
  if (fd < 0) return -1;
  NetError err;
  if (!conn_.Framed()) {
    const long n = netRecv(fd, message_, kReadChunk, &err);
    if (n < 0 && err.status == NetStatus::kWouldBlock) return 1;
    if (n <= 0) {
      QziLog(1, "[%d]Close ExitCode %d !", number_, err.os_code);
      return -1;
    }
    // A full read of 8192 bytes puts the terminator at index 8192, so message_ needs at least 8193
    // bytes.
    message_[n] = '\0';
    return HandleMessage(message_, static_cast<int>(n), 0);
  }
  int room = 0;
  std::uint8_t* space = assembly_.WriteSpace(&room);
  // No room is left although no package is complete, so this one is longer than the buffer and
  // could never be finished.
  if (room <= 0) {
    QziLog(0, "[%d]收到了一个超长的数据包", number_);
    return -1;
  }
  const long n = netRecv(fd, space, static_cast<std::size_t>(std::min(room, kReadChunk)), &err);
  if (n < 0 && err.status == NetStatus::kWouldBlock) return 1;
  if (n <= 0) {
    QziLog(1, "[%d]Close ExitCode %d !", number_, err.os_code);
    return -1;
  }
  assembly_.CommitWritten(static_cast<int>(n));
  // One read may bring several packages or just part of one; the loop runs until the rest has to
  // wait for more bytes.
  for (;;) {
    SReceivedPackage package;
    const int rc = ReceiveNextPackage(assembly_, EPackageRole::kClient, conn_.keys_.ReceiveState(), message_,
                                      sizeof message_, &package);
    if (rc == 0) return 1;
    if (rc < 0) {
      if (rc == kPackageTooLargeToAssemble) {
        QziLog(0, "[%d]收到了一个超长的数据包", number_);
      } else {
        QziLog(0, "[%d]收到了一个错误的数据包: %s", number_, PackageErrorText(rc));
      }
      return -1;
    }
    if (package.Kind == EReceivedKind::kHeartbeat) {
      // Keeps the answer from mixing with a package that another thread is sending.
      CSectionGuard guard(conn_.sendLock_);
      if (conn_.SendBuffer(package.Answer, kPackageHeadSize) <= 0) return -1;
      continue;
    }
    if (package.Kind != EReceivedKind::kData) continue;
    const int handled = HandleMessage(message_, package.DataLength, package.Head.Sequence);
    if (handled <= 0) return handled;
  }
}

int CReceiveThread::HandleMessage(const char* message, int length, std::uint32_t sequence) {
  if (length > 0 && message[0] == 'A') {
    const int waitMs = conn_.Settings().QueueWaitMs > 0 ? conn_.Settings().QueueWaitMs : conn_.Settings().DefaultTimeoutMs;
    // commandWaiting_ serves as the abort event, so a posted command ends the wait for room
    // instead of sitting out waitMs.
    const int rc = conn_.DataQueue().Push(sequence, message, length, &commandWaiting_, nullptr, waitMs, true);
    if (rc == CCmdQueue::kOk) return 1;
    // The answer is given up but the line is not broken here, since the waiting command decides
    // what happens to it.
    if (rc == CCmdQueue::kAbort1) {
      // A dropped answer may be a login answer with its token.
      QziLog(0, "[%d]连接关闭中, 丢弃一个应答包[%s]", number_, MaskSecretFields(message).c_str());
      return 1;
    }
    QziLog(0, "[%d]%s已满, 应答包%d毫秒无人取走, 断开连接", number_, conn_.DataQueue().Name(), waitMs);
    return -1;
  }
  if (length > 0 && message[0] == 'B') return HandlePush(message, length);
  QziLog(1, "[%d]%s FD_READ read error package[%s], close socket", number_, conn_.Name(),
         MaskSecretFields(message).c_str());
  return -1;
}

int CReceiveThread::HandlePush(const char* message, int length) {
  const bool closing = length >= 10 && std::memcmp(message, "B|||15007|", 10) == 0;
  CCmdQueue* queue = conn_.Settings().PushQueue.get();
  if (conn_.Settings().PushSwitch && queue != nullptr) {
    bool cut = false;
    const int n = BuildPushEntry(message, length, number_, entry_, &cut);
    if (cut) QziLog(0, "[%d]推送数据超过%d字节, 已截断", number_, kPushTextMax);
    const int waitMs = conn_.Settings().QueueWaitMs > 0 ? conn_.Settings().QueueWaitMs : conn_.Settings().DefaultTimeoutMs;
    const int rc = queue->Push(0, entry_, n, &commandWaiting_, nullptr, waitMs, true);
    if (rc == CCmdQueue::kAbort1) {
      QziLog(0, "[%d]连接关闭中, 丢弃一个推送包", number_);
    } else if (rc != CCmdQueue::kOk) {
      QziLog(0, "[%d]%s已满, 推送包%d毫秒无人取走, 断开连接", number_, queue->Name(), waitMs);
      return -1;
    }
  }
  return closing ? -2 : 1;
}

// Counts ticks without traffic. With interval 3, wait 2 and tolerance 1, quiet tick 3 counts a
// first miss, tick 4 sends a heartbeat, and tick 7 counts the second miss and returns false.
bool CReceiveThread::HeartbeatTick() {
  const SConnectionSettings& s = conn_.Settings();
  if (!conn_.Framed() || s.HeartbeatInterval < 1 || s.HeartbeatAnswerWait < 1 || s.HeartbeatTolerance < 1) {
    return true;
  }
  if (awaited_ >= 0 && ++awaited_ > s.HeartbeatAnswerWait) {
    ++missed_;
    // -1 suspends the count until the next heartbeat is sent, so one silence is not counted twice.
    awaited_ = -1;
  }
  if (missed_ > s.HeartbeatTolerance) {
    QziLog(0, "[%d]%d heartbeats unanswered, close socket", number_, missed_);
    return false;
  }
  if (++idle_ > s.HeartbeatInterval) {
    idle_ = 0;
    awaited_ = 0;
    if (conn_.SendHeartbeat() < 0) return false;
  }
  return true;
}

int CReceiveThread::Idle() {
  PollWithWake(-1, wake_, conn_.Settings().TickMs, nullptr);
  int command = 0;
  if (!TakeCommand(&command)) return kCommandIdle;
  int mode = command;
  if (command == kCommandReceive && !Bind()) {
    conn_.CloseLine();
    conn_.SetState(kStateWaiting, false);
    mode = kCommandIdle;
  }
  // Acknowledged even when Bind failed, so the notifying thread is not left waiting.
  Acknowledge();
  return mode;
}

int CReceiveThread::WaitForLine(int* osError) {
  const int fd = conn_.LineFd();
  const int tickMs = conn_.Settings().TickMs;
  const std::uint64_t start = qz::platform::MonotonicNs();
  int events = 0;
  // While packages come quickly, or an answer is awaited, look at the line
  // without sleeping first.
  qz::CSpinWaiter& spin = conn_.lineSpin_;
  const auto ready = [&] {
    events = PollWithWake(fd, wake_, 0, osError);
    if (events != qz::platform::kPollWake) return events != 0;
    // A late announcement's wake-up is no reason to stop; a command is.
    if (CommandPending()) return true;
    wake_.Drain();
    // Asked again because a command posted just before the drain has lost its wake-up.
    return CommandPending();
  };
  if (spin.Spin(ready, tickMs, start)) return events;
  const std::uint64_t spentMs = (qz::platform::MonotonicNs() - start) / 1000000;
  // Sleeps only for the rest of the tick: after 300 of 1000 ms spent spinning, 700 remain. A
  // negative tick passes through unchanged.
  const int left = tickMs < 0 ? tickMs : (spentMs >= static_cast<std::uint64_t>(tickMs) ? 0 : tickMs - static_cast<int>(spentMs));
  conn_.receiverAsleep_.store(true);
  events = PollWithWake(fd, wake_, left, osError);
  conn_.receiverAsleep_.store(false);
  // A wake-up alone (a command, or an answer announced) ends no wait for
  // the line: the next one spins for the announced answer.
  if (events == 0 || (events & ~qz::platform::kPollWake) != 0) {
    spin.Waited(qz::platform::MonotonicNs() - start, events == 0);
  }
  return events;
}

int CReceiveThread::Receive() {
  int osError = 0;
  const int events = WaitForLine(&osError);
  if (events < 0) {
    QziLog(0, "[%d]%s WSAEnumNetworkEvents return %d ErrorCode=%d", number_, conn_.Name(), events, osError);
    return BreakLine();
  }
  if (events & qz::platform::kPollWake) {
    int command = 0;
    if (TakeCommand(&command)) {
      if (command != kCommandReceive) LeaveLine(command);
      Acknowledge();
      return command;
    }
  }
  if (events & (qz::platform::kPollSocketReadable | qz::platform::kPollSocketClosed)) {
    // Any incoming data restarts the heartbeat counts, not just a heartbeat's answer.
    ClearBookkeeping();
    // A line that a close or stop shut down is that command's business.
    if (CommandPending()) return kCommandReceive;
    if (events & qz::platform::kPollSocketReadable) {
      const int rc = Read();
      if (rc > 0) return kCommandReceive;
      if (CommandPending()) return kCommandReceive;
      QziLog(0, "[%d]%s FD_READ readlen = %d, close socket", number_, conn_.Name(), rc);
      // A closing push leads to idle whatever kOptionNoRelogin says.
      if (rc == -2) {
        conn_.CloseLine();
        conn_.SetState(kStateWaiting, false);
        return kCommandIdle;
      }
      return BreakLine();
    }
    QziLog(0, "[%d]%s FD_CLOSE = %d", number_, conn_.Name(), 0);
    return BreakLine();
  }
  // Zero events means a tick ran out in silence; a bare wake-up must not count as one.
  if (events == 0 && !HeartbeatTick()) return BreakLine();
  return kCommandReceive;
}

int CReceiveThread::Lost() {
  PollWithWake(-1, wake_, conn_.Settings().TickMs, nullptr);
  int command = 0;
  // Looked at before each attempt, so a command is not held up by another reconnect. A failed
  // attempt stays in this mode and is repeated after the next wait.
  if (TakeCommand(&command)) {
    Acknowledge();
    return command;
  }
  if (!conn_.Reconnect()) return kCommandLost;
  if (!Bind()) {
    conn_.CloseLine();
    conn_.SetState(kStateWaiting, false);
    return kCommandIdle;
  }
  return kCommandReceive;
}

void CReceiveThread::Run() {
  QziLog(0, "ReceiveThread[%d]开始", number_);
  mode_ = kCommandIdle;
  while (mode_ == kCommandIdle || mode_ == kCommandReceive || mode_ == kCommandLost) {
    switch (mode_) {
      case kCommandIdle:
        mode_ = Idle();
        break;
      case kCommandReceive:
        mode_ = Receive();
        break;
      default:
        mode_ = Lost();
        break;
    }
  }
  QziLog(0, "ReceiveThread[%d]正常退出", number_);
}
