// The catch-up answer handlers: the push lines they rebuild from the
// fetched records, the trades held back until the combination actions'
// answer, the combination legs, and how a failed send or fetch ends them.
#include <gtest/gtest.h>

#include <algorithm>

#include <map>
#include <string>
#include <vector>

#include "comm/slist.h"
#include "tests/workers/fake_back_office.h"
#include "session/dicts/dict_mgr.h"
#include "session/topics/topic_files.h"
#include "tests/workers/worker_fakes.h"
#include "workers/catchup/catchup_handlers.h"
#include "workers/threads/trade_req_thread.h"

using namespace workers_test;

namespace {

// The part of a query after its function number. The handler has to repeat it unchanged in the
// fetches that follow, which the orders test checks by comparing both requests with it.
constexpr const char* kHeader = "B1|other#QZF|U1|pw";

// A fetched record line whose field k (3..last) reads "v<k>", with some
// fields set otherwise.
std::string Record(int last, const std::map<int, std::string>& set = {}) {
  // Fields 0 to 2 are left to Line. The overrides go in after the numbered defaults, so they win
  // over them, and an override may be an empty string to blank a field or name a field beyond
  // last.
  std::map<int, std::string> fields;
  for (int k = 3; k <= last; ++k) fields[k] = "v" + std::to_string(k);
  for (const auto& f : set) fields[f.first] = f.second;
  return Line(fields);
}

// Index counts from 0, as in "B|Z||16005|RoDuzOvu", where 3 is 16005 and 4 is RoDuzOvu. The result
// is a string of its own because the parsed list ends with the call.
std::string FieldOf(const std::string& text, int index) {
  CSList fields;
  fields.Parse(text.c_str());
  return fields.GetAt(index);
}

// The channel's sends answered by the scripted back office.
void Serve(FakeChannel& channel, FakeBackOffice& office) { channel.AnswerWith(office.Sender()); }

// `line` with some of its fields replaced.
std::string WithFields(const std::string& line, const std::map<int, std::string>& set) {
  // Starting with one empty field gives the text before the first bar a place and keeps empty and
  // trailing fields: "a||" becomes three fields and is joined back to the same text.
  std::vector<std::string> fields(1);
  for (char ch : line) {
    if (ch == '|') {
      fields.emplace_back();
    } else {
      fields.back() += ch;
    }
  }
  // A position the line does not have makes at() throw, so this can replace fields but never
  // lengthen a line.
  for (const auto& f : set) fields.at(static_cast<std::size_t>(f.first)) = f.second;
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) out += (i == 0 ? "" : "|") + fields[i];
  return out;
}

// Each test scripts office_, runs a handler on its own thread through Run and then reads what is
// left in the host's queues and the session's tables. Nothing runs alongside, so the checks need
// no waiting; only the last test starts a real request thread.
class CatchUp : public ::testing::Test {
 protected:
  void SetUp() override {
    session_ = host_.AddSession(1, 3);
    SetTestLogin(dm());
    std::strcpy(dm().GetTradingDay()->TradingDay, "20260105");
    SQZFExchangeInfoField exchange;
    std::memset(&exchange, 0, sizeof(exchange));
    std::strcpy(exchange.ExchangeID, "SHFE");
    // Records carry the exchange number F1, and the combination leg test expects it to come out as
    // SHFE, so this row has to exist before a handler runs.
    std::strcpy(exchange.ExchangeNo, "F1");
    ASSERT_TRUE(dm().GetExchangeTable()->AddOrUpdate(exchange));
    Serve(host_.channel, office_);
  }

  CTraderDataMgr& dm() { return *session_->GetDataMgr(); }

  // Runs the handler of `function` with its query, as the thread does.
  void Run(int function, int backOfficeFunction) {
    // Two numbers travel here: the text names the back-office function, while the record's own
    // function number picks the catch-up handler.
    const std::string query = "R||0|" + std::to_string(backOfficeFunction) + "|" + kHeader + "|";
    SQZFMsgField record = MakeRecord(1, function, query.c_str());
    RunCatchUpQuery(host_, *session_, record, 3);
  }
  // What reached queue 5, without waiting.
  std::vector<SQZFMsgField> Pushed() {
    // Popping empties the queue, so a loop over several cases sees just the lines of the case it
    // has run.
    std::vector<SQZFMsgField> out;
    SQZFMsgField record;
    while (host_.GetQueue(kQueuePush)->Pop(record, 0)) out.push_back(record);
    return out;
  }
  // Takes a record off the queue if there is one, so a second call after a failure could report
  // true.
  bool NothingAnswered() {
    SQZFMsgField record;
    return !host_.GetQueue(kQueueTradeRsp)->Pop(record, 0);
  }

  FakeHost host_;
  std::shared_ptr<FakeSession> session_;
  FakeBackOffice office_;
};

// A v<k> shows which record field belongs at that place. The entered line has state n at position
// 13, zeros at 23, 24 and 38 and nothing at 33; those are the places the second line fills from
// the record.
const char kOrderEntered[] =
    "B|Z||16002|RoDuzOvu|||v3|v4|v5||v34||n|等待发出|v11||v9||v10||v13|v12|0|0|v13|v17|v20|v7|v18|v19|v21|"
    "v22||v24|v25|v26|1|0||0|v31|v32|v38|v39|v41|v42|v44|v45|v46";
// The combination layout differs from the plain one: the state stands at position 9 with no state
// text beside it, and position 24 holds v13 here but v14 in the second line.
const char kCombOrderEntered[] =
    "B|Z||16008|RoDuzOvu|||v3|v4|n|0|v17|v20|v5|v25|v31|v32|v29|v43|v26|v18|v19||v22|v13|0|0|v13|v12|v33|"
    "v38|v39|v40|v11|v9|v10|v34|v35|v36|v37|0|v44|v45|v46|||1";

TEST_F(CatchUp, OrdersArePushedAsEnteredAndThenInTheirCurrentState) {
  const struct {
    const char* name;
    std::map<int, std::string> set;
    const char* entered;
    int firstPush;
    int secondPush;
    std::map<int, std::string> changed;  // positions of the second line that differ from the first
  } cases[] = {
      {"queued on the exchange", {{8, "a"}, {35, ""}}, kOrderEntered, 16002, 16002,
       {{13, "a"}, {14, "已经报入"}, {23, "v16"}, {24, "v15"}, {33, "v23"}, {38, "v28"}}},
      {"cancelled", {{8, "d"}, {35, ""}}, kOrderEntered, 16002, 16004,
       {{3, "16004"}, {13, "d"}, {14, "已经撤销"}, {23, "v16"}, {24, "v15"}, {33, "v23"}, {38, "v28"}}},
      {"combination order refused", {{8, "q"}}, kCombOrderEntered, 16008, 16009,
       {{3, "16009"}, {9, "q"}, {10, "v28"}, {22, "v23"}, {24, "v14"}, {25, "v16"}, {26, "v15"}}},
      {"combination order queued", {{8, "a"}}, kCombOrderEntered, 16008, 16008,
       {{9, "a"}, {10, "v28"}, {22, "v23"}, {24, "v14"}, {25, "v16"}, {26, "v15"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    office_.Records(6145, {Record(46, c.set)});
    Run(kFnCatchUpOrders, 6145);
    const std::vector<SQZFMsgField> pushed = Pushed();
    // An assertion rather than an expectation, since the lines below index both records.
    ASSERT_EQ(pushed.size(), 2u);
    EXPECT_EQ(pushed[0].FunctionNo, c.firstPush);
    EXPECT_EQ(pushed[1].FunctionNo, c.secondPush);
    for (const SQZFMsgField& p : pushed) {
      EXPECT_EQ(p.RequestID, kPushLocal);
      EXPECT_EQ(p.IsLast, 0);
    }
    EXPECT_STREQ(pushed[0].Text, c.entered);
    EXPECT_EQ(pushed[1].Text, WithFields(c.entered, c.changed));
    EXPECT_TRUE(NothingAnswered());
  }
  // The query as queued, then one fetch per record.
  ASSERT_GE(office_.Requests.size(), 2u);
  EXPECT_EQ(office_.Requests[0], std::string("R||0|6145|") + kHeader + "|");
  // A fetch has 0 at position 3, where the query has its function number. That is why the tests
  // below make a fetch fail by naming function 0.
  EXPECT_EQ(office_.Requests[1], std::string("R|||0|") + kHeader + "|");
}

TEST_F(CatchUp, ExecOrdersAndExchangeStatusAreRebuiltAsTheirPushes) {
  const struct {
    const char* name;
    int function;
    int backOffice;
    std::string record;
    // The function number of the queued record, which can differ from position 3 of its line: the
    // exec-order action is queued as 16012 while its text says 16013.
    int pushNo;
    const char* line;
  } cases[] = {
      {"exec-order action", kFnCatchUpExecOrders, 6257, Record(37, {{7, "3"}}), 16012,
       "B|Z||16013|RoDuzOvu|||v3|v4|v5|v6|3|v8|v9|v11|v12|v13|v14|v15|v16|v17|v19|v20||v21|v22|v23|v24|v25|"
       "v30|v31|v32|||||v33|v34|v35|v36|v37"},
      {"exec-order insert", kFnCatchUpExecOrders, 6257, Record(37, {{7, "0"}}), 16012,
       "B|Z||16012|RoDuzOvu|||v3|v4|v5|v6|0|v8|v9|v11|v12|v13|v14|v15|v16|v17|v19|v20||v21|v22|v23|v24|v25|"
       "v30|v31|v32|||||v33|v34|v35|v36|v37"},
      {"exchange status", kFnCatchUpExchangeStatus, 6026, Record(6), 16006,
       "B|||16006|RoDuzOvu||||2|||||||||v6|v3|v5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    office_.Records(c.backOffice, {c.record});
    Run(c.function, c.backOffice);
    const std::vector<SQZFMsgField> pushed = Pushed();
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_EQ(pushed[0].FunctionNo, c.pushNo);
    EXPECT_EQ(pushed[0].RequestID, kPushLocal);
    EXPECT_STREQ(pushed[0].Text, c.line);
  }
}

TEST_F(CatchUp, TradesWaitForTheCombinationActionsAndFollowThemInSequenceOrder) {
  // The trades arrive with sequence 2 before 1, so the expected order T1, T2 can come only from
  // sorting by sequence. Both use the same trading day, which is the first part of the key they
  // are held under.
  office_.Records(6013, {Record(25, {{3, "20260105"}, {19, "2"}, {25, "T2"}}),
                         Record(25, {{3, "20260105"}, {19, "1"}, {25, "T1"}})});
  Run(kFnCatchUpTrades, 6013);
  EXPECT_TRUE(Pushed().empty()) << "trades are held back";

  // The first action has a blank field 51, its trade sequence, and is kept apart from the trades;
  // the second has sequence 3 and joins them. The expected order is therefore 1, 2, 3 and then the
  // action that arrived first.
  office_.Records(6329, {Record(52, {{7, "20260105"}, {51, ""}, {4, "k1"}}),
                         Record(52, {{7, "20260105"}, {51, "3"}})});
  Run(kFnCatchUpCombActions, 6329);
  const std::vector<SQZFMsgField> pushed = Pushed();
  ASSERT_EQ(pushed.size(), 4u);
  // The trade flows in sequence order (the traded action's sequence 3 among
  // them), then the actions without a trade.
  EXPECT_EQ(pushed[0].FunctionNo, 16005);
  // Position 35 takes the trade record's field 25, the mark that tells the trades apart.
  EXPECT_EQ(FieldOf(pushed[0].Text, 35), "T1");
  EXPECT_STREQ(pushed[1].Text,
               "B|Z||16005|RoDuzOvu|||U1|20260105|v4|v5|||v6|v7|v8|v9|v10|v11|v12|v13|v14||v15||v16|v17|v18|2|v20|"
               "v21|v22|v23|v24|0|T2");
  EXPECT_EQ(pushed[2].FunctionNo, 16016);
  EXPECT_EQ(FieldOf(pushed[2].Text, 55), "3");
  EXPECT_EQ(pushed[3].FunctionNo, 16016);
  std::string action = "B|Z||16016|||v6|v9|v3|k1|v5|20260105|v8";
  // Fields 10 to 50 follow in a row at positions 13 to 53. Field 52 comes next at 54, and the
  // closing bar leaves position 55, the trade sequence, empty.
  for (int k = 10; k <= 50; ++k) action += "|v" + std::to_string(k);
  action += "|v52|";
  EXPECT_STREQ(pushed[3].Text, action.c_str());
  for (const SQZFMsgField& p : pushed) {
    EXPECT_EQ(p.RequestID, kPushLocal);
    EXPECT_EQ(p.IsLast, 0);
  }
}

TEST_F(CatchUp, CaughtUpTradeReplacesTheSameTradeHeldFromTheFlowFile) {
  // The flow file's push of the trade, held by the replay under its fields 8
  // and 28 as split (28 empty).
  SQZFMsgField held = MakeRecord(1, 16005, "B|2|0,6/0,0|16005||0|U1||F1|||||||||||||||||||||||||||T7|");
  CSList fields;
  fields.Parse(held.Text);
  dm().GetTopicFiles()->AddTradeFlow(fields.GetAt(8), fields.GetAt(28), held);
  // Fields 3 and 19 form the key of a caught-up trade, so F1 and an empty sequence are chosen to
  // meet the key of the held one.
  office_.Records(6013, {Record(25, {{3, "F1"}, {19, ""}, {25, "T7"}})});
  Run(kFnCatchUpTrades, 6013);
  office_.Answer(6329, "A|||Y|0|");
  Run(kFnCatchUpCombActions, 6329);
  const std::vector<SQZFMsgField> pushed = Pushed();
  ASSERT_EQ(pushed.size(), 1u);
  // The held line has nothing at position 4, so this value shows that the caught-up trade is the
  // one that survived, and the count of one shows that it was not added beside the other.
  EXPECT_EQ(FieldOf(pushed[0].Text, 4), "RoDuzOvu");
}

// Once the query has been sent, the held trades are released however its answer or fetches turn
// out. If the send itself fails the handler ends before the replay and the trades stay held.
TEST_F(CatchUp, CombinationActionsAnswerReplaysTheStoredTradesUnlessItsQueryWasNotSent) {
  const struct {
    const char* name;
    std::function<void(FakeBackOffice&)> script;
    std::size_t replayed;
  } cases[] = {
      {"no records", [](FakeBackOffice& o) { o.Answer(6329, "A|||Y|0|"); }, 1},
      {"refused", [](FakeBackOffice& o) { o.Answer(6329, "A|||N|12|no|"); }, 1},
      {"fetch failed", [](FakeBackOffice& o) {
         o.Answer(6329, "A|||Y|2|", {Record(52)});
         o.FailSend(0, -5);
       }, 1},
      {"query not sent", [](FakeBackOffice& o) { o.FailSend(6329, -3); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one back office, and a fetch failure left over from the case before would
    // hit this case's own trade fetch.
    office_.ClearFailures();
    office_.Records(6013, {Record(25, {{25, "T9"}})});
    Run(kFnCatchUpTrades, 6013);
    c.script(office_);
    Run(kFnCatchUpCombActions, 6329);
    const std::vector<SQZFMsgField> pushed = Pushed();
    ASSERT_EQ(pushed.size(), c.replayed);
    if (c.replayed != 0) {
      EXPECT_EQ(FieldOf(pushed[0].Text, 35), "T9");
    }
    // A case that replays nothing leaves its trade in the table, so it is emptied for the next
    // case.
    dm().GetTradeFlowTable()->Clear();
  }
}

TEST_F(CatchUp, OpenCombinationPositionsBecomeLegsAndTheirInstrument) {
  // Leg 2 comes before leg 1, so the order checked below has to come from sorting. Leg 2 has a
  // blank field 40, so its instrument is made of fields 15 and 16: "cu" and "2502" give cu2502.
  office_.Records(6036, {Record(40, {{4, "F1"}, {8, "2"}, {10, "C1"}, {35, "SP"}, {15, "cu"}, {16, "2502"},
                                     {40, ""}, {20, "1"}, {21, "0"}, {18, "3"}, {30, "1.5"}, {31, "2.5"},
                                     {29, "0.5"}, {38, "7"}}),
                         Record(40, {{4, "F1"}, {8, "1"}, {10, "C1"}, {35, "SP"}, {40, "cu2501"}})});
  Run(kFnCatchUpCombPositions, 6036);
  EXPECT_TRUE(Pushed().empty());
  CombLegMap legs;
  dm().CopyCombLegMap(&legs);
  ASSERT_EQ(legs.size(), 1u);
  EXPECT_STREQ(legs.begin()->first.CombID, "C1");
  EXPECT_STREQ(legs.begin()->first.CombCode, "SP");
  const auto& list = legs.begin()->second;
  ASSERT_EQ(list.size(), 2u);
  // Sorted by leg number, the first carrying the combination's instrument.
  EXPECT_EQ(list[0].LegID, 1);
  EXPECT_STREQ(list[0].Text5, "cu2501");
  // The combination code, a blank and the instruments of the legs in leg order, joined with an
  // ampersand.
  EXPECT_STREQ(list[0].CombInstrumentID, "SP cu2501&cu2502");
  const CVarneObluInvestorPositionCombineDetailField& leg = list[1];
  EXPECT_STREQ(leg.TradingDay, "20260105");
  EXPECT_STREQ(leg.Text1, "v12");
  EXPECT_STREQ(leg.Text2, "SHFE");
  EXPECT_STREQ(leg.BrokerID, "B1");
  EXPECT_STREQ(leg.InvestorID, "v6");
  EXPECT_STREQ(leg.Text3, "C1");
  EXPECT_STREQ(leg.Text4, "v14");
  EXPECT_STREQ(leg.Text5, "cu2502");
  // The expected codes come from the same conversion the product uses, so these two lines check
  // which field is read and which map is applied, not the contents of the map.
  EXPECT_EQ(leg.HedgeFlag, CQZFApiDictMgr::ConvertChar('1', ECodeMap::kHedgeFlagToApi));
  EXPECT_EQ(leg.Direction, CQZFApiDictMgr::ConvertChar('0', ECodeMap::kDirectionToApi));
  EXPECT_EQ(leg.Number2, 3);
  // The amounts do not follow field order: they come from fields 30, 31 and 29, and three
  // different values make a swap show.
  EXPECT_DOUBLE_EQ(leg.Amount1, 1.5);
  EXPECT_DOUBLE_EQ(leg.Amount2, 2.5);
  EXPECT_DOUBLE_EQ(leg.Amount3, 0.5);
  EXPECT_EQ(leg.LegID, 2);
  EXPECT_EQ(leg.Number3, 7);
  EXPECT_STREQ(leg.CombInstrumentID, " ") << "only the first leg carries the instrument without sequenced push";
}

TEST_F(CatchUp, OpenCombinationPositionsAreNotRebuiltWithoutAllTheirRecords) {
  const struct {
    const char* name;
    std::function<void(FakeBackOffice&)> script;
    std::size_t legs;
  } cases[] = {
      {"count 0", [](FakeBackOffice& o) { o.Answer(6036, "A|||Y|0|"); }, 1},
      {"refused", [](FakeBackOffice& o) { o.Answer(6036, "A|||N|12|no|"); }, 1},
      {"fetch failed", [](FakeBackOffice& o) {
         o.Answer(6036, "A|||Y|2|", {Record(40, {{10, "C2"}, {35, "SP"}, {40, "m2501"}})});
         // One fetch succeeds and the next fails. The leg already fetched stays, which with the
         // old one makes 2, but the instruments are not rebuilt.
         o.FailSend(0, -5, 1);
       }, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A host of its own for each case, since legs stay in the session and would add up in the
    // counts.
    FakeHost host;
    auto session = host.AddSession(1, 3);
    CTraderDataMgr& dm = *session->GetDataMgr();
    // A leg from before whose instrument a rebuild would write.
    CVarneObluInvestorPositionCombineDetailField old;
    std::memset(&old, 0, sizeof(old));
    std::strcpy(old.Text3, "C0");
    std::strcpy(old.Text5, "cu2501");
    std::strcpy(old.CombInstrumentID, " ");
    CombPositionKey key;
    std::memset(&key, 0, sizeof(key));
    std::strcpy(key.CombID, "C0");
    std::strcpy(key.CombCode, "SP");
    dm.AddCombLeg(key, old);
    FakeBackOffice office;
    c.script(office);
    Serve(host.channel, office);
    SQZFMsgField record = MakeRecord(1, kFnCatchUpCombPositions, "R||0|6036|h|");
    RunCatchUpQuery(host, *session, record, 3);
    CombLegMap legs;
    dm.CopyCombLegMap(&legs);
    std::size_t count = 0;
    for (const auto& entry : legs) count += entry.second.size();
    EXPECT_EQ(count, c.legs);
    // The old leg still has its single blank; a rebuild would have given it its code and
    // instrument, "SP cu2501".
    EXPECT_EQ(dm.GetCombInstrument(key), " ");
    // Only a refusal is an error of the trace.
    const std::vector<std::string> trace = host.trace.Lines();
    const bool traced = std::find(trace.begin(), trace.end(), "LogError:Query OpenCombinePosition failed!") !=
                        trace.end();
    EXPECT_EQ(traced, std::string(c.name) == "refused");
  }
}

TEST_F(CatchUp, FailedSendEndsSilentlyAndAFailedFetchKeepsWhatWasPushed) {
  office_.FailSend(6145, -3);
  Run(kFnCatchUpOrders, 6145);
  EXPECT_TRUE(Pushed().empty());
  EXPECT_TRUE(NothingAnswered());
  EXPECT_EQ(office_.Requests.size(), 1u) << "no fetch after a failed query";

  office_.ClearFailures();
  office_.Records(6145, {Record(46, {{8, "a"}, {35, ""}}), Record(46, {{8, "d"}, {35, ""}})});
  // The first order's fetch goes through and the second's fails, so what is checked is that lines
  // already pushed are not taken back.
  office_.FailSend(0, -5, 1);
  Run(kFnCatchUpOrders, 6145);
  const std::vector<SQZFMsgField> pushed = Pushed();
  ASSERT_EQ(pushed.size(), 2u) << "the first order's two lines";
  EXPECT_EQ(FieldOf(pushed[1].Text, 13), "a");
  EXPECT_TRUE(NothingAnswered());
}

TEST_F(CatchUp, TheTradeRequestThreadHandsTheQueriesToTheirHandlers) {
  office_.Records(6145, {Record(46, {{8, "a"}, {35, ""}})});
  // An ordinary request queued behind the catch-up query serves as a marker: an answer wrongly
  // given to the catch-up query would reach queue 2 ahead of it.
  office_.Answer(6001, "A|||Y|0||");
  Running<CTraderReqTradeThread> thread(&host_);
  const std::string query = std::string("R||0|6145|") + kHeader + "|";
  ASSERT_TRUE(host_.queues.Push(kQueueTradeReq, MakeRecord(1, kFnCatchUpOrders, query.c_str()), kWaitMs));
  ASSERT_TRUE(host_.queues.Push(kQueueTradeReq, MakeRecord(1, 6001, "R||0|6001|"), kWaitMs));
  SQZFMsgField record;
  for (int i = 0; i < 2; ++i) {
    // The handler now runs on the other thread, so this has to wait for each line where Pushed
    // would look just once.
    ASSERT_TRUE(PopWithin(host_.GetQueue(kQueuePush), &record));
    EXPECT_EQ(record.FunctionNo, 16002);
  }
  // The next request's answer is the first thing on queue 2.
  ASSERT_TRUE(PopWithin(host_.GetQueue(kQueueTradeRsp), &record));
  EXPECT_EQ(record.FunctionNo, 6001);
}

}  // namespace
