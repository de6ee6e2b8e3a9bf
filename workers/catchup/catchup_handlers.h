// The catch-up answer handlers of the trade-request thread.
//
// A session that logs in without sequenced push catches up with what
// happened while it was away by querying the back office (its topic step
// queues the queries on queue 1): exchange status (60261), orders (61451),
// exec orders and locks (62571), open combination positions (60361), trades
// (60131) and combination actions (63291). Each handler sends its query
// synchronously on the trade channel, fetches the records and rebuilds from
// each the push line the back office would have sent, so that the push
// dispatch brings the tables and the program up to date as live pushes do.
// Nothing is answered on queue 2: the catch-up is best effort.
//
// Every rebuilt push carries request id 2001 and is-last 0 and goes to
// queue 5 with a 3000 ms wait (a line that cannot be queued is logged with
// its push number). Trades are not queued at once: they are held in the
// stored trade flows with the combination actions, and the combination
// actions' handler replays them all when its fetch ends, so that trades
// reach the program after the orders they belong to.
//
// A failed send of the query ends a handler silently; a failed fetch ends
// it, and what was pushed or stored before stays.
#pragma once
#include <string>

#include "workers/core/answer_line.h"
#include "workers/core/worker_host.h"

// The six catch-up function numbers (kFnCatchUp..., function_numbers.h), for
// the handler map.
extern const int kCatchUpFunctions[6];

// The push lines rebuilt from one fetched record (fields from 3 on, as the
// back office numbers them). Each line comes with the function number of the
// record that carries it.
struct SCatchUpLine {
  int pushNo;
  std::string text;
};

// 16006 from a 6026 record.
SCatchUpLine BuildExchangeStatusLine(const CAnswerLine& record);
// The two lines of a 6145 record: an order (16002, then 16002 or 16004 by
// its status) or, when f35 is set, a combination order (16008, then 16008 or
// 16009).
void BuildOrderLines(const CAnswerLine& record, SCatchUpLine* first, SCatchUpLine* second);
// The one line of a 6145 record that the order follow-up of a trade pushes
// before the trade: the order as entered (16002), or, when f35 is set, the
// combination order as it stands (16008).
SCatchUpLine BuildFollowUpOrderLine(const CAnswerLine& record);
// A 6257 record's line: its text names 16012 or 16013 by the kind of f7,
// the record is always 16012.
SCatchUpLine BuildExecOrderLine(const CAnswerLine& record);
// 16005 from a 6013 record; userId fills position 7.
SCatchUpLine BuildTradeLine(const CAnswerLine& record, const char* userId);
// 16016 from a 6329 record.
SCatchUpLine BuildCombActionLine(const CAnswerLine& record);

// Runs the handler of record.FunctionNo (one of kCatchUpFunctions) for
// `session` on trade channel `channel`. The record is the work record: its
// text is the query, and it carries each rebuilt push.
void RunCatchUpQuery(CWorkerHost& host, CWorkerSession& session, SQZFMsgField& record, int channel);
