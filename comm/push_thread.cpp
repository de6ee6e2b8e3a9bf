/*
 * Takes entries from the push queue on a thread of its own and hands their connection number and
 * text to the callback, until Stop sets the flag, wakes the waits and joins.
 */
#include "comm/push_thread.h"

#include <exception>

#include "comm/push_text.h"
#include "comm/qzi_log.h"

CPushThread::CPushThread(CCmdQueue* queue, QziPushCallback callback, bool pushSwitch)
    : ZTThread("PushThread"), queue_(queue), callback_(callback), pushSwitch_(pushSwitch) {}

CPushThread::~CPushThread() { Stop(); }

void CPushThread::Run() {
  QziLog(0, "PushThread开始");
  char entry[CCmdQueue::kMaxEntryBytes + 1];
  while (!stop_.load()) {
    if (queue_ == nullptr) {
      stopEvent_.Wait(1000);
      continue;
    }
    std::uint32_t tag = 0;
    int length = 0;
    if (queue_->Pop(&tag, entry, sizeof entry, &length, &stopEvent_, nullptr, -1, true) != CCmdQueue::kOk) {
      stopEvent_.Wait(10);
      continue;
    }
    // The last five bytes are a zero byte and the connection number, so an entry of length 5 has
    // empty text and is skipped.
    if (length < 6) continue;
    if (pushSwitch_ && callback_ != nullptr) {
      try {
        callback_(PushEntryConnection(entry, length), entry, length - 5);
      } catch (...) {
        QziLog(0, "pOnReadPushData except");
      }
    }
  }
  QziLog(0, "PushThread正常退出");
}

void CPushThread::Stop() {
  stop_.store(true);
  stopEvent_.Set();
  if (queue_ != nullptr) queue_->WakeWaiters();
  if (WaitStopped(1000) != kWaitSignalled) QziLog(0, "stop %s timeout", GetName());
  Join();
}
