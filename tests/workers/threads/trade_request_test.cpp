// The send handlers of the trade-request thread and the login answer of
// the trade-reply thread.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "comm/slist.h"
#include "tests/workers/worker_fakes.h"
#include "workers/threads/trade_req_thread.h"
#include "workers/threads/trade_rsp_thread.h"

using namespace workers_test;

namespace {

class TradeRequest : public ::testing::Test {
 protected:
  void SetUp() override {
    session_ = host_.AddSession(1, 3);
    SetTestLogin(*session_->GetDataMgr());
  }

  // Queues a request and collects `count` answers of queue 2.
  std::vector<SQZFMsgField> Run(const SQZFMsgField& request, int count) {
    // The worker lives only for this call: it stops when Run returns, and the next Run starts a
    // new one on the same host and queues.
    Running<CTraderReqTradeThread> thread(&host_);
    EXPECT_TRUE(host_.queues.Push(kQueueTradeReq, request, kWaitMs));
    std::vector<SQZFMsgField> answers;
    SQZFMsgField answer;
    // The count is tested before the pop, so no time is lost waiting after the last answer. A
    // missing answer ends the loop after kWaitMs and leaves the vector short, which is why callers
    // assert its size first.
    for (int i = 0; i < count && PopWithin(host_.GetQueue(kQueueTradeRsp), &answer); ++i) answers.push_back(answer);
    return answers;
  }

  // Whether anything more reaches queue 2 within a short while.
  bool MoreAnswers() {
    SQZFMsgField extra;
    return host_.GetQueue(kQueueTradeRsp)->Pop(extra, 300);
  }

  FakeHost host_;
  std::shared_ptr<FakeSession> session_;
};

TEST_F(TradeRequest, DefaultSendPutsTheAnswerAndItsErrorBlockOnQueueTwo) {
  // Each row gives the channel's return code and reply, then the error block expected. Counting
  // fields from 0, field 3 is the status: "N" takes code and text from fields 4 and 5, so
  // "A|||N|2001|..." gives 2001. With "P" the 9 in field 4 is ignored and the code is 0. A
  // non-zero return code becomes the error code itself.
  const struct {
    const char* name;
    int rc;
    const char* reply;
    int code;
    const char* text;
  } cases[] = {
      {"send failure", -7, "", -7, "error text -7"},
      {"refused", 0, "A|||N|2001|资金不足|", 2001, "资金不足"},
      {"accepted", 0, "A|||Y|0||", 0, "正确"},
      {"other status counts as accepted", 0, "A|||P|9|x|", 0, "正确"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host_.channel.OnSend([&c](const std::string&, std::string* answer) {
      *answer = c.reply;
      return c.rc;
    });
    SQZFMsgField request = MakeRecord(1, 6001, "R||9|6001|B1|other#QZF|U1|pw|order|");
    // MakeRecord sets IsLast to 1. Clearing it here makes the later check prove that the handler
    // sets the flag on its answer.
    request.IsLast = 0;
    const std::vector<SQZFMsgField> answers = Run(request, 1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].RspInfo.ErrorID, c.code);
    EXPECT_STREQ(answers[0].RspInfo.ErrorMsg, c.text);
    EXPECT_STREQ(answers[0].Text, c.reply);
    EXPECT_EQ(answers[0].IsLast, 1);
  }
}

TEST_F(TradeRequest, LongAnswerIsCutToTheRecordText) {
  // The reply is 8 + 5000 = 5008 characters long. The expected text is cut from it with
  // kMsgTextMax, so the test follows that constant if it changes.
  const std::string reply = "A|||Y|0|" + std::string(5000, 'v');
  host_.channel.OnSend([&reply](const std::string&, std::string* answer) {
    *answer = reply;
    return 0;
  });
  const std::vector<SQZFMsgField> answers = Run(MakeRecord(1, 6001, "R||1|6001|"), 1);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(std::string(answers[0].Text), reply.substr(0, kMsgTextMax));
}

TEST_F(TradeRequest, ConditionalOrderAskingForConfirmationIsSentOnceMoreConfirmed) {
  CSList request;
  // Each field holds its own index, so field 25 reads "25" in the first send. A confirmation
  // written to a wrong field would show up in the comparison of the whole line.
  for (int i = 0; i < 30; ++i) request.Add(std::to_string(i).c_str());
  char requestText[512];
  request.GetBuff(requestText, false);
  CSList ask;
  for (int i = 0; i < 41; ++i) ask.Add("");
  ask.SetAt(0, "A");
  ask.SetAt(3, "Y");
  ask.SetAt(39, "1 confirm");
  char askText[512];
  ask.GetBuff(askText, false);
  int sends = 0;
  // The first send gets the question and later ones a refusal. Code 77 in the final answer
  // therefore can only come from the second send.
  host_.channel.OnSend([&](const std::string&, std::string* answer) {
    *answer = ++sends == 1 ? askText : "A|||N|77|refused|";
    return 0;
  });
  SQZFMsgField record = MakeRecord(1, kFnCondOrderInsert, requestText);
  record.RspInfo.ErrorID = 0;
  const std::vector<SQZFMsgField> answers = Run(record, 1);
  ASSERT_EQ(answers.size(), 1u);
  const std::vector<std::string> sent = host_.channel.Sent();
  ASSERT_EQ(sent.size(), 2u);
  request.SetAt(25, "1");
  char confirmed[512];
  request.GetBuff(confirmed, false);
  EXPECT_EQ(sent[1], confirmed);
  EXPECT_EQ(answers[0].RspInfo.ErrorID, 77);
  EXPECT_STREQ(answers[0].Text, "A|||N|77|refused|");
}

TEST_F(TradeRequest, BulkCancelAnswersFailedLinesLastAndDropsDoneOnesWithSequencedPush) {
  // Each round builds its own host, so the list of sent requests and the session block start fresh
  // and the count of five sends holds for both rounds.
  for (int sequenced : {0, 1}) {
    SCOPED_TRACE(sequenced ? "sequenced push" : "without sequenced push");
    FakeHost host;
    auto session = host.AddSession(1, 3);
    session->Block().SequencedPush = sequenced;
    SetTestLogin(*session->GetDataMgr());
    // Field 3 of a line is its error code: k1 and k3 are done with 0, k2 and k4 failed with 5 and
    // 6. Mixing them shows that the failed lines are moved behind the done ones.
    const std::vector<std::string> lines = {"A||k1|0|done1|", "A||k2|5|bad1|", "A||k3|0|done2|",
                                            "A||k4|6|bad2|"};
    std::size_t sends = 0;
    host.channel.OnSend([&](const std::string&, std::string* answer) {
      ++sends;
      *answer = sends == 1 ? "A||k0|Y|4|" : lines[sends - 2];
      return 0;
    });
    // Declared after the script's captured variables, the worker is stopped before lines and sends
    // are destroyed, also when an assertion returns early.
    Running<CTraderReqTradeThread> thread(&host);
    ASSERT_TRUE(host.queues.Push(kQueueTradeReq, MakeRecord(1, kFnBulkCancel, "R||1|6131|"), kWaitMs));
    std::vector<std::string> expected;
    if (sequenced == 0) expected = {"A||k1|0|done1|", "A||k3|0|done2|"};
    expected.insert(expected.end(), {"A||k2|5|bad1|", "A||k4|6|bad2|"});
    std::vector<std::string> got;
    std::vector<int> lastFlags;
    SQZFMsgField answer;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      ASSERT_TRUE(PopWithin(host.GetQueue(kQueueTradeRsp), &answer));
      got.emplace_back(answer.Text);
      lastFlags.push_back(answer.IsLast);
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(lastFlags.back(), 1);
    // Only the final answer may carry the flag. With sequenced push the two flags are 0 and 1;
    // without it the third of four is 0 and the fourth 1.
    EXPECT_EQ(lastFlags[lastFlags.size() - 2], 0);
    const std::vector<std::string> sent = host.channel.Sent();
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[1], "R||k0|0|B1|other#QZF|U1|pw|");  // field 2 of the answer
    EXPECT_EQ(sent[2], "R||k1|0|B1|other#QZF|U1|pw|");  // then of the previous record line
  }
}

class LoginSpi : public QuazmereAPI::CVarneObluTraderSpi {
 public:
  void OnRspUserLogin(const CVarneObluRspUserLoginField* login, CVarneObluRspInfoField* info, int requestId,
                      bool isLast) override {
    {
      std::lock_guard<std::mutex> hold(mutex);
      hadRecord = login != nullptr;
      if (login != nullptr) record = *login;
      code = info->ErrorID;
      id = requestId;
      last = isLast;
      ++calls;
      changed.notify_all();
    }
    // An int is thrown, not a std::exception, so a worker that catches only standard exceptions
    // would not pass. The lock is already released and the call counted, so the waiting test sees
    // this call.
    if (throws) throw 42;
  }
  // The number is a total since the object was built, not since this call. A callback that came
  // earlier satisfies the wait at once.
  bool WaitCalls(int n) {
    std::unique_lock<std::mutex> hold(mutex);
    return changed.wait_for(hold, std::chrono::milliseconds(kWaitMs), [&] { return calls >= n; });
  }
  std::mutex mutex;
  std::condition_variable changed;
  CVarneObluRspUserLoginField record{};
  bool hadRecord = false;
  int code = -99;
  int id = 0;
  bool last = false;
  int calls = 0;
  bool throws = false;
};

TEST_F(TradeRequest, TradeReplyDeliversTheLoginAnswerAndSurvivesAThrowingCallback) {
  LoginSpi spi;
  spi.throws = true;
  session_->SetSpi(&spi);
  session_->Block().FrontID = 1234;
  // The worker is declared after spi and so stops before spi is destroyed, whichever way the test
  // ends.
  Running<CTraderRspTradeThread> thread(&host_);

  SQZFMsgField refused = MakeRecord(1, kFnLogin, "A|||N|1003|bad|");
  refused.RequestID = 8;
  refused.RspInfo.ErrorID = 1003;
  ASSERT_TRUE(host_.queues.Push(kQueueTradeRsp, refused, kWaitMs));
  ASSERT_TRUE(spi.WaitCalls(1));
  {
    std::lock_guard<std::mutex> hold(spi.mutex);
    EXPECT_FALSE(spi.hadRecord);
    EXPECT_EQ(spi.code, 1003);
    EXPECT_EQ(spi.id, 8);
    EXPECT_TRUE(spi.last);
  }

  // Only the fields the test checks are filled: 3 is the status, 23 the system name, 41 the
  // session id. Broker and user stay blank here, so "B1" and "U1" must come from the session's
  // login block, and 1234 from its FrontID.
  CSList fields;
  for (int i = 0; i < 45; ++i) fields.Add("");
  fields.SetAt(3, "Y");
  fields.SetAt(23, "SYS");
  fields.SetAt(41, "42");
  char line[512];
  fields.GetBuff(line, false);
  SQZFMsgField accepted = MakeRecord(1, kFnLogin, line);
  accepted.RequestID = 9;
  ASSERT_TRUE(host_.queues.Push(kQueueTradeRsp, accepted, kWaitMs));
  // A second call can arrive only if the worker outlived the exception of the first one.
  ASSERT_TRUE(spi.WaitCalls(2));
  std::lock_guard<std::mutex> hold(spi.mutex);
  ASSERT_TRUE(spi.hadRecord);
  EXPECT_EQ(spi.code, 0);
  EXPECT_STREQ(spi.record.BrokerID, "B1");
  EXPECT_STREQ(spi.record.UserID, "U1");
  EXPECT_STREQ(spi.record.SystemName, "SYS");
  EXPECT_EQ(spi.record.SessionID, 42);
  EXPECT_EQ(spi.record.FrontID, 1234);
  EXPECT_STREQ(spi.record.MaxOrderRef, "1");
}

}  // namespace
