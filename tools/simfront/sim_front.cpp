/*
 * Runs a loopback server for tests: one thread accepts connections and makes a Session for each,
 * handing it the scenario. mutex_ guards what the accept thread, the sessions and the test share,
 * such as the session list, the request log and the mode flags. New sessions, requests and drops
 * raise version_ and broadcast changed_, which makes WaitUntil look at its predicate again. Stop
 * ends the accept thread before it takes the sessions down.
 */
#include "tools/simfront/sim_front.h"

#include <utility>

#include "comm/qzi_log.h"
#include "runtime/platform/clock.h"

namespace simfront {

Front::Front(Scenario scenario) : scenario_(std::move(scenario)) {}

Front::~Front() { Stop(); }

bool Front::Start(std::uint16_t port) {
  if (started_) return false;
  NetError err;
  listener_ = netListenLoopback(port, 64, &port_, &err);
  if (listener_ == kNetInvalidHandle) return false;
  started_ = thread_.Start(&Front::Entry, this, "simfront");
  return started_;
}

// Can be called again, as the destructor does: a second call finds no thread, session or listener
// left. stopping_ stays set, so a front serves one run.
void Front::Stop() {
  mutex_.Lock();
  stopping_ = true;
  mutex_.Unlock();
  wake_.Raise();
  // The accept thread has to end first: after this join no session can be added behind the swap
  // below, and nothing polls the listener when it is closed.
  if (started_) thread_.Join();
  started_ = false;
  std::vector<std::shared_ptr<Session>> sessions;
  mutex_.Lock();
  // The sessions are released outside the lock, because a session thread waiting for mutex_ in
  // Record or Changed could not finish and joining it would hang. A session that a test still
  // holds from SessionAt lives on past the clear.
  sessions.swap(sessions_);
  mutex_.Unlock();
  sessions.clear();  // each joins its thread
  if (listener_ != kNetInvalidHandle) {
    netClose(listener_);
    listener_ = kNetInvalidHandle;
  }
}

void Front::Entry(void* self) { static_cast<Front*>(self)->AcceptLoop(); }

void Front::AcceptLoop() {
  for (;;) {
    const int events = qz::platform::PollWithWake(listener_, wake_, 200, nullptr);
    // The flags are read after the poll, so one set during the wait already counts for the
    // connection that ended it.
    mutex_.Lock();
    const bool stopping = stopping_;
    const bool refusing = refusing_;
    const bool silent = newSilent_;
    mutex_.Unlock();
    if (stopping) return;
    if ((events & qz::platform::kPollSocketReadable) == 0) continue;
    NetError err;
    const NetHandle handle = netAccept(listener_, &err);
    if (handle == kNetInvalidHandle) continue;
    netSetNoDelay(handle, true, &err);  // answers and pushes go out at once, as a front on a LAN
    // The connection is taken and then closed, so the client sees a line that drops. It gets no
    // session and uses up no number.
    if (refusing) {
      netClose(handle);
      continue;
    }
    mutex_.Lock();
    // The number is the index in sessions_, which only grows until Stop, so SessionAt(1) is the
    // second connection accepted.
    const int number = static_cast<int>(sessions_.size());
    sessions_.push_back(std::make_shared<Session>(number, handle, scenario_, *this, silent));
    ++version_;
    changed_.Broadcast();
    mutex_.Unlock();
  }
}

std::shared_ptr<Session> Front::SessionAt(int index, int timeoutMs) {
  std::shared_ptr<Session> found;
  if (timeoutMs <= 0) {
    mutex_.Lock();
    if (index >= 0 && index < static_cast<int>(sessions_.size())) found = sessions_[static_cast<std::size_t>(index)];
    mutex_.Unlock();
    return found;
  }
  WaitUntil(
      [&] {
        mutex_.Lock();
        if (index >= 0 && index < static_cast<int>(sessions_.size())) found = sessions_[static_cast<std::size_t>(index)];
        mutex_.Unlock();
        return found != nullptr;
      },
      timeoutMs);
  return found;
}

int Front::SessionCount() const {
  mutex_.Lock();
  const int n = static_cast<int>(sessions_.size());
  mutex_.Unlock();
  return n;
}

void Front::SetNewSessionsSilent(bool silent) {
  mutex_.Lock();
  newSilent_ = silent;
  mutex_.Unlock();
}

int Front::DropCount() const {
  mutex_.Lock();
  const int n = drops_;
  mutex_.Unlock();
  return n;
}

void Front::NoteDrop() {
  mutex_.Lock();
  ++drops_;
  ++version_;
  changed_.Broadcast();
  mutex_.Unlock();
}

void Front::SetRefusing(bool refusing) {
  mutex_.Lock();
  refusing_ = refusing;
  mutex_.Unlock();
}

std::vector<std::string> Front::RequestLog() const {
  std::vector<std::string> lines;
  for (const Request& request : Requests()) lines.push_back(request.Line);
  return lines;
}

std::vector<Request> Front::Requests() const {
  mutex_.Lock();
  std::vector<Request> copy = log_;
  mutex_.Unlock();
  return copy;
}

void Front::Record(const Request& request) {
  Request masked = request;
  // Masked on a copy before it is stored, so RequestLog and Requests both give the masked line
  // while the caller's request stays whole.
  masked.Line = MaskSecretFields(request.Line.c_str());
  mutex_.Lock();
  log_.push_back(std::move(masked));
  ++version_;
  changed_.Broadcast();
  mutex_.Unlock();
}

void Front::Stamp(FrontStamp stamp) {
  // Enough for any benchmark; a long test run does not grow without end.
  constexpr std::size_t kMaxStamps = 1 << 20;
  // At the cap of 1048576 the earliest stamps are kept and new ones dropped until ClearStamps.
  // version_ is left alone, so a stamp does not wake WaitUntil.
  mutex_.Lock();
  if (stamps_.size() < kMaxStamps) stamps_.push_back(std::move(stamp));
  mutex_.Unlock();
}

std::vector<FrontStamp> Front::Stamps() const {
  mutex_.Lock();
  std::vector<FrontStamp> copy = stamps_;
  mutex_.Unlock();
  return copy;
}

void Front::ClearStamps() {
  mutex_.Lock();
  stamps_.clear();
  mutex_.Unlock();
}

std::uint64_t Front::SessionCpuNs() const {
  mutex_.Lock();
  std::uint64_t total = 0;
  // Covers the sessions still listed; Stop empties the list, so read the total before it.
  for (const std::shared_ptr<Session>& session : sessions_) total += session->CpuNs();
  mutex_.Unlock();
  return total;
}

void Front::Changed() {
  mutex_.Lock();
  ++version_;
  changed_.Broadcast();
  mutex_.Unlock();
}

bool Front::WaitUntil(const std::function<bool()>& predicate, int timeoutMs) {
  const std::uint64_t deadline = qz::platform::MonotonicMs() + static_cast<std::uint64_t>(timeoutMs);
  for (;;) {
    mutex_.Lock();
    // Noted before the predicate runs, so a change made during or after that check shows as a
    // different version and the wait below is skipped instead of missing it. The lock is released
    // first because predicates such as SessionAt's take it themselves.
    const std::uint64_t seen = version_;
    mutex_.Unlock();
    if (predicate()) return true;
    const std::uint64_t now = qz::platform::MonotonicMs();
    // Checked after the predicate, so a timeout of 0 still gets one look. With 25 ms and no
    // change, the waits are about 10, 10 and 5 ms, followed by a last look.
    if (now >= deadline) return false;
    // Changes of state the front does not see (the client's) are caught by
    // looking again every few milliseconds.
    const std::uint64_t slice = std::min<std::uint64_t>(deadline - now, 10);
    mutex_.Lock();
    if (version_ == seen) changed_.WaitUntil(mutex_, qz::platform::MonotonicDeadline(static_cast<std::int64_t>(slice)));
    mutex_.Unlock();
  }
}

}  // namespace simfront
