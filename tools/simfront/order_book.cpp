#include "tools/simfront/order_book.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>

#include "comm/line_fields.h"
#include "tools/simfront/login_chain_scenario.h"
#include "tools/simfront/sim_front.h"

namespace simfront {

namespace {

// Back-office order states as the pushes carry them.
constexpr char kQueued = 'n';
constexpr char kPartlyFilled = 'p';
constexpr char kFilled = 'c';
constexpr char kCancelled = 'd';

const char* StatusText(char status) {
  switch (status) {
    case kPartlyFilled: return "部分成交";
    case kFilled: return "全部成交";
    case kCancelled: return "已撤单";
    default: return "未成交";
  }
}

// Fields of the 6021 request text.
enum InsertField {
  kInvestor = 6, kExchangeNo = 8, kInstrument = 9, kDirection = 10, kOffset = 11, kHedge = 12,
  kVolume = 13, kPrice = 14, kClientCode = 15, kMarket = 16, kPriceType = 17, kValidity = 18,
  kTrigger = 19, kProduct = 20, kRequestNo = 21, kReference = 22, kMinVolume = 28,
};
// Field of the 6022 request text: the order's local number.
constexpr int kCancelLocalId = 15;

// The fields, each followed by "|".
std::string JoinWithTrailingBar(const std::vector<std::string>& fields) {
  std::size_t size = 0;
  for (const std::string& f : fields) size += f.size() + 1;
  std::string out;
  out.reserve(size);
  for (const std::string& f : fields) {
    out += f;
    out += '|';
  }
  return out;
}

// The fields of a request line as Request::Field reads them, split once.
std::vector<std::string> SplitStripped(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t bar = line.find('|', begin);
    fields.push_back(StripBlanks(line.substr(begin, bar == std::string::npos ? std::string::npos : bar - begin)));
    if (bar == std::string::npos) return fields;
    begin = bar + 1;
  }
}

// A line of `count` fields, set by number, with a trailing separator.
class Line {
 public:
  explicit Line(int count) : fields_(static_cast<std::size_t>(count)) {}
  Line& Set(int index, std::string value) {
    fields_.at(static_cast<std::size_t>(index)) = std::move(value);
    return *this;
  }
  const std::vector<std::string>& Fields() const { return fields_; }
  std::string Join() const { return JoinWithTrailingBar(fields_); }

 private:
  std::vector<std::string> fields_;
};

std::string Price(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

std::string Join(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) line += (i == 0 ? "" : "|") + fields[i];
  return line;
}

bool IsMarket(const std::string& priceType) { return priceType == "1" || priceType == "7"; }

}  // namespace

struct OrderBook::State {
  struct Order {
    int session = 0;
    Request entry;  // the 6021 request
    std::vector<std::string> entryFields;  // its fields, stripped, split once
    // Field i of the entry ("" when absent), as Request::Field reads it.
    const std::string& Field(int i) const {
      static const std::string kNone;
      return i >= 0 && static_cast<std::size_t>(i) < entryFields.size() ? entryFields[static_cast<std::size_t>(i)] : kNone;
    }
    std::string localId;
    std::string sysId;
    std::string insertTime;
    std::string cancelTime;
    char status = kQueued;
    bool cancelPending = false;  // accepted by a bulk cancel, not cancelled yet
    bool hidden = false;         // left out of the order queries
    int volume = 0;
    int traded = 0;
    int notify = 0;  // the order's own notify sequence
    double price = 0;
  };

  explicit State(OrderBookRules r) : rules(std::move(r)) {}

  Answer Insert(const Request& r);
  Answer Cancel(const Request& r);
  Answer BulkCancel(const Request& r);
  int CompleteCancels();
  Answer OrderRecords(const Request& r);
  Answer TradeRecords(const Request& r);
  void Resend(const Request& r);
  bool Fill(const std::string& localId, int volume);

  // Callers hold mutex.
  std::string Clock() {
    char text[16];
    ++ticks;
    std::snprintf(text, sizeof text, "09:%02d:%02d", 30 + (ticks / 60) % 30, ticks % 60);
    return text;
  }
  std::string Sequence() {
    ++pushSequence;
    return "0," + std::to_string(pushSequence) + "/" + std::to_string(pushSequence) + ",0";
  }
  // The session that now speaks for the request's user: pushes of that
  // user's orders go there (a re-login moves them to its new connection).
  void NoteSession(const Request& r) { userSession[r.Field(kInvestor)] = r.Session; }
  std::vector<std::string> OrderFields(const Order& o) const;
  std::vector<std::string> OrderLineFields(Order& o, int push);
  std::string OrderLine(Order& o, int push);
  std::string TradeLine(Order& o, int lots, double price);
  void Push(const Order& o, const std::string& line);
  void FillLocked(Order& o, int lots, double price);

  const OrderBookRules rules;
  Front* front = nullptr;
  std::mutex mutex;  // guards the members below
  std::map<std::string, Order> orders;
  std::map<std::string, int> userSession;
  std::string lastOrder;
  std::vector<std::string> pushed;
  std::vector<std::string> pushedUser;  // the user of each pushed line
  int dropAfterPush = 0;                // the push number whose first push drops the line
  struct Trade {
    std::string user;
    std::vector<std::string> fields;  // of its push line
  };
  std::vector<Trade> trades;
  int nextOrder = 0;
  int nextTrade = 0;
  int pushSequence = 0;
  int ticks = 0;
};

std::vector<std::string> OrderBook::State::OrderFields(const Order& o) const {
  const Order& e = o;
  Line line(54);
  line.Set(0, "B").Set(1, "2").Set(5, "0");
  line.Set(6, e.Field(kInvestor)).Set(8, o.localId).Set(9, e.Field(kExchangeNo)).Set(11, e.Field(kInstrument));
  line.Set(13, std::string(1, o.status)).Set(14, StatusText(o.status));
  line.Set(15, e.Field(kDirection)).Set(17, e.Field(kOffset)).Set(19, e.Field(kHedge));
  line.Set(21, std::to_string(o.volume)).Set(22, Price(o.price)).Set(23, std::to_string(o.traded));
  line.Set(25, std::to_string(o.volume - o.traded)).Set(26, o.sysId).Set(27, e.Field(kClientCode));
  line.Set(29, o.insertTime).Set(33, o.cancelTime).Set(38, std::to_string(o.notify));
  line.Set(41, e.Field(kMarket)).Set(43, e.Field(kPriceType)).Set(44, e.Field(kValidity));
  line.Set(45, e.Field(kTrigger)).Set(46, o.insertTime).Set(47, e.Field(kProduct));
  line.Set(48, e.Field(kRequestNo)).Set(49, e.Field(kReference)).Set(52, e.Field(kMinVolume)).Set(53, "0");
  return line.Fields();
}

std::vector<std::string> OrderBook::State::OrderLineFields(Order& o, int push) {
  o.notify += 1;
  std::vector<std::string> fields = OrderFields(o);
  fields[2] = Sequence();
  fields[3] = std::to_string(push);
  return fields;
}

std::string OrderBook::State::OrderLine(Order& o, int push) { return JoinWithTrailingBar(OrderLineFields(o, push)); }

std::string OrderBook::State::TradeLine(Order& o, int lots, double price) {
  const Order& e = o;
  o.notify += 1;
  ++nextTrade;
  Line line(52);
  line.Set(0, "B").Set(1, "2").Set(2, Sequence()).Set(3, "15005").Set(5, "0").Set(6, e.Field(kInvestor));
  line.Set(8, e.Field(kExchangeNo)).Set(10, o.localId).Set(11, std::string(1, o.status));
  line.Set(12, StatusText(o.status)).Set(13, e.Field(kInstrument)).Set(15, e.Field(kDirection));
  line.Set(17, e.Field(kOffset)).Set(19, e.Field(kHedge)).Set(21, std::to_string(lots));
  line.Set(22, std::to_string(o.volume - o.traded)).Set(23, Price(price)).Set(26, e.Field(kClientCode));
  line.Set(27, o.sysId).Set(28, std::to_string(nextTrade)).Set(30, Clock()).Set(34, std::to_string(o.notify));
  char tradeNo[24];
  std::snprintf(tradeNo, sizeof tradeNo, "T%07d", nextTrade);
  line.Set(35, tradeNo).Set(36, e.Field(kMarket)).Set(37, "1").Set(38, "0");
  line.Set(48, e.Field(kReference)).Set(51, std::to_string(o.traded));
  trades.push_back({e.Field(kInvestor), line.Fields()});
  return line.Join();
}

void OrderBook::State::Push(const Order& o, const std::string& line) {
  const std::string user = o.entry.Field(kInvestor);
  pushed.push_back(line);
  pushedUser.push_back(user);
  if (front == nullptr) return;
  const auto current = userSession.find(user);
  std::shared_ptr<Session> session = front->SessionAt(current != userSession.end() ? current->second : o.session, 0);
  if (session == nullptr) return;
  session->Push(line);
  if (dropAfterPush != 0 && std::atoi(LineField(line.c_str(), 3).c_str()) == dropAfterPush) {
    dropAfterPush = 0;
    session->Drop();  // after the push: the session carries out its controls in order
  }
}

void OrderBook::State::FillLocked(Order& o, int lots, double price) {
  o.traded += lots;
  o.status = o.traded >= o.volume ? kFilled : kPartlyFilled;
  Push(o, TradeLine(o, lots, price));
}

Answer OrderBook::State::Insert(const Request& r) {
  {
    std::lock_guard<std::mutex> hold(mutex);
    NoteSession(r);
  }
  const int volume = std::atoi(r.Field(kVolume).c_str());
  if (rules.Instruments.count(r.Field(kInstrument)) == 0) {
    return Answer::Error(kBookUnknownInstrument, "合约代码不存在");
  }
  if (volume <= 0) return Answer::Error(kBookBadVolume, "报单数量必须大于零");

  std::lock_guard<std::mutex> hold(mutex);
  Order o;
  o.session = r.Session;
  o.entry = r;
  o.entryFields = SplitStripped(r.Line);
  o.localId = std::to_string(++nextOrder);
  char sysId[24];
  std::snprintf(sysId, sizeof sysId, "SYS%08d", nextOrder);
  o.sysId = sysId;
  o.insertTime = Clock();
  o.volume = volume;
  const bool market = IsMarket(r.Field(kPriceType));
  o.price = market ? rules.MarketPrice : std::atof(r.Field(kPrice).c_str());
  Order& stored = orders[o.localId] = o;
  lastOrder = o.localId;

  // The answer: the order's values where the client reads them (fields 4
  // to 32 are the push's 8 to 36, fields 33 to 41 its 41 to 49).
  const std::vector<std::string> fields = OrderLineFields(stored, 15002);
  Line answer(42);
  answer.Set(0, "A").Set(1, r.Field(1)).Set(2, r.Field(2)).Set(3, "Y");
  for (int i = 4; i <= 32; ++i) answer.Set(i, fields[static_cast<std::size_t>(i + 4)]);
  for (int i = 33; i <= 41; ++i) answer.Set(i, fields[static_cast<std::size_t>(i + 8)]);
  Push(stored, JoinWithTrailingBar(fields));
  const int atOnce = market ? volume : (rules.LimitFillVolume < volume ? rules.LimitFillVolume : volume);
  if (atOnce > 0) FillLocked(stored, atOnce, stored.price);
  return Answer::Raw(answer.Join());
}

Answer OrderBook::State::Cancel(const Request& r) {
  std::lock_guard<std::mutex> hold(mutex);
  NoteSession(r);
  auto found = orders.find(r.Field(kCancelLocalId));
  if (found == orders.end()) return Answer::Error(kBookUnknownOrder, "报单不存在");
  Order& o = found->second;
  if (o.status == kFilled || o.status == kCancelled) return Answer::Error(kBookOrderClosed, "报单已经成交或撤销");
  o.status = kCancelled;
  o.cancelTime = Clock();
  const Order& e = o;
  // The answer: the fields the client reads of a cancel.
  Line answer(19);
  answer.Set(0, "A").Set(1, r.Field(1)).Set(2, r.Field(2)).Set(3, "Y").Set(5, o.localId);
  answer.Set(7, std::string(1, o.status)).Set(8, StatusText(o.status)).Set(9, std::to_string(o.volume));
  answer.Set(10, std::to_string(o.volume - o.traded)).Set(11, std::to_string(o.traded));
  answer.Set(13, o.cancelTime).Set(14, e.Field(kExchangeNo)).Set(15, e.Field(kMarket)).Set(16, o.insertTime);
  Push(o, OrderLine(o, 15004));
  return Answer::Raw(answer.Join());
}

// Split on one separator, empty pieces kept.
std::vector<std::string> SplitOn(const std::string& text, char separator) {
  std::vector<std::string> pieces(1);
  for (char c : text) {
    if (c == separator) {
      pieces.emplace_back();
    } else {
      pieces.back() += c;
    }
  }
  return pieces;
}

Answer OrderBook::State::BulkCancel(const Request& r) {
  std::lock_guard<std::mutex> hold(mutex);
  // Fields 4 to 7 the header, 8 the session, 9 empty; the keys follow, five
  // to a field, each ended by ";".
  const std::vector<std::string> fields = SplitOn(r.Line, '|');
  std::vector<std::string> rows;
  for (std::size_t i = 10; i < fields.size(); ++i) {
    for (const std::string& key : SplitOn(fields[i], ';')) {
      // An empty field travels as a blank.
      if (key.empty() || key == " ") continue;
      const std::vector<std::string> parts = SplitOn(key, ',');
      auto found = parts.size() == 3 ? orders.find(parts[2]) : orders.end();
      if (found == orders.end() || found->second.status == kFilled || found->second.status == kCancelled) {
        rows.push_back(SimRow({{3, std::to_string(kBookUnknownOrder)}, {4, "报单不存在"}}));
        continue;
      }
      Order& o = found->second;
      o.cancelPending = true;
      // The record names the order as the client's order table holds it:
      // its market code, the text after its stop price (the push's f41,
      // here the market code too) and its local number.
      const std::string market = o.entry.Field(kMarket);
      rows.push_back(SimRow({{3, "0"}, {5, market}, {6, market}, {7, o.localId}}));
    }
  }
  return Answer::WithRecords(rows);
}

int OrderBook::State::CompleteCancels() {
  std::lock_guard<std::mutex> hold(mutex);
  int cancelled = 0;
  for (auto& entry : orders) {
    Order& o = entry.second;
    if (!o.cancelPending) continue;
    o.cancelPending = false;
    o.status = kCancelled;
    o.cancelTime = Clock();
    Push(o, OrderLine(o, 15004));
    ++cancelled;
  }
  return cancelled;
}

bool OrderBook::State::Fill(const std::string& localId, int volume) {
  std::lock_guard<std::mutex> hold(mutex);
  auto found = orders.find(localId);
  if (found == orders.end() || volume <= 0) return false;
  Order& o = found->second;
  if (o.status == kFilled || o.status == kCancelled) return false;
  const int left = o.volume - o.traded;
  FillLocked(o, volume < left ? volume : left, o.price);
  return true;
}

// The order and trade records of 6145 and 6013 (the catch-up and the
// program's own queries read the same answer), whose fields (from 3 on)
// carry the values of the order's or trade's push: record field <- push
// position. The remaining volume stands in fields 14 and 15, the trade's
// sequence in 19 and 24, where the two readers of the answer look for them.
struct CatchUpField {
  int field;
  int position;
};
const CatchUpField kOrderRecord[] = {
    {3, 6},   {4, 8},   {5, 9},   {8, 13},  {9, 17},  {10, 19}, {11, 15}, {12, 22}, {13, 21},
    {14, 25}, {15, 25}, {16, 23}, {17, 26}, {18, 29}, {20, 27}, {23, 33}, {28, 38}, {31, 41},
    {34, 11}, {38, 43}, {39, 44}, {41, 45}, {42, 46}, {44, 47}, {45, 48}, {46, 49}};
const CatchUpField kTradeRecord[] = {{3, 8},   {5, 10},  {6, 13},  {8, 15},  {10, 17}, {12, 19}, {14, 21},
                                     {15, 23}, {17, 26}, {18, 27}, {19, 28}, {21, 30}, {24, 28}, {25, 35}};

template <std::size_t N>
std::string CatchUpRow(const CatchUpField (&map)[N], const std::vector<std::string>& push) {
  std::map<int, std::string> fields;
  for (const CatchUpField& f : map) fields[f.field] = push.at(static_cast<std::size_t>(f.position));
  return SimRow(fields);
}

Answer OrderBook::State::OrderRecords(const Request& r) {
  std::lock_guard<std::mutex> hold(mutex);
  // Field 8 of the query names one order by its local number. Such a
  // question (a client's follow-up of a trade, on its query connection)
  // does not move the user's pushes there.
  const std::string only = r.Field(8);
  if (only.empty()) NoteSession(r);
  std::vector<const Order*> mine;
  for (const auto& entry : orders) {
    if (entry.second.entry.Field(kInvestor) != r.Field(6)) continue;
    if (!only.empty() && entry.second.localId != only) continue;
    if (entry.second.hidden) continue;
    mine.push_back(&entry.second);
  }
  std::sort(mine.begin(), mine.end(), [](const Order* a, const Order* b) {
    return std::atoi(a->localId.c_str()) < std::atoi(b->localId.c_str());
  });
  std::vector<std::string> rows;
  for (const Order* o : mine) rows.push_back(CatchUpRow(kOrderRecord, OrderFields(*o)));
  return Answer::WithRecords(rows);
}

Answer OrderBook::State::TradeRecords(const Request& r) {
  std::lock_guard<std::mutex> hold(mutex);
  NoteSession(r);
  std::vector<std::string> rows;
  for (const Trade& t : trades) {
    if (t.user == r.Field(6)) rows.push_back(CatchUpRow(kTradeRecord, t.fields));
  }
  return Answer::WithRecords(rows);
}

// The sequenced subscription "R||0|5457|<header>|1|2,<flow 1>|2,<flow 2>|":
// every push of the user after the private flow's last sequence (field 10)
// goes out again on the subscribing session, after the subscription's
// answer, as the back office resends what a client missed.
void OrderBook::State::Resend(const Request& r) {
  std::lock_guard<std::mutex> hold(mutex);
  NoteSession(r);
  const std::string flow2 = r.Field(10);
  const long long last = std::atoll(flow2.substr(flow2.find(',') + 1).c_str());
  std::shared_ptr<Session> session = front != nullptr ? front->SessionAt(r.Session, 0) : nullptr;
  if (session == nullptr) return;
  for (std::size_t i = 0; i < pushed.size(); ++i) {
    if (pushedUser[i] != r.Field(kInvestor)) continue;
    const std::string sequence = LineField(pushed[i].c_str(), 2);  // "0,n/n,0"
    if (std::atoll(sequence.substr(sequence.find(',') + 1).c_str()) > last) session->Push(pushed[i]);
  }
}

OrderBook::OrderBook(OrderBookRules rules) : state_(std::make_shared<State>(std::move(rules))) {}

OrderBook::~OrderBook() = default;

void OrderBook::Install(Scenario& scenario) const {
  std::shared_ptr<State> state = state_;
  scenario.On(6021, [state](const Request& r) { return state->Insert(r); });
  scenario.On(6022, [state](const Request& r) { return state->Cancel(r); });
  scenario.On(6131, [state](const Request& r) { return state->BulkCancel(r); });
  scenario.On(6145, [state](const Request& r) { return state->OrderRecords(r); });
  scenario.On(6013, [state](const Request& r) { return state->TradeRecords(r); });
  if (!state->rules.ResendOnSubscription) return;
  auto chain = std::make_shared<Scenario>(scenario);  // its subscription's answer
  scenario.On(5457, [state, chain](const Request& r) {
    Answer answer = chain->Respond(r);
    if (answer.What != Answer::Kind::kError) state->Resend(r);
    return answer;
  });
}

void OrderBook::Attach(Front& front) {
  std::lock_guard<std::mutex> hold(state_->mutex);
  state_->front = &front;
}

bool OrderBook::Fill(const std::string& localId, int volume) { return state_->Fill(localId, volume); }

std::string OrderBook::EnterUnseen(const std::string& user, const std::string& instrument, int session, int volume,
                                   bool known) {
  std::lock_guard<std::mutex> hold(state_->mutex);
  State::Order o;
  o.session = session;
  // The insert request another terminal would have sent.
  std::vector<std::string> fields(29);
  fields[0] = "R";
  fields[3] = "6021";
  fields[kInvestor] = user;
  fields[kExchangeNo] = LoginChainScenario::Exchanges().front().No;
  fields[kInstrument] = instrument;
  fields[kDirection] = "0";
  fields[kOffset] = "0";
  fields[kHedge] = "1";
  fields[kVolume] = std::to_string(volume);
  fields[kPrice] = "3000";
  fields[kClientCode] = "C" + user;
  fields[kMarket] = LoginChainScenario::Exchanges().front().Market;
  fields[kPriceType] = "2";
  fields[kValidity] = "3";
  fields[kTrigger] = "1";
  fields[kRequestNo] = "0";
  o.localId = std::to_string(++state_->nextOrder);
  fields[kReference] = "9#99#" + o.localId;  // front, session and reference of the other terminal
  fields[kMinVolume] = "1";
  o.entry.Line = Join(fields) + "|";
  o.entry.Session = session;
  o.entry.Function = 6021;
  o.entryFields = SplitStripped(o.entry.Line);
  char sysId[24];
  std::snprintf(sysId, sizeof sysId, "SYS%08d", state_->nextOrder);
  o.sysId = sysId;
  o.insertTime = state_->Clock();
  o.volume = volume;
  o.price = 3000;
  o.hidden = !known;
  state_->orders[o.localId] = o;
  return o.localId;
}

void OrderBook::DropAfterPush(int pushNo) {
  std::lock_guard<std::mutex> hold(state_->mutex);
  state_->dropAfterPush = pushNo;
}

int OrderBook::CompleteCancels() { return state_->CompleteCancels(); }

std::string OrderBook::LastOrder() const {
  std::lock_guard<std::mutex> hold(state_->mutex);
  return state_->lastOrder;
}

std::vector<std::string> OrderBook::Pushes() const {
  std::lock_guard<std::mutex> hold(state_->mutex);
  return state_->pushed;
}

// ---- the answer-only form ----------------------------------------------------

std::string OrderInsertRequest(const std::string& header, const std::string& instrument, char direction,
                               int volume, const std::string& price, const std::string& exchangeNo,
                               const std::string& key) {
  return Join({"R", "0", "1", "6021", header, instrument, std::string(1, direction), std::to_string(volume),
               price, exchangeNo, key});
}

void AddOrderBook(Scenario& scenario) {
  auto inserts = std::make_shared<std::atomic<int>>(0);
  scenario.On(6021, [inserts](const Request& r) {
    const std::string number = std::to_string(++*inserts);
    // Answer field N reaches the client's order push as field N + 4
    // (fields 4 to 32) and fields 33 to 41 as 41 to 49.
    std::vector<std::string> f(42);
    f[0] = "A";
    f[1] = r.Field(1);
    f[2] = r.Field(2);
    f[3] = "Y";
    f[4] = "L" + number;            // local order number
    f[5] = r.Field(12);             // exchange number
    f[7] = r.Field(8);              // instrument
    f[9] = "n";                     // accepted, queued
    f[10] = "已报";
    f[11] = r.Field(9);             // direction
    f[13] = "0";                    // open
    f[15] = "1";                    // speculation
    f[17] = r.Field(10);             // volume
    f[18] = r.Field(11);             // price
    f[19] = "0";                    // traded
    f[21] = r.Field(10);             // remaining
    f[22] = "S" + number;           // exchange order number
    f[25] = "09:30:00";             // insert time
    f[41] = r.Field(13);            // the order key
    return Answer::Raw(Join(f));
  });
  scenario.On(6022, [](const Request& r) {
    return Answer::Raw("A|" + r.Field(1) + "|" + r.Field(2) + "|Y|1|正确|");
  });
}

}  // namespace simfront
