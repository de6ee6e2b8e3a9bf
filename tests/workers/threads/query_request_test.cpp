// The query-request thread over the fakes: what each answer becomes on
// queue 4, the second form of a refused position query, the instrument load
// of a session synchronised by the one-answer query, the filters and the
// bank queries, the single answers and the local ones, and queries that
// wait for their session without spinning.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "session/queues/ext_query_numbers.h"
#include "tests/workers/fake_back_office.h"
#include "tests/workers/worker_fakes.h"
#include "workers/threads/query_req_thread.h"

namespace {

using workers_test::MakeRecord;

// Tests that add a session of their own use instance 2 and channel 5, so their records cannot land
// on this one.
constexpr int kInstance = 1;
constexpr int kChannel = 4;
// The fetch request as the thread sends it for each record: function number 0 and request id 0,
// where the queries below carry 77. Scripting a failure for number 0 therefore hits the fetches
// and leaves the query itself alone.
const char kFetch[] = "R|||0|B1|other#QZF|U1|pw|";

// What one record on queue 4 says.
struct Out {
  std::string text;
  int hasRecord;
  int isLast;
  int code;
  std::string message;
};

// The tests call Handle directly on thread_, so a query has run to its end before its answers are
// read and no timing is involved. Only the waiting test starts a real thread, and it starts a
// separate object for that.
class QueryRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The session starts out synchronised so that queries go straight to the channel. Tests about
    // waiting set the state back to kSessionFrontFound first.
    session_ = host_.AddSession(kInstance, kChannel);
    workers_test::SetTestLogin(*dm());
    dm()->SetConnectState(kSessionSynchronised);
    UseOffice();
  }
  CTraderDataMgr* dm() { return session_->GetDataMgr(); }

  // The channel answers from office_.
  void UseOffice() {
    // The lambda reads office_ through this at each send, so a test may assign a fresh
    // FakeBackOffice to office_ without installing the channel handler again.
    host_.channel.OnSend([this](const std::string& request, std::string* answer) {
      char buffer[kCommReplySize];
      // The answer is copied as a C string, up to its terminator. The return code is handed on
      // apart from it, so a failed send keeps both its code and whatever text was written.
      const int rc = office_.Sender()(request.c_str(), buffer, sizeof buffer);
      *answer = buffer;
      return rc;
    });
  }

  // One query through the thread (not started: the test is its thread).
  void Query(int function, const char* text, const void* request = nullptr, std::size_t size = 0) {
    SQZFMsgField record = MakeRecord(kInstance, function, text);
    // Starting from 0 means that an is-last of 1 in an answer was set by the thread and not
    // carried over from the request.
    record.IsLast = 0;
    // The same id stands in the query texts, and Answers() checks it on each record, so an answer
    // that lost its request id fails there.
    record.RequestID = 77;
    // The request structure travels as raw bytes and must fit in Record. Without one, the bytes
    // stay as MakeRecord left them, which the filters below treat as no restriction.
    if (request != nullptr) std::memcpy(record.Record, request, size);
    thread_.Handle(record);
  }
  // Takes the size from the type of the request, so the bytes copied match the structure the
  // thread will read back.
  template <typename Record>
  void Query(int function, const char* text, const Record& request) {
    Query(function, text, &request, sizeof(request));
  }

  // Empties queue 4 and returns what was on it in order. Call it after each query whose answers
  // matter, or the leftovers show up in the next comparison.
  std::vector<Out> Answers() {
    std::vector<Out> out;
    SQZFMsgField record;
    // A wait of 0 is enough because Handle has already returned, so an empty queue means that
    // there are no more answers.
    while (host_.GetQueue(kQueueQueryRsp)->Pop(record, 0)) {
      EXPECT_EQ(record.RequestID, 77);
      out.push_back({record.Text, record.HasRecord, record.IsLast, record.RspInfo.ErrorID, record.RspInfo.ErrorMsg});
    }
    return out;
  }

  static void ExpectAnswers(const std::vector<Out>& got, const std::vector<Out>& want) {
    // Guards the indexing below. A fatal assertion leaves only this helper, so the calling test
    // goes on with its next line.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(got[i].text, want[i].text);
      EXPECT_EQ(got[i].hasRecord, want[i].hasRecord);
      EXPECT_EQ(got[i].isLast, want[i].isLast);
      EXPECT_EQ(got[i].code, want[i].code);
      EXPECT_EQ(got[i].message, want[i].message);
    }
  }

  // The order of these members matters: thread_ is built with the address of host_, so host_ has
  // to be constructed before it and destroyed after it.
  workers_test::FakeHost host_;
  std::shared_ptr<workers_test::FakeSession> session_;
  FakeBackOffice office_;
  CTraderReqQryThread thread_{&host_};
};

// --- what an answer becomes --------------------------------------------------------------

TEST_F(QueryRequestTest, EachAnswerLineIsOneRecordAndEveryAnswerEndsWithIsLast) {
  struct Row {
    const char* name;
    std::function<void(FakeBackOffice&)> script;
    std::vector<Out> want;
  };
  const std::vector<Row> rows = {
      {"two records", [](FakeBackOffice& o) { o.Records(6014, {"A|||r1|", "A|||r2|"}); },
       {{"A|||r1|", 1, 0, 0, "正确"}, {"A|||r2|", 1, 1, 0, "正确"}}},
      {"nothing to fetch", [](FakeBackOffice& o) { o.Answer(6014, "A|||Y|0||"); }, {{"A|||Y|0||", 0, 1, 0, "正确"}}},
      {"refused", [](FakeBackOffice& o) { o.Answer(6014, "A|||N|1201|refused|"); },
       {{"A|||N|1201|refused|", 0, 1, 1201, "refused"}}},
      {"neither yes nor no", [](FakeBackOffice& o) { o.Answer(6014, "A|||X|7|odd|"); },
       {{"A|||X|7|odd|", 0, 1, kAnswerWithoutCode, ""}}},
      {"an empty answer", [](FakeBackOffice&) {}, {{"", 0, 1, kAnswerEmpty, ""}}},
      {"send failure", [](FakeBackOffice& o) { o.FailSend(6014, -12); }, {{"", 0, 1, -12, "error text -12"}}},
      {"fetch failure after one record",
       [](FakeBackOffice& o) {
         // Three records are promised. The last argument of FailSend lets one fetch through, so r1
         // arrives and the second fetch returns -13. The closing answer still has the text of r1,
         // and only its hasRecord of 0 tells it from a second copy of the record.
         o.Records(6014, {"A|||r1|", "A|||r2|", "A|||r3|"});
         o.FailSend(0, -13, 1);
       },
       {{"A|||r1|", 1, 0, 0, "正确"}, {"A|||r1|", 0, 1, -13, "error text -13"}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new office drops the scripts and the recorded requests of the previous row, so Requests[0]
    // below is this row's query.
    office_ = FakeBackOffice();
    row.script(office_);
    Query(6014, "R||77|6014|B1|other#QZF|U1|pw||||||cu2409||1|a|");
    ExpectAnswers(Answers(), row.want);
    // The query as given, then one fetch per record.
    ASSERT_FALSE(office_.Requests.empty());
    EXPECT_EQ(office_.Requests[0], "R||77|6014|B1|other#QZF|U1|pw||||||cu2409||1|a|");
    for (std::size_t i = 1; i < office_.Requests.size(); ++i) EXPECT_EQ(office_.Requests[i], kFetch);
  }
}

TEST_F(QueryRequestTest, ARefusedPositionQueryIsAskedAgainInThePlainForm) {
  // The refusal with code 9 must not reach the program: the only answer expected at the end is the
  // record of the second query.
  office_.Answer(6171, "A|||N|9|not here|");
  office_.Records(6014, {"A|||p1|"});
  CVarneObluQryInvestorPositionField position{};
  // The instrument is given only in the request structure, not in the query text. Finding cu2409
  // in the second request proves that the plain form is printed from the structure and not cut out
  // of the first text.
  std::strcpy(position.InstrumentID, "cu2409");
  Query(6171, "R||77|6171|B1|other#QZF|U1|pw|x|", position);
  // Three sends: the refused 6171, the 6014 that replaces it, and one fetch for its single record.
  ASSERT_EQ(office_.Requests.size(), 3u);
  EXPECT_EQ(office_.Requests[1], "R||0|6014|B1|other#QZF|U1|pw||||||cu2409||1|a|");
  ExpectAnswers(Answers(), {{"A|||p1|", 1, 1, 0, "正确"}});
}

TEST_F(QueryRequestTest, AnAccountQueryFetchesTheExtraValueFirst) {
  // The trader's account, and the further-requests interface's.
  const struct {
    int function;
    const char* extra;
    double value;
  } accounts[] = {{6114, "12.5", 12.5}, {kFnQryQZTradingAccount, "7.5", 7.5}};
  for (const auto& account : accounts) {
    const int function = account.function;
    SCOPED_TRACE(function);
    // The office is shared by both rows, so the old requests have to go before the first one is
    // checked by index.
    office_.Requests.clear();
    office_.Answer(6052, std::string("A|||Y|") + account.extra + "|");
    office_.Records(6114, {"A|||acc|"});
    // Both function numbers send the same 6114 text, so the office needs one script for the two.
    // The function number in the record alone tells them apart.
    Query(function, "R||77|6114|B1|other#QZF|U1|pw|1|");
    ASSERT_GE(office_.Requests.size(), 2u);
    EXPECT_EQ(office_.Requests[0], "R||0|6052|B1|other#QZF|U1|pw|");
    // The value is parsed out of the 6052 answer and kept in the data manager. It produces no
    // answer of its own, which is why one record is expected on the queue below.
    EXPECT_DOUBLE_EQ(dm()->GetAccountExtraValue(), account.value);
    EXPECT_EQ(Answers().size(), 1u);
  }
}

// --- the instruments of a session synchronised by the one-answer query ----------------------

TEST_F(QueryRequestTest, TheFirstPositionQueryLoadsTheInstrumentsAndCountsTheSecondAnswer) {
  // This flag marks the session as synchronised by the one-answer query, which leaves the loading
  // of instruments to its first query.
  session_->Block().SyncBy6250 = 1;
  host_.steps.SetResult("6218", 1);  // changes: the full path
  // The first answer counts five records, the one after the load only one.
  int sent = 0;
  // Replaces the office for this test, because the same query has to get a different count each
  // time: 5 at the first send and 1 at the second. Other texts, the fetches among them, get one
  // fixed record.
  host_.channel.OnSend([&](const std::string& request, std::string* answer) {
    if (request.find("|6014|") != std::string::npos) {
      *answer = ++sent == 1 ? "A|||Y|5|" : "A|||Y|1|";
    } else {
      *answer = "A|||only|";
    }
    return 0;
  });
  Query(6014, "R||77|6014|B1|other#QZF|U1|pw||||||||1|a|");
  // The order is part of the check: the change query comes first, and the old instruments are
  // cleared before the full load fills the table again.
  EXPECT_EQ(host_.steps.Calls(), (std::vector<std::string>{"6218", "ClearInstruments", "LoadAllInstruments"}));
  EXPECT_EQ(sent, 2);
  // With the stale count of 5 there would be five fetches and five answers. A single answer shows
  // that the count taken after the load is the one used.
  ExpectAnswers(Answers(), {{"A|||only|", 1, 1, 0, "正确"}});

  // Loaded once: the next query loads nothing.
  dm()->SetInstrumentsLoaded(true);
  // The step count stays at three after this query, so the loaded flag alone keeps the load from
  // running again.
  Query(6014, "R||77|6014|B1|other#QZF|U1|pw||||||||1|a|");
  EXPECT_EQ(host_.steps.Calls().size(), 3u);
}

TEST_F(QueryRequestTest, InstrumentLoadsFollowTheLoginChainsRule) {
  struct Row {
    const char* name;
    int function;
    bool cacheRead;
    // With the cache read and a result of 0, only combinations (6105) and products (6168) are
    // fetched. A result of 1, or no cache, leads to clearing and loading everything.
    int changes;  // 6218's result
    // Name of the step that returns 5, or null when all pass. A failing step ends the chain, so
    // 6168 is not called after 6105 fails, and the query is answered with that 5 and the step's
    // own message.
    const char* failing;
    std::vector<std::string> steps;
    int code;
    const char* text;
  };
  const std::vector<Row> rows = {
      // A local answer keeps the request's error block when the load passes.
      {"cache stands: combinations and products", 6018, true, 0, nullptr, {"6218", "6105", "6168"}, 0, ""},
      {"no cache: everything", 6018, false, 0, nullptr, {"6218", "ClearInstruments", "LoadAllInstruments"}, 0, ""},
      {"local answer, full load fails", 6018, true, 1, "LoadAllInstruments",
       {"6218", "ClearInstruments", "LoadAllInstruments"}, 5, "查询合约失败"},
      {"local answer, products fail", 6018, true, 0, "6168", {"6218", "6105", "6168"}, 5, "查询品种失败"},
      {"market data, combinations fail", 6150, true, 0, "6105", {"6218", "6105"}, 5, "查询组合合约及乘数失败"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row gets its own host and session, since recorded steps and the loaded flag would
    // otherwise carry over from the row before.
    workers_test::FakeHost host;
    auto session = host.AddSession(kInstance, kChannel);
    session->Block().SyncBy6250 = 1;
    session->GetDataMgr()->SetConnectState(kSessionSynchronised);
    session->GetDataMgr()->SetInstrumentCacheRead(row.cacheRead);
    host.steps.SetResult("6218", row.changes);
    if (row.failing != nullptr) host.steps.SetResult(row.failing, 5);
    host.channel.OnSend([](const std::string&, std::string* answer) {
      *answer = "A|||Y|2|";
      return 0;
    });
    CTraderReqQryThread thread(&host);
    SQZFMsgField record = MakeRecord(kInstance, row.function, "R||77|q|");
    thread.Handle(record);
    EXPECT_EQ(host.steps.Calls(), row.steps);
    SQZFMsgField answer;
    ASSERT_TRUE(host.GetQueue(kQueueQueryRsp)->Pop(answer, 0));
    EXPECT_EQ(answer.RspInfo.ErrorID, row.code);
    EXPECT_STREQ(answer.RspInfo.ErrorMsg, row.text);
    // Loaded is expected in the first row only, where 6105 and 6168 both pass. In the second row
    // the full load is a fake step that leaves the flag alone, so the thread itself is seen not to
    // set it on that path.
    EXPECT_EQ(session->GetDataMgr()->IsInstrumentsLoaded(), row.failing == nullptr && row.steps.size() == 3 &&
                                                                row.steps[1] == "6105");
  }
}

// --- filters and the bank queries ----------------------------------------------------------------

// A record line whose field `at` holds `value`.
std::string RowWith(int at, const std::string& value, const std::string& tag) {
  // The tag in field 3 keeps rows with equal values apart in a comparison, so `at` has to be a
  // field other than 3.
  return Line({{at, value}, {3, tag}});
}

TEST_F(QueryRequestTest, FiltersKeepTheirRowsInTheOrderTheyCame) {
  // Exercise orders: f33 "1" and "2"; locks "3" and "4".
  const std::vector<std::string> rows = {RowWith(33, "1", "e1"), RowWith(33, "3", "l1"), RowWith(33, "2", "e2"),
                                         RowWith(33, "4", "l2")};
  // One script serves both queries below: they send the same 6257 text, and the function number
  // decides which rows are kept.
  office_.Records(6257, rows);
  Query(kFnQryExecOrder, "R||77|6257|x|");
  // The is-last mark moves to e2, the last row kept, although l2 is the last line the office
  // sends. Marking by the position fetched would leave this answer without an end.
  ExpectAnswers(Answers(), {{rows[0], 1, 0, 0, "正确"}, {rows[2], 1, 1, 0, "正确"}});
  Query(kFnQryLock, "R||77|6257|x|");
  ExpectAnswers(Answers(), {{rows[1], 1, 0, 0, "正确"}, {rows[3], 1, 1, 0, "正确"}});

  // Nothing kept: one empty answer, no record, is-last.
  office_.Records(6257, {RowWith(33, "1", "e1")});
  Query(kFnQryLock, "R||77|6257|x|");
  ExpectAnswers(Answers(), {{kEmptyAnswerLine, 0, 1, 0, "正确"}});

  // Transfer serials: kinds 01, 02, 05 of the asked bank (f14).
  const std::vector<std::string> serials = {Line({{17, "01"}, {14, "02"}}), Line({{17, "09"}, {14, "02"}}),
                                            Line({{17, "05"}, {14, "01"}}), Line({{17, "02"}, {14, "02"}})};
  office_.Records(6043, serials);
  CVarneObluQryTransferSerialField asked{};
  std::strcpy(asked.BankID, "02");
  // serials[1] falls out by its kind 09 and serials[2] by its bank 01, which leaves the first and
  // the fourth.
  Query(kFnQryTransferSerial, "R||77|6043|x|", asked);
  ExpectAnswers(Answers(), {{serials[0], 1, 0, 0, "正确"}, {serials[3], 1, 1, 0, "正确"}});
  // No request structure is given, so the bank filter is off and serials[2] comes back. The filter
  // on kinds still applies and drops the 09 row.
  Query(kFnQryTransferSerial, "R||77|6043|x|");  // any bank
  ExpectAnswers(Answers(),
                {{serials[0], 1, 0, 0, "正确"}, {serials[2], 1, 0, 0, "正确"}, {serials[3], 1, 1, 0, "正确"}});
}

TEST_F(QueryRequestTest, BankQueriesFetchOneRecordLessThanTheyCount) {
  const std::vector<std::string> banks = {Line({{4, "01"}}), Line({{4, "02"}}), Line({{4, "02"}}), "A|||never|"};
  // The office counts four records here, so three are fetched and the fourth line must not appear
  // in an answer.
  office_.Records(6042, banks);
  Query(kFnQryContractBank, "R||77|6042|x|");
  ExpectAnswers(Answers(), {{banks[0], 1, 0, 0, "正确"}, {banks[1], 1, 0, 0, "正确"}, {banks[2], 1, 1, 0, "正确"}});
  // One query and three fetches. This catches a fetch of the fourth record even if its line were
  // thrown away afterwards.
  EXPECT_EQ(office_.Requests.size(), 4u);

  // The account registers of one bank: every one of it.
  CVarneObluQryAccountregisterField asked{};
  std::strcpy(asked.BankID, "02");
  // The bank filter works on the three records fetched, so both rows of bank 02 come through, with
  // is-last on the second.
  Query(kFnQryAccountregister, "R||77|6042|x|", asked);
  ExpectAnswers(Answers(), {{banks[1], 1, 0, 0, "正确"}, {banks[2], 1, 1, 0, "正确"}});
  std::strcpy(asked.BankID, "07");
  Query(kFnQryAccountregister, "R||77|6042|x|", asked);
  ExpectAnswers(Answers(), {{kEmptyAnswerLine, 0, 1, 0, "正确"}});

  // A count of one has no record.
  office_.Answer(6042, "A|||Y|1|");
  // One less than a count of one is zero fetches, yet the program still needs an end to its
  // answer, so the empty line is sent with is-last.
  Query(kFnQryContractBank, "R||77|6042|x|");
  ExpectAnswers(Answers(), {{kEmptyAnswerLine, 0, 1, 0, "正确"}});
}

// --- single answers and local answers ------------------------------------------------------------

TEST_F(QueryRequestTest, SingleAnswersCarryTheirResultInTheAnswerLine) {
  office_.Answer(6044, "A|||Y|42|");
  Query(kFnMaxOrderVolume, "R||77|6044|x|");
  // The 42 is the result and not a number of records. It stays in the text with hasRecord 0, and
  // the reply side parses it from there.
  ExpectAnswers(Answers(), {{"A|||Y|42|", 0, 1, 0, "正确"}});
  EXPECT_EQ(office_.Requests.size(), 1u) << "nothing fetched";
  office_.Answer(6044, "A|||N|8|no|");
  Query(kFnMaxOrderVolume, "R||77|6044|x|");
  ExpectAnswers(Answers(), {{"A|||N|8|no|", 0, 1, 8, "no"}});
  office_.Answer(6044, "A|||maybe|");
  Query(kFnMaxOrderVolume, "R||77|6044|x|");
  // A word that is neither Y nor N has no code to report, so the thread puts in its own and passes
  // the line on unchanged.
  ExpectAnswers(Answers(), {{"A|||maybe|", 0, 1, kAnswerWithoutCode, ""}});
}

TEST_F(QueryRequestTest, LocalAnswersPassWithoutTheBackOffice) {
  for (int function : {kFnQryBrokerAlgos, kFnQrySettlementConfirm}) {
    Query(function, "R||77|1001|x|");
    // The request's own text comes back untouched, and the message is empty because no back-office
    // answer filled it in. What the program sees is worked out later, by the thread that reads
    // queue 4.
    ExpectAnswers(Answers(), {{"R||77|1001|x|", 0, 1, 0, ""}});
  }
  EXPECT_TRUE(office_.Requests.empty());
}

// --- the gate, waiting queries and the text printed at the send -------------------------------------

class TextSession : public workers_test::FakeSession {
 public:
  using FakeSession::FakeSession;
  bool BuildQueryText(SQZFMsgField& record) override {
    // Printing the request id from the record shows that the builder gets the record being sent.
    // The size limit keeps the text inside the record's own buffer.
    std::snprintf(record.Text, sizeof(record.Text), "R||%d|6045|built|", record.RequestID);
    return true;
  }
};

TEST_F(QueryRequestTest, ATextLeftToTheSendIsPrintedThen) {
  auto session = std::make_shared<TextSession>(2, 5, &host_.queues);
  // The session made here starts without the fixture's set-up, so it must be marked synchronised
  // or its query would wait instead of being sent.
  session->GetDataMgr()->SetConnectState(kSessionSynchronised);
  host_.directory.Add(session);
  office_.Answer(6045, "A|||Y|0||");
  // The empty text is what makes the thread ask the session to build one at the send.
  SQZFMsgField record = MakeRecord(2, 6045, "");
  record.RequestID = 77;
  thread_.Handle(record);
  ASSERT_EQ(office_.Requests.size(), 1u);
  EXPECT_EQ(office_.Requests[0], "R||77|6045|built|");
}

TEST_F(QueryRequestTest, AGateThatAnsweredOrAGoneSessionSendsNothing) {
  for (EQueryGate word : {EQueryGate::kAnswered, EQueryGate::kGone}) {
    host_.gate.Script(word);
    Query(6014, "R||77|6014|x|");
  }
  EXPECT_TRUE(office_.Requests.empty());
  // The thread must not add an answer of its own in either case: after kAnswered a second one
  // would end the same request twice.
  EXPECT_TRUE(Answers().empty());
}

TEST_F(QueryRequestTest, QueriesWaitForTheirSessionInOrderAndWithoutSpinning) {
  office_.Answer(6045, "A|||Y|0||");
  dm()->SetConnectState(kSessionFrontFound);
  // A started thread takes the records from the queue here, so the checks below need real waiting
  // time, unlike in the tests that call Handle.
  workers_test::Running<CTraderReqQryThread> running(&host_);
  CMsgQueue* queue = host_.GetQueue(kQueueQueryReq);
  for (int id = 1; id <= 3; ++id) {
    SQZFMsgField record = MakeRecord(kInstance, 6045, ("R||" + std::to_string(id) + "|6045|x|").c_str());
    record.RequestID = id;
    ASSERT_TRUE(queue->Push(record, 0));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_TRUE(host_.channel.Sent().empty());
  // Looked at with a back-off, a few times a second at most, and never put
  // back on its own queue.
  EXPECT_LE(host_.gate.Asked(), 3 + 20);

  dm()->SetConnectState(kSessionSynchronised);
  // Pushed once the session is ready, while 1 to 3 may still be on the waiting list. It must not
  // overtake them, which the order 1, 2, 3, 4 below confirms.
  SQZFMsgField later = MakeRecord(kInstance, 6045, "R||4|6045|x|");
  later.RequestID = 4;
  ASSERT_TRUE(queue->Push(later, 0));
  std::vector<int> order;
  SQZFMsgField answer;
  // The timed pop ends the loop if an answer fails to come, so a lost query shows as a short list
  // and not as a test that hangs.
  while (order.size() < 4 && host_.GetQueue(kQueueQueryRsp)->Pop(answer, workers_test::kWaitMs)) {
    order.push_back(answer.RequestID);
  }
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(QueryRequestTest, AQueryThatCannotWaitIsAnswered) {
  dm()->SetConnectState(kSessionFrontFound);
  // Fills the waiting list exactly to its limit. None of these is answered yet, so the next query
  // is the first one that finds no room.
  for (std::size_t i = 0; i < CDeferredRecords::kCapacity; ++i) Query(6045, "R||77|6045|x|");
  EXPECT_EQ(thread_.WaitingCount(), CDeferredRecords::kCapacity);
  EXPECT_TRUE(Answers().empty());
  Query(6045, "R||77|6045|x|");
  // The query over the limit is answered at once with is-last and its own text, so the program is
  // not left waiting for a request that was dropped.
  ExpectAnswers(Answers(), {{"R||77|6045|x|", 0, 1, kQueryWaitListFull, "查询请求等待数已达上限"}});
}

class NoTextSession : public workers_test::FakeSession {
 public:
  using FakeSession::FakeSession;
  // Returning false stands for a record that no text can be made for. The thread has to answer
  // such a query itself, as nothing goes out that could bring a reply.
  bool BuildQueryText(SQZFMsgField& /*record*/) override { return false; }
};

TEST_F(QueryRequestTest, AQueryWhoseTextCannotBeSentWholeIsAnsweredNotSentCut) {
  const char* const kUnsendable = "query request text missing or too long to send";
  // A caller's values printed longer than the channel sends.
  const std::string longText = "R||77|6045|" + std::string(kRequestTextMax, '9') + "|";
  // The nines alone fill kRequestTextMax, and the rest of the text puts it 12 characters over.
  Query(6045, longText.c_str());
  // The answer's text is empty, so no part of the overlong request is passed on. The code and the
  // message alone say what happened.
  ExpectAnswers(Answers(), {{"", 0, 1, kQueryTextUnsendable, kUnsendable}});
  // No text could be made for the record.
  auto session = std::make_shared<NoTextSession>(2, 5, &host_.queues);
  session->GetDataMgr()->SetConnectState(kSessionSynchronised);
  host_.directory.Add(session);
  SQZFMsgField record = MakeRecord(2, 6045, "");
  record.RequestID = 77;
  thread_.Handle(record);
  ExpectAnswers(Answers(), {{"", 0, 1, kQueryTextUnsendable, kUnsendable}});
  EXPECT_TRUE(office_.Requests.empty());
}

}  // namespace

// Exchange margin rates asked for one hedge flag keep that flag's lines (f8:
// '0' speculation, '2' arbitrage, '1' hedge), the last one kept last; none
// kept is an empty answer. Without a hedge flag every line goes.
TEST_F(QueryRequestTest, MarginRatesOfOneHedgeFlagEndWithTheLastLineKept) {
  const std::vector<std::string> rows = {RowWith(8, "0", "s1"), RowWith(8, "1", "h1"), RowWith(8, "0", "s2"),
                                         RowWith(8, "2", "a1")};
  office_.Records(6128, rows);
  CVarneObluQryExchangeMarginRateField speculation{};
  speculation.HedgeFlag = '1';
  // Flag '1' in the request selects lines with '0' in f8, so s1 and s2 are kept. Is-last goes on
  // s2, although a1 is the last line fetched.
  Query(kFnQryExchangeMarginRate, "R||77|6128|x|", speculation);
  ExpectAnswers(Answers(), {{rows[0], 1, 0, 0, "正确"}, {rows[2], 1, 1, 0, "正确"}});
  CVarneObluQryExchangeMarginRateField hedge{};
  hedge.HedgeFlag = '3';
  // Flag '3' selects '1' in f8, while these two lines hold '0' and '2', so nothing is kept.
  office_.Records(6128, {rows[0], rows[3]});
  Query(kFnQryExchangeMarginRate, "R||77|6128|x|", hedge);
  ExpectAnswers(Answers(), {{kEmptyAnswerLine, 0, 1, 0, "正确"}});
  office_.Records(6128, rows);
  Query(kFnQryExchangeMarginRate, "R||77|6128|x|");
  const std::vector<Out> all = Answers();
  ASSERT_EQ(all.size(), 4u);
  // With no filter the last line fetched is also the last one kept, so the mark stays on the
  // fourth.
  EXPECT_EQ(all[3].isLast, 1);
}

