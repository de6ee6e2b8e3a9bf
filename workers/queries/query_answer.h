// What the query-reply thread's answer handlers share: one answer record
// taken from queue 4, the value rules every field map reads the answer line
// by, and the steps that end in a callback of the program.
//
// A handler follows one pattern unless its map says otherwise:
//  1. an error record (ErrorID not 0): one callback with a null record and
//     is-last true;
//  2. an empty answer ("Y", count 0, no record): one callback with a null
//     record and is-last true;
//  3. otherwise the record is filled from the line by the field map and the
//     callback gets it with the line's is-last flag;
// and the trace line follows the callback, with what the callback got.
//
// Value rules (fields counted from 0; a missing field reads as " "):
//  - Text: bounded to the record field's width less one (or the map's
//    limit), always terminated.
//  - Int, Double: the field's decimal value, leading blanks skipped, the
//    rest after the number ignored, 0 without digits; read the same way
//    whatever locale the program set.
//  - Price: the largest double for an empty field, else its value.
//  - Exchange: the ExchangeID of the exchange with that number, empty when
//    unknown.
//  - Code(k): the first character through code map k: unknown '@', NUL for
//    NUL or a blank.
// Every table lookup copies its row under the table's lock.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "QZTradeApi.h"
#include "comm/slist.h"
#include "runtime/text_utils.h"
#include "session/dicts/code_maps.h"
#include "session/queues/msg_field.h"
#include "session/queues/queue_post.h"
#include "workers/core/worker_host.h"

class CQueryAnswer {
 public:
  CQueryAnswer(CWorkerHost& host, CWorkerSession& session, CTraderDataMgr& dm, SQZFMsgField& record);
  CQueryAnswer(const CQueryAnswer&) = delete;
  CQueryAnswer& operator=(const CQueryAnswer&) = delete;

  // --- the answer ------------------------------------------------------------
  SQZFMsgField& Message() { return record_; }
  CWorkerHost& Host() { return host_; }
  CWorkerSession& Session() { return session_; }
  CTraderDataMgr& Dm() { return dm_; }
  int RequestId() const { return requestId_; }
  bool IsLast() const { return isLast_; }
  CVarneObluRspInfoField& Info() { return info_; }
  bool IsError() const { return info_.ErrorID != 0; }
  // "Y" with a count of 0 and no record.
  bool IsEmpty() const;
  // The caller's request record as it travelled with the query.
  template <typename Record>
  Record Request() const {
    static_assert(sizeof(Record) <= kMsgRecordSize, "request record fits the message");
    Record request;
    std::memcpy(&request, record_.Record, sizeof(request));
    return request;
  }

  // --- value rules -------------------------------------------------------------
  const char* F(int index) const { return fields_.GetAt(index); }
  bool Blank(int index) const;  // "" or " "
  std::string Part(int index) const;  // the field, "" when blank
  int Int(int index) const;
  double Double(int index) const;
  double Price(int index) const;
  char First(int index) const { return F(index)[0]; }
  char Code(int index, ECodeMap map) const;
  const char* TextMap(int index, ETextMap map) const;
  const char* StatusText(int index, EStatusTextMap map) const;
  // ExchangeID of the exchange whose number is field `index`.
  std::string Exchange(int index) const;
  // The instrument's exchange-side code, empty when unknown.
  std::string ExchangeInstrument(const char* exchangeId, const char* instrumentId) const;
  // The instrument's volume multiple from the instrument table; 1 when the
  // instrument is unknown or its multiple is not above 0.
  int VolumeMultiple(const char* exchangeId, const char* instrumentId) const;
  // Field a when it is not blank, else fields b and c joined (a blank part
  // adds nothing), at most max characters.
  std::string InstrumentCode(int a, int b, int c, std::size_t max = 80) const;
  // Field c when d is blank, else "b c&d", at most 80 characters.
  std::string CombinationCode(int b, int c, int d) const;
  std::string TradingDay() const;
  // Field `index` as "front#session#reference": true with the three parts
  // when it has exactly three, false (nothing set) otherwise.
  bool ReferenceTriple(int index, int* front, int* session, std::string* reference) const;
  // The login block's broker and user.
  std::string LoginBroker() const;
  std::string LoginUser() const;

  // A bounded, terminated copy into a record field.
  template <std::size_t N>
  static void Put(char (&field)[N], const std::string& text, std::size_t limit = N - 1) {
    SafeStrCopy(field, text.c_str(), limit < N - 1 ? limit : N - 1);
  }
  template <std::size_t N>
  static void Put(char (&field)[N], const char* text, std::size_t limit = N - 1) {
    SafeStrCopy(field, text != nullptr ? text : "", limit < N - 1 ? limit : N - 1);
  }

  // --- callbacks -------------------------------------------------------------------
  // Calls `callback` of the callback object it belongs to (the trader's or
  // an extension interface's) through the session's one way to the program
  // (inside the callback gate, guarded), then the trace line (when `trace`
  // is given) with the same arguments; nothing at all once the release has
  // begun.
  template <typename Record, typename Callback, typename Trace>
  void Respond(const char* name, const Record* record, bool isLast, Callback callback, Trace trace);
  // Steps 1 and 2 of the pattern: true (and answered) for an error or an
  // empty answer.
  template <typename Record, typename Callback, typename Trace>
  bool AnsweredWithoutRecord(const char* name, Callback callback, Trace trace, bool emptyStep = true);
  // The whole pattern: `fill` fills the zeroed record from the line.
  template <typename Record, typename Callback, typename Trace, typename Fill>
  void Deliver(const char* name, Callback callback, Trace trace, Fill fill, bool emptyStep = true);

 private:
  CWorkerHost& host_;
  CWorkerSession& session_;
  CTraderDataMgr& dm_;
  SQZFMsgField& record_;
  CVarneObluRspInfoField info_;
  int requestId_;
  bool isLast_;
  CSList fields_;
};

// A trace member that writes nothing: for the callbacks without a trace
// line.
template <typename Record>
using TraceOf = void (ITraceSink::*)(const Record*, const CVarneObluRspInfoField*, int, bool);
template <typename Record>
constexpr TraceOf<Record> kNoTrace = nullptr;

// The callback interface a response operation belongs to.
template <typename Member>
struct SpiOf;
template <typename Spi, typename Function>
struct SpiOf<Function Spi::*> {
  using type = Spi;
};

template <typename Record, typename Callback, typename Trace>
void CQueryAnswer::Respond(const char* name, const Record* record, bool isLast, Callback callback, Trace trace) {
  using Spi = typename SpiOf<Callback>::type;
  session_.CallCallback<Spi>(
      name, [&](Spi& spi) { (spi.*callback)(record, &info_, requestId_, isLast); },
      [&] {
        if (trace != nullptr) (host_.Trace().*trace)(record, &info_, requestId_, isLast);
      });
}

template <typename Record, typename Callback, typename Trace>
bool CQueryAnswer::AnsweredWithoutRecord(const char* name, Callback callback, Trace trace, bool emptyStep) {
  if (!IsError() && !(emptyStep && IsEmpty())) return false;
  Respond<Record>(name, nullptr, true, callback, trace);
  return true;
}

template <typename Record, typename Callback, typename Trace, typename Fill>
void CQueryAnswer::Deliver(const char* name, Callback callback, Trace trace, Fill fill, bool emptyStep) {
  if (AnsweredWithoutRecord<Record>(name, callback, trace, emptyStep)) return;
  Record record;
  std::memset(&record, 0, sizeof(record));
  fill(record);
  Respond(name, &record, isLast_, callback, trace);
}

// One hedge flag's record of an expansion by the request's hedge flag: the
// flag and the answer fields of its values (rates of 6130 and its kin).
struct SHedgeValues {
  char flag;
  int fields[6];
};
// The records an answer line expands to: speculation, hedge and arbitrage
// ('1', '3', '2') for a request without a hedge flag, that flag's alone for
// one of them, none for any other.
std::vector<SHedgeValues> HedgeExpansion(char requestHedgeFlag);

// A position's trade type: true when the text, blanks around it removed,
// is "ordinary" in any case.
bool IsOrdinaryTrade(const char* text);

// The handlers of the query answers, by function number, as the files of
// workers/queries/ give them.
using QueryAnswerHandler = void (*)(CQueryAnswer&);
struct SQueryAnswerEntry {
  int function;
  QueryAnswerHandler handler;
};
// Orders, trades, positions, exercise orders, locks and quotes.
std::vector<SQueryAnswerEntry> OrderAnswers();
// The account, reference data, rates, market data, statements and volumes.
std::vector<SQueryAnswerEntry> AccountAnswers();
// Banks and notices.
std::vector<SQueryAnswerEntry> BankAnswers();
// Lock positions, exchange margin rates, combination actions, option trade
// costs, requests for quote, and the answers the library gives itself.
std::vector<SQueryAnswerEntry> OtherAnswers();
// The conditional-order and stock-option interfaces' answers.
std::vector<SQueryAnswerEntry> OptionAnswers();
// The further-requests interface's answers.
std::vector<SQueryAnswerEntry> VocAnswers();
