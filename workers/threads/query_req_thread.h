// The query-request thread: the one consumer of queue 3, the queries of
// every instance and the follow-ups other threads queue there. Each query
// goes out on its instance's query channel (511 - n), which the query
// channel's gate logs in on the first query after the session became
// synchronised; the answer's records are fetched one by one and each goes to
// queue 4 as one record for the query-reply thread (an error answer as one
// record with its error block, an empty answer as one record without a
// record). Some functions are answered from the session's tables and only
// pass through; a session synchronised by the one-answer query loads its
// instruments on the query channel before its first instrument, market-data
// or position query.
//
// A query whose session is not synchronised yet is held back on this thread
// (CDeferredRecords), with its session's other waiting queries and in their
// order, and looked at again with a back-off; it goes out as soon as the
// session is synchronised. Nothing is put back on queue 3.
//
// Records that go to queue 4:
//  - an error: ErrorID and ErrorMsg set (send failure: the library's code
//    and text; "N": fields 4 and 5; an answer that is neither "Y" nor "N":
//    kAnswerWithoutCode), is-last 1, no record;
//  - an empty answer ("Y" with nothing to deliver): the answer line (or
//    kEmptyAnswerLine), is-last 1, has-record 0;
//  - records: the record line, has-record 1, is-last 1 on the last.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "workers/core/answer_line.h"
#include "workers/core/deferred_records.h"
#include "workers/threads/worker_thread.h"

// The line of an answer that delivers nothing.
extern const char kEmptyAnswerLine[];
// The code of a query that cannot wait: kCapacity queries already wait.
constexpr int kQueryWaitListFull = -4003;
// The code of a query whose text cannot be made, or would be sent cut.
constexpr int kQueryTextUnsendable = -4006;

class CTraderReqQryThread : public CTraderQueueThread {
 public:
  explicit CTraderReqQryThread(CWorkerHost* host);

  // One query record, as Run hands it over (public so that tests can drive
  // it without the queue).
  void Handle(SQZFMsgField& record) override;
  // Queries held back, waiting for their session (diagnostics).
  std::size_t WaitingCount() const { return deferred_.Size(); }

 private:
  // What a handler works on.
  struct Query {
    CWorkerSession& session;
    CTraderDataMgr& dm;
    SQZFMsgField& record;
    int channel;  // the query channel
  };
  using Handler = void (CTraderReqQryThread::*)(Query&);

  // The gate's word on the record (without a gate of the host: open once
  // the session is synchronised).
  EQueryGate PassGate(SQZFMsgField& record, CTraderDataMgr& dm);
  // Holds the record back for its session; a full holder answers it.
  void Wait(const SQZFMsgField& record, int attempts);
  // Takes up what has come due (before each pop), and waits no longer than
  // the next held record's time.
  void BeforePop() override { TakeDue(); }
  int PopWaitMs() override;
  void TakeDue();
  // Sends a record whose gate has opened: prints its text when the query
  // method left it to the send, then runs its handler.
  void Dispatch(CWorkerSession& session, SQZFMsgField& record);

  void LocalAnswer(Query& q);
  void DefaultQuery(Query& q);
  void SingleAnswer(Query& q);
  void ContractBanks(Query& q);
  void FilteredQuery(Query& q);
  // The follow-ups (query_follow_ups.cpp): a bank balance polled by its
  // transfer serial, and the order of a trade whose order was unknown.
  void BalancePoll(Query& q);
  void OrderFollowUp(Query& q);

  // Sends `request` on the query channel, the answer into the record's text
  // (2048 characters at most). The send's code.
  int Exchange(Query& q, const std::string& request);
  // Fetches `count` records ("R|||0|<header>|"), handing each line to
  // onRecord; the fetch's code (0 when all came).
  int Fetch(Query& q, int count, const std::function<void(const char* line, const CAnswerLine& record)>& onRecord);
  // Fetches `count` records and delivers those `keep` keeps (see the .cpp).
  void Deliver(Query& q, int count, const std::function<bool(const CAnswerLine&)>& keep);
  // Sets the record's error block for an answer that is not "Y": true when
  // the answer was "Y".
  bool CheckAnswer(Query& q, int rc);
  // Makes the record the empty answer and posts it.
  void PostEmpty(Query& q);
  void Post(const SQZFMsgField& record);
  // The query answered with an error: one is-last answer without a record.
  void PostError(const SQZFMsgField& record, int code, const char* text);
  // The one-answer session's instruments, when not yet loaded: false with
  // the record's error block set when the load failed (`texts` name its
  // steps: all, combinations, products).
  bool LoadInstrumentsIfDue(Query& q, const char* const texts[3], bool codeOfAll = true);

  // The answer buffer of every exchange, made once: the library writes
  // answers of up to kCommReplySize bytes (used by this thread only).
  char* Reply();

  // One balance poll: what keeps it going between its passes. Keyed by
  // instance and serial.
  struct SPoll {
    std::uint64_t startMs = 0;
    bool held = false;  // waiting in deferred_ for its next pass
  };
  std::map<int, Handler> handlers_;  // constant after construction
  CDeferredRecords deferred_;        // this thread's own
  std::map<std::pair<int, std::string>, SPoll> polls_;  // this thread's own
  std::vector<char> reply_ = std::vector<char>(kCommReplySize, '\0');
};
