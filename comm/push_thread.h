#pragma once
// CPushThread: hands every push-queue entry to the push callback of the
// start-up block, on its own thread. Made only on request of the caller
// (the trader side pulls pushes itself instead).
#include <atomic>

#include "comm/cmd_queue.h"
#include "comm/qzi_types.h"
#include "comm/zt_thread.h"
#include "runtime/platform/sync.h"

class CPushThread : public ZTThread {
 public:
  // queue may be null (the thread then only waits for its stop).
  CPushThread(CCmdQueue* queue, QziPushCallback callback, bool pushSwitch);
  ~CPushThread() override;

  void Run() override;
  // Sets the stop flag and the stop event and waits for the thread's end
  // (logged when it takes longer than 1000 ms).
  void Stop();

 private:
  CCmdQueue* const queue_;
  const QziPushCallback callback_;
  const bool pushSwitch_;
  std::atomic<bool> stop_{false};
  qz::platform::Event stopEvent_{/*manualReset=*/true, /*initiallySet=*/false};
};
