// The parts of the thread seam that call no system function, shared by both
// halves.
#include "runtime/platform/thread.h"

namespace qz::platform {

bool Thread::Started() const {
  mutex_.Lock();
  const bool started = started_;
  mutex_.Unlock();
  return started;
}

std::uint32_t Thread::Id() const {
  mutex_.Lock();
  const std::uint32_t id = id_;
  mutex_.Unlock();
  return id;
}

}  // namespace qz::platform
