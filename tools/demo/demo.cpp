// A small trading program over the library's public interface.
//
//   demo                      starts a simulated front inside itself on a free
//                             loopback port and trades against it
//   demo FRONT BROKER USER PASSWORD INSTRUMENT EXCHANGE [PRICE]
//                             talks to that front ("tcp://host:port") instead
//
// It logs in, prints the trading day and the instruments it knows, enters an
// order the back office refuses, a limit order and a market order that
// fills, and cancels the limit order, printing every callback as one line as
// it arrives. Exit status 0 when
// everything it waited for arrived, 1 otherwise (every wait is bounded).
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "QZTradeApi.h"
#include "runtime/platform/encoding.h"
#include "tools/simfront/login_chain_scenario.h"
#include "tools/simfront/order_book.h"
#include "tools/simfront/sim_front.h"

using namespace QuazmereAPI;

namespace {

constexpr int kWaitSeconds = 15;

// The library's texts are GBK; the terminal reads UTF-8.
std::string Utf8(const char* gbk) { return qz::platform::GbkToUtf8(gbk != nullptr ? gbk : ""); }

// The size is deduced from the array, so a plain pointer does not compile here. Longer values are
// cut to N - 1 characters and terminated.
template <std::size_t N>
void Copy(char (&field)[N], const std::string& value) {
  std::snprintf(field, N, "%s", value.c_str());
}

std::string Error(const CVarneObluRspInfoField* info) {
  if (info == nullptr) return "no error block";
  return std::to_string(info->ErrorID) + " " + Utf8(info->ErrorMsg);
}

// A copy of what later steps need from an order push. Reference, front, session, exchange and
// instrument are what the cancel request is filled from.
struct SeenOrder {
  std::string ref;
  int front = 0;
  int session = 0;
  std::string exchange;
  std::string instrument;
  char status = 0;
  int traded = 0;
};

// Prints every callback and keeps what the steps wait for.
class Spi : public CVarneObluTraderSpi {
 public:
  void OnFrontConnected() override {
    Note("OnFrontConnected", [&] { connected_ = true; });
  }
  void OnFrontDisconnected(int reason) override {
    char text[64];
    std::snprintf(text, sizeof text, "OnFrontDisconnected reason=0x%x", reason);
    Note(text, [] {});
  }
  void OnRspUserLogin(const CVarneObluRspUserLoginField* login, CVarneObluRspInfoField* info, int id,
                      bool last) override {
    std::string line = "OnRspUserLogin id=" + std::to_string(id) + " error=" + Error(info);
    if (login != nullptr) {
      line += " tradingDay=" + std::string(login->TradingDay) + " user=" + login->UserID +
              " front=" + std::to_string(login->FrontID) + " session=" + std::to_string(login->SessionID);
    }
    line += last ? " last" : "";
    // A missing error block counts as a failed login, not as success.
    const bool ok = info != nullptr && info->ErrorID == 0;
    Note(line, [&] {
      loginDone_ = true;
      loginOk_ = ok;
    });
  }
  void OnRspOrderInsert(const CVarneObluInputOrderField* order, CVarneObluRspInfoField* info, int id,
                        bool) override {
    std::string line = "OnRspOrderInsert id=" + std::to_string(id) + " error=" + Error(info);
    if (order != nullptr) line += " instrument=" + std::string(order->InstrumentID);
    // The count goes up for each such callback, whatever its ErrorID. The waits below take a count
    // above 0 as a refusal.
    Note(line, [&] { ++insertRefusals_; });
  }
  void OnRspOrderAction(const CVarneObluInputOrderActionField* action, CVarneObluRspInfoField* info, int id,
                        bool) override {
    std::string line = "OnRspOrderAction id=" + std::to_string(id) + " error=" + Error(info);
    if (action != nullptr) line += " ref=" + std::string(action->OrderRef);
    Note(line, [&] { ++actionRefusals_; });
  }
  void OnRspQryInstrument(const CVarneObluInstrumentField* instrument, CVarneObluRspInfoField* info, int,
                          bool last) override {
    std::string line = "OnRspQryInstrument";
    if (instrument != nullptr) line += " " + std::string(instrument->InstrumentID) + "@" + instrument->ExchangeID;
    if (info != nullptr && info->ErrorID != 0) line += " error=" + Error(info);
    Note(line, [&] {
      // The record can be null, for instance with an error, while the last flag still has to end
      // the wait. The two are therefore handled separately.
      if (instrument != nullptr) instruments_.push_back(instrument->InstrumentID);
      if (last) instrumentsDone_ = true;
    });
  }
  void OnRtnOrder(const CVarneObluOrderField* o) override {
    if (o == nullptr) return;
    char text[512];
    std::snprintf(text, sizeof text,
                  "OnRtnOrder ref=%s instrument=%s %s %d@%.2f traded=%d left=%d status=%c (%s) exchangeOrder=%s",
                  o->OrderRef, o->InstrumentID, o->Direction == '0' ? "buy" : "sell", o->Volume, o->LimitPrice,
                  o->VolumeTraded, o->VolumeRemaining, o->OrderStatus, Utf8(o->StatusMsg).c_str(),
                  o->ExchangeOrderID);
    // The values are matched to the members of SeenOrder by position, so the order here must
    // follow the struct. The strings are copied, since the pushed record is only looked at during
    // the callback.
    SeenOrder seen{o->OrderRef, o->FrontID, o->SessionID, o->ExchangeID, o->InstrumentID, o->OrderStatus,
                   o->VolumeTraded};
    // Each push is appended and none replaced. One order can appear several times with different
    // statuses, and the steps search this history for the status they want.
    Note(text, [&] { orders_.push_back(seen); });
  }
  void OnRtnTrade(const CVarneObluTradeField* t) override {
    if (t == nullptr) return;
    char text[320];
    std::snprintf(text, sizeof text, "OnRtnTrade trade=%s ref=%s instrument=%s %s %d@%.2f time=%s", t->TradeID,
                  t->OrderRef, t->InstrumentID, t->Direction == '0' ? "buy" : "sell", t->Volume, t->Price,
                  t->TradeTime);
    const std::string ref = t->OrderRef;
    Note(text, [&] { trades_.push_back(ref); });
  }

  // Waits until `done` holds (checked under the lock), at most kWaitSeconds.
  bool Wait(const char* what, const std::function<bool()>& done) {
    // The predicate is tested before sleeping, so an event that came before the wait is not lost.
    // It runs with mutex_ held and must not lock it again.
    std::unique_lock<std::mutex> hold(mutex_);
    if (changed_.wait_for(hold, std::chrono::seconds(kWaitSeconds), done)) return true;
    std::printf("demo: FAILED: no %s within %d s\n", what, kWaitSeconds);
    return false;
  }

  // Read under Wait's predicate or after a Wait (the callbacks hold mutex_).
  bool connected_ = false;
  // This says only that an answer came; loginOk_ says whether it was good. Keeping them apart lets
  // a refused login end the wait at once and not after kWaitSeconds.
  bool loginDone_ = false;
  bool loginOk_ = false;
  bool instrumentsDone_ = false;
  int insertRefusals_ = 0;
  int actionRefusals_ = 0;
  std::vector<std::string> instruments_;
  std::vector<SeenOrder> orders_;
  std::vector<std::string> trades_;
  std::mutex mutex_;

 private:
  void Note(const std::string& line, const std::function<void()>& update) {
    // Printing and updating under one lock keeps lines whole and makes each change visible to Wait
    // together with its notification. The update must therefore not call Note or Wait.
    std::lock_guard<std::mutex> hold(mutex_);
    std::printf("  <- %s\n", line.c_str());
    std::fflush(stdout);
    update();
    changed_.notify_all();
  }
  std::condition_variable changed_;
};

// The defaults serve the embedded front, which fills in only front, instrument and exchange. For a
// remote front the command line replaces them, except that the price stays 3000 if none is given.
struct Settings {
  std::string front;
  std::string broker = "0001";
  std::string user = "demo01";
  std::string password = "demo-password";
  std::string instrument;
  std::string exchange;
  double price = 3000;
};

CVarneObluInputOrderField Order(const Settings& s, char direction, char priceType, double price, int volume) {
  CVarneObluInputOrderField o;
  // Members that are not set below are sent as zero or empty.
  std::memset(&o, 0, sizeof o);
  Copy(o.BrokerID, s.broker);
  Copy(o.InvestorID, s.user);
  Copy(o.UserID, s.user);
  Copy(o.InstrumentID, s.instrument);
  Copy(o.ExchangeID, s.exchange);
  o.Direction = direction;
  o.OpenCloseFlags[0] = '0';  // open
  o.HedgeFlags[0] = '1';      // speculation
  o.PriceType = priceType;
  o.LimitPrice = price;
  o.Volume = volume;
  // Derived from the price type: '1' gives validity '1', anything else '3'. The limit orders below
  // pass '2' and so get '3'.
  o.ValidityType = priceType == '1' ? '1' : '3';  // market: immediate; limit: for the day
  o.FillCondition = '1';                          // any volume
  o.TriggerCondition = '1';                       // at once
  return o;
}

// The trading session itself; the front is either embedded or remote.
int Trade(const Settings& s) {
  // The random number gives each run its own directory, so flow files of another run are not
  // picked up.
  std::random_device random;
  const std::filesystem::path flow =
      std::filesystem::temp_directory_path() / ("qz-demo-" + std::to_string(random()));
  // The overloads with an error code do not throw, so a failure to create or remove the directory
  // does not end the demo by an exception.
  std::error_code ignored;
  std::filesystem::create_directories(flow, ignored);
  const std::string flowPath = flow.string() + "/";

  std::printf("demo: library %s, flow files in %s\n", CVarneObluTraderApi::GetApiVersion(), flowPath.c_str());
  CVarneObluTraderApi* api = CVarneObluTraderApi::CreateObluTraderApi(flowPath.c_str());
  if (api == nullptr) {
    std::printf("demo: FAILED: CreateObluTraderApi returned no instance\n");
    return 1;
  }
  Spi spi;
  // Stays 1 unless the steps run to their end. They sit in a lambda so that an early return still
  // passes through Release and the removal of the files.
  int status = 1;
  // Each step returns false when something it waited for did not come.
  auto run = [&]() -> bool {
    api->RegisterSpi(&spi);
    api->RegisterFront(s.front.c_str());
    api->SubscribePrivateTopic(0);
    api->SubscribePublicTopic(0);
    std::printf("demo: -> Init, front %s\n", s.front.c_str());
    // Init reports success with 1, while the requests further down report it with 0. The two
    // checks must not be made alike.
    const int init = api->Init();
    if (init != 1) {
      std::printf("demo: FAILED: Init returned %d\n", init);
      return false;
    }
    if (!spi.Wait("OnFrontConnected", [&] { return spi.connected_; })) return false;

    CVarneObluReqUserLoginField login;
    std::memset(&login, 0, sizeof login);
    Copy(login.BrokerID, s.broker);
    Copy(login.UserID, s.user);
    Copy(login.Password, s.password);
    Copy(login.UserProductInfo, "QZDEMO");
    std::printf("demo: -> ReqUserLogin user %s\n", s.user.c_str());
    // A return of 0 only says that the request was taken. Whether the login succeeded comes later
    // through OnRspUserLogin.
    const int rc = api->ReqUserLogin(&login, 1);
    if (rc != 0) {
      std::printf("demo: FAILED: ReqUserLogin returned %d\n", rc);
      return false;
    }
    if (!spi.Wait("OnRspUserLogin", [&] { return spi.loginDone_; })) return false;
    if (!spi.loginOk_) {
      std::printf("demo: FAILED: the login was refused\n");
      return false;
    }
    std::printf("demo: trading day %s\n", Utf8(api->GetTradingDay()).c_str());

    CVarneObluQryInstrumentField query;
    std::memset(&query, 0, sizeof query);
    const int asked = api->ReqQryInstrument(&query, 2);
    if (asked == 0) {
      // A query that could not be made is reported and skipped, because the trading steps do not
      // depend on it. One that was accepted must be answered.
      if (!spi.Wait("instrument list", [&] { return spi.instrumentsDone_; })) return false;
    } else {
      std::printf("demo: instrument query not available (ReqQryInstrument returned %d)\n", asked);
    }
    {
      // The callbacks may still append to the list, so it is read under their lock.
      std::lock_guard<std::mutex> hold(spi.mutex_);
      std::printf("demo: instruments learned: %zu\n", spi.instruments_.size());
      for (const std::string& code : spi.instruments_) std::printf("demo:   %s\n", code.c_str());
    }

    // 1. An order for an instrument nobody trades: the back office refuses it.
    Settings unknown = s;
    unknown.instrument = "QZDEMO-NONE";
    CVarneObluInputOrderField refused = Order(unknown, '0', '2', s.price, 1);
    std::printf("demo: -> ReqOrderInsert limit buy 1 %s (an unknown instrument)\n", unknown.instrument.c_str());
    if (api->ReqOrderInsert(&refused, 6) != 0) {
      std::printf("demo: FAILED: ReqOrderInsert (unknown instrument) was not queued\n");
      return false;
    }
    if (!spi.Wait("refusal of the unknown instrument", [&] { return spi.insertRefusals_ > 0; })) return false;
    {
      std::lock_guard<std::mutex> hold(spi.mutex_);
      // The refusal just seen was expected. Left at 1, it would satisfy the next wait at once and
      // make the limit order look refused.
      spi.insertRefusals_ = 0;
    }

    // 2. A limit order that rests in the book.
    CVarneObluInputOrderField limit = Order(s, '0', '2', s.price, 1);
    std::printf("demo: -> ReqOrderInsert limit buy 1 %s @ %.2f\n", s.instrument.c_str(), s.price);
    if (api->ReqOrderInsert(&limit, 3) != 0) {
      std::printf("demo: FAILED: ReqOrderInsert (limit) was not queued\n");
      return false;
    }
    SeenOrder resting;
    if (!spi.Wait("accepted limit order", [&] {
          for (const SeenOrder& o : spi.orders_) {
            // Either status is taken as accepted. The first match is copied out, because the
            // market and cancel steps need this order's reference.
            if (o.status == '3' || o.status == '1') {
              resting = o;
              return true;
            }
          }
          return spi.insertRefusals_ > 0;
        })) {
      return false;
    }
    // The wait also ends on a refusal, and then no order was copied. An empty reference tells the
    // two outcomes apart.
    if (resting.ref.empty()) {
      std::printf("demo: FAILED: the limit order was refused\n");
      return false;
    }

    // 3. A market order that fills.
    CVarneObluInputOrderField market = Order(s, '1', '1', 0, 2);
    std::printf("demo: -> ReqOrderInsert market sell 2 %s\n", s.instrument.c_str());
    if (api->ReqOrderInsert(&market, 4) != 0) {
      std::printf("demo: FAILED: ReqOrderInsert (market) was not queued\n");
      return false;
    }
    if (!spi.Wait("filled market order and its trade", [&] {
          bool filled = false;
          std::string ref;
          for (const SeenOrder& o : spi.orders_) {
            // Orders other than the resting one are considered, and only with status '0', which
            // this step takes as filled. The reference found is then looked for among the trades.
            if (o.ref != resting.ref && o.status == '0') {
              filled = true;
              ref = o.ref;
            }
          }
          if (!filled) return spi.insertRefusals_ > 0;
          // Order and trade arrive in separate callbacks. If the trade is not there yet the
          // predicate gives false and is tested again at the next callback.
          for (const std::string& t : spi.trades_) {
            if (t == ref) return true;
          }
          return false;
        })) {
      return false;
    }
    if (spi.insertRefusals_ > 0) {
      std::printf("demo: FAILED: the market order was refused\n");
      return false;
    }

    // 4. Cancel the resting limit order.
    CVarneObluInputOrderActionField cancel;
    std::memset(&cancel, 0, sizeof cancel);
    Copy(cancel.BrokerID, s.broker);
    Copy(cancel.InvestorID, s.user);
    Copy(cancel.UserID, s.user);
    // Reference, front and session are taken from the pushed order and not from what was sent,
    // since the demo gives its orders no reference of its own.
    Copy(cancel.OrderRef, resting.ref);
    Copy(cancel.ExchangeID, resting.exchange);
    Copy(cancel.InstrumentID, resting.instrument);
    cancel.FrontID = resting.front;
    cancel.SessionID = resting.session;
    cancel.ActionFlag = '0';  // delete
    std::printf("demo: -> ReqOrderAction cancel ref %s\n", resting.ref.c_str());
    if (api->ReqOrderAction(&cancel, 5) != 0) {
      std::printf("demo: FAILED: ReqOrderAction was not queued\n");
      return false;
    }
    bool cancelled = false;
    if (!spi.Wait("cancelled order", [&] {
          for (const SeenOrder& o : spi.orders_) {
            // Looks for a later push of the same reference with status '5'. The flag is declared
            // outside so that it can be told afterwards whether a cancel or a refusal ended the
            // wait.
            if (o.ref == resting.ref && o.status == '5') cancelled = true;
          }
          return cancelled || spi.actionRefusals_ > 0;
        })) {
      return false;
    }
    if (!cancelled) {
      std::printf("demo: FAILED: the cancel was refused\n");
      return false;
    }
    return true;
  };
  if (run()) {
    std::printf("demo: everything expected arrived\n");
    status = 0;
  }
  // Must come before spi goes out of scope, since the instance was given its address, and before
  // the flow directory is removed.
  api->Release();
  std::filesystem::remove_all(flow, ignored);
  return status;
}

int Embedded() {
  simfront::LoginChainOptions options;
  options.SequencedPush = true;
  options.InstrumentCount = 5;
  simfront::LoginChainScenario chain(options);
  simfront::OrderBookRules rules;
  // Only these codes are known to the order book, so "QZDEMO-NONE" of the first step is not among
  // them.
  for (const std::string& code : chain.FutureCodes()) rules.Instruments.insert(code);
  // The demo's limit buy at 3000 lies 10 below this price, which leaves it resting for the cancel
  // step.
  rules.MarketPrice = 3010;
  simfront::OrderBook book(rules);
  simfront::Scenario scenario = chain.Build();
  // The book adds itself to the scenario before the front is built from it, and is attached to the
  // front before Start, so it is in place when the first client connects.
  book.Install(scenario);
  simfront::Front front(scenario);
  book.Attach(front);
  if (!front.Start()) {
    std::printf("demo: FAILED: the simulated front could not listen on 127.0.0.1\n");
    return 1;
  }
  std::printf("demo: simulated front on 127.0.0.1:%u, %zu instruments\n", front.Port(), rules.Instruments.size());
  Settings s;
  // The port is read only after Start has succeeded, since a free one is chosen for each run.
  s.front = "tcp://127.0.0.1:" + std::to_string(front.Port());
  s.instrument = chain.FutureCodes().front();
  s.exchange = simfront::LoginChainScenario::Exchanges().front().Id;
  const int status = Trade(s);
  if (status != 0) {
    // What the front was asked, secrets masked, to see where it stopped.
    std::printf("demo: requests the simulated front received:\n");
    for (const std::string& line : front.RequestLog()) std::printf("demo:   %s\n", Utf8(line.c_str()).c_str());
  }
  // Trade has released its library instance by now, so the front is not stopped under a live
  // connection of the demo.
  front.Stop();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Line buffering also applies when the output goes to a pipe or file, so progress shows line by
  // line there too.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (argc == 1) return Embedded();
  // Six arguments make argc 7, and a price makes it 8. Status 2 marks wrong usage, apart from the
  // 1 of a failed run.
  if (argc < 7 || argc > 8) {
    std::fprintf(stderr, "usage: %s [FRONT BROKER USER PASSWORD INSTRUMENT EXCHANGE [PRICE]]\n", argv[0]);
    return 2;
  }
  Settings s;
  s.front = argv[1];
  s.broker = argv[2];
  s.user = argv[3];
  s.password = argv[4];
  s.instrument = argv[5];
  s.exchange = argv[6];
  // atof gives 0 for text that is not a number, so a mistyped price is not reported but used as 0.
  if (argc == 8) s.price = std::atof(argv[7]);
  return Trade(s);
}
