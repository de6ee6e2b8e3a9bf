// What the worker threads need of the process-wide manager that makes them.
// The manager (api/) derives from it; the workers see only this, so the
// worker folder does not depend on the trader interface folder.
//
// The queues are reached without a virtual call: a worker may still pop
// while the manager's derived parts are being destroyed, and reads of a
// changing virtual table would race. The lookups below are virtual; the
// manager stops its workers before its own parts go.
#pragma once
#include <memory>

#include "session/msg_queues.h"
#include "workers/session_steps.h"
#include "workers/trade_channel.h"
#include "workers/worker_session.h"

class CWorkerHost {
 public:
  // queues: the seven queues (not owned; outlive the workers).
  explicit CWorkerHost(CMsgQueues* queues) : queues_(queues) {}
  virtual ~CWorkerHost() = default;
  CWorkerHost(const CWorkerHost&) = delete;
  CWorkerHost& operator=(const CWorkerHost&) = delete;

  // The queue of that number, null for any other number.
  CMsgQueue* GetQueue(int queueNo) const { return queues_ != nullptr ? queues_->Get(queueNo) : nullptr; }
  CMsgQueues* GetQueues() const { return queues_; }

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

 private:
  CMsgQueues* const queues_;
};
