// The flow thread: drains queue 6 and saves each record to its instance's
// topic files - the login answer (6011) to the private flow file and then
// the instrument cache file, an instrument row (6218) to the instrument
// cache file, every other record to the private flow file.
//
// A record that arrives while the private flow file is not open for
// appending (between a disconnection and the topic step of the next login)
// is held, in arrival order, and saved right after the next successful save
// to that file, so that no record of the session is lost there. At most
// kMaxHeldRecords are held per instance; beyond that, and for an instance
// that is gone, the records are dropped with a log line naming them.
#pragma once
#include <deque>
#include <map>

#include "workers/worker_thread.h"

// An instrument row of the login synchronisation.
constexpr int kFnInstrumentRow = 6218;

class CQZFFlowThread : public CTraderQueueThread {
 public:
  static constexpr std::size_t kMaxHeldRecords = 4096;

  explicit CQZFFlowThread(CWorkerHost* host)
      : CTraderQueueThread("CTraderFlowThread", host, kQueueFlow) {}

 protected:
  void Handle(SQZFMsgField& record) override;

 private:
  // Saves the held records of the instance in order; false when the file
  // is still not ready (they stay held).
  bool SaveHeld(CTraderDataMgr& dm, std::deque<SQZFMsgField>& held);
  void Hold(std::deque<SQZFMsgField>& held, const SQZFMsgField& record);
  void DropGone();

  // Only the flow thread touches these.
  std::map<int, std::deque<SQZFMsgField>> held_;
};
