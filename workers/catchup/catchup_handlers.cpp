#include "workers/catchup/catchup_handlers.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "runtime/api_log.h"
#include "runtime/platform/memory.h"
#include "runtime/text_utils.h"
#include "session/dicts/dict_mgr.h"
#include "session/fields/answer_numbers.h"
#include "session/fields/field_utils.h"
#include "session/topics/topic_files.h"
#include "session/queues/queue_post.h"

const int kCatchUpFunctions[6] = {kFnCatchUpExchangeStatus, kFnCatchUpOrders,  kFnCatchUpExecOrders,
                                  kFnCatchUpCombPositions,  kFnCatchUpTrades, kFnCatchUpCombActions};

namespace {

constexpr std::size_t kQueryMax = 1023;  // characters of a query sent
constexpr const char* kLocalSender = "RoDuzOvu";  // position 4 of a locally rebuilt line

// ---- the line templates ------------------------------------------------------
//
// A template lists the positions of a rebuilt line and where each one's text
// comes from: fields first..last of the fetched record (one field when
// first == last), or a constant. Positions not listed stay empty; the line
// ends at its last listed position.

struct Slot {
  int position;
  int first;  // record fields first..last; 0 for a constant
  int last;
  const char* text;
};

constexpr Slot F(int position, int field) { return {position, field, field, nullptr}; }
constexpr Slot Span(int position, int first, int last) { return {position, first, last, nullptr}; }
constexpr Slot C(int position, const char* text) { return {position, 0, 0, text}; }

using Fields = std::vector<std::string>;

void Put(Fields& line, int position, const char* text) {
  if (line.size() <= static_cast<std::size_t>(position)) line.resize(static_cast<std::size_t>(position) + 1);
  line[static_cast<std::size_t>(position)] = text != nullptr ? text : "";
}

template <std::size_t N>
void Apply(Fields& line, const Slot (&slots)[N], const CAnswerLine& record) {
  for (const Slot& s : slots) {
    if (s.first == 0) {
      Put(line, s.position, s.text);
      continue;
    }
    for (int f = s.first; f <= s.last; ++f) Put(line, s.position + (f - s.first), record.Field(f));
  }
}

std::string Join(const Fields& line) {
  std::string text;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (i != 0) text += '|';
    text += line[i];
  }
  return text;
}

const Slot kExchangeStatus[] = {C(0, "B"), C(3, "16006"), C(4, kLocalSender), C(8, "2"),
                                F(17, 6),  F(18, 3),      F(19, 5)};

// An order as it was entered (status "n", nothing traded), then its current
// state as changes to that line.
const Slot kOrderEntered[] = {
    C(0, "B"),   C(1, "Z"),   C(3, "16002"), C(4, kLocalSender), F(7, 3),    F(8, 4),    F(9, 5),
    F(11, 34),   C(13, "n"),  C(14, "等待发出"), F(15, 11),      F(17, 9),   F(19, 10),  F(21, 13),
    F(22, 12),   C(23, "0"),  C(24, "0"),   F(25, 13),          F(26, 17),  F(27, 20),  F(28, 7),
    F(29, 18),   F(30, 19),   F(31, 21),    F(32, 22),          F(34, 24),  F(35, 25),  F(36, 26),
    C(37, "1"),  C(38, "0"),  C(40, "0"),   F(41, 31),          F(42, 32),  F(43, 38),  F(44, 39),
    F(45, 41),   F(46, 42),   F(47, 44),    F(48, 45),          F(49, 46)};
// Position 14 of the current state is the text of its status f8.
const Slot kOrderNow[] = {F(13, 8), F(23, 16), F(24, 15), F(25, 13), F(33, 23), F(38, 28)};

const Slot kCombOrderEntered[] = {
    C(0, "B"),   C(1, "Z"),   C(3, "16008"), C(4, kLocalSender), F(7, 3),    F(8, 4),    C(9, "n"),
    C(10, "0"),  F(11, 17),   F(12, 20),    F(13, 5),           F(14, 25),  F(15, 31),  F(16, 32),
    F(17, 29),   F(18, 43),   F(19, 26),    F(20, 18),          F(21, 19),  F(23, 22),  F(24, 13),
    C(25, "0"),  C(26, "0"),  F(27, 13),    F(28, 12),          F(29, 33),  F(30, 38),  F(31, 39),
    F(32, 40),   F(33, 11),   F(34, 9),     F(35, 10),          F(36, 34),  F(37, 35),  F(38, 36),
    F(39, 37),   C(40, "0"),  F(41, 44),    F(42, 45),          F(43, 46),  C(46, "1")};
const Slot kCombOrderNow[] = {F(9, 8), F(10, 28), F(22, 23), F(24, 14), F(25, 16), F(26, 15)};

// Position 3 is set by the kind of f7.
const Slot kExecOrder[] = {
    C(0, "B"),  C(1, "Z"),  C(4, kLocalSender), F(7, 3),   F(8, 4),   F(9, 5),   F(10, 6),  F(11, 7),
    F(12, 8),   F(13, 9),   F(14, 11),         F(15, 12), F(16, 13), F(17, 14), F(18, 15), F(19, 16),
    F(20, 17),  F(21, 19),  F(22, 20),         F(24, 21), F(25, 22), F(26, 23), F(27, 24), F(28, 25),
    F(29, 30),  F(30, 31),  F(31, 32),         F(36, 33), F(37, 34), F(38, 35), F(39, 36), F(40, 37)};

// Position 7 is the logged-in user.
const Slot kTrade[] = {
    C(0, "B"),  C(1, "Z"),  C(3, "16005"), C(4, kLocalSender), F(8, 3),   F(9, 4),   F(10, 5),  F(13, 6),
    F(14, 7),   F(15, 8),   F(16, 9),      F(17, 10),          F(18, 11), F(19, 12), F(20, 13), F(21, 14),
    F(23, 15),  F(25, 16),  F(26, 17),     F(27, 18),          F(28, 19), F(29, 20), F(30, 21), F(31, 22),
    F(32, 23),  F(33, 24),  C(34, "0"),    F(35, 25)};

const Slot kCombAction[] = {C(0, "B"), C(1, "Z"),  C(3, "16016"), F(6, 6),         F(7, 9),
                            F(8, 3),   F(9, 4),    F(10, 5),      F(11, 7),        F(12, 8),
                            Span(13, 10, 50),      F(54, 52),     F(55, 51)};

// An order whose status is one of these was acted on: its current state is
// the action's push.
bool IsActedOn(const char* status) { return std::strchr("eqd", status[0]) != nullptr && status[0] != '\0'; }
// Exec-order and lock kinds whose record is an action.
bool IsExecAction(const char* kind) { return std::strchr("fd36", kind[0]) != nullptr && kind[0] != '\0'; }

template <std::size_t N>
void Text(char (&field)[N], const char* text, std::size_t limit) {
  SafeStrCopy(field, text != nullptr ? text : "", limit < N - 1 ? limit : N - 1);
}

// ---- the common frame ----------------------------------------------------------

class CCatchUp {
 public:
  CCatchUp(CWorkerHost& host, CWorkerSession& session, SQZFMsgField& record, int channel)
      : host_(host), dm_(*session.GetDataMgr()), record_(record), channel_(channel), query_(record.FunctionNo) {}

  void Run() {
    switch (query_) {
      case kFnCatchUpExchangeStatus: ExchangeStatus(); break;
      case kFnCatchUpOrders: Orders(); break;
      case kFnCatchUpExecOrders: ExecOrders(); break;
      case kFnCatchUpCombPositions: CombPositions(); break;
      case kFnCatchUpTrades: Trades(); break;
      case kFnCatchUpCombActions: CombActions(); break;
      default: break;
    }
  }

 private:
  using OnRecord = std::function<void(const CAnswerLine& record)>;

  // How a query ended.
  struct Outcome {
    bool sent = false;        // the query itself went out and was answered
    bool no = false;          // its answer said "N"
    int count = 0;            // records it offered
    bool allFetched = false;  // every one of them was fetched
  };

  // Sends the work record's text as the query and fetches the records of a
  // "Y" answer, handing each to onRecord.
  Outcome Query(const OnRecord& onRecord) {
    Outcome out;
    const std::string query(record_.Text, strnlen(record_.Text, kQueryMax));
    std::memset(record_.Text, 0, sizeof(record_.Text));
    std::vector<char> answer(kCommReplySize, '\0');
    if (host_.Channel().Send(channel_, query.c_str(), answer.data()) != 0) return out;
    answer.back() = '\0';
    out.sent = true;
    const CAnswerLine line(answer.data());
    out.no = line.IsNo();
    out.count = line.Count();
    if (out.count == 0) return out;
    char header[160];
    dm_.GetRequestHeader(header, sizeof(header));
    std::string fetch = std::string("R|||0|") + header + "|";
    qz::platform::SecureZero(header, sizeof(header));
    ITradeChannel& comm = host_.Channel();
    const int channel = channel_;
    const SyncSend send = [&comm, channel](const char* request, char* reply, int) {
      return comm.Send(channel, request, reply);
    };
    const int rc = FetchRecords(send, fetch.c_str(), out.count,
                                [&](const char*, const CAnswerLine& record, int) { onRecord(record); });
    qz::platform::SecureZero(&fetch[0], fetch.size());
    if (rc != 0) {
      ApiLog().Write(1, "catch-up %d: fetch ended with code %d", query_, rc);
    }
    out.allFetched = rc == 0;
    return out;
  }

  // Puts a rebuilt line into the work record. A line longer than the record
  // text would reach the dispatch cut, its last fields lost or wrong: it is
  // logged and left out instead.
  bool Carry(const SCatchUpLine& line) {
    if (line.text.size() > static_cast<std::size_t>(kMsgTextMax)) {
      ApiLog().Write(1, "catch-up %d: push %d of %zu characters does not fit a record, left out",
                     query_, line.pushNo, line.text.size());
      return false;
    }
    std::memset(record_.Text, 0, sizeof(record_.Text));
    std::memcpy(record_.Text, line.text.data(), line.text.size());
    record_.FunctionNo = line.pushNo;
    record_.RequestID = kPushLocal;
    record_.IsLast = 0;
    return true;
  }

  void Push(const SCatchUpLine& line) {
    if (!Carry(line)) return;
    PostRecord(host_.GetQueue(kQueuePush), kQueuePush, record_, kQueueWaitMs, "catch-up");
  }

  void ExchangeStatus() {
    Query([&](const CAnswerLine& r) { Push(BuildExchangeStatusLine(r)); });
  }

  void Orders() {
    Query([&](const CAnswerLine& r) {
      SCatchUpLine first, second;
      BuildOrderLines(r, &first, &second);
      Push(first);
      Push(second);
    });
  }

  void ExecOrders() {
    Query([&](const CAnswerLine& r) { Push(BuildExecOrderLine(r)); });
  }

  void Trades() {
    SQZFLoginInfoField login;
    dm_.GetLoginInfo(&login);
    const std::string user(login.UserID, strnlen(login.UserID, sizeof(login.UserID) - 1));
    qz::platform::SecureZero(&login, sizeof(login));
    CTopicFiles& topics = *dm_.GetTopicFiles();
    Query([&](const CAnswerLine& r) {
      // The keys as the split line reads them (an empty field is " "), the
      // same texts the replay of the flow file keys the trades it holds by.
      const CSList& f = r.Fields();
      if (Carry(BuildTradeLine(r, user.c_str()))) topics.AddTradeFlow(f.GetAt(3), f.GetAt(19), record_);
    });
  }

  void CombActions() {
    CTopicFiles& topics = *dm_.GetTopicFiles();
    const Outcome out = Query([&](const CAnswerLine& r) {
      if (!Carry(BuildCombActionLine(r))) return;
      const CSList& f = r.Fields();
      if (IsEmptyField(f.GetAt(51))) {
        topics.AddUnTradeFlow(f.GetAt(7), f.GetAt(5), f.GetAt(4), record_);
      } else {
        topics.AddTradeFlow(f.GetAt(7), f.GetAt(51), record_);
      }
    });
    // The last catch-up answer: the trades held back until now follow the
    // orders, whatever this answer held.
    if (out.sent) topics.ReplayTradeFlows();
  }

  void CombPositions() {
    record_.IsLast = 1;
    SQZFLoginInfoField login;
    dm_.GetLoginInfo(&login);
    const std::string broker(login.BrokerID, strnlen(login.BrokerID, sizeof(login.BrokerID) - 1));
    qz::platform::SecureZero(&login, sizeof(login));
    const bool sequenced = dm_.IsSequencedPush();
    const Outcome out = Query([&](const CAnswerLine& r) { AddLeg(r, broker.c_str(), sequenced); });
    if (out.sent && out.no) host_.Trace().LogError("Query OpenCombinePosition failed!");
    if (out.count > 0 && out.allFetched) dm_.BuildCombInstruments();
  }

  void AddLeg(const CAnswerLine& r, const char* broker, bool sequenced) {
    CVarneObluInvestorPositionCombineDetailField leg;
    std::memset(&leg, 0, sizeof(leg));
    Text(leg.TradingDay, dm_.GetLoginTimes().TradingDay, 8);
    Text(leg.Text1, r.Field(12), 8);
    SQZFExchangeInfoField exchange;
    if (dm_.FindExchangeByNo(r.Field(4), &exchange)) Text(leg.Text2, exchange.ExchangeID, 8);
    Text(leg.BrokerID, broker, 10);
    Text(leg.InvestorID, r.Field(6), 15);
    Text(leg.Text3, r.Field(10), 20);
    Text(leg.Text4, r.Field(14), 20);
    const std::string instrument =
        IsEmptyField(r.Field(40)) ? std::string(r.Field(15)) + r.Field(16) : std::string(r.Field(40));
    Text(leg.Text5, instrument.c_str(), 80);
    leg.HedgeFlag = CQZFApiDictMgr::ConvertChar(r.Field(20)[0], ECodeMap::kHedgeFlagToApi);
    leg.Direction = CQZFApiDictMgr::ConvertChar(r.Field(21)[0], ECodeMap::kDirectionToApi);
    leg.Number2 = AnswerInt(r.Field(18));
    leg.Amount1 = AnswerDouble(r.Field(30));
    leg.Amount2 = AnswerDouble(r.Field(31));
    leg.Amount3 = AnswerDouble(r.Field(29));
    leg.LegID = AnswerInt(r.Field(8));
    leg.Number3 = AnswerInt(r.Field(38));
    Text(leg.CombInstrumentID, sequenced ? r.Field(39) : " ", 80);
    CombPositionKey key;
    std::memset(&key, 0, sizeof(key));
    Text(key.CombID, leg.Text3, 20);
    Text(key.CombCode, r.Field(35), 3);
    dm_.AddCombLeg(key, leg);
  }

  CWorkerHost& host_;
  CTraderDataMgr& dm_;
  SQZFMsgField& record_;  // the work record: the query, then each rebuilt push
  const int channel_;
  const int query_;  // the catch-up function number (the record's changes with each push)
};

}  // namespace

SCatchUpLine BuildExchangeStatusLine(const CAnswerLine& record) {
  Fields line;
  Apply(line, kExchangeStatus, record);
  return {kPushNotice, Join(line)};
}

void BuildOrderLines(const CAnswerLine& record, SCatchUpLine* first, SCatchUpLine* second) {
  const char* status = record.Field(8);
  const bool acted = IsActedOn(status);
  Fields line;
  if (IsEmptyField(record.Field(35))) {
    Apply(line, kOrderEntered, record);
    *first = {kPushOrder, Join(line)};
    Apply(line, kOrderNow, record);
    Put(line, 14, CQZFApiDictMgr::CharToText(status[0], EStatusTextMap::kOrderStatusText));
    const int now = acted ? kPushOrderAction : kPushOrder;
    Put(line, 3, std::to_string(now).c_str());
    *second = {now, Join(line)};
  } else {
    Apply(line, kCombOrderEntered, record);
    *first = {kPushCombOrder, Join(line)};
    Apply(line, kCombOrderNow, record);
    const int now = acted ? kPushCombOrderAction : kPushCombOrder;
    Put(line, 3, std::to_string(now).c_str());
    *second = {now, Join(line)};
  }
}

SCatchUpLine BuildExecOrderLine(const CAnswerLine& record) {
  Fields line;
  Apply(line, kExecOrder, record);
  Put(line, 3, IsExecAction(record.Field(7)) ? "16013" : "16012");
  return {kPushExecOrder, Join(line)};
}

SCatchUpLine BuildTradeLine(const CAnswerLine& record, const char* userId) {
  Fields line;
  Apply(line, kTrade, record);
  Put(line, 7, userId);
  return {kPushTrade, Join(line)};
}

SCatchUpLine BuildCombActionLine(const CAnswerLine& record) {
  Fields line;
  Apply(line, kCombAction, record);
  return {kPushCombAction, Join(line)};
}

void RunCatchUpQuery(CWorkerHost& host, CWorkerSession& session, SQZFMsgField& record, int channel) {
  if (session.GetDataMgr() == nullptr) return;
  CCatchUp(host, session, record, channel).Run();
}
