// The records the trade-reply thread hands to the extension interfaces'
// callbacks, made from a trade answer line (fN: field N of the line, the
// values beginning at f4) and, where the answer echoes the request, from
// the request record the message carried.
//
// The broker and the investor of every record are the login block's broker
// and user. Codes go through the dictionaries into interface codes.
#pragma once
#include "QZTradeApiStruct.h"
#include "comm/slist.h"

class CTraderDataMgr;

// The answer of a conditional-order insert, modify or state change (6077,
// 6079, 6081). Its status is worked out from the first characters of f22
// (the status) and f10 (its detail); the tail that only the query answer
// fills stays empty.
void BuildConditionalOrderAnswer(CTraderDataMgr& dm, const CSList& f, CQZConditionalOrderField* out);

// The answer of a profit-and-loss insert or modify (6073, 6075).
void BuildProfitAndLossAnswer(CTraderDataMgr& dm, const CSList& f, CQZProfitAndLossOrderField* out);

// The small answers: the order number f4 (conditional-order removal and
// selection, profit-and-loss removal), the flag f5 (automatic exercise).
void BuildConditionalActionAnswer(CTraderDataMgr& dm, const CSList& f, CQZConditionalOrderActionField* out);
void BuildProfitAndLossRemoveAnswer(CTraderDataMgr& dm, const CSList& f, CQZProfitAndLossOrderActionField* out);
void BuildAutoExecAnswer(CTraderDataMgr& dm, const CSList& f, CQZAutoExecOrderActionField* out);

// The limit updates answer with the request's own values: the position
// limit entirely, the purchase limit with the exchange of f5.
void BuildPositionLimitAnswer(CTraderDataMgr& dm, const CQZPositionLimitVolUpdateField& request,
                              CQZPositionLimitVolUpdateField* out);
void BuildPurchaseLimitAnswer(CTraderDataMgr& dm, const CSList& f, const CQZPurchaseLimitAmtUpdateField& request,
                              CQZPurchaseLimitAmtUpdateField* out);
