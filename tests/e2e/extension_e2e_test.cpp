// The three extension interfaces through the public interface against the
// simulated front: a conditional order confirmed by a second request and
// answered with its record, a refused change, the conditional-order
// notices, option combinations with and without sequenced push, a
// three-leg order's references, a bulk cancel of resting orders, the
// second login, a trading notice in pieces, and nothing called after the
// instance's release.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "QZCosApi.h"
#include "QZOptionApi.h"
#include "QZVocApi.h"
#include "tests/e2e/e2e_program.h"
#include "tests/workers/ext_spies.h"
#include "tools/simfront/login_chain_scenario.h"
#include "tools/simfront/order_book.h"
#include "tools/simfront/sim_front.h"

namespace {

using e2e::Copy;
using e2e::Program;
using namespace QuazmereAPI;
using workers_test::CosSpy;
using workers_test::OptionSpy;
using workers_test::VocSpy;

constexpr char kPushThread[] = "CTraderRtnThread";
constexpr char kReplyThread[] = "CTraderRspTradeThread";

// A request record of the logged-in broker and investor, the rest zero.
template <typename Record>
Record Identified() {
  return e2e::OfInvestor<Record>();
}

std::string ExchangeNo(const char* id) {
  for (const simfront::SimExchange& e : simfront::LoginChainScenario::Exchanges()) {
    if (std::string(e.Id) == id) return e.No;
  }
  return "";
}

// A line of `count` fields: f0 to f3 as given, field N from 4 on holding N,
// then the overrides.
std::string Fields(const std::vector<std::string>& head, int count, const std::map<int, std::string>& overrides) {
  std::vector<std::string> f(static_cast<std::size_t>(count));
  for (int i = 4; i < count; ++i) f[static_cast<std::size_t>(i)] = std::to_string(i);
  for (std::size_t i = 0; i < head.size(); ++i) f[i] = head[i];
  for (const auto& o : overrides) f[static_cast<std::size_t>(o.first)] = o.second;
  std::string line;
  for (const std::string& field : f) line += field + "|";
  return line;
}

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields(1);
  for (char c : line) {
    if (c == '|') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

std::string Answer(const simfront::Request& r, int count, const std::map<int, std::string>& overrides) {
  return Fields({"A", r.Field(1), r.Field(2), "Y"}, count, overrides);
}

// A front that logs in, keeps an order book and answers the extension
// requests: 6077 asks for a confirmation until the request carries it, 6079
// is refused, 6269 accepts (and with sequenced push pushes the combination
// itself), 6170 accepts.
class ExtFront {
 public:
  explicit ExtFront(bool sequenced) : chain_(Options(sequenced)), book_(Rules(chain_)) {
    simfront::Scenario scenario = chain_.Build();
    book_.Install(scenario);
    const std::string shfe = ExchangeNo("SHFE");
    scenario.On(6077, [shfe](const simfront::Request& r) {
      // Field 39 "1": the back office wants the order confirmed.
      return simfront::Answer::Raw(
          Answer(r, 46,
                 {{6, shfe}, {9, "n"}, {10, "2"}, {11, "1"}, {12, "1"}, {22, "3"}, {26, "x"}, {41, "y"},
                  {39, r.Field(25) == "1" ? "0" : "1"}}));
    });
    scenario.Fail(6079, 1301, "条件单不存在");
    sequenced_ = sequenced;
    scenario.On(6269, [this, shfe](const simfront::Request& r) {
      if (r.Field(10) == "refuse") return simfront::Answer::Error(1302, "组合不成立");
      // The answer's fields reach the local push at their places (its f31
      // the key, f35 the notify sequence, f36 the status).
      const std::map<int, std::string> values = {{7, shfe}, {12, "io2701"}, {31, r.Field(26)}, {35, "1"},
                                                 {36, "a"}};
      if (sequenced_) {
        Push(r.Session, Fields({"B", "2", "0,70/70,0", "15017"}, 62,
                               {{10, shfe}, {14, "io2701"}, {33, r.Field(26)}, {37, "1"}, {38, "a"}}));
      }
      return simfront::Answer::Raw(Answer(r, 60, values));
    });
    scenario.On(6170, [](const simfront::Request& r) {
      return simfront::Answer::Raw("A|" + r.Field(1) + "|" + r.Field(2) + "|Y|0||");
    });
    front_ = std::make_unique<simfront::Front>(scenario);
    book_.Attach(*front_);
  }

  simfront::Front& front() { return *front_; }
  simfront::OrderBook& book() { return book_; }
  std::string Instrument() const { return chain_.FutureCodes().front(); }
  // The request lines of one function the front received, in order.
  std::vector<simfront::Request> Requests(int function) const {
    std::vector<simfront::Request> out;
    for (const std::string& line : front_->RequestLog()) {
      simfront::Request r;
      r.Line = line;
      if (r.Field(3) == std::to_string(function)) out.push_back(r);
    }
    return out;
  }
  void Push(int session, const std::string& line) {
    std::shared_ptr<simfront::Session> s = front_->SessionAt(session, 0);
    if (s != nullptr) s->Push(line);
  }

 private:
  static simfront::LoginChainOptions Options(bool sequenced) {
    simfront::LoginChainOptions options;
    options.SequencedPush = sequenced;
    options.InstrumentCount = 5;
    return options;
  }
  static simfront::OrderBookRules Rules(const simfront::LoginChainScenario& chain) {
    simfront::OrderBookRules rules;
    for (const std::string& code : chain.FutureCodes()) rules.Instruments.insert(code);
    return rules;
  }

  simfront::LoginChainScenario chain_;
  simfront::OrderBook book_;
  bool sequenced_ = false;
  std::unique_ptr<simfront::Front> front_;
};

// A logged-in program with the three extension interfaces loaded.
class ExtProgram {
 public:
  explicit ExtProgram(ExtFront& front) : front_(front) {}
  bool Start(bool login = true) {
    if (!front_.front().Start() || !program_.Connect({front_.front().Port()})) return false;
    cos_ = program_.api()->LoadCosApi(&cosSpy_);
    option_ = program_.api()->LoadOptionApi(&optionSpy_);
    voc_ = program_.api()->LoadVocApi(&vocSpy_);
    if (cos_ == nullptr || option_ == nullptr || voc_ == nullptr) return false;
    if (!login) return true;
    login_ = program_.Login();
    return login_.delivered && login_.code == 0;
  }

  Program program_;
  CosSpy cosSpy_;
  OptionSpy optionSpy_;
  VocSpy vocSpy_;
  CQZCosApi* cos_ = nullptr;
  CQZOptionApi* option_ = nullptr;
  CQZVocApi* voc_ = nullptr;
  e2e::LoginAnswer login_;

 private:
  ExtFront& front_;
};

CQZInputConditionalOrderField CondOrder() {
  CQZInputConditionalOrderField o = Identified<CQZInputConditionalOrderField>();
  Copy(o.InstrumentID, "cu2701");
  Copy(o.ExchangeID, "SHFE");
  o.Direction = '0';
  o.OpenCloseFlag = '0';
  o.HedgeFlag = '1';
  o.Volume = 1;
  o.OrderPrice = 3000;
  o.PriceCondition = '1';
  o.TriggerKind = '0';
  o.TriggerPrice = 2990;
  o.ValidDays = 1;
  o.ValidityKind = '1';
  Copy(o.CurrencyID, "RMB");
  return o;
}

CQZInputOptionCombActionField OptionComb(const std::string& ref, const std::string& comb = "CNSJC") {
  CQZInputOptionCombActionField c = Identified<CQZInputOptionCombActionField>();
  Copy(c.CombInstrumentID, comb);
  Copy(c.Leg1InstrumentID, "io2701-C-4000");
  Copy(c.Leg2InstrumentID, "io2701-P-4000");
  Copy(c.OrderRef, ref);
  c.Leg1Direction = '0';
  c.Leg2Direction = '1';
  c.CombDirection = '0';
  c.Volume = 1;
  c.StrategyKind = 'S';
  c.HedgeFlag = '1';
  Copy(c.ExchangeID, "SHFE");
  return c;
}

TEST(ExtensionE2E, ConditionalOrderIsConfirmedAndAnsweredWithItsRecord) {
  ExtFront front(false);
  ExtProgram p(front);
  ASSERT_TRUE(p.Start());
  CQZInputConditionalOrderField order = CondOrder();
  ASSERT_EQ(p.cos_->ReqInitInsertConditionalOrder(&order, 41), 0);
  ASSERT_TRUE(p.cosSpy_.log.WaitCalls(1));

  // Sent twice: the second time with its confirmation field set, the rest
  // unchanged.
  const std::vector<simfront::Request> sent = front.Requests(6077);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].Field(25), "0");
  EXPECT_EQ(sent[1].Field(25), "1");
  std::vector<std::string> first = Split(sent[0].Line);
  first.at(25) = "1";
  EXPECT_EQ(first, Split(sent[1].Line));

  EXPECT_EQ(p.cosSpy_.log.Calls(),
            (std::vector<std::string>{
                "OnRspInitInsertConditionalOrder id=41 last=true err=0:正确\n"
                "  BrokerID=8888 InvestorID=10001 ConditionalOrderNo=4 Text1=5 ExchangeID=SHFE InstrumentID=8 "
                "Code1=3 OpenCloseFlag=3 HedgeFlag=3 Direction=1 Amount1=13.000000 Number1=14 Text2=15 Text3=17 "
                "Text4=18 Text5=19 ConditionalOrderStatus=5 Text6=23 Code2=x Number2=40 Code3=y Text7=42 Text8=43 "
                "Text9=44 TriggerKind= TriggerPrice=0.000000"}));
  EXPECT_EQ(p.cosSpy_.log.Threads(), std::vector<std::string>{kReplyThread});

  // A refused change: no record, the back office's code and text.
  ASSERT_EQ(p.cos_->ReqModifyConditionalOrder(&order, 42), 0);
  ASSERT_TRUE(p.cosSpy_.log.WaitCalls(2));
  EXPECT_EQ(p.cosSpy_.log.Calls()[1], "OnRspModifyConditionalOrder id=42 last=true err=1301:条件单不存在\n  null");
}

TEST(ExtensionE2E, ConditionalOrderNoticesReachThePushThread) {
  ExtFront front(false);
  ExtProgram p(front);
  ASSERT_TRUE(p.Start());
  std::shared_ptr<simfront::Session> session = e2e::LoggedInSession(front.front());
  ASSERT_NE(session, nullptr);
  const std::vector<std::string> head = {"B", "2", "", "15003"};
  session->Push(Fields(head, 16, {{8, "2"}, {12, "k"}, {13, "a notice"}}));
  session->Push(Fields(head, 16, {{8, "3"}, {11, "q"}, {13, "ZSZY#zs:11 zy:22#stopped#1.5#3#2.5#3.5"}}));
  session->Push(Fields(head, 16, {{8, "3"}, {11, "q"}, {13, "other state"}}));
  ASSERT_TRUE(p.cosSpy_.log.WaitCalls(3));
  const std::vector<std::string> calls = p.cosSpy_.log.Calls();
  EXPECT_EQ(calls[0], "OnRtnCOSNotice\n  BrokerID=8888 InvestorID=6 Text1=7 Number1=5 Number2=9 Text2=a notice Code1=k");
  EXPECT_EQ(calls[1].substr(0, calls[1].find(" Code1")),
            "OnRtnPLStatus\n  BrokerID=8888 InvestorID=6 Text1=7 Number1=5 Number2=10 Number3=11 Number4=22");
  EXPECT_EQ(calls[2].substr(0, calls[2].find(" Text3")),
            "OnRtnCOSStatus\n  BrokerID=8888 InvestorID=6 Text1=7 Number1=5 Number2=9 Code1=q Text2=other state");
  EXPECT_EQ(p.cosSpy_.log.Threads(), (std::vector<std::string>{kPushThread, kPushThread, kPushThread}));
}

TEST(ExtensionE2E, OptionCombinationIsToldByItsActionInBothPushModes) {
  for (const bool sequenced : {false, true}) {
    SCOPED_TRACE(sequenced ? "sequenced push" : "plain push");
    [&] {
      ExtFront front(sequenced);
      ExtProgram p(front);
      ASSERT_TRUE(p.Start());
      CQZInputOptionCombActionField comb = OptionComb("");
      ASSERT_EQ(p.option_->ReqOptionCombActionInsert(&comb, 51), 0);
      ASSERT_TRUE(p.optionSpy_.log.WaitCalls(1));
      // Without sequenced push from the answer's local line, with it from
      // the back office's own push: the library's reference 1 either way.
      const std::string call = p.optionSpy_.log.Calls()[0];
      EXPECT_EQ(call.substr(0, call.find('\n')), "OnRtnCombAction");
      EXPECT_NE(call.find(" CombActionRef=1 "), std::string::npos) << call;
      EXPECT_NE(call.find(" ExchangeID=SHFE "), std::string::npos) << call;
      EXPECT_NE(call.find(" InstrumentID=io2701 "), std::string::npos) << call;
      EXPECT_EQ(p.optionSpy_.log.Threads()[0], kPushThread);

      // Refused by the back office: the program's record back.
      CQZInputOptionCombActionField refused = OptionComb("", "refuse");
      ASSERT_EQ(p.option_->ReqOptionCombActionInsert(&refused, 52), 0);
      // A reference the session has used: answered at once with code 15.
      CQZInputOptionCombActionField low = OptionComb("1");
      ASSERT_EQ(p.option_->ReqOptionCombActionInsert(&low, 53), 0);
      ASSERT_TRUE(p.optionSpy_.log.WaitCalls(3));
      const std::vector<std::string> calls = p.optionSpy_.log.Calls();
      std::vector<std::string> heads;
      for (std::size_t i = 1; i < calls.size(); ++i) heads.push_back(calls[i].substr(0, calls[i].find('\n')));
      std::sort(heads.begin(), heads.end());
      EXPECT_EQ(heads, (std::vector<std::string>{
                           "OnRspOptionCombActionInsert id=52 last=true err=1302:组合不成立",
                           "OnRspOptionCombActionInsert id=53 last=true err=15:Quazmere平台:报单引用字段错误"}));
      EXPECT_EQ(front.Requests(6269).size(), 2u) << "the low reference is not sent";
    }();
  }
}

TEST(ExtensionE2E, ThreeLegOrderTakesThreeConsecutiveReferences) {
  ExtFront front(false);
  ExtProgram p(front);
  ASSERT_TRUE(p.Start());
  CQZInputOptionCombActionField comb = OptionComb("");
  ASSERT_EQ(p.option_->ReqOptionCombActionInsert(&comb, 61), 0);  // takes reference 1
  ASSERT_TRUE(p.optionSpy_.log.WaitCalls(1));                       // its OnRtnCombAction
  CQZInputThreeLegOrderField leg = Identified<CQZInputThreeLegOrderField>();
  Copy(leg.ExchangeID, "SHFE");
  Copy(leg.LegInstrumentID, "io2701-C-4000");
  leg.LimitPrice = 12.5;
  leg.StopPrice = 12;
  ASSERT_EQ(p.option_->ReqThreeLegOrderInsert(&leg, 62), 0);
  ASSERT_TRUE(front.front().WaitUntil([&] { return front.Requests(6170).size() == 1; }));
  const simfront::Request sent = front.Requests(6170)[0];
  const std::string prefix = std::to_string(p.login_.record.FrontID) + "#" + std::to_string(p.login_.record.SessionID) + "#";
  EXPECT_EQ(sent.Field(34), prefix + "2");
  EXPECT_EQ(sent.Field(35), prefix + "3");
  EXPECT_EQ(sent.Field(36), prefix + "4");
  // An accepted three-leg order makes no response: a refused combination
  // sent after it is the next answer.
  CQZInputOptionCombActionField refused = OptionComb("", "refuse");
  ASSERT_EQ(p.option_->ReqOptionCombActionInsert(&refused, 63), 0);
  ASSERT_TRUE(p.optionSpy_.log.WaitCalls(2));
  const std::vector<std::string> calls = p.optionSpy_.log.Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].substr(0, calls[1].find('\n')), "OnRspOptionCombActionInsert id=63 last=true err=1302:组合不成立");
}

TEST(ExtensionE2E, BulkCancelOfRestingOrders) {
  ExtFront front(false);
  ExtProgram p(front);
  ASSERT_TRUE(p.Start());
  CVarneObluInputOrderField order = e2e::LimitOrder(front.Instrument(), "SHFE", "");
  ASSERT_EQ(p.program_.api()->ReqOrderInsert(&order, 71), 0);
  ASSERT_EQ(p.program_.api()->ReqOrderInsert(&order, 72), 0);
  ASSERT_TRUE(p.program_.spi().WaitCalls(2));
  const std::vector<e2e::Call> resting = p.program_.spi().Calls();

  CQZBulkCancelOrderField bulk = Identified<CQZBulkCancelOrderField>();
  bulk.CancelKind = '0';
  bulk.nCount = 2;
  for (int i = 0; i < 2; ++i) {
    const CVarneObluOrderField& o = resting[static_cast<std::size_t>(i)].order;
    Copy(bulk.OrderKeys[i].OrderRef, o.OrderRef);
    bulk.OrderKeys[i].FrontID = o.FrontID;
    bulk.OrderKeys[i].SessionID = o.SessionID;
    Copy(bulk.OrderKeys[i].ExchangeID, o.ExchangeID);
  }
  ASSERT_EQ(p.voc_->ReqBulkCancelOrder(&bulk, 73), 0);
  // First told as waiting to be cancelled, then cancelled.
  ASSERT_TRUE(p.program_.spi().WaitCalls(4));
  ASSERT_EQ(front.book().CompleteCancels(), 2);
  ASSERT_TRUE(p.program_.spi().WaitCalls(6));
  const std::vector<e2e::Call> calls = p.program_.spi().Calls();
  for (std::size_t i = 2; i < 4; ++i) {
    EXPECT_EQ(calls[i].name, "OnRtnOrder");
    EXPECT_EQ(std::string(calls[i].order.StatusMsg), "等待撤除");
    EXPECT_STREQ(calls[i].order.OrderLocalID, resting[i - 2].order.OrderLocalID);
  }
  for (std::size_t i = 4; i < 6; ++i) {
    EXPECT_EQ(calls[i].order.OrderStatus, '5');
    EXPECT_STREQ(calls[i].order.OrderRef, resting[i - 4].order.OrderRef);
  }
  EXPECT_TRUE(p.vocSpy_.log.Calls().empty());

  // No key, or more than twenty: refused, answered once, nothing sent.
  bulk.nCount = 0;
  EXPECT_EQ(p.voc_->ReqBulkCancelOrder(&bulk, 74), -6);
  bulk.nCount = 21;
  EXPECT_EQ(p.voc_->ReqBulkCancelOrder(&bulk, 75), -6);
  ASSERT_TRUE(p.vocSpy_.log.WaitCalls(2));
  const std::vector<std::string> refusals = p.vocSpy_.log.Calls();
  EXPECT_EQ(refusals[0].substr(0, refusals[0].find('\n')),
            "OnRspBulkCancelOrder id=74 last=true err=6:接口ReqBulkCancelOrder入参为空!");
  EXPECT_EQ(refusals[1].substr(0, refusals[1].find('\n')),
            "OnRspBulkCancelOrder id=75 last=true err=6:接口ReqBulkCancelOrder入参为空!");
  EXPECT_EQ(front.Requests(6131).size(), 1u);
}

TEST(ExtensionE2E, SecondLoginIsAnsweredOnTheTraderCallback) {
  ExtFront front(false);
  ExtProgram p(front);
  ASSERT_TRUE(p.Start(/*login=*/false));
  CQZEMailLoginField second{};
  Copy(second.EMailUser, "user@example.com");
  Copy(second.Password, "mail-secret");
  // A front is found, nobody logged in: the login is tried; the front knows
  // no investor of that alias, so it is refused with code 3.
  ASSERT_EQ(p.voc_->ReqQZEMailLogin(&second, 81), 0);
  ASSERT_TRUE(p.program_.spi().WaitAnswers(1));
  const e2e::LoginAnswer answer = p.program_.spi().LastAnswer();
  EXPECT_FALSE(answer.hadRecord);
  EXPECT_EQ(answer.requestId, 81);
  EXPECT_EQ(answer.code, 3) << answer.text;
  EXPECT_TRUE(answer.isLast);
  EXPECT_TRUE(e2e::Received(front.front(), 6029)) << "the alias was looked up";
  // Once logged in it is refused at once.
  CVarneObluReqUserLoginField login = e2e::LoginRecord();
  ASSERT_EQ(p.program_.api()->ReqUserLogin(&login, 82), 0);
  ASSERT_TRUE(p.program_.spi().WaitAnswers(2));
  ASSERT_EQ(p.program_.spi().LastAnswer().code, 0) << p.program_.spi().LastAnswer().text;
  const std::size_t logins = front.Requests(6011).size();
  EXPECT_EQ(p.voc_->ReqQZEMailLogin(&second, 83), -1);
  EXPECT_EQ(front.Requests(6011).size(), logins) << "nothing is sent";
  EXPECT_EQ(front.Requests(6029).size(), 1u);
}

TEST(ExtensionE2E, TradingNoticeReachesTheFurtherRequestsCallbackInPieces) {
  ExtFront front(false);
  ExtProgram p(front);
  ASSERT_TRUE(p.Start());
  std::shared_ptr<simfront::Session> session = e2e::LoggedInSession(front.front());
  ASSERT_NE(session, nullptr);
  const std::string text = std::string(500, 'a') + std::string(500, 'b') + std::string(200, 'c');
  session->Push(Fields({"B", "1", "", "15006"}, 20,
                       {{7, e2e::kUser}, {8, "0"}, {13, "1"}, {14, "20270104"}, {15, "title"}, {16, text},
                        {17, "T:09:15:00"}}));
  ASSERT_TRUE(p.vocSpy_.log.WaitCalls(4));
  const std::vector<std::string> calls = p.vocSpy_.log.Calls();
  const std::vector<std::string> pieces = {std::string(500, 'a'), std::string(500, 'b'), std::string(200, 'c'), ""};
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    EXPECT_NE(calls[i].find(" Text2=" + pieces[i] + " Text3=20270104 Text4=09:15:00 "), std::string::npos) << i;
  }
  EXPECT_EQ(p.vocSpy_.log.Threads(), std::vector<std::string>(4, kPushThread));
}

// Released from inside an extension callback: what is queued behind it is
// not delivered, and nothing is called once Release has returned.
TEST(ExtensionE2E, NothingIsCalledAfterRelease) {
  class ReleasingVoc : public VocSpy {
   public:
    void OnRspBulkCancelOrder(const CQZBulkCancelOrderField* r, CVarneObluRspInfoField* info, int id,
                              bool last) override {
      VocSpy::OnRspBulkCancelOrder(r, info, id, last);
      if (released_.exchange(true)) return;
      queued.get_future().wait_for(std::chrono::milliseconds(e2e::kWaitMs));
      api->Release();
    }
    std::promise<void> queued;
    CVarneObluTraderApi* api = nullptr;

   private:
    std::atomic<bool> released_{false};
  };
  const std::string dir = e2e::MakeFlowDir();
  ASSERT_FALSE(dir.empty());
  Program other;  // keeps the worker threads running after the release
  ASSERT_TRUE(other.ok());
  CVarneObluTraderApi* api = CVarneObluTraderApi::CreateObluTraderApi((dir + "/").c_str());
  ASSERT_NE(api, nullptr);
  ReleasingVoc voc;
  voc.api = api;
  CosSpy cos;
  CQZVocApi* vocApi = api->LoadVocApi(&voc);
  CQZCosApi* cosApi = api->LoadCosApi(&cos);
  ASSERT_NE(vocApi, nullptr);
  ASSERT_NE(cosApi, nullptr);
  CQZBulkCancelOrderField empty{};
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(vocApi->ReqBulkCancelOrder(&empty, i), -6);
  EXPECT_EQ(cosApi->ReqInitInsertConditionalOrder(nullptr, 4), -6);
  voc.queued.set_value();
  ASSERT_TRUE(voc.log.WaitCalls(1));
  // Everything queued before this has been handled once the other
  // instance's answer arrived (one queue, one consumer).
  const std::size_t before = other.spi().Calls().size();
  other.api()->ReqOrderInsert(nullptr, 99);
  ASSERT_TRUE(other.spi().WaitCalls(before + 1));
  EXPECT_EQ(voc.log.Calls().size(), 1u);
  EXPECT_TRUE(cos.log.Calls().empty());
  std::filesystem::remove_all(dir);
}

}  // namespace
