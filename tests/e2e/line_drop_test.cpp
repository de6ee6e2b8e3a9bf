// The front drops the line at one step of the login chain or of an order's
// road, before or after its answer, with and without sequenced push. The
// program does what a program does: it logs in again once the library has
// found the front again, and goes on with its order (insert, a fill of one
// lot, cancel of the rest). Then every callback and every record of the
// flow file is counted: each request answered once, each drop reported at
// most once, each state of the order told at most once and its last one
// told, the trade told and kept exactly once, no record kept twice.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "comm/slist.h"
#include "tests/e2e/e2e_program.h"
#include "tests/e2e/flow_file_reader.h"
#include "tools/simfront/login_chain_scenario.h"
#include "tools/simfront/order_book.h"
#include "tools/simfront/sim_front.h"

namespace {

using namespace QuazmereAPI;

constexpr int kFnLogin = 6011;
constexpr int kFnTradePush = 16005;
constexpr char kCancelled = '5';

// What the program was told, in order.
class DropSpi : public CVarneObluTraderSpi {
 public:
  void OnFrontConnected() override { Note([&] { ++connected; }); }
  void OnFrontDisconnected(int) override { Note([&] { ++disconnected; }); }
  void OnRspUserLogin(const CVarneObluRspUserLoginField*, CVarneObluRspInfoField* info, int, bool) override {
    const int code = info != nullptr ? info->ErrorID : -999;
    Note([&] { logins.push_back(code); });
  }
  void OnRtnOrder(const CVarneObluOrderField* o) override {
    if (o != nullptr) Note([&] { orders.push_back(*o); });
  }
  void OnRtnTrade(const CVarneObluTradeField* t) override {
    if (t != nullptr) Note([&] { trades.push_back(t->TradeID); });
  }
  void OnRspOrderInsert(const CVarneObluInputOrderField*, CVarneObluRspInfoField* info, int, bool) override {
    const int code = info != nullptr ? info->ErrorID : -999;
    Note([&] { insertErrors.push_back(code); });
  }
  void OnRspOrderAction(const CVarneObluInputOrderActionField*, CVarneObluRspInfoField* info, int, bool) override {
    const int code = info != nullptr ? info->ErrorID : -999;
    Note([&] { actionErrors.push_back(code); });
  }
  void OnRspError(CVarneObluRspInfoField*, int, bool) override { Note([&] { ++errors; }); }

  // Waits until done() holds (under the lock) or ms passed.
  bool Wait(const std::function<bool()>& done, int ms = e2e::kWaitMs) {
    std::unique_lock<std::mutex> hold(mutex);
    return changed.wait_for(hold, std::chrono::milliseconds(ms), done);
  }

  std::mutex mutex;  // guards everything below
  int connected = 0;
  int disconnected = 0;
  std::vector<int> logins;  // the codes of the login answers
  std::vector<CVarneObluOrderField> orders;
  std::vector<std::string> trades;
  std::vector<int> insertErrors;
  std::vector<int> actionErrors;
  int errors = 0;

 private:
  void Note(const std::function<void()>& update) {
    std::lock_guard<std::mutex> hold(mutex);
    update();
    changed.notify_all();
  }
  std::condition_variable changed;
};

struct DropCase {
  std::string name;
  bool sequenced;
  bool shortPath;
  int function;  // the request at which the line drops (0: at a push)
  simfront::DropWhen when;
  int push;      // with function 0: the push after which it drops
};

std::vector<DropCase> Cases() {
  std::vector<DropCase> cases;
  const auto add = [&](bool sequenced, bool shortPath, int function, simfront::DropWhen when, int push) {
    std::string name = std::string(sequenced ? "Sequenced" : "Plain") + (shortPath ? "" : "LongPath");
    name += function != 0 ? "_" + std::to_string(function) + (when == simfront::DropWhen::kBeforeAnswer ? "Before" : "After")
                          : "_AfterPush" + std::to_string(push);
    cases.push_back({name, sequenced, shortPath, function, when, push});
  };
  const auto both = [&](bool sequenced, bool shortPath, int function) {
    add(sequenced, shortPath, function, simfront::DropWhen::kBeforeAnswer, 0);
    add(sequenced, shortPath, function, simfront::DropWhen::kAfterAnswer, 0);
  };
  for (const bool sequenced : {true, false}) {
    // The login chain: the one-answer path, with its topic step...
    for (int f : {6011, 6250}) both(sequenced, true, f);
    if (sequenced) {
      both(sequenced, true, 5457);
    } else {
      for (int f : {6038, 6026, 6145, 6257, 6036, 6013, 6329}) both(sequenced, true, f);
    }
    // ...and the long path's own steps.
    for (int f : {9901, 6038, 6030, 6037, 6218, 6118, 6168, 6105, 6018, 6040, 6042}) both(sequenced, false, f);
    // The order's road.
    for (int f : {6021, 6022}) both(sequenced, true, f);
    for (int push : {15002, 15005, 15004}) add(sequenced, true, 0, simfront::DropWhen::kNever, push);
  }
  return cases;
}

void PrintTo(const DropCase& c, std::ostream* out) { *out << c.name; }

class LineDrop : public ::testing::TestWithParam<DropCase> {
 protected:
  void SetUp() override {
    const DropCase& c = GetParam();
    simfront::LoginChainOptions options;
    options.SequencedPush = c.sequenced;
    options.ShortPath = c.shortPath;
    options.InstrumentCount = 2;
    simfront::LoginChainScenario chain(options);
    instrument_ = chain.FutureCodes().front();
    simfront::Scenario scenario = chain.Build();
    simfront::OrderBookRules rules;
    rules.Instruments.insert(instrument_);
    rules.ResendOnSubscription = true;  // what a sequenced client missed comes again
    book_ = std::make_unique<simfront::OrderBook>(rules);
    book_->Install(scenario);
    if (c.function != 0) scenario.DropOnce(c.function, c.when);
    front_ = std::make_unique<simfront::Front>(std::move(scenario));
    book_->Attach(*front_);
    if (c.push != 0) book_->DropAfterPush(c.push);
    ASSERT_TRUE(front_->Start());

    dir_ = e2e::MakeFlowDir();
    ASSERT_FALSE(dir_.empty());
    api_ = CVarneObluTraderApi::CreateObluTraderApi((dir_ + "/").c_str());
    ASSERT_NE(api_, nullptr);
    api_->RegisterSpi(&spi_);
    api_->SubscribePrivateTopic(1);  // resume: what the program was told is not told again
    api_->RegisterFront(e2e::FrontAddress(front_->Port()).c_str());
    ASSERT_EQ(api_->Init(), 1);
    ASSERT_TRUE(spi_.Wait([&] { return spi_.connected == 1; }));
  }
  void TearDown() override {
    if (api_ != nullptr) api_->Release();
    front_.reset();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  int Count(const std::function<int()>& read) {
    std::lock_guard<std::mutex> hold(spi_.mutex);
    return read();
  }
  int Disconnects() { return Count([&] { return spi_.disconnected; }); }

  // What the program was told about its line, for failure messages.
  std::string Told() {
    std::lock_guard<std::mutex> hold(spi_.mutex);
    std::string logins;
    for (int code : spi_.logins) logins += std::to_string(code) + " ";
    return "connected " + std::to_string(spi_.connected) + ", disconnected " + std::to_string(spi_.disconnected) +
           ", login answers " + logins + ", drops " + std::to_string(front_->DropCount());
  }

  // How many requests of the function the front received.
  int Received(int function) {
    int n = 0;
    for (const std::string& line : front_->RequestLog()) {
      simfront::Request request;
      request.Line = line;
      if (request.Field(3) == std::to_string(function)) ++n;
    }
    return n;
  }
  bool NewDrop() { return front_->DropCount() > handledDrops_; }
  // Whether the front's book cancelled the order.
  bool BookCancelled() {
    for (const std::string& line : book_->Pushes()) {
      simfront::Request push;
      push.Line = line;
      if (push.Field(3) == "15004") return true;
    }
    return false;
  }

  // Logs in until a login succeeds on a line that stays up: after a login
  // that failed or a drop, it waits for the library to find the front again
  // (when the line was logged in, the drop is reported first) and logs in
  // once more. A login without sequenced push is done once its catch-up is:
  // its last query (6329) went out, or the line dropped.
  bool LogIn() {
    for (int attempt = 0; attempt < 6; ++attempt) {
      if (!spi_.Wait([&] { return spi_.connected == spi_.disconnected + 1; })) return false;
      const int disconnects = Disconnects();
      const std::size_t answers = static_cast<std::size_t>(Count([&] { return static_cast<int>(spi_.logins.size()); }));
      const int catchUps = Received(6329);
      CVarneObluReqUserLoginField login = e2e::LoginRecord();
      if (api_->ReqUserLogin(&login, ++requestId_) != 0) {  // not taken: the line is going down
        spi_.Wait([&] { return spi_.disconnected > disconnects; }, 2000);
        continue;
      }
      ++loginRequests_;
      if (!spi_.Wait([&] { return spi_.logins.size() > answers; })) return false;
      const int code = Count([&] { return spi_.logins.back(); });
      if (code == 0 && !GetParam().sequenced) {
        front_->WaitUntil([&] { return Received(6329) > catchUps || NewDrop(); });
      }
      if (!NewDrop()) {
        if (code != 0) continue;
        handledDisconnects_ = disconnects;  // a report from here on is of a drop still to come
        return true;
      }
      handledDrops_ = front_->DropCount();
      // A line that was logged in when it dropped is reported; one whose
      // open failed is not.
      spi_.Wait([&] { return spi_.disconnected > disconnects; }, code >= 0 ? e2e::kWaitMs : 1000);
    }
    return false;
  }

  // Waits for done(); when the line drops first, logs in again and goes on
  // waiting.
  bool WaitRecovering(const std::function<bool()>& done) {
    for (int round = 0; round < 3; ++round) {
      spi_.Wait([&] { return done() || NewDrop(); });
      if (!NewDrop()) return Count([&] { return done() ? 1 : 0; }) == 1;
      if (!Recover()) return false;
    }
    return false;
  }
  // After a drop: waits for its report and logs in again.
  bool Recover() {
    if (!NewDrop()) return true;
    handledDrops_ = front_->DropCount();
    return spi_.Wait([&] { return spi_.disconnected > handledDisconnects_; }) && LogIn();
  }

  // The program's copy of the order as last told (empty OrderRef: none yet).
  CVarneObluOrderField LastOrder() {
    std::lock_guard<std::mutex> hold(spi_.mutex);
    return spi_.orders.empty() ? CVarneObluOrderField{} : spi_.orders.back();
  }

  std::string instrument_;
  std::unique_ptr<simfront::OrderBook> book_;
  std::unique_ptr<simfront::Front> front_;
  std::string dir_;
  DropSpi spi_;
  CVarneObluTraderApi* api_ = nullptr;
  int requestId_ = 0;
  int loginRequests_ = 0;
  int handledDrops_ = 0;         // drops of the front dealt with
  int handledDisconnects_ = 0;   // their reports dealt with
};

TEST_P(LineDrop, EveryCallbackAndFlowRecordIsCountedOnce) {
  const DropCase& c = GetParam();
  ASSERT_TRUE(LogIn()) << Told();

  // The road: an order of 2 lots, a fill of 1, a cancel of the rest. A
  // request whose line went down before it reached the front is answered
  // with an error and sent again once the line is up (the front's book
  // tells whether it arrived); one that arrived is told by the re-login.
  int inserts = 0;
  for (;;) {
    const std::size_t errors = spi_.insertErrors.size();
    CVarneObluInputOrderField order =
        e2e::LimitOrder(instrument_, simfront::LoginChainScenario::Exchanges().front().Id, "");
    ASSERT_EQ(api_->ReqOrderInsert(&order, ++requestId_), 0);
    ++inserts;
    ASSERT_TRUE(WaitRecovering([&] { return !spi_.orders.empty() || spi_.insertErrors.size() > errors; }));
    ASSERT_TRUE(Recover());
    if (!book_->LastOrder().empty()) break;
    ASSERT_LT(inserts, 3);
  }
  ASSERT_TRUE(WaitRecovering([&] { return !spi_.orders.empty(); }));
  ASSERT_TRUE(Recover());
  ASSERT_TRUE(book_->Fill(book_->LastOrder(), 1));
  ASSERT_TRUE(WaitRecovering([&] { return !spi_.trades.empty() && !spi_.orders.empty() && spi_.orders.back().VolumeTraded == 1; }));
  ASSERT_TRUE(Recover());
  int cancels = 0;
  for (;;) {
    const std::size_t errors = spi_.actionErrors.size();
    const CVarneObluOrderField known = LastOrder();
    CVarneObluInputOrderActionField cancel = e2e::Identified<CVarneObluInputOrderActionField>();
    e2e::Copy(cancel.OrderRef, known.OrderRef);
    cancel.FrontID = known.FrontID;
    cancel.SessionID = known.SessionID;
    e2e::Copy(cancel.ExchangeID, known.ExchangeID);
    e2e::Copy(cancel.InstrumentID, known.InstrumentID);
    cancel.ActionFlag = '0';
    ASSERT_EQ(api_->ReqOrderAction(&cancel, ++requestId_), 0);
    ++cancels;
    ASSERT_TRUE(WaitRecovering([&] {
      return (!spi_.orders.empty() && spi_.orders.back().OrderStatus == kCancelled) || spi_.actionErrors.size() > errors;
    }));
    ASSERT_TRUE(Recover());
    if (BookCancelled()) break;
    ASSERT_LT(cancels, 3);
  }
  ASSERT_TRUE(WaitRecovering([&] { return !spi_.orders.empty() && spi_.orders.back().OrderStatus == kCancelled; }));
  // A drop after the last push may come after the program heard it.
  ASSERT_TRUE(front_->WaitUntil([&] { return front_->DropCount() > 0; })) << "the case's drop happened";
  ASSERT_TRUE(Recover());
  EXPECT_EQ(front_->DropCount(), 1);
  api_->Release();  // the flow file is complete once the instance is gone
  api_ = nullptr;

  std::lock_guard<std::mutex> hold(spi_.mutex);
  // Every login answered once; the last one succeeded.
  EXPECT_EQ(static_cast<int>(spi_.logins.size()), loginRequests_);
  ASSERT_FALSE(spi_.logins.empty());
  EXPECT_EQ(spi_.logins.back(), 0);
  // The drop reported at most once, and the front found again after it.
  EXPECT_LE(spi_.disconnected, 1);
  EXPECT_EQ(spi_.connected, spi_.disconnected + 1);
  // A request is answered with an error only when its own answer was lost.
  const int insertLost = c.function == 6021 && c.when == simfront::DropWhen::kBeforeAnswer ? 1 : 0;
  const int cancelLost = c.function == 6022 && c.when == simfront::DropWhen::kBeforeAnswer ? 1 : 0;
  EXPECT_EQ(static_cast<int>(spi_.insertErrors.size()), inserts - 1 + insertLost);
  EXPECT_EQ(static_cast<int>(spi_.actionErrors.size()), cancels - 1 + cancelLost);
  EXPECT_EQ(spi_.errors, 0);
  // Each state of the order told once, the cancelled one last; the trade once.
  // Known exception: without sequenced push, the state a trade push brought
  // right before the drop is told once more by the re-login's order
  // catch-up (the flow file keeps that state only within the held-back
  // trade, which is replayed after the catch-up).
  int retold = 0;
  std::set<std::string> states;
  for (const CVarneObluOrderField& o : spi_.orders) {
    const std::string state = std::string(1, o.OrderStatus) + "/" + std::to_string(o.VolumeTraded) + "/" +
                              std::to_string(o.NotifySequence);
    if (!states.insert(state).second) ++retold;
  }
  EXPECT_EQ(retold, !c.sequenced && c.push == 15005 ? 1 : 0) << "order states told twice";
  EXPECT_EQ(spi_.orders.back().OrderStatus, kCancelled);
  EXPECT_EQ(spi_.orders.back().VolumeTraded, 1);
  EXPECT_EQ(spi_.trades, std::vector<std::string>{"T0000001"});

  // The flow file: no record twice, the trade once.
  std::set<std::string> kept;
  int tradesKept = 0;
  int loginsKept = 0;
  for (const e2e::FlowRecord& r : e2e::ReadPrivateFlow(dir_, e2e::kUser)) {
    if (r.record.FunctionNo == kFnLogin) {
      ++loginsKept;
      continue;
    }
    EXPECT_TRUE(kept.insert(r.record.Text).second) << "kept twice: " << r.record.Text;
    EXPECT_NE(r.record.RequestID, 2000) << "a replayed record kept again";
    if (r.record.FunctionNo == kFnTradePush) ++tradesKept;
  }
  EXPECT_EQ(tradesKept, 1);
  EXPECT_GE(loginsKept, 1);
}

INSTANTIATE_TEST_SUITE_P(Steps, LineDrop, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<DropCase>& i) { return i.param.name; });

}  // namespace
