// What the worker threads need of the process-wide manager that makes them.
// The manager (api/) derives from it; the workers see only this, so the
// worker folder does not depend on the trader interface folder.
//
// The workers call nothing virtual here: a worker may still run while the
// manager's derived parts are being destroyed, and reads of a changing
// virtual table would race. What varies (the instance lookups, the library,
// the session steps) sits in objects of their own, handed over at
// construction, whose type never changes while the workers run.
#pragma once
#include <memory>

#include "session/queues/msg_queues.h"
#include "workers/core/query_gate.h"
#include "workers/core/session_steps.h"
#include "workers/core/trace_sink.h"
#include "comm/trade_channel.h"
#include "workers/core/worker_session.h"

// The live instances as the workers look them up. A handle keeps its
// instance alive while the worker uses it, even across its release.
class ISessionDirectory {
 public:
  virtual ~ISessionDirectory() = default;
  // The instance of that number, or null.
  virtual std::shared_ptr<CWorkerSession> FindSession(int instanceNo) const = 0;
  // The instance whose trade channel is `channel`, or null.
  virtual std::shared_ptr<CWorkerSession> FindSessionByChannel(int channel) const = 0;
};

class CWorkerHost {
 public:
  // queues: the seven queues; sessions: the instance lookups (null: none is
  // ever found); channel: the library (null: CommTradeChannel()); steps:
  // the session steps (null: this build's, MakeSessionSteps over the
  // channel, owned by the host); trace: the call trace of the callbacks
  // (null: NoTraceSink()); queryGate: the query channels' gate (null: a
  // query goes out once its session is synchronised, on a channel the host
  // keeps logged in itself). What is given is not owned and outlives the
  // workers.
  explicit CWorkerHost(CMsgQueues* queues, const ISessionDirectory* sessions = nullptr,
                       ITradeChannel* channel = nullptr, ISessionSteps* steps = nullptr,
                       ITraceSink* trace = nullptr, IQueryChannelGate* queryGate = nullptr)
      : queues_(queues),
        sessions_(sessions),
        channel_(channel != nullptr ? channel : &CommTradeChannel()),
        ownSteps_(steps != nullptr ? nullptr : MakeSessionSteps(*channel_)),
        steps_(steps != nullptr ? steps : ownSteps_.get()),
        trace_(trace != nullptr ? trace : &NoTraceSink()),
        queryGate_(queryGate) {}
  virtual ~CWorkerHost() = default;
  CWorkerHost(const CWorkerHost&) = delete;
  CWorkerHost& operator=(const CWorkerHost&) = delete;

  // The queue of that number, null for any other number.
  CMsgQueue* GetQueue(int queueNo) const { return queues_ != nullptr ? queues_->Get(queueNo) : nullptr; }
  CMsgQueues* GetQueues() const { return queues_; }

  std::shared_ptr<CWorkerSession> FindSession(int instanceNo) const {
    return sessions_ != nullptr ? sessions_->FindSession(instanceNo) : nullptr;
  }
  std::shared_ptr<CWorkerSession> FindSessionByChannel(int channel) const {
    return sessions_ != nullptr ? sessions_->FindSessionByChannel(channel) : nullptr;
  }
  ITradeChannel& Channel() const { return *channel_; }
  ISessionSteps& Steps() const { return *steps_; }
  ITraceSink& Trace() const { return *trace_; }
  IQueryChannelGate* QueryGate() const { return queryGate_; }

 private:
  CMsgQueues* const queues_;
  const ISessionDirectory* const sessions_;
  ITradeChannel* const channel_;
  const std::unique_ptr<ISessionSteps> ownSteps_;
  ISessionSteps* const steps_;
  ITraceSink* const trace_;
  IQueryChannelGate* const queryGate_;
};
