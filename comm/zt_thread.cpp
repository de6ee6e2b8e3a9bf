/*
 * Runs a derived class's hooks on a platform thread and signals their end through an event, which
 * WaitStopped polls or awaits, while Join waits for the thread itself.
 */
#include "comm/zt_thread.h"

#include <cstring>
#include <exception>

#include "comm/qzi_log.h"
#include "runtime/platform/clock.h"

namespace {
std::atomic<int> g_liveThreads{0};
}  // namespace

ZTThread::ZTThread(const char* name) {
  std::memset(name_, 0, sizeof name_);
  // The zero fill above keeps the name terminated; it is cut at 31 characters.
  if (name != nullptr) std::strncpy(name_, name, sizeof name_ - 1);
  g_liveThreads.fetch_add(1);
}

ZTThread::~ZTThread() {
  Join();
  g_liveThreads.fetch_sub(1);
}

int ZTThread::LiveCount() { return g_liveThreads.load(); }

bool ZTThread::Start() {
  startTick_ = qz::platform::MonotonicMs();
  // Reset before the launch, or a quickly ending body's signal would be erased.
  stopped_.Reset();
  return thread_.Start(&ZTThread::Entry, this, name_);
}

void ZTThread::Entry(void* self) {
  auto* thread = static_cast<ZTThread*>(self);
  try {
    if (thread->OnInit() != 0) thread->Run();
    thread->OnExit();
  } catch (const std::exception& e) {
    QziLog(0, "Uncaptured Exception in thread %s. %s", thread->name_, e.what());
  } catch (...) {
    QziLog(0, "Uncaptured Exception in thread %s.", thread->name_);
  }
  // Reached after an exception too, although a throw from OnInit or Run skips OnExit.
  thread->stopped_.Set();
}

int ZTThread::WaitStopped(std::int64_t timeoutMs) {
  if (!thread_.Started()) return kWaitSignalled;
  return stopped_.Wait(timeoutMs) == qz::platform::WaitResult::kSignalled ? kWaitSignalled : kWaitTimedOut;
}

void ZTThread::Join() {
  if (thread_.Started() && !thread_.IsCurrent()) thread_.Join();
}
