// What the worker threads need of the process-wide manager that makes them.
// The manager (api/) implements it; the workers see only this, so the
// worker folder does not depend on the trader interface folder.
#pragma once
#include <memory>

#include "session/msg_queues.h"
#include "workers/session_steps.h"
#include "workers/trade_channel.h"
#include "workers/worker_session.h"

class CWorkerHost {
 public:
  virtual ~CWorkerHost() = default;
  // The queue of that number, null for any other number.
  virtual CMsgQueue* GetQueue(int queueNo) = 0;

  // The live instance of that number, or null. The handle keeps the
  // instance alive while the worker uses it, even across its release.
  virtual std::shared_ptr<CWorkerSession> FindSession(int /*instanceNo*/) { return nullptr; }
  // The instance whose trade channel is `channel`, or null.
  virtual std::shared_ptr<CWorkerSession> FindSessionByChannel(int /*channel*/) { return nullptr; }

  // The communication library as the workers use it.
  virtual ITradeChannel& Channel() { return CommTradeChannel(); }
  // The session operations the workers run: the connect routine, the topic
  // files and the login synchronisation.
  virtual ISessionSteps& Steps() { return DefaultSessionSteps(); }
};
