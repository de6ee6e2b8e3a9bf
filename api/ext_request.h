// What the request methods of the three extension interfaces (conditional
// orders, options, further requests) share: the value checks of their
// records and of the finished request text.
//
// The extension texts print doubles with "%f", which spells out every digit
// of a huge value and prints "inf" or "nan" for the others. The trade-request
// thread sends at most kRequestTextMax characters of a text, so a request
// whose text would be longer is refused rather than sent cut, and a number
// that is not finite is refused before any text is made.
#pragma once
#include <cstddef>
#include <initializer_list>
#include <string>

#include "api/record_fields.h"
#include "session/queues/msg_field.h"

class CTraderApiImpl;
class CTraderDataMgr;
struct SQZFSessionField;

namespace qz::ext {

// The four header fields of a request text as "%.*s" pieces (QZ_TEXT), in
// the header forms the extension texts use: the record's broker and
// investor with the login block's product and password (form R), the same
// with the login block's account password (RA), and the login block's
// broker, product and password around an investor of the caller's (L).
#define QZ_EXT_HEADER "%.*s|%.*s|%.*s|%.*s"
#define QZ_HEADER_R(rec, login) \
  QZ_TEXT((rec).BrokerID), QZ_TEXT((login).ProductInfo), QZ_TEXT((rec).InvestorID), QZ_TEXT((login).Password)
#define QZ_HEADER_RA(rec, login)                                                        \
  QZ_TEXT((rec).BrokerID), QZ_TEXT((login).ProductInfo), QZ_TEXT((rec).InvestorID), \
      QZ_TEXT((login).AccountPassword)
#define QZ_HEADER_L(investor, login) \
  QZ_TEXT((login).BrokerID), QZ_TEXT((login).ProductInfo), QZ_TEXT(investor), QZ_TEXT((login).Password)
// The queries' further forms: the record's broker with the login block's
// product, user and password (U), the same with the account password (UA),
// the same with the record's own password (E), and the login block alone
// (B).
#define QZ_HEADER_U(rec, login) \
  QZ_TEXT((rec).BrokerID), QZ_TEXT((login).ProductInfo), QZ_TEXT((login).UserID), QZ_TEXT((login).Password)
#define QZ_HEADER_UA(rec, login)                                                            \
  QZ_TEXT((rec).BrokerID), QZ_TEXT((login).ProductInfo), QZ_TEXT((login).UserID), \
      QZ_TEXT((login).AccountPassword)
#define QZ_HEADER_E(rec, login) \
  QZ_TEXT((rec).BrokerID), QZ_TEXT((login).ProductInfo), QZ_TEXT((login).UserID), QZ_TEXT((rec).Password)
#define QZ_HEADER_B(login) \
  QZ_TEXT((login).BrokerID), QZ_TEXT((login).ProductInfo), QZ_TEXT((login).UserID), QZ_TEXT((login).Password)

// The price check of the conditional-order and profit-and-loss inserts: at
// least 0.00001, finite and not the largest double.
bool IsAcceptablePrice(double price);

// True when every value is finite.
bool AllFinite(std::initializer_list<double> values);

// True when the record's request text fits what the trade channel sends.
bool TextFits(const SQZFMsgField& record);

// A caller's text that a request carries inside a field of its own: true
// when it holds one of `separators` (read as the login's separator check
// reads a text: the second byte of a two-byte character is not a
// separator), within its width.
bool HoldsSeparator(const char* text, std::size_t width, const char* separators);

// A leg's direction as its field: a leg the request does not use (no
// instrument) may leave its direction NUL, which is sent as an empty field.
std::string LegDirection(char direction);
// True when a used leg (one with an instrument) has a NUL direction.
bool UsedLegWithoutDirection(const char (&instrument)[81], char direction);

// The instance an extension object belongs to, and the steps its requests
// share. Held by value in each extension object; the owner outlives it.
class CExtContext {
 public:
  explicit CExtContext(CTraderApiImpl* owner);

  CTraderApiImpl& Owner() const { return *owner_; }
  CTraderDataMgr& Data() const { return *data_; }
  const SQZFSessionField& Session() const { return *session_; }
  int InstanceNo() const;

  bool IsSynchronised() const;
  // The conditional-order permission of the login answer.
  bool HasCosRight() const;
  // A local refusal of `name` with `code`: is-last set, the common local
  // error queued for the trade-reply thread (which answers it on the
  // callback of the record's function), -code returned.
  int Refuse(SQZFMsgField& record, const char* name, int code) const;
  // The refusal of a null record: a record of functionNo and requestId
  // alone, refused with code 6.
  int RefuseNull(int functionNo, int requestId, const char* name) const;
  // The record on the trade-request queue with the usual wait: 0 queued, 1
  // the queue stayed full.
  int QueueTrade(const SQZFMsgField& record) const;
  // QueueTrade for a text that fits what the trade channel sends; a longer
  // one (only a huge number makes one) is refused with code 8 instead.
  int QueueTradeIfFits(SQZFMsgField& record, const char* name) const;

  // The checks of a query of the extension interfaces, in this order: a
  // null record (-6), a text of the record holding "|" or one of the
  // printed codes NUL (15, nothing queued), a session not synchronised (-7),
  // and with needsCosRight a session without the conditional-order
  // permission (-4). Every query checks the record and the session, also
  // the two whose contract leaves them unchecked: an unsynchronised
  // session has no login block to put in the text. When admitted, *record
  // is made for functionNo and requestId with is-last 1 and the first
  // `copy` bytes of the caller's record; otherwise *result is the answer.
  template <typename Record>
  bool AdmitQuery(const Record* r, int functionNo, int requestId, const char* name, SQZFMsgField* record,
                  int* result, std::size_t copy = 0, bool needsCosRight = false,
                  std::initializer_list<char> printedCodes = {}) const {
    return Admit(r, qz::records::DescriptorOf<Record>(), copy, functionNo, requestId, name, needsCosRight,
                 printedCodes, record, result);
  }
  // The query on the query-request queue: 0 queued, 1 the queue stayed
  // full. A text longer than the query channel sends (only a huge number
  // makes one) is refused with -8 instead.
  int QueueQuery(SQZFMsgField& record, const char* name) const;

 private:
  bool Admit(const void* r, const qz::records::RecordDesc& desc, std::size_t copy, int functionNo, int requestId,
             const char* name, bool needsCosRight, std::initializer_list<char> printedCodes, SQZFMsgField* record,
             int* result) const;

  // In this order: the owner, its data manager, its session block.
  CTraderApiImpl* const owner_;
  CTraderDataMgr* const data_;
  SQZFSessionField* const session_;
};

}  // namespace qz::ext
