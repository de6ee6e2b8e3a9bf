// The notice pushes: instrument and exchange statuses, session notices,
// bank and trading notices, forced log-outs, conditional-order notices, and
// the catch-up's rebuilt lines reaching the same handlers.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "session/dicts/dict_mgr.h"
#include "tests/workers/push/push_more_spi.h"
#include "workers/core/answer_line.h"
#include "workers/catchup/catchup_handlers.h"

namespace workers_test {
namespace {

// Topic number the held-back test gives to SetResumeType before it dispatches its notice.
constexpr int kPublicTopic = 2;

// Starts a 20-field push line, f0 to f19, carrying push number 16006 in f3. The kind goes in f8;
// the tests then add the fields their kind needs, up to the phase in f19. Set edits the line in
// place and can be chained.
Line Notice(const char* kind) {
  Line l(20);
  l.Set(0, "B").Set(1, "1").Set(2, "0,3/0,0").Set(3, "16006").Set(8, kind);
  return l;
}

// Keeps call order and repeats, so comparing the result with a list checks the sequence and the
// number of callbacks at once.
std::vector<std::string> InstrumentsOf(const MoreSpi& spi) {
  std::vector<std::string> ids;
  for (const auto& s : spi.statuses) ids.push_back(s.InstrumentID);
  return ids;
}

// f16 is a comma-separated list and each id in it gets its own callback, while the other fields
// are repeated on both. f17 is split at the bracket: "0930[c]" gives Text3 "0930" and Code1 'c'.
// SHFE does not appear in the line, so the handler has to look the exchange up.
TEST_F(MorePushTest, InstrumentStatusIsToldOncePerListedInstrument) {
  Line push = Notice("6");
  push.Set(11, "F1").Set(12, "P1").Set(13, "17").Set(16, "cu2501,cu2502").Set(17, "0930[c]").Set(19, "2");
  Dispatch(push);
  EXPECT_EQ(InstrumentsOf(more_), (std::vector<std::string>{"cu2501", "cu2502"}));
  ASSERT_EQ(more_.statuses.size(), 2u);
  const CVarneObluInstrumentStatusField& s = more_.statuses[1];
  EXPECT_STREQ(s.ExchangeID, "SHFE");
  EXPECT_STREQ(s.Text1, "P1");
  EXPECT_EQ(s.Number1, 17);
  EXPECT_STREQ(s.Text3, "0930");
  EXPECT_EQ(s.Code1, 'c');
  EXPECT_EQ(s.InstrumentStatus, CQZFApiDictMgr::ToInstrumentStatusByExchange("2", "SHFE"));
  // Two callbacks, but one saved record: the push is stored as a whole, not per instrument. Drain
  // also empties the queue, so the next count covers the next push alone.
  EXPECT_EQ(Drain(kQueueFlow).size(), 1u);

  // A phase the exchange does not know tells nothing; the push is still saved.
  more_.statuses.clear();
  // f19 is the one field that changes, so the silence can come from nothing but the unknown phase.
  Dispatch(push.Set(19, "zz"));
  EXPECT_TRUE(more_.statuses.empty());
  EXPECT_EQ(Drain(kQueueFlow).size(), 1u);
}

// Kind 2 carries the same f16 list as the kind 6 test, yet it yields one callback with an empty
// InstrumentID. Its phase goes through the general status mapping, not the one that takes an
// exchange.
TEST_F(MorePushTest, ExchangeStatusIsFoundByMarketCodeAndToldOnce) {
  Line push = Notice("2");
  push.Set(11, "M1").Set(16, "cu2501,cu2502").Set(17, "x").Set(19, "1");
  Dispatch(push);
  ASSERT_EQ(more_.statuses.size(), 1u);
  EXPECT_STREQ(more_.statuses[0].ExchangeID, "SHFE");
  EXPECT_STREQ(more_.statuses[0].InstrumentID, "");
  EXPECT_EQ(more_.statuses[0].InstrumentStatus, CQZFApiDictMgr::ToInstrumentStatus("1"));
}

TEST_F(MorePushTest, NoticeTheNotificationRuleHoldsBackIsNotSaved) {
  // Sequenced push resuming the public topic: a notice not pushed by the
  // back office is neither told nor saved.
  SetSequenced(true);
  dm().SetResumeType(1, kPublicTopic);
  Dispatch(Notice("2").Set(18, "M1").Set(19, "1"), kPushLocal);
  EXPECT_TRUE(more_.names.empty());
  // The empty queue sets this case apart from an unknown phase, which is also silent but still
  // saved.
  EXPECT_TRUE(Drain(kQueueFlow).empty());
}

// On a sequenced session f17 is compared with the session's LoginText, and a match leaves the
// connection alone. A plain session disconnects even on a match, as "login-7" shows in the fourth
// row. A notice replayed from the flow file, or one that finds the session already disconnected,
// changes nothing.
TEST_F(MorePushTest, SessionNoticeDisconnectsUnlessItIsOurOwnLogin) {
  const struct {
    bool sequenced;
    const char* text;  // f17
    int requestId;
    int state;
    bool disconnects;
  } cases[] = {
      {true, "login-7", kPushServer, kSessionSynchronised, false},  // our own login
      {true, "login-8", kPushServer, kSessionSynchronised, true},
      {true, "login-8", kPushServer, kSessionDisconnected, false},
      {false, "login-7", kPushServer, kSessionSynchronised, true},
      {false, "login-8", kPushLocal, kSessionSynchronised, true},
      {false, "login-8", kPushFromFlowFile, kSessionSynchronised, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.sequenced ? "sequenced " : "plain ") + c.text + " id " +
                 std::to_string(c.requestId) + " state " + std::to_string(c.state));
    // A disconnect alters the state, the login values, the closed channels and the connect queue,
    // so each row gets its own host and session and starts clean.
    FakeHost host;
    std::shared_ptr<FakeSession> session = host.AddSession(1, 4);
    MoreSpi spi;
    session->SetSpi(&spi);
    session->Block().SequencedPush = c.sequenced ? 1 : 0;
    SafeStrCopy(session->Block().LoginText, "login-7", 399);
    CTraderDataMgr& data = *session->GetDataMgr();
    data.SetConnectState(c.state);
    data.SetSecureLoginMode(kLoginSecure);
    SQZFLoginInfoField login;
    std::memset(&login, 0, sizeof(login));
    SafeStrCopy(login.UserID, "u001", 15);
    data.SetLoginInfo(login);
    SQZFMsgField record = Push(Notice("1").Set(17, c.text), c.requestId);
    DispatchPush(host, *session, record);

    EXPECT_EQ(data.GetConnectState(), c.disconnects ? kSessionDisconnected : c.state);
    // Reason 8194 is 0x2002, which differs from the 0x2004 (8196) told on a forced log-out.
    EXPECT_EQ(spi.names, c.disconnects ? std::vector<std::string>{"OnFrontDisconnected:8194"}
                                       : std::vector<std::string>{});
    // The channels are closed whatever their status; the login values go.
    EXPECT_EQ(host.channel.Closed(), c.disconnects ? std::vector<int>({4, 507}) : std::vector<int>());
    EXPECT_EQ(data.GetSecureLoginMode(), c.disconnects ? kLoginSecureRelogin : kLoginSecure);
    SQZFLoginInfoField after;
    data.GetLoginInfo(&after);
    EXPECT_STREQ(after.UserID, c.disconnects ? "" : "u001");
    SQZFMsgField reconnect;
    // Pop reports whether it took a record, so one comparison checks both that a reconnect is
    // queued after a disconnect and that none is queued otherwise.
    EXPECT_EQ(host.GetQueue(kQueueConnect)->Pop(reconnect, 0), c.disconnects);
  }
}

TEST_F(MorePushTest, TradingNoticeIsToldInPiecesOf500ThenEmpty) {
  // 1200 characters make pieces of 500, 500 and 200, and a closing empty one brings the count to
  // four. A different letter per piece makes a cut in the wrong place show up.
  const std::string text = std::string(500, 'a') + std::string(500, 'b') + std::string(200, 'c');
  Line push = Notice("0");
  push.Set(5, "77").Set(7, "u001").Set(13, "1").Set(16, text).Set(17, "T:09:15:00");
  Dispatch(push);
  ASSERT_EQ(more_.notices.size(), 4u);
  EXPECT_EQ(std::string(more_.notices[0].Content), std::string(500, 'a'));
  EXPECT_EQ(std::string(more_.notices[1].Content), std::string(500, 'b'));
  EXPECT_EQ(std::string(more_.notices[2].Content), std::string(200, 'c'));
  // The empty piece still carries the broker, investor, time and number, so a receiver can tell
  // which notice has ended.
  EXPECT_STREQ(more_.notices[3].Content, "");
  EXPECT_STREQ(more_.notices[3].BrokerID, "9999");
  EXPECT_STREQ(more_.notices[3].InvestorID, "u001");
  EXPECT_STREQ(more_.notices[3].Text1, "09:15:00");
  EXPECT_EQ(more_.notices[3].Number1, 77);

  // Another user's notice is not told.
  more_.notices.clear();
  Dispatch(push.Set(7, "u002"));
  EXPECT_TRUE(more_.notices.empty());
}

// f13 "3" makes it a forced log-out and f15 names the sender. The user is u002, whose trading
// notice is not told in the test above, yet the log-out still takes effect.
Line ForcedLogout(const char* from = "QHJYZX") { return Notice("0").Set(7, "u002").Set(13, "3").Set(15, from); }

TEST_F(MorePushTest, ForcedLogoutNoticeDisconnectsTheSession) {
  // Both values must start away from their disconnected ones, or the later checks would pass
  // without the handler doing anything.
  dm().SetConnectState(kSessionSynchronised);
  dm().SetSecureLoginMode(kLoginSecure);
  // A sender other than the default one is ignored, even with the same f13.
  Dispatch(ForcedLogout("other"));
  Dispatch(ForcedLogout(), kPushFromFlowFile);  // a notice of an earlier session
  EXPECT_EQ(dm().GetConnectState(), kSessionSynchronised);
  EXPECT_TRUE(host_.channel.Closed().empty());

  Dispatch(ForcedLogout());
  EXPECT_EQ(dm().GetConnectState(), kSessionDisconnected);
  EXPECT_EQ(dm().GetSecureLoginMode(), kLoginSecureRelogin);
  EXPECT_EQ(more_.names, std::vector<std::string>{"OnFrontDisconnected:" + std::to_string(0x2004)});
  EXPECT_EQ(host_.trace.Lines(), std::vector<std::string>{"OnFrontDisconnected_Log"});
  // Both channels closed; the query channel does not come back on its own.
  EXPECT_EQ(host_.channel.Closed(), (std::vector<int>{4, 507}));
  EXPECT_EQ(host_.channel.Stopped(), std::vector<int>{507});
  char header[129];
  dm().GetRequestHeader(header, sizeof(header));
  EXPECT_STREQ(header, "") << "the session is reset";
  SQZFMsgField reconnect;
  // Taking the record here empties the queue, so the failed Pop at the end proves that the
  // repeated notice asked for no second reconnect.
  EXPECT_TRUE(host_.GetQueue(kQueueConnect)->Pop(reconnect, 0));

  Dispatch(ForcedLogout());
  EXPECT_EQ(more_.names.size(), 1u) << "already disconnected";
  EXPECT_FALSE(host_.GetQueue(kQueueConnect)->Pop(reconnect, 0));
}

// A callback that throws is logged and survived: the push thread goes on
// with the disconnect and nothing reaches the process's terminate handler.
TEST_F(MorePushTest, ACallbackThrowingOnAForcedLogoutEndsNothing) {
  struct ThrowingSpi : QuazmereAPI::CVarneObluTraderSpi {
    void OnFrontDisconnected(int) override { throw std::runtime_error("program fault"); }
  } thrower;
  session_->SetSpi(&thrower);
  dm().SetConnectState(kSessionSynchronised);
  // An exception let out of the dispatch would surface here and fail the test, since the callback
  // runs on this thread.
  Dispatch(ForcedLogout());
  EXPECT_EQ(dm().GetConnectState(), kSessionDisconnected);
  EXPECT_EQ(host_.trace.Lines(), std::vector<std::string>{"OnFrontDisconnected_Log"}) << "traced all the same";
  SQZFMsgField reconnect;
  EXPECT_TRUE(host_.GetQueue(kQueueConnect)->Pop(reconnect, 0)) << "and the reconnect still asked for";
}

TEST_F(MorePushTest, BankNoticesAreToldByTheirKind) {
  // Parts of f16: 0 balance serial, 1 transfer serial, 2 account, 4 bank
  // account, 6 day, 7 time, 8 kind, 9 amount, 10 and 13 a flag, 12 bank.
  const struct {
    char kind;
    const char* told;
    const char* tradeCode;
  } cases[] = {{'1', "OnRtnFromBankToFutureByFuture", "202001"},
               {'2', "OnRtnFromFutureToBankByFuture", "202002"},
               {'5', "OnRtnQueryBankAccountMoneyByFuture", "204002"},
               {'7', "", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("kind ") + c.kind);
    more_.names.clear();
    more_.transfers.clear();
    more_.balances.clear();
    // The parts are split at '#', and the serials lose their eight-digit date: "20260105B77"
    // becomes "B77" and "20260105T88" becomes "T88". The x parts are fillers that no check reads.
    const std::string parts = std::string("20260105B77#20260105T88#acc1#x#bankacc#x#20260105#10:01:02#") + c.kind +
                              "#1500.25#Y#x#01#K";
    // f8 stays "0" for several notices and f13 tells them apart: "1" is a trading notice, "3" a
    // forced log-out and "6" a bank notice.
    Dispatch(Notice("0").Set(7, "u001").Set(13, "6").Set(16, parts).Set(17, "1"));
    // An empty told name means that no callback is expected, as for kind 7.
    EXPECT_EQ(more_.names, c.told[0] ? std::vector<std::string>{c.told} : std::vector<std::string>{});
    if (c.kind == '1' || c.kind == '2') {
      ASSERT_EQ(more_.transfers.size(), 1u);
      const CVarneObluBankTransferNoticeField& t = more_.transfers[0];
      EXPECT_STREQ(t.TradeCode, c.tradeCode);
      EXPECT_STREQ(t.Text3, "T88");  // the serial without its date head
      EXPECT_STREQ(t.AccountID, "acc1");
      EXPECT_STREQ(t.BankAccount, "bankacc");
      EXPECT_STREQ(t.BankID, "01");
      EXPECT_STREQ(t.BrokerID, "9999");
      EXPECT_DOUBLE_EQ(t.Amount1, 1500.25);
      EXPECT_EQ(t.Code6, 'Y');
    } else if (c.kind == '5') {
      ASSERT_EQ(more_.balances.size(), 1u);
      EXPECT_STREQ(more_.balances[0].TradeCode, c.tradeCode);
      EXPECT_STREQ(more_.balances[0].Text3, "B77");
      EXPECT_DOUBLE_EQ(more_.balances[0].Amount5, 1500.25);
      // The balance notice takes this flag from part 13 and its serial from part 0, where a
      // transfer uses parts 10 and 1.
      EXPECT_EQ(more_.balances[0].Code6, 'K');
    }
  }
}

TEST_F(MorePushTest, ConditionalOrderNoticesAreSavedWithoutTellingTheTrader) {
  // Built by hand because Notice writes push number 16006, and this push is 16003.
  Line push(15);
  push.Set(0, "B").Set(3, "16003").Set(8, "2").Set(13, "text");
  Dispatch(push);
  EXPECT_TRUE(more_.names.empty());
  EXPECT_EQ(Drain(kQueueFlow).size(), 1u);
}

// The answer line of a catch-up query with the given fields set.
CAnswerLine Answer(const std::map<int, std::string>& set) {
  Line l(40);
  l.Set(0, "Y");
  for (const auto& s : set) l.Set(s.first, s.second);
  return CAnswerLine(l.Text().c_str());
}

TEST_F(MorePushTest, CatchUpLinesReachTheirHandlers) {
  // The first two rows go through the same builder and end in different callbacks; their answers
  // differ in the last part of f32, in f33 and in f7.
  const struct {
    const char* name;
    SCatchUpLine line;
    const char* told;
  } cases[] = {
      {"exercise order", BuildExecOrderLine(Answer({{5, "F1"}, {21, "3"}, {32, "3#7#61"}, {33, "0"}, {7, "0"}})),
       "OnRtnExecOrder"},
      {"lock", BuildExecOrderLine(Answer({{5, "F1"}, {21, "3"}, {32, "3#7#62"}, {33, "4"}, {7, "3"}})),
       "OnRtnLock"},
      {"exchange status", BuildExchangeStatusLine(Answer({{3, "M1"}, {5, "1"}})), "OnRtnInstrumentStatus"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    more_.names.clear();
    // The push number from the rebuilt line becomes the record's function, so the record takes the
    // same dispatch as a live push.
    SQZFMsgField record = MakeRecord(1, c.line.pushNo, c.line.text.c_str());
    record.RequestID = kPushLocal;
    DispatchPush(host_, *session_, record);
    EXPECT_EQ(more_.names, std::vector<std::string>{c.told});
  }
  // The statuses are not cleared between rows, so a count of one also shows that the exercise
  // order and the lock added none.
  ASSERT_EQ(more_.statuses.size(), 1u);
  EXPECT_STREQ(more_.statuses[0].ExchangeID, "SHFE");
  EXPECT_EQ(more_.statuses[0].InstrumentStatus, CQZFApiDictMgr::ToInstrumentStatus("1"));
  EXPECT_EQ(more_.statuses[0].Code1, '1');
}

}  // namespace
}  // namespace workers_test
