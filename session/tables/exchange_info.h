// The session's record of one exchange, filled at login.
#pragma once

struct SQZFExchangeInfoField {
  // The first three fields have the layout of the interface's exchange record.
  char ExchangeID[9];      // the interface's exchange code (ExchangeCode converted)
  char ExchangeName[61];
  char ExchangeProperty;   // not filled at login (0)
  char ExchangeNo[9];      // the back office's exchange number; the table key
  char ExchangeCode[61];   // the back office's exchange code, e.g. "sfe", "czce"
  char MarketCode[21];
  char ClientCode[21];     // the session's code at this exchange
};
static_assert(sizeof(SQZFExchangeInfoField) == 183, "exchange record layout");
