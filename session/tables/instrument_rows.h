#pragma once
// Instrument rows of the back office turned into the session's instrument
// records. Each kind of row (the full instrument list, the stock products,
// the combinations, the options, and the change records that also come back
// from the instrument cache) has its own field layout; the builders below
// know them all, so the login loaders and the cache read-back fill the
// instrument table the same way.
//
// A row is read as split by CSList (data from field 3 on); an empty or blank
// field reads as "". The interface's exchange code of a row comes from the
// exchange table by the row's exchange number; a row whose exchange is not
// in the table keeps an empty exchange code.
#include "comm/slist.h"
#include "session/tables/exchange_table.h"
#include "session/tables/instr_info.h"
#include "session/queues/msg_field.h"
#include "session/tables/reference_tables.h"

enum class EInstrumentRow {
  kInstrument,   // the full instrument list
  kProduct,      // stock products; only SSE and SZSE rows are kept
  kCombination,  // combination instruments
  kOption,       // option instruments
  kChange,       // change records (field 5 "1": the instrument was removed)
};

// Builds the record of one row into *out (cleared first). False when the row
// holds no instrument to keep: no instrument code, or a product row of an
// exchange other than SSE and SZSE.
bool BuildInstrumentRow(EInstrumentRow kind, const CSList& row, CExchangeInfoTable& exchanges,
                        SQZFInstrInfoField* out);

enum class EInstrumentLoad { kStored, kRemoved, kSkipped, kNoMemory };

// Builds the row and stores it: AddOrUpdate, or for a change record whose
// field 5 is 1 the removal of that instrument. kNoMemory writes the level-0
// "Bad_alloc warning:InstrumentInfo" line; kSkipped a level-1 line with the row.
EInstrumentLoad StoreInstrumentRow(EInstrumentRow kind, const CSList& row, CExchangeInfoTable& exchanges,
                                   CInstrumentInfoTable& instruments);

// One change record carried in a message record's text (from a 6218 answer
// or read back from the instrument cache), stored as StoreInstrumentRow does.
EInstrumentLoad LoadInstrumentMessage(const SQZFMsgField& message, CExchangeInfoTable& exchanges,
                                      CInstrumentInfoTable& instruments);
