/*
 * Turns one raw answer record into the typed values the query handlers work with. The constructor
 * copies the response info and splits the record's text into fields once; the readers then take
 * fields by index and convert them to numbers, codes or looked-up names. Exchange, instrument,
 * trading day and login values come from the data manager at the time of the call. The record
 * itself is held by reference and must outlive the object. Two free functions at the end choose
 * the field sets for a hedge flag and test a trade type.
 */
#include "workers/queries/query_answer.h"

#include <cctype>
#include <cfloat>

#include "runtime/platform/memory.h"
#include "session/dicts/dict_mgr.h"
#include "session/fields/answer_numbers.h"
#include "session/fields/field_utils.h"


CQueryAnswer::CQueryAnswer(CWorkerHost& host, CWorkerSession& session, CTraderDataMgr& dm, SQZFMsgField& record)
    : host_(host),
      session_(session),
      dm_(dm),
      record_(record),
      info_(record.RspInfo),
      requestId_(record.RequestID),
      isLast_(record.IsLast != 0) {
  // The info is a copy, so a handler can change it without touching the record. The text is
  // terminated in the record itself, and this must happen before Parse reads it.
  info_.ErrorMsg[sizeof(info_.ErrorMsg) - 1] = '\0';
  record_.Text[sizeof(record_.Text) - 1] = '\0';
  fields_.Parse(record_.Text);
}

// All three tests are needed: a missing field 4 also reads as 0, so the count alone would not tell
// an empty answer from a short line.
bool CQueryAnswer::IsEmpty() const {
  return std::strcmp(F(3), "Y") == 0 && Int(4) == 0 && record_.HasRecord == 0;
}

bool CQueryAnswer::Blank(int index) const { return IsEmptyField(F(index)); }
std::string CQueryAnswer::Part(int index) const { return Blank(index) ? std::string() : std::string(F(index)); }
int CQueryAnswer::Int(int index) const { return AnswerInt(F(index)); }
double CQueryAnswer::Double(int index) const { return AnswerDouble(F(index)); }
double CQueryAnswer::Price(int index) const { return ToDoubleOrMax(F(index)); }

char CQueryAnswer::Code(int index, ECodeMap map) const { return CQZFApiDictMgr::ConvertChar(First(index), map); }

const char* CQueryAnswer::TextMap(int index, ETextMap map) const {
  // The list reads an absent field as " ": that is no code.
  return CQZFApiDictMgr::ConvertString(Blank(index) ? "" : F(index), map);
}

const char* CQueryAnswer::StatusText(int index, EStatusTextMap map) const {
  return CQZFApiDictMgr::CharToText(First(index), map);
}

std::string CQueryAnswer::Exchange(int index) const {
  if (Blank(index)) return std::string();
  SQZFExchangeInfoField exchange;
  if (!dm_.FindExchangeByNo(F(index), &exchange)) return std::string();
  return std::string(exchange.ExchangeID, strnlen(exchange.ExchangeID, sizeof(exchange.ExchangeID) - 1));
}

namespace {

bool FindInstrument(CTraderDataMgr& dm, const char* exchangeId, const char* instrumentId, SQZFInstrInfoField* out) {
  SQZFInstrInfoField key;
  // Zeroed so that members not set below hold no leftover stack content when the table compares
  // the key.
  std::memset(&key, 0, sizeof(key));
  SafeStrCopy(key.ExchangeID, exchangeId, sizeof(key.ExchangeID) - 1);
  SafeStrCopy(key.InstrumentID, instrumentId, sizeof(key.InstrumentID) - 1);
  return dm.GetInstrumentTable()->Find(key, out);
}

}  // namespace

std::string CQueryAnswer::ExchangeInstrument(const char* exchangeId, const char* instrumentId) const {
  SQZFInstrInfoField instrument;
  if (!FindInstrument(dm_, exchangeId, instrumentId, &instrument)) return std::string();
  return std::string(instrument.ExchangeInstrumentID,
                     strnlen(instrument.ExchangeInstrumentID, sizeof(instrument.ExchangeInstrumentID) - 1));
}

int CQueryAnswer::VolumeMultiple(const char* exchangeId, const char* instrumentId) const {
  SQZFInstrInfoField instrument;
  if (!FindInstrument(dm_, exchangeId, instrumentId, &instrument)) return 1;
  // A multiple of 0 would turn every cost into 0 and divide by zero.
  return instrument.Number7 > 0 ? instrument.Number7 : 1;
}

// With a blank, "m2501" and "C3000" in b and c give "m2501C3000"; with a filled, b and c are
// ignored.
std::string CQueryAnswer::InstrumentCode(int a, int b, int c, std::size_t max) const {
  // An empty part adds nothing (not the blank an empty field reads as).
  std::string code = Blank(a) ? Part(b) + Part(c) : std::string(F(a));
  if (code.size() > max) code.resize(max);
  return code;
}

// "SP", "a1" and "a2" give "SP a1&a2". With d blank the result is just "a1", and b is dropped too.
std::string CQueryAnswer::CombinationCode(int b, int c, int d) const {
  std::string code = Blank(d) ? Part(c) : Part(b) + " " + Part(c) + "&" + Part(d);
  if (code.size() > 80) code.resize(80);
  return code;
}

std::string CQueryAnswer::TradingDay() const {
  const char* day = dm_.GetTradingDay()->TradingDay;
  // Reads at most 8 characters, so the day needs no terminator after them.
  return std::string(day, strnlen(day, 8));
}

bool CQueryAnswer::ReferenceTriple(int index, int* front, int* session, std::string* reference) const {
  if (Blank(index)) return false;
  CSList parts;
  parts.Parse(F(index), '#');
  // "1#22#7" is accepted, "1#22" and "1#22#7#8" are not. The outputs are written only after this
  // check, so a caller's values survive a refusal.
  if (parts.GetCount() != 3) return false;
  *front = AnswerInt(parts.GetAt(0));
  *session = AnswerInt(parts.GetAt(1));
  *reference = parts.GetAt(2);
  return true;
}

std::string CQueryAnswer::LoginBroker() const {
  SQZFLoginInfoField login;
  dm_.GetLoginInfo(&login);
  std::string broker(login.BrokerID, strnlen(login.BrokerID, sizeof(login.BrokerID) - 1));
  // GetLoginInfo fills a copy of the whole login block. It is wiped once the broker is copied out,
  // so the rest does not stay on the stack.
  qz::platform::SecureZero(&login, sizeof(login));
  return broker;
}

std::string CQueryAnswer::LoginUser() const {
  SQZFLoginInfoField login;
  dm_.GetLoginInfo(&login);
  std::string user(login.UserID, strnlen(login.UserID, sizeof(login.UserID) - 1));
  qz::platform::SecureZero(&login, sizeof(login));
  return user;
}

// A request for '2' gives one entry with fields 18, 17, 20, 19, 27 and 26. An unknown flag gives
// an empty list, so a caller looping over it produces no record.
std::vector<SHedgeValues> HedgeExpansion(char requestHedgeFlag) {
  static constexpr SHedgeValues kSpeculation = {'1', {10, 9, 12, 11, 22, 21}};
  static constexpr SHedgeValues kHedge = {'3', {14, 13, 16, 15, 25, 24}};
  static constexpr SHedgeValues kArbitrage = {'2', {18, 17, 20, 19, 27, 26}};
  switch (requestHedgeFlag) {
    case '\0': return {kSpeculation, kHedge, kArbitrage};
    case '1': return {kSpeculation};
    case '3': return {kHedge};
    case '2': return {kArbitrage};
    default: return {};
  }
}

bool IsOrdinaryTrade(const char* text) {
  std::string word(text);
  const std::size_t first = word.find_first_not_of(' ');
  // A text of blanks alone ends here; otherwise the trim below would start from npos.
  if (first == std::string::npos) return false;
  word = word.substr(first, word.find_last_not_of(' ') - first + 1);
  static const char kOrdinary[] = "ordinary";
  // The equal length keeps the index in the loop below inside both texts. " Ordinary " passes
  // after trimming, "ordinary2" does not.
  if (word.size() != sizeof(kOrdinary) - 1) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    // The cast is needed because std::tolower is undefined for negative char values.
    if (std::tolower(static_cast<unsigned char>(word[i])) != kOrdinary[i]) return false;
  }
  return true;
}
