// The query-reply thread: the one consumer of queue 4. Each record is one
// line of a query's answer (or its error, or its empty answer) that the
// query-request thread put there; the handler of its function number fills
// the query's record from it and calls the program's response operation,
// then writes the trace line. The field maps are in workers/queries/.
//
// Every callback of a record runs inside the instance's callback gate, so
// that none runs once Release has returned; the answers of the extension
// interfaces' queries go to those interfaces' callback objects. Any other
// function number is dropped without a word.
#pragma once
#include <map>

#include "workers/queries/query_answer.h"
#include "workers/threads/worker_thread.h"

class CTraderRspQryThread : public CTraderQueueThread {
 public:
  explicit CTraderRspQryThread(CWorkerHost* host);

  // One record of queue 4 (public so that the handlers can be driven
  // without the queue).
  void Handle(SQZFMsgField& record) override;

 private:
  std::map<int, QueryAnswerHandler> handlers_;  // constant after construction
};
