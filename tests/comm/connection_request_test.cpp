// Requests and their answers over a logged-in connection: records fetched one
// by one, error answers, late answers, pushes beside a waiting request and the
// loop-back of function -1.
#include <string>

#include "comm/line_fields.h"
#include "comm/push_text.h"
#include "tests/comm/connection_fixture.h"

namespace conntest {
namespace {

// Starts a raw answer with the request's own fields 1 and 2. For "R||5|6062|..." they are "" and
// "5", which gives "A||5|".
std::string Echo(const simfront::Request& r) { return "A|" + r.Field(1) + "|" + r.Field(2) + "|"; }

// Pops one push of the push queue (or "" after the wait).
std::string NextPush(int* connection = nullptr, int timeoutMs = 5000) {
  char buffer[8193];
  int length = 0;
  int from = -1;
  // A time-out and every other failure come back as the same empty string, so a caller sees only
  // that no push was taken.
  if (QZI_ReceivePushData_B2C(&from, buffer, &length, nullptr, timeoutMs) != 0) return std::string();
  if (connection != nullptr) *connection = from;
  // Built from the reported length because a push may hold several texts with NUL characters
  // between them. A plain C string would stop at the first.
  return std::string(buffer, static_cast<std::size_t>(length));
}

TEST_F(ConnectionTest, ThreeRecordsAreFetchedOneByOne) {
  simfront::Scenario scenario;
  scenario.Rows(6060, {"1|one|", "2|two|", "3|three|"});
  Start(scenario);
  ASSERT_EQ(0, Open(0));
  char reply[8193];
  ASSERT_EQ(0, QZI_SendToServer_B2C(0, 6060, "R||12|6060|9999||u1001|pw|", reply, nullptr, -2));
  // The answer to the request itself holds just the record count, 3. The records stay behind and
  // are fetched with function 0, one per call and in order.
  EXPECT_STREQ("A||12|Y|3|", reply);
  const char* expected[] = {"A|||1|one|", "A|||2|two|", "A|||3|three|"};
  for (const char* record : expected) {
    ASSERT_EQ(0, QZI_SendToServer_B2C(0, 0, "R|||0|9999||u1001|pw|", reply, nullptr, -2));
    EXPECT_STREQ(record, reply);
  }
}

TEST_F(ConnectionTest, AnErrorAnswerComesBackAsItIs) {
  simfront::Scenario scenario;
  scenario.Fail(6061, 91, "资金账号不存在");
  Start(scenario);
  ASSERT_EQ(0, Open(0));
  char reply[8193];
  // The call returns 0 although the front refused the request. The failure shows only in the text,
  // as "N" followed by code 91.
  ASSERT_EQ(0, QZI_SendToServer_B2C(0, 6061, "R||13|6061|9999||u1001|pw|", reply, nullptr, -2));
  EXPECT_STREQ("A||13|N|91|资金账号不存在|", reply);
}

TEST_F(ConnectionTest, ALateAnswerIsNotTakenForTheNextRequest) {
  // Both requests carry the same fields 1 and 2; only the first is slow.
  simfront::Scenario scenario;
  int calls = 0;
  // The first call gives up after 100 ms, so its answer, due at 400 ms, comes about 300 ms into
  // the second wait. The second answer needs 600 ms, so the stale one arrives first, and both fit
  // into the 3000 ms limit.
  scenario.On(6062, [&calls](const simfront::Request& r) {
    ++calls;
    if (calls == 1) return simfront::Answer::Raw(Echo(r) + "Y|0|first|").Delay(400);
    return simfront::Answer::Raw(Echo(r) + "Y|0|second|").Delay(600);
  });
  Start(scenario);
  ASSERT_EQ(0, Open(0));
  char reply[8193];
  EXPECT_EQ(QZI_TIMEOUT, QZI_SendToServer_B2C(0, 6062, "R||5|6062|9999||u1001|pw|", reply, nullptr, 100));
  // The first answer arrives while the second request waits.
  ASSERT_EQ(0, QZI_SendToServer_B2C(0, 6062, "R||5|6062|9999||u1001|pw|", reply, nullptr, 3000));
  EXPECT_STREQ("A||5|Y|0|second|", reply);
  // Shows that the first answer did arrive and was dropped. Without this check the test would also
  // pass if that answer had never come.
  EXPECT_TRUE(Recorder::Get().LogContains("丢弃一个序号不对的应答包[A||5|Y|0|first|]"));
}

TEST_F(ConnectionTest, PushesArriveWhileARequestWaits) {
  simfront::Scenario scenario;
  scenario.On(6063, [](const simfront::Request& r) {
    return simfront::Answer::Raw(Echo(r) + "Y|0|done|").Delay(200);
  });
  Start(scenario);
  ASSERT_EQ(0, Open(3));
  // Sessions are counted by the front in the order they arrive, so connection 3 is session 0 here.
  auto session = front_->SessionAt(0);
  ASSERT_TRUE(session);
  char reply[8193];
  // Both pushes go out before the request, whose answer is held back 200 ms. This one also has
  // blanks around its fields: " 15002 " must come out as 16002 and "ord 1 " as "ord 1".
  session->Push("B|1|17| 15002 |ord 1 |");
  // The explicit length carries the string past the embedded NUL. Built from the literal alone, it
  // would end after the first text.
  session->Push(std::string("B|2|18|15005|t1|\0B|2|19|15005|t2|", 31));
  ASSERT_EQ(0, QZI_SendToServer_B2C(3, 6063, "R||6|6063|9999||u1001|pw|", reply, nullptr, -2));
  EXPECT_STREQ("A||6|Y|0|done|", reply);
  int from = -1;
  EXPECT_EQ("B|1|17|16002|ord 1|", NextPush(&from));
  EXPECT_EQ(3, from);
  // Two texts in one message stay one entry, both renumbered.
  EXPECT_EQ(std::string("B|2|18|16005|t1|\0B|2|19|16005|t2|", 31), NextPush());
}

TEST_F(ConnectionTest, AnOversizedPushStaysInsideItsEntry) {
  Start();
  ASSERT_EQ(0, Open(0));
  auto session = front_->SessionAt(0);
  ASSERT_TRUE(session);
  // Renumbering lengthens every text by one character; the message is as
  // long as a package can carry.
  std::string message;
  while (message.size() < 8100) message += std::string("B|1|2|99999|x|") + '\0';
  // Each text with its NUL is 15 bytes, so the loop stops at 540 texts, 8100 bytes, and the
  // padding adds 50. Renumbering 99999 to 100999 adds 540 bytes, which takes the message well past
  // the 8186 the log line names.
  message.resize(8150, 'y');
  session->Push(message);
  const std::string push = NextPush();
  ASSERT_EQ(static_cast<std::size_t>(kPushTextMax), push.size());
  // The 16 bytes are the first renumbered text, 15 characters, and its NUL. The cut is made at the
  // end of the message and leaves the beginning whole.
  EXPECT_EQ(std::string("B|1|2|100999|x|\0", 16), push.substr(0, 16));
  EXPECT_TRUE(Recorder::Get().LogContains("推送数据超过8186字节"));
  EXPECT_EQ(kStateLoggedIn, QZI_GetConnectStatus(0));
}

TEST_F(ConnectionTest, AClosingPushIsDeliveredAndEndsTheLine) {
  Start();
  ASSERT_EQ(0, Open(0));
  // Read before the push goes out. Read afterwards, the count could already include the transition
  // waited for below.
  const std::size_t before = Recorder::Get().Transitions().size();
  front_->SessionAt(0)->Push("B|||15007|bye|");
  EXPECT_EQ("B|||16007|bye|", NextPush());
  EXPECT_TRUE(Recorder::Get().WaitTransition(0, kStateLoggedIn, kStateWaiting, before));
  // No re-login follows.
  EXPECT_EQ(1, front_->SessionCount());
}

TEST_F(ConnectionTest, LoopBackReachesThePushQueueAsThisConnection) {
  Start();
  ASSERT_EQ(0, Open(2));
  // Filled beforehand so that the empty reply checked below proves the call cleared the buffer.
  char reply[8193] = "stale";
  // The text comes out of the queue unchanged: 16099 stays 16099, whereas the numbers pushed by
  // the front are raised by 1000.
  ASSERT_EQ(0, QZI_SendToServer_B2C(2, -1, "B|||16099|local|", reply, nullptr, -2));
  EXPECT_STREQ("", reply);
  int from = -1;
  EXPECT_EQ("B|||16099|local|", NextPush(&from));
  EXPECT_EQ(2, from);
}

TEST_F(ConnectionTest, RequestsNeedALoggedInConnection) {
  Start();
  // Started but not opened, so connection 0 is a valid number without a login. That separates the
  // first error from the second, where number 8 itself is refused.
  ASSERT_EQ(0, QZI_StartConnect_B2C(0));
  char reply[8193];
  EXPECT_EQ(QZI_NOT_CONNECTED, QZI_SendToServer_B2C(0, 6060, "R||1|6060|", reply, nullptr, -2));
  EXPECT_EQ(QZI_BAD_CONNECTION_NUMBER, QZI_SendToServer_B2C(8, 6060, "R||1|6060|", reply, nullptr, -2));
  // The status query has no error code for a bad number; it answers 0.
  EXPECT_EQ(0, QZI_GetConnectStatus(8));
}

}  // namespace
}  // namespace conntest

namespace conntest {
namespace {

TEST_F(ConnectionTest, FieldFiveCarriesTheLoginValue) {
  simfront::Scenario scenario;
  scenario.On(6060, [](const simfront::Request& r) { return simfront::Answer::Raw(Echo(r) + "Y|0||"); });
  Start(scenario);
  ASSERT_EQ(0, Open(0));
  // The login value takes the place of the caller's field 5, which adds only its part from the
  // second "#" on. "A#" with "x#y#z" gives "A#" + "#z". In the last row 11 characters and the
  // first 8 of "#mnopqrstuvwxyz" make up the limit of 19.
  struct Case {
    const char* loginValue;
    const char* field5;
    const char* sent;
  } cases[] = {
      {"", "other#pi", ""},
      {"LV", "other#pi", "LV"},
      {"A#", "x#y#z", "A##z"},    // the part from the second "#" is kept
      {"A#", "x#y", "A#"},        // no second "#"
      {"A#", "#", "A#"},          // too short a part after the first "#"
      {"ABCDEFGHIJ#", "k#l#mnopqrstuvwxyz", "ABCDEFGHIJ##mnopqrs"},  // at most 19 characters
  };
  char reply[8193];
  for (const Case& c : cases) {
    // Set on the open connection, so each value has to take effect with the next request, without
    // a new login.
    ASSERT_EQ(0, QZI_SetLoginValue(0, c.loginValue));
    const std::string request = std::string("R||1|6060|9999|") + c.field5 + "|u1001|pw|";
    ASSERT_EQ(0, QZI_SendToServer_B2C(0, 6060, request.c_str(), reply, nullptr, -2));
    // The call above returns once it is answered, so the last entry of the front's log is this
    // request.
    EXPECT_EQ(c.sent, LineField(front_->RequestLog().back().c_str(), 5)) << c.loginValue << " " << c.field5;
  }
}

}  // namespace
}  // namespace conntest
