/*
 * Takes a queued record to its live session and runs the connect step with a sink built on the
 * stack for that one call. The step reports back through the sink: a chosen front updates the
 * session's data and is then told to the program, and a retry message goes back on the queue.
 */
#include "workers/threads/connect_thread.h"

#include "session/queues/queue_post.h"

namespace {

// Where the connect routine hands its outcome: the chosen front becomes the
// session's, state 3 and OnFrontConnected (then its trace line) follow on
// this thread.
class CConnectSink final : public IFrontConnectSink {
 public:
  CConnectSink(CWorkerSession& session, CMsgQueue* connectQueue, ITraceSink& trace)
      : session_(session), queue_(connectQueue), trace_(trace) {}

  void OnFrontChosen(const SQZFFrontAddressField& front) override {
    CTraderDataMgr& dm = *session_.GetDataMgr();
    // Front and state are stored before the callback, so code run from inside OnFrontConnected
    // already finds both set.
    dm.SetCurrentFront(front);
    dm.SetConnectState(kSessionFrontFound);
    session_.CallTrader("OnFrontConnected", [](auto& spi) { spi.OnFrontConnected(); },
                        [this] { trace_.OnFrontConnected_Log(); });
  }
  bool QueueConnectMessage(const SQZFMsgField& message) override {
    return PostRecord(queue_, kQueueConnect, message, kQueueWaitMs, "connect retry");
  }

 private:
  CWorkerSession& session_;
  CMsgQueue* const queue_;
  ITraceSink& trace_;
};

}  // namespace

void CTraderReqConnThread::Handle(SQZFMsgField& record) {
  // Held until the connect step returns, because the sink keeps a plain reference to the session.
  std::shared_ptr<CWorkerSession> session = host()->FindSession(record.InstanceNo);
  CTraderDataMgr* dm = session != nullptr ? session->GetDataMgr() : nullptr;
  if (dm == nullptr) return;  // released meanwhile
  CConnectSink sink(*session, host()->GetQueue(kQueueConnect), host()->Trace());
  host()->Steps().Connect(*dm, session->GetChannelNo(), session->GetInstanceNo(), sink);
}
