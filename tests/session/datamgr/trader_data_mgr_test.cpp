// The data manager: order references, the local error reply, the login
// block and the session state.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "runtime/api_log.h"
#include "session/datamgr/trader_data_mgr.h"
#include "session/queues/request_record.h"
#include "session/topics/topic_files.h"
#include "tests/runtime/log_reader.h"
#include "tests/runtime/scratch_dir.h"

namespace {

// Drives one CTraderDataMgr that sits on a session record and a set of message queues, both owned
// by the fixture. A test writes the record or the manager's tables, calls the manager, and reads
// the outcome back from the record, from a queue or through the manager's getters. gtest builds a
// new fixture for each test, so state carries over only inside one test body. The last test uses
// no fixture: it builds the manager in raw storage so that it can look at the bytes left behind by
// the destructor.
class DataMgrTest : public ::testing::Test {
 protected:
  DataMgrTest() {
    // Zeroing first leaves every text field empty and terminated, so the tests need to set only
    // the fields they care about.
    std::memset(&session_, 0, sizeof(session_));
    session_.InstanceNo = 1;
    session_.ChannelNo = 3;
    // These two numbers identify the manager's own session. UpdateOrderRef takes the front first
    // and the session second, hence the arguments 20, 10 in the calls below.
    session_.SessionID = 10;
    session_.FrontID = 20;
    std::strcpy(session_.MaxOrderRef, "0");
  }
  // Writes straight into the record, so the manager sees the new maximum at its next call. The
  // text must fit the field with its terminator; the longest one used here has 12 digits.
  void SetMax(const char* text) { std::strcpy(session_.MaxOrderRef, text); }

  SQZFSessionField session_;
  CMsgQueues queues_;
  // Declared last because it takes the addresses of the other two: they are built before it and
  // destroyed after it. The constructor body that fills session_ runs only after this member has
  // been built.
  CTraderDataMgr data_{&session_, "/tmp", &queues_};
};

// One row of the rule table. Kind '0' judges r1 alone, kind '1' judges all three references
// together, and maxAfter also shows that a refusal leaves the maximum as it was.
struct RefCase {
  const char* max;
  char kind;
  const char* r1;
  const char* r2;
  const char* r3;
  int result;
  const char* maxAfter;
};

// A reference that is empty, zero or not a number asks the manager to assign one, which raises the
// maximum by one for kind '0' and by three for kind '1' (5 becomes 8). A caller's own reference
// must lie above the maximum and then becomes the maximum. With three, all must be distinct and
// above it, and the largest counts: 6, 8, 7 over 5 gives 8, not 7.
TEST_F(DataMgrTest, OrderReferenceRules) {
  // The limit is 12 digits for assigned references too: 999999999998 plus three would be
  // 1000000000001, which has 13 digits, so the request is refused instead of being given a shorter
  // range.
  const RefCase cases[] = {
      // one reference
      {"0", '0', "", "", "", kOrderRefAssigned, "1"},
      {"1", '0', "0", "", "", kOrderRefAssigned, "2"},
      {"5", '0', "abc", "", "", kOrderRefAssigned, "6"},  // no number reads as 0
      {"5", '0', "5", "", "", kOrderRefRefused, "5"},      // equal to the maximum
      {"5", '0', "4", "", "", kOrderRefRefused, "5"},
      {"5", '0', "6", "99", "99", kOrderRefCallers, "6"},  // ref2 and ref3 are ignored
      {"5", '0', "1234567890123", "", "", kOrderRefRefused, "5"},  // 13 digits do not fit
      {"999999999999", '0', "0", "", "", kOrderRefRefused, "999999999999"},
      // beyond 32 bits: no wrap, no "%d" cut
      {"2147483647", '0', "0", "", "", kOrderRefAssigned, "2147483648"},
      {"4294967296", '0', "", "", "", kOrderRefAssigned, "4294967297"},
      {"100", '0', "123456789012", "", "", kOrderRefCallers, "123456789012"},
      // three references
      {"5", '1', "0", "0", "0", kOrderRefAssigned, "8"},
      {"5", '1', "", "", "", kOrderRefAssigned, "8"},
      {"5", '1', "7", "7", "8", kOrderRefRefused, "5"},  // not distinct
      {"5", '1', "6", "8", "8", kOrderRefRefused, "5"},
      {"5", '1', "6", "8", "7", kOrderRefCallers, "8"},
      {"5", '1', "6", "5", "7", kOrderRefRefused, "5"},  // one not above
      {"5", '1', "0", "7", "8", kOrderRefRefused, "5"},  // mixed zero
      {"5", '1', "6", "7", "1234567890123", kOrderRefRefused, "5"},
      {"999999999998", '1', "0", "0", "0", kOrderRefRefused, "999999999998"},
  };
  for (const RefCase& c : cases) {
    // Each row sets its own starting maximum, so no row depends on the result of the one before.
    SetMax(c.max);
    EXPECT_EQ(data_.UpdateOrderRef(c.kind, 20, 10, c.r1, c.r2, c.r3), c.result)
        << c.max << " " << c.kind << " " << c.r1 << "," << c.r2 << "," << c.r3;
    EXPECT_EQ(data_.GetMaxOrderRef(), c.maxAfter) << c.max << " " << c.r1;
  }
}

// The maximum is not set between the calls, so the second one must build on what the first stored.
// Null for the second and third reference is accepted with kind '0', which does not look at them.
TEST_F(DataMgrTest, OrderReferencesGrowOnAFreshSession) {
  EXPECT_EQ(data_.UpdateOrderRef('0', 20, 10, "0", nullptr, nullptr), kOrderRefAssigned);
  EXPECT_EQ(data_.GetMaxOrderRef(), "1");
  EXPECT_EQ(data_.UpdateOrderRef('0', 20, 10, "0", nullptr, nullptr), kOrderRefAssigned);
  EXPECT_EQ(data_.GetMaxOrderRef(), "2");
}

// A request's check is always logged; a push's only when it raised the
// maximum (its own order's reference, which the request counted, is not
// logged a second time).
TEST_F(DataMgrTest, OrderReferenceChecksOfPushesAreLoggedOnlyWhenTheyRaiseTheMaximum) {
  ScratchDir dir;
  ASSERT_TRUE(ApiLog().Open(dir.path().c_str(), "QZTradeAPI", 0, 3));
  // The path is taken while the log is open, because the file is read only after Close.
  const std::string path = ApiLog().FilePath();
  SetMax("5");
  EXPECT_EQ(data_.UpdateOrderRef('0', 20, 10, "0", "", ""), kOrderRefAssigned);  // the request: 6
  // The final true marks the check as coming from a push. The maximum is already 6 from the
  // request above, so 6 is not above it: the check is refused and leaves no line in the log.
  EXPECT_EQ(data_.UpdateOrderRef('0', 20, 10, "6", "", "", nullptr, true), kOrderRefRefused);  // its push
  EXPECT_EQ(data_.UpdateOrderRef('0', 20, 10, "9", "", "", nullptr, true), kOrderRefCallers);  // an order unseen
  EXPECT_EQ(data_.UpdateOrderRef('0', 20, 10, "4", "", ""), kOrderRefRefused);        // a refused request
  ApiLog().Close();
  std::vector<std::string> logged;
  // Only the reference checks are collected, so other lines in the log cannot upset the
  // comparison.
  for (const std::string& text : ReadLog(path).Texts()) {
    if (text.find("Update OrderRef") != std::string::npos) logged.push_back(text);
  }
  // Each line shows the maximum before the check and then the three references, with an empty one
  // written as 0. The push of 9 therefore reads 6#9#0#0, and the refused request for 4 reads
  // 9#4#0#0.
  EXPECT_EQ(logged, (std::vector<std::string>{"[3]Update OrderRef:5#0#0#0", "[3]Update OrderRef:6#9#0#0",
                                              "[3]Update OrderRef:9#4#0#0"}));
  EXPECT_EQ(data_.GetMaxOrderRef(), "9");
}

// Reference 9 would raise the maximum of 5 if it belonged to this session. A difference in the
// session number alone or in the front number alone is enough to make it foreign.
TEST_F(DataMgrTest, OtherSessionChangesNothing) {
  SetMax("5");
  EXPECT_EQ(data_.UpdateOrderRef('0', 20, 11, "9", "", ""), kOrderRefOtherSession);
  EXPECT_EQ(data_.UpdateOrderRef('0', 21, 10, "9", "", ""), kOrderRefOtherSession);
  EXPECT_EQ(data_.GetMaxOrderRef(), "5");
}

// PostLocalError turns a request into its own reply: the request number, function number and
// record are kept, the text is replaced, the error block is filled, and the reply goes to the
// trade response queue. The caller gets the negated code.
TEST_F(DataMgrTest, LocalErrorReplies) {
  struct Case {
    int code;
    const char* text;
  };
  // The method name passed in appears only in the messages about a particular call; the two about
  // the customer's state do not contain it.
  const Case cases[] = {{kLocalNoRight, "客户无权限!"},
                        {kLocalNotProvided, "接口ReqQryFoo尚未实现!"},
                        {kLocalNullArgument, "接口ReqQryFoo入参为空!"},
                        {kLocalNotLoggedIn, "客户尚未登陆!"},
                        {kLocalBadQuote, "接口ReqQryFoo 报价非法!"}};
  for (const Case& c : cases) {
    SQZFMsgField request;
    const int payload = 0x12345678;
    // The 3000 filler characters make the request text far longer than any error message, so bytes
    // that were not cleared show up behind the new text.
    BuildRequestRecord(request, 1, 6061, 55, &payload, sizeof(payload), "R||55|6061|%s|",
                       std::string(3000, 'z').c_str());
    EXPECT_EQ(data_.PostLocalError(request, "ReqQryFoo", c.code), -c.code);
    SQZFMsgField reply;
    // The wait is 0, so the reply must already be queued when PostLocalError returns. ASSERT stops
    // the test here because reply holds nothing meaningful if Pop fails.
    ASSERT_TRUE(queues_.Get(kQueueTradeRsp)->Pop(reply, 0)) << c.code;
    EXPECT_STREQ(reply.Text, c.text);
    // Starts at the terminator and runs to the end of the array; a string comparison would stop at
    // the terminator and miss leftovers.
    for (std::size_t i = std::strlen(reply.Text); i < sizeof(reply.Text); ++i) {
      ASSERT_EQ(reply.Text[i], '\0') << "the request text is cleared, byte " << i;
    }
    EXPECT_EQ(reply.RspInfo.ErrorID, c.code);
    EXPECT_STREQ(reply.RspInfo.ErrorMsg, c.text) << "the callback reads the refusal's own text";
    EXPECT_EQ(reply.RequestID, 55);
    EXPECT_EQ(reply.FunctionNo, 6061);
    EXPECT_EQ(std::memcmp(reply.Record, &payload, sizeof(payload)), 0);
  }
}

TEST_F(DataMgrTest, LocalErrorOnAFullQueueStillReturns) {
  SQZFMsgField filler;
  std::memset(&filler, 0, sizeof(filler));
  // Nothing takes messages out, so the loop ends when the queue has no room and a push with no
  // wait fails.
  while (queues_.Push(kQueueTradeRsp, filler, 0)) {
  }
  // The code is returned although the reply cannot be queued. An endless wait for room inside
  // PostLocalError would hang the test here.
  EXPECT_EQ(data_.PostLocalError(filler, "ReqX", kLocalNotLoggedIn), -kLocalNotLoggedIn);
}

TEST_F(DataMgrTest, RequestHeaderFollowsTheLoginBlock) {
  SQZFLoginInfoField info;
  std::memset(&info, 0, sizeof(info));
  std::strcpy(info.BrokerID, "B01");
  std::strcpy(info.ProductInfo, "prod");
  std::strcpy(info.UserID, "u7");
  std::strcpy(info.Password, "pw");
  data_.SetLoginInfo(info);
  char header[129];
  // The header joins broker, product, user and password with bars. Its longest form is 100
  // characters, which fits the buffer.
  data_.GetRequestHeader(header, sizeof(header));
  EXPECT_STREQ(header, "B01|prod|u7|pw");
  // A changed password must reach the header without a new SetLoginInfo; otherwise later requests
  // would still carry the old one.
  data_.UpdateLoginPassword("next");
  data_.GetRequestHeader(header, sizeof(header));
  EXPECT_STREQ(header, "B01|prod|u7|next");

  // Unterminated fields of the caller stay within their own widths.
  std::memset(&info, 'x', sizeof(info));
  data_.SetLoginInfo(info);
  SQZFLoginInfoField copy;
  data_.GetLoginInfo(&copy);
  // Each field is cut to its array size less the terminator, and three separators join the four
  // parts: 10 + 32 + 15 + 40 + 3 = 100.
  EXPECT_EQ(std::strlen(copy.RequestHeader), 10u + 1 + 32 + 1 + 15 + 1 + 40);
  EXPECT_EQ(std::strlen(copy.BrokerID), 10u);

  data_.ResetSession();
  data_.GetLoginInfo(&copy);
  SQZFLoginInfoField zero;
  // memcmp also compares padding bytes, so the expected value is zeroed as a block and not member
  // by member.
  std::memset(&zero, 0, sizeof(zero));
  EXPECT_EQ(std::memcmp(&copy, &zero, sizeof(zero)), 0);
}

// The session has one current front, the registry's: the connect routine's
// choice is what the login reads, and a session reset clears it.
TEST_F(DataMgrTest, CurrentFrontIsTheRegistrysOneCopy) {
  SQZFFrontAddressField front;
  std::memset(&front, 0, sizeof(front));
  std::strcpy(front.Host, "127.0.0.7");
  front.Port = 7007;
  // Written through the registry and read through the manager; the second half goes the other way.
  // A separate copy on either side would fail one of the two.
  data_.GetFrontRegistry()->SetCurrentFront(front);
  SQZFFrontAddressField seen;
  data_.GetCurrentFront(&seen);
  EXPECT_STREQ(seen.Host, "127.0.0.7");
  EXPECT_EQ(seen.Port, 7007);
  front.Port = 7008;
  data_.SetCurrentFront(front);
  EXPECT_EQ(data_.GetFrontRegistry()->CurrentFront().Port, 7008);
  data_.ResetSession();
  data_.GetCurrentFront(&seen);
  EXPECT_STREQ(seen.Host, "");
  EXPECT_EQ(seen.Port, 0);
}

// The login result arrives as texts, and an empty text generally means that the stored value
// stays. A result with a session number puts the maximum reference back to "0", while one without
// it keeps the references running.
TEST_F(DataMgrTest, LoginResult) {
  SetMax("9");
  session_.CosRight = 3;
  SLoginResult result;
  result.SettlementConfirmed = "1";
  result.CosRight = "";
  result.SessionID = "77";
  result.LoginText = "text";
  // A single blank counts as an empty text, so the stored tag must come out as "" and not as a
  // blank.
  result.InsCacheTag = " ";
  result.InsCacheNo = "12";
  data_.SetLoginResult(result);
  EXPECT_EQ(session_.SettlementConfirmed, 1);
  EXPECT_EQ(session_.CosRight, 3) << "an empty field leaves the value";
  EXPECT_EQ(session_.SessionID, 77);
  EXPECT_EQ(data_.GetMaxOrderRef(), "0") << "a new session restarts the references";
  EXPECT_STREQ(session_.LoginText, "text");
  EXPECT_STREQ(session_.InsCacheTag, "");
  EXPECT_EQ(session_.InsCacheNo, 12);
  // Set to 9 again so that the next check can tell a kept maximum from a restarted one.
  SetMax("9");
  // Every field is empty here. The settlement flag still drops from 1 to 0, unlike CosRight above,
  // which an empty field did not touch.
  data_.SetLoginResult(SLoginResult{});
  EXPECT_EQ(session_.SettlementConfirmed, 0) << "always stored";
  EXPECT_EQ(data_.GetMaxOrderRef(), "9");
  data_.SetSettlementConfirmed(true);
  EXPECT_EQ(session_.SettlementConfirmed, 1);
}

TEST_F(DataMgrTest, SessionStateAcrossThreads) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([this, t] {
      for (int i = 0; i < 2000; ++i) {
        data_.SetConnectState(t % 2 == 0 ? kSessionSynchronised : kSessionDisconnected);
        // Another thread may have written in between, so the value need not be this thread's own.
        // It must still be one of the two states written, since each thread writes before it
        // reads.
        const int state = data_.GetConnectState();
        EXPECT_TRUE(state == kSessionSynchronised || state == kSessionDisconnected);
        // t % 3 gives modes 0 to 2, which is why 2 is the upper bound of the check below.
        data_.SetSecureLoginMode(t % 3);
        EXPECT_LE(data_.GetSecureLoginMode(), 2);
      }
    });
  }
  // The threads use the fixture through this, so they must end before the test body returns and
  // the fixture is destroyed.
  for (auto& thread : threads) thread.join();
}

TEST_F(DataMgrTest, CombinationInstrumentText) {
  CombPositionKey key;
  std::memset(&key, 0, sizeof(key));
  std::strcpy(key.CombID, "C1");
  std::strcpy(key.CombCode, "SP");
  CVarneObluInvestorPositionCombineDetailField leg;
  std::memset(&leg, 0, sizeof(leg));
  // Leg 2 is added before leg 1 on purpose: the text must follow the leg numbers, not the order of
  // arrival.
  leg.LegID = 2;
  std::strcpy(leg.Text5, "a2001");
  data_.AddCombLeg(key, leg);
  leg.LegID = 1;
  std::strcpy(leg.Text5, "a1909");
  CombPositionKey sameId = key;
  std::strcpy(sameId.CombCode, "XX");  // only the identifier names the entry
  data_.AddCombLeg(sameId, leg);
  // Runs once all legs are in and before the text is read. The result begins with SP, the code of
  // the first key added, although the second leg came with XX.
  data_.BuildCombInstruments();
  EXPECT_EQ(data_.GetCombInstrument(key), "SP a1909&a2001");
  CombLegMap copy;
  // The return value counts combinations, not legs: one entry that holds two legs.
  EXPECT_EQ(data_.CopyCombLegMap(&copy), 1);
  ASSERT_EQ(copy.size(), 1u);
  EXPECT_EQ(copy.begin()->second.size(), 2u);
  std::strcpy(key.CombID, "none");
  EXPECT_EQ(data_.GetCombInstrument(key), "");
}

// One row answers three questions: identifier to number, number to the whole row, and number to
// market code. An unknown key gives an empty text or false.
TEST_F(DataMgrTest, ExchangeLookups) {
  SQZFExchangeInfoField exchange;
  std::memset(&exchange, 0, sizeof(exchange));
  std::strcpy(exchange.ExchangeID, "SHFE");
  std::strcpy(exchange.ExchangeNo, "1");
  std::strcpy(exchange.MarketCode, "F1");
  ASSERT_TRUE(data_.GetExchangeTable()->AddOrUpdate(exchange));
  EXPECT_EQ(data_.GetExchangeNo("SHFE"), "1");
  SQZFExchangeInfoField found;
  ASSERT_TRUE(data_.FindExchangeByNo("1", &found));
  EXPECT_STREQ(found.ExchangeID, "SHFE");
  EXPECT_EQ(data_.GetMarketCode("1"), "F1");
  EXPECT_EQ(data_.GetExchangeNo("DCE"), "");
  EXPECT_EQ(data_.GetMarketCode("9"), "");
  EXPECT_FALSE(data_.FindExchangeByNo("9", &found));
}

// GetClientID is given an exchange number, while the trading codes are stored under the exchange
// identifier. The exchange row links the two, from "3" to DCE, and must therefore be present.
TEST_F(DataMgrTest, ReferenceLookups) {
  SQZFExchangeInfoField exchange;
  std::memset(&exchange, 0, sizeof(exchange));
  std::strcpy(exchange.ExchangeID, "DCE");
  std::strcpy(exchange.ExchangeNo, "3");
  ASSERT_TRUE(data_.GetExchangeTable()->AddOrUpdate(exchange));
  SQZFInstrInfoField instrument;
  std::memset(&instrument, 0, sizeof(instrument));
  std::strcpy(instrument.InstrumentID, "a2001");
  std::strcpy(instrument.ExchangeID, "DCE");
  std::strcpy(instrument.ExchangeInstrumentID, "a2001x");
  std::strcpy(instrument.ExchangeNo, "3");
  ASSERT_TRUE(data_.GetInstrumentTable()->AddOrUpdate(instrument));
  struct Code {
    char type;
    const char* client;
  };
  // The three rows differ only in type and client, so they must be stored side by side and not
  // overwrite each other.
  for (const Code& code : {Code{'1', "C-specu"}, Code{'2', "C-arb"}, Code{'3', "C-hedge"}}) {
    CVarneObluTradingCodeField record;
    std::memset(&record, 0, sizeof(record));
    std::strcpy(record.ExchangeID, "DCE");
    std::strcpy(record.ClientID, code.client);
    record.ClientIDType = code.type;
    ASSERT_TRUE(data_.GetTradingCodeTable()->AddOrUpdate(record));
  }
  EXPECT_EQ(data_.GetInstrumentExchangeNo("a2001"), "3");
  EXPECT_EQ(data_.GetInstrumentExchangeNo("zz"), "");
  EXPECT_EQ(data_.GetExchangeInstID("DCE", "a2001"), "a2001x");
  struct Case {
    char hedge;
    const char* client;
  };
  // Flags 1 to 3 pick the row of the same type; any other shown here, NUL included, falls back to
  // the client of type 1.
  for (const Case& c : {Case{'1', "C-specu"}, Case{'2', "C-arb"}, Case{'3', "C-hedge"},
                        Case{'4', "C-specu"}, Case{'\0', "C-specu"}}) {
    EXPECT_EQ(data_.GetClientID("3", c.hedge), c.client) << c.hedge;
  }
  EXPECT_EQ(data_.GetClientID("8", '1'), "");
}

TEST_F(DataMgrTest, ClearTradeTablesKeepsTheReferenceTables) {
  SQZFExchangeInfoField exchange;
  std::memset(&exchange, 0, sizeof(exchange));
  std::strcpy(exchange.ExchangeNo, "1");
  ASSERT_TRUE(data_.GetExchangeTable()->AddOrUpdate(exchange));
  CVarneObluOrderField order;
  std::memset(&order, 0, sizeof(order));
  // An all-zero record is still accepted as a row, so the zero counts below prove that something
  // was removed.
  ASSERT_TRUE(data_.GetOrderTable()->AddOrUpdate(order));
  CVarneObluTradeField trade;
  std::memset(&trade, 0, sizeof(trade));
  ASSERT_TRUE(data_.GetTradeTable()->AddOrUpdate(trade));
  CVarneObluLockPositionField position;
  std::memset(&position, 0, sizeof(position));
  ASSERT_TRUE(data_.GetLockPositionTable()->AddOrUpdate(position));
  data_.ClearTradeTables();
  EXPECT_EQ(data_.GetOrderTable()->Count(), 0u);
  EXPECT_EQ(data_.GetTradeTable()->Count(), 0u);
  EXPECT_EQ(data_.GetLockPositionTable()->Count(), 0u);
  EXPECT_EQ(data_.GetExchangeTable()->Count(), 1u);
  EXPECT_TRUE(data_.IsCatchingUp(1));
  EXPECT_TRUE(data_.IsCatchingUp(2));
}

// The push dispatch and the login's topic step share one topic state: what
// live pushes advanced is what the subscription asks from, and a topic reset
// of the login clears the marks the notification rule compares with.
TEST_F(DataMgrTest, TopicStateHasOneOwner) {
  SQZFMsgField push;
  std::memset(&push, 0, sizeof(push));
  push.RequestID = kPushServer;
  // Read as sequence 8 with catch-up mark 6 for the topic held in the fields ending in 2. As 8 is
  // past 6, that topic is no longer catching up.
  std::strcpy(push.Text, "B|2|0,8/6,0|16002|");
  data_.TrackTopicSequence(push);
  const CTopicFiles::TopicState s = data_.GetTopicFiles()->State();
  EXPECT_EQ(s.lastSequence2, 8);
  EXPECT_EQ(s.catchUpMark2, 6);
  EXPECT_FALSE(s.catchUp2);
  // The argument does not follow the numbering of the state's fields: 1 answers for catchUp2, and
  // 2 for the other topic, which has had no push yet.
  EXPECT_FALSE(data_.IsCatchingUp(1));
  EXPECT_TRUE(data_.IsCatchingUp(2));

  data_.SetTopicSeq(kSeqPublicMark, 4);
  EXPECT_EQ(data_.GetTopicFiles()->State().catchUpMark1, 4);
  // Reset through the topic files and checked through the manager, which must see the cleared
  // marks at once and report catching up again.
  data_.GetTopicFiles()->ResetTopicState();
  EXPECT_EQ(data_.GetTopicSeq(kSeqPrivateMark), 0);
  EXPECT_EQ(data_.GetTopicSeq(kSeqPublicMark), 0);
  EXPECT_TRUE(data_.IsCatchingUp(1));
}

// Searches raw bytes because the object contains zero bytes at which a string search would stop.
// Writing the bound as i + n <= size avoids the unsigned wrap of size - n when the text is longer
// than the data.
bool Contains(const unsigned char* data, std::size_t size, const char* text) {
  const std::size_t n = std::strlen(text);
  for (std::size_t i = 0; i + n <= size; ++i) {
    if (std::memcmp(data + i, text, n) == 0) return true;
  }
  return false;
}

TEST(DataMgrSecrets, LoginBlockIsWipedWhenDestroyed) {
  SQZFSessionField session;
  std::memset(&session, 0, sizeof(session));
  // The array outlives the object placed in it, so its bytes can still be read after the
  // destructor has run; alignas gives the manager the alignment that placement new needs.
  alignas(CTraderDataMgr) unsigned char storage[sizeof(CTraderDataMgr)];
  auto* data = new (storage) CTraderDataMgr(&session, "/tmp", nullptr);
  SQZFLoginInfoField info;
  std::memset(&info, 0, sizeof(info));
  std::strcpy(info.UserID, "u1");
  std::strcpy(info.Password, "S3cretPw!");
  std::strcpy(info.AccountPassword, "AcctPw#2");
  data->SetLoginInfo(info);
  SQZFFrontAddressField front;
  std::memset(&front, 0, sizeof(front));
  std::strcpy(front.ProxyPassword, "ProxyPw$3");
  data->SetCurrentFront(front);
  // Proves that the texts lie inside the object itself. Without this, the searches after
  // destruction could succeed simply because the texts had never been there.
  ASSERT_TRUE(Contains(storage, sizeof(storage), "S3cretPw!"));
  ASSERT_TRUE(Contains(storage, sizeof(storage), "ProxyPw$3"));
  // Called by hand because placement new has no matching delete here. A compiler may drop a plain
  // memset on an object about to die as a dead store, and the searches below would then find the
  // texts.
  data->~CTraderDataMgr();
  EXPECT_FALSE(Contains(storage, sizeof(storage), "S3cretPw!"));
  EXPECT_FALSE(Contains(storage, sizeof(storage), "AcctPw#2"));
  EXPECT_FALSE(Contains(storage, sizeof(storage), "ProxyPw$3"));
}

}  // namespace
