// Pieces that the trader's request methods share while they turn a caller's
// record into a request text.
//
// Caller texts are read within their field's width: a caller may hand us a
// text that fills its field without a terminator, and nothing here reads past
// the field. In formats, print a caller's field with "%.*s" and QZ_TEXT(field).
//
// Field values are not escaped on the wire: a "|" inside a value would shift
// every later field of the request, and a code character that prints as NUL
// would end the request text early. The request methods refuse both before
// anything is sent (see CheckRequestFields).
#pragma once
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string>

#include "api/record_fields.h"
#include "session/datamgr/session_field.h"

class CTraderDataMgr;

namespace qz::req {

// Length of a caller's text, never beyond its field.
template <std::size_t N>
int BoundedLen(const char (&field)[N]) {
  return static_cast<int>(strnlen(field, N));
}

// A caller's text as a string, at most `max` characters and never beyond its
// field.
template <std::size_t N>
std::string BoundedText(const char (&field)[N], std::size_t max = N) {
  const std::size_t length = strnlen(field, N);
  return std::string(field, length < max ? length : max);
}

// A text of our own (null reads as ""), at most `max` characters.
std::string CutText(const char* text, std::size_t max);

// True when a text field of `record` (described by `desc`) holds "|" within
// its width (read as the login's separator check reads it: the second byte of
// a two-byte character is not a separator), or when one of `printedCodes` (the code characters as they will
// be printed) is NUL. Reserved layout space and nested record arrays are not
// looked at.
bool HasBadField(const void* record, const qz::records::RecordDesc& desc,
                 std::initializer_list<char> printedCodes = {});

// The version numbers the login lines report ("%d.%d.%d.%d").
constexpr int kLoginVersion[4] = {2, 4, 10331, 0};

// BKDRHash of the host program's full path (at most 260 characters), which
// the login lines end with.
int HostProgramHash();

// The exchange values a request text carries.
struct SExchangeTexts {
  std::string ExchangeNo;  // at most 8 characters
  std::string MarketCode;  // at most 20 characters
  std::string ClientCode;  // at most 10 characters
};

// Exchange number and market code of the exchange whose ExchangeID is
// `exchangeId`; both empty for an unknown exchange. With `withClient`, the
// client code too (only when the session is not synchronised by the
// one-answer query; empty otherwise) for hedge code `hedgeFlag`.
SExchangeTexts LookupExchange(CTraderDataMgr& data, const std::string& exchangeId, bool withClient,
                              char hedgeFlag);
// The same for an exchange named by its number (empty: all empty).
SExchangeTexts LookupExchangeNo(CTraderDataMgr& data, const std::string& exchangeNo, bool withClient,
                                char hedgeFlag);

// The login block's product information without its "other#" prefix.
std::string ProductText(const SQZFLoginInfoField& login);

// An instrument code split for the combination texts: the strategy (before
// the first blank) and the first two "&"-separated legs after it. Without a
// blank both the strategy and the leg text are the whole code. Absent legs
// are empty. Each piece is cut to `maxPiece` characters when it is nonzero.
struct SCombInstrument {
  std::string Strategy;
  std::string Leg1;
  std::string Leg2;
};
SCombInstrument SplitCombInstrument(const std::string& instrument, std::size_t maxStrategy = 0,
                                    std::size_t maxLeg = 0);

// Fields 17 and 18 of an order-insert text (6021 and 6101 alike): the
// converted price type and validity, unless the caller's price type,
// validity, fill and trigger conditions say otherwise (a later rule overrides
// an earlier one):
//   1. price '1', validity '3', fill '1': field 17 '7', field 18 '0';
//   2. price '2': trigger '2' gives field 17 '5', '3' gives '6';
//   3. price '1': trigger '2' gives field 17 '3', '3' gives '4';
//   4. fill '3' gives field 18 '1'; otherwise fill '2' gives field 18 '2'.
struct SOrderKindFields {
  char Field17;
  char Field18;
};
SOrderKindFields OrderKindFields(char convertedPriceType, char convertedValidity, char priceType,
                                 char validity, char fillCondition, char triggerCondition);

// A copy of the session's login block that wipes its passwords when it goes.
class CLoginCopy {
 public:
  explicit CLoginCopy(const CTraderDataMgr& data);
  ~CLoginCopy();
  CLoginCopy(const CLoginCopy&) = delete;
  CLoginCopy& operator=(const CLoginCopy&) = delete;
  const SQZFLoginInfoField& Get() const { return block_; }

 private:
  SQZFLoginInfoField block_;
};

}  // namespace qz::req

// The two arguments of a "%.*s" that prints a caller's text field within its
// width.
#define QZ_TEXT(field) ::qz::req::BoundedLen(field), (field)
