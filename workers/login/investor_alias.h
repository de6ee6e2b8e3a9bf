#pragma once
// The investor behind a login alias (an e-mail login), asked on the
// session's query channel before a login through the secure-login component.
#include <string>

#include "comm/trade_channel.h"
#include "session/queues/msg_field.h"
#include "session/datamgr/trader_data_mgr.h"

// `message` carries the alias login's request record (CQZEMailLoginField)
// in its record area and the login text in its text. Through `comm`, logs the query channel
// (511 - the trade channel) in on the current front with the fixed alias
// login, asks 6029 for the alias, closes the channel again, then makes a new
// login block (the record's broker and password, the investor found) and
// puts the investor into field 6 of the message's login text.
//
// Returns the investor ("" when none was found). Every failure writes the
// message's error block (the last failure wins) and a process-log line. An
// alias that holds the field separator is not sent (it would change the
// query) and finds nobody.
std::string QueryInvestorByAlias(CTraderDataMgr& mgr, ITradeChannel& comm, SQZFMsgField& message);
