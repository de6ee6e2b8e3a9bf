// The push dispatch of one instance: every record of queue 5 passes the
// catch-up filter, reaches the handler of its push number (which updates
// the session tables and raises the notification), and is then saved to the
// private flow file through queue 6 when the save rule says so.
//
// Runs on the push thread under the instance's push lock; callbacks run
// with that lock held, so a callback must not wait for work of the push
// thread. The handlers run inside the instance's callback gate (see
// CWorkerSession) and call the program only through c.session.CallTrader;
// once the release has begun the record is not handled at all.
#pragma once
#include "session/queues/msg_field.h"
#include "workers/core/worker_host.h"

// The handlers' context: the instance, its data manager and the queues.
struct SPushContext {
  CWorkerHost& host;
  CWorkerSession& session;
  CTraderDataMgr& dm;
  SQZFMsgField& record;
  // Set by a handler that handed the record on to another worker, which
  // brings it back: it is saved then, not now.
  bool handedOn = false;
};

// The whole dispatch of one record.
void DispatchPush(CWorkerHost& host, CWorkerSession& session, SQZFMsgField& record);

// Whether the dispatch saves `record` to the private flow file, given the
// handler's save flag.
bool ShouldSavePush(bool sequencedPush, int requestId, bool handlerSave);
// The same for a whole record: with sequenced push the order lines the
// order follow-up of a trade made are saved too (the back office never
// pushes them again), when their handler kept them.
bool ShouldSavePush(bool sequencedPush, const SQZFMsgField& record, bool handlerSave);

// The handlers; each returns its save flag.
bool HandleOrderPush(SPushContext& c);       // 16002, 16004
bool HandleCombOrderPush(SPushContext& c);   // 16008, 16009
bool HandleTradePush(SPushContext& c);       // 16005
bool HandleDisconnectPush(SPushContext& c);  // 16007
bool HandleConditionalOrderPush(SPushContext& c);  // 16003
bool HandleNoticePush(SPushContext& c);            // 16006
bool HandleExecOrderPush(SPushContext& c);         // 16012, 16013: exercise orders and locks
bool HandleQuotePush(SPushContext& c);             // 16014, 16015
bool HandleCombActionPush(SPushContext& c);        // 16016
bool HandleOptionCombActionPush(SPushContext& c);  // 16017
// The disconnect a session notice asks for (the session was taken over):
// as 16007's, but the channels are closed whatever their status and the
// session's topic and login values are cleared.
bool DisconnectOnSessionNotice(SPushContext& c);
// The disconnect a forced log-out notice asks for: as the session notice's,
// with reason kDisconnectForcedLogout; a notice replayed from the flow file
// does nothing.
bool DisconnectOnForcedLogout(SPushContext& c);
// Push numbers whose handlers are not built yet: logged, saved like a
// handled record.
