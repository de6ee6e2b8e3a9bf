// The connect routine: the portal's switch list first, then the registered
// fronts in order, tested on real loopback ports through the trader-side
// wrappers of the communication library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "comm/comm_wrappers.h"
#include "runtime/platform/dynlib.h"
#include "runtime/platform/net.h"
#include "runtime/platform/sync.h"
#include "session/fronts/front_connect.h"
#include "session/fronts/front_registry.h"
#include "session/fronts/portal_library.h"
#include "tests/support/null_channel.h"

namespace {

// A portal that plays back what the test sets and records what it was given.
class ScriptedPortal : public IPortalLibrary {
 public:
  int initResult = 0;
  // A non-zero result makes the registry ignore the list and try its own fronts in the same
  // attempt.
  int listResult = 0;
  SPortalServerListField list{};
  bool hang = false;  // GetSwitchList waits for release
  qz::platform::Event release{true, false};

  // Written by the portal's calls, read by the test after they returned.
  qz::platform::Mutex mutex;
  std::vector<std::string> calls;
  std::string user;
  int kind = 0, timeout = 0, flag = 0;
  char loginMode = 0;
  SPortalProxyField proxy{};
  SPortalServerListField servers{};

  int InitInstance(const SPortalProxyField& p, const SPortalServerListField& s, char mode, int f) override {
    Record("init");
    // Record locks the same mutex, so it is called before this lock and not inside it.
    mutex.Lock();
    proxy = p;
    servers = s;
    loginMode = mode;
    flag = f;
    mutex.Unlock();
    return initResult;
  }
  int GetSwitchList(const char* u, int k, SPortalServerListField* out, int t, int f) override {
    Record("list");
    mutex.Lock();
    user = u;
    kind = k;
    timeout = t;
    flag = f;
    mutex.Unlock();
    // Waits with the mutex released, so the test can still read Calls() and a second call can be
    // recorded while this one hangs.
    if (hang) release.Wait(qz::platform::kInfinite);
    // The list is filled in even when listResult is a failure, so a test can show that a failed
    // call's list is not used.
    std::memcpy(out, &list, sizeof list);
    return listResult;
  }
  void GetErrorDescribe(int code, char* text, int size) override {
    Record("describe");
    std::snprintf(text, static_cast<size_t>(size), "scripted error %d", code);
  }
  void ExitInstance() override { Record("exit"); }

  // Returns a copy made under the lock, because an abandoned call may still be running on another
  // thread while the test looks at the names.
  std::vector<std::string> Calls() {
    mutex.Lock();
    auto copy = calls;
    mutex.Unlock();
    return copy;
  }

 private:
  void Record(const char* what) {
    mutex.Lock();
    calls.emplace_back(what);
    mutex.Unlock();
  }
};

// Probes with the library itself and records the ports it tested.
class RecordingProbe : public qz_test::CNullChannel {
 public:
  int StartConnect(int channel) override { return real_.StartConnect(channel); }
  int TestServer(int channel, const SCommEndpoint& front, int timeoutMs) override {
    // The port is noted before the real test runs, so fronts that do not answer are in the list
    // too.
    tested.push_back(static_cast<int>(front.Port));
    channels.push_back(channel);
    return real_.TestServer(channel, front, timeoutMs);
  }
  int StopConnect(int channel) override { return real_.StopConnect(channel); }
  std::vector<int> tested;
  std::vector<int> channels;

 private:
  // Calls are forwarded to the library's own channel, which the fixture starts with CommInit
  // before the first test body runs.
  ITradeChannel& real_ = CommTradeChannel();
};

// A library that must not be used for probing.
class NoProbe : public qz_test::CNullChannel {
 public:
  // Refuses to start and counts the attempt, so a test can assert that no registered front was
  // tried.
  int StartConnect(int) override {
    ++starts;
    return -1;
  }
  int TestServer(int, const SCommEndpoint&, int) override { return -1; }
  int starts = 0;
};

std::string Front(uint16_t port) { return "tcp://127.0.0.1:" + std::to_string(port); }

// Gives each test one loopback port with a listener and one where nothing listens. The
// communication library is started once for the whole suite, because RecordingProbe connects
// through it.
class SelectFrontTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(CommInit(0, nullptr), 0); }
  static void TearDownTestSuite() { CommCleanUp(); }

  void SetUp() override {
    NetError err{};
    listener_ = netListenLoopback(0, 8, &open_port_, &err);
    ASSERT_NE(listener_, kNetInvalidHandle);
    // The first listener is still open here, so the system cannot hand out its port a second time
    // and the two ports differ.
    NetHandle closed = netListenLoopback(0, 1, &closed_port_, &err);
    ASSERT_NE(closed, kNetInvalidHandle);
    netClose(closed);  // nothing listens there any more
  }
  void TearDown() override { netClose(listener_); }

  NetHandle listener_ = kNetInvalidHandle;
  uint16_t open_port_ = 0;
  uint16_t closed_port_ = 0;
};

TEST_F(SelectFrontTest, FirstFrontDeadSecondBecomesCurrentAndFirstIsTriedAgain) {
  CFrontRegistry registry(MakeUnavailablePortal());
  ASSERT_TRUE(registry.RegisterFront(Front(closed_port_).c_str()));
  ASSERT_TRUE(registry.RegisterFront(Front(open_port_).c_str()));
  RecordingProbe probe;
  ASSERT_EQ(registry.SelectFront(3, probe), FrontSelect::kFound);
  EXPECT_EQ(registry.CurrentFront().Port, open_port_);
  EXPECT_STREQ(registry.CurrentFront().Address, Front(open_port_).c_str());
  ASSERT_EQ(registry.SelectFront(3, probe), FrontSelect::kFound);
  // Each attempt begins at the first record, not at the front that worked last. Two calls
  // therefore test closed, open, closed, open.
  const std::vector<int> expected = {closed_port_, open_port_, closed_port_, open_port_};
  EXPECT_EQ(probe.tested, expected);
  // Probes run on a channel counted down from 511 by the instance number: instance 3 uses 508.
  for (int channel : probe.channels) EXPECT_EQ(channel, 511 - 3);
}

TEST_F(SelectFrontTest, NoFrontAnsweringAsksForARetry) {
  CFrontRegistry registry(MakeUnavailablePortal());
  ASSERT_TRUE(registry.RegisterFront(Front(closed_port_).c_str()));
  RecordingProbe probe;
  EXPECT_EQ(registry.SelectFront(0, probe), FrontSelect::kRetry);
  // No front has been chosen yet, so the current one is still blank with port 0.
  EXPECT_EQ(registry.CurrentFront().Port, 0);
}

TEST(SelectFront, NothingRegisteredStopsWithoutTryingAnything) {
  CFrontRegistry registry(MakeUnavailablePortal());
  NoProbe probe;
  EXPECT_EQ(registry.SelectFront(0, probe), FrontSelect::kNothingRegistered);
  EXPECT_EQ(probe.starts, 0);
}

TEST_F(SelectFrontTest, UnavailablePortalFallsBackToRegisteredFronts) {
  std::string why;
  // The real library is absent here; so is a library without the portal's functions.
  for (const char* file : {kPortalLibraryFile.c_str(), QZ_NOT_A_PORTAL_PATH}) {
    SCOPED_TRACE(file);
    // A failed load still returns an object the registry can work with; the reason comes back in
    // why.
    CFrontRegistry registry(LoadPortalLibrary(file, &why));
    EXPECT_FALSE(why.empty());
    ASSERT_TRUE(registry.RegisterNameServer("tcp://127.0.0.1:1"));
    ASSERT_TRUE(registry.RegisterFront(Front(open_port_).c_str()));
    // The failed start is reported as non-zero, yet SelectFront below must still reach the
    // registered front.
    EXPECT_NE(registry.InitPortal(0), 0);
    RecordingProbe probe;
    ASSERT_EQ(registry.SelectFront(0, probe), FrontSelect::kFound);
    EXPECT_EQ(registry.CurrentFront().Port, open_port_);
    registry.ExitPortal(1);
  }
}

TEST(SelectFrontPortal, SwitchListEntryZeroIsUsedWithTheRegisteredUser) {
  auto portal = std::make_shared<ScriptedPortal>();
  // Both entries have a host, but just entry 0 may become the current front; entry 1 is there to
  // show that it is passed over.
  portal->list.ServerCount = 2;
  std::strcpy(portal->list.Servers[0].Host, "10.1.2.3");
  portal->list.Servers[0].Port = 7001;
  std::strcpy(portal->list.Servers[1].Host, "10.1.2.4");
  CFrontRegistry registry(portal);
  ASSERT_TRUE(registry.RegisterNameServer("socks5://ns1:9001/u:p@px:1080"));
  ASSERT_TRUE(registry.RegisterNameServer("tcp://ns2:9002"));
  ASSERT_TRUE(registry.RegisterFront("tcp://127.0.0.1:1"));
  CVarneObluFensUserInfoField user{};
  std::strcpy(user.BrokerID, "0001");
  // Whoever hands the id on has to end the string. The check on portal->user below expects these
  // 16 characters and nothing after them.
  std::memcpy(user.UserID, "0123456789abcdef", 16);  // all 16 characters, no terminator
  user.LoginMode = '7';
  registry.RegisterFensUserInfo(user);

  // With 1 the call returns 0 without reaching the portal, as the empty call list confirms; with 0
  // it makes the start call.
  EXPECT_EQ(registry.InitPortal(1), 0);  // only the first Init starts it
  EXPECT_TRUE(portal->Calls().empty());
  ASSERT_EQ(registry.InitPortal(0), 0);
  EXPECT_EQ(portal->loginMode, '7');
  EXPECT_EQ(portal->flag, 1);
  // The proxy comes from ns1, the name server registered with one. Its kind is 2, the name-server
  // number for socks5, which stays the same when a user is given.
  EXPECT_STREQ(portal->proxy.ProxyHost, "px");
  EXPECT_EQ(portal->proxy.ProxyType, 2);
  EXPECT_EQ(portal->servers.ServerCount, 2);
  EXPECT_STREQ(portal->servers.Servers[0].Host, "ns1");
  EXPECT_EQ(portal->servers.Servers[1].Port, 9002);

  NoProbe probe;
  ASSERT_EQ(registry.SelectFront(0, probe), FrontSelect::kFound);
  EXPECT_EQ(probe.starts, 0);  // the registered fronts are not tried
  EXPECT_STREQ(registry.CurrentFront().Host, "10.1.2.3");
  EXPECT_EQ(registry.CurrentFront().Port, 7001);
  // The list supplies just a host and a port, so the chosen front has no proxy, even though ns1
  // was registered with one.
  EXPECT_EQ(registry.CurrentFront().ProxyType, 0);
  EXPECT_EQ(portal->user, "0123456789abcdef");
  EXPECT_EQ(portal->kind, 8);
  EXPECT_EQ(portal->timeout, 3000);

  registry.ExitPortal(3);
  registry.ExitPortal(3);  // ends once
  // The exact list also proves that InitPortal(1) and the second ExitPortal added no call.
  const std::vector<std::string> calls = {"init", "list", "exit"};
  EXPECT_EQ(portal->Calls(), calls);
}

TEST_F(SelectFrontTest, FailedOrEmptySwitchListTriesTheFrontsInTheSameAttempt) {
  // The first row is a failed call whose list has an entry, the second a successful call with an
  // empty list. Both must end at the registered front.
  const struct {
    int result;
    int count;
  } cases[] = {{-5, 1}, {0, 0}};
  for (const auto& c : cases) {
    auto portal = std::make_shared<ScriptedPortal>();
    portal->listResult = c.result;
    portal->list.ServerCount = c.count;
    // This host would become current if the failed call's list were used by mistake; the port
    // check below would then fail.
    std::strcpy(portal->list.Servers[0].Host, "10.9.9.9");
    CFrontRegistry registry(portal);
    ASSERT_TRUE(registry.RegisterNameServer("tcp://ns:1"));
    ASSERT_TRUE(registry.RegisterFront(Front(open_port_).c_str()));
    RecordingProbe probe;
    ASSERT_EQ(registry.SelectFront(0, probe), FrontSelect::kFound);
    EXPECT_EQ(registry.CurrentFront().Port, open_port_);
    // There is no "init" because the test does not call InitPortal, and SelectFront asks for the
    // list all the same. The error text is requested in both rows, even for the empty list with
    // result 0.
    const std::vector<std::string> calls = {"list", "describe"};
    EXPECT_EQ(portal->Calls(), calls);
  }
}

TEST(SelectFrontPortal, HungSwitchListIsGivenUpAndExitDoesNotWaitForEver) {
  // Shared ownership matters here: a hung call may still be inside the portal while the registry
  // and the client are being destroyed.
  auto portal = std::make_shared<ScriptedPortal>();
  portal->hang = true;
  CFrontRegistry registry(portal, /*portalGraceMs=*/0, /*portalExitWaitMs=*/50);
  // A name server alone counts as something registered, so a fruitless attempt gives kRetry and
  // not kNothingRegistered.
  ASSERT_TRUE(registry.RegisterNameServer("tcp://ns:1"));
  ASSERT_EQ(registry.InitPortal(0), 0);
  NoProbe probe;
  // The 3000 ms time-out passes, the library's call is abandoned.
  EXPECT_EQ(registry.SelectFront(0, probe), FrontSelect::kRetry);
  // The next attempt does not queue behind the hung call.
  CPortalClient client(portal, 0);
  SPortalServerListField out{};
  // The first call gives up after its 10 ms, as the grace is 0, but it is still running inside the
  // portal. The second is therefore turned away with kPortalBusy instead of waiting in line.
  EXPECT_EQ(client.GetSwitchList("u", 8, &out, 10, 1), kPortalTimedOut);
  EXPECT_EQ(client.GetSwitchList("u", 8, &out, 10, 1), kPortalBusy);
  // The library cannot be ended while a call is inside it, so the client gives up after 10 ms and
  // reports false.
  EXPECT_FALSE(client.ExitInstance(10));
  registry.ExitPortal(1);  // returns after its bound, without ending the library
  std::vector<std::string> calls = portal->Calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "exit"), 0);
  portal->release.Set();  // the abandoned calls come back into their own buffers
}

TEST(PortalClient, AnsweredRequestIsCopiedOutAndLibraryEndedOnce) {
  auto portal = std::make_shared<ScriptedPortal>();
  portal->list.ServerCount = 1;
  std::strcpy(portal->list.Servers[0].Host, "h");
  CPortalClient client(portal, 1000);
  SPortalServerListField out{};
  ASSERT_EQ(client.GetSwitchList("u", 8, &out, 100, 1), 0);
  EXPECT_STREQ(out.Servers[0].Host, "h");
  EXPECT_TRUE(client.ExitInstance(100));
  // A repeated exit still reports success, but the portal sees a single "exit".
  EXPECT_TRUE(client.ExitInstance(100));
  // After the end a request is answered with kPortalEnded and does not reach the portal, which is
  // why "list" appears once below.
  EXPECT_EQ(client.GetSwitchList("u", 8, &out, 100, 1), kPortalEnded);
  const std::vector<std::string> calls = {"list", "exit"};
  EXPECT_EQ(portal->Calls(), calls);
}

}  // namespace

namespace {

class RecordingSink : public IFrontConnectSink {
 public:
  void OnFrontChosen(const SQZFFrontAddressField& front) override { chosen.push_back(front.Port); }
  // Returning true tells the routine that the message was taken; the instance number is kept to
  // show who is to try again.
  bool QueueConnectMessage(const SQZFMsgField& message) override {
    queued.push_back(message.InstanceNo);
    return true;
  }
  std::vector<int> chosen;
  std::vector<int> queued;
};

TEST_F(SelectFrontTest, ConnectRoutineHandsOverTheFrontOrQueuesTheNextAttempt) {
  CFrontRegistry registry(MakeUnavailablePortal());
  RecordingSink sink;
  RecordingProbe probe;
  // Nothing registered: one attempt, nothing queued again.
  EXPECT_EQ(RunConnectRoutine(registry, 0, 9, probe, sink, 1), FrontSelect::kNothingRegistered);
  EXPECT_TRUE(sink.queued.empty());
  // With a dead front registered the outcome changes from a final stop to a retry, and the routine
  // queues a message for instance 9.
  ASSERT_TRUE(registry.RegisterFront(Front(closed_port_).c_str()));
  EXPECT_EQ(RunConnectRoutine(registry, 0, 9, probe, sink, 1), FrontSelect::kRetry);
  EXPECT_EQ(sink.queued, std::vector<int>{9});  // an all-zero message but its instance number
  // The dead front stays first in the registry, so this run has to get past it before it reaches
  // the open port.
  ASSERT_TRUE(registry.RegisterFront(Front(open_port_).c_str()));
  EXPECT_EQ(RunConnectRoutine(registry, 0, 9, probe, sink, 1), FrontSelect::kFound);
  EXPECT_EQ(sink.chosen, std::vector<int>{open_port_});
  // Still the one message from the failed attempt: a found front goes to OnFrontChosen and queues
  // nothing.
  EXPECT_EQ(sink.queued.size(), 1u);
}

}  // namespace

namespace {

TEST(PortalLibraryLoad, FunctionsOfALoadedLibraryAreCalledWithTheirRecords) {
  std::string why;
  std::shared_ptr<IPortalLibrary> library = LoadPortalLibrary(QZ_PORTAL_STUB_PATH, &why);
  ASSERT_TRUE(why.empty()) << why;
  CFrontRegistry registry(library);
  // The stub's start call compares these values: proxy px:1080, two servers with ns2 as the
  // second, mode '7' and flag 1. If one differs it returns 33 and the InitPortal check fails.
  ASSERT_TRUE(registry.RegisterNameServer("socks5://ns1:9001/px:1080"));
  ASSERT_TRUE(registry.RegisterNameServer("tcp://ns2:9002"));
  CVarneObluFensUserInfoField user{};
  // The stub answers this user alone, and only for kind 8, 3000 ms and flag 1; otherwise it
  // returns 17 and no list.
  std::strcpy(user.UserID, "stub-user");
  user.LoginMode = '7';
  registry.RegisterFensUserInfo(user);
  EXPECT_EQ(registry.InitPortal(0), 0);
  NoProbe probe;
  ASSERT_EQ(registry.SelectFront(0, probe), FrontSelect::kFound);
  EXPECT_STREQ(registry.CurrentFront().Host, "127.0.0.9");
  EXPECT_EQ(registry.CurrentFront().Port, 7777);
  char text[255];
  // Calls the loaded function directly to show that code, buffer and size arrive in the right
  // order.
  library->GetErrorDescribe(17, text, sizeof text);
  EXPECT_STREQ(text, "stub error 17");
  registry.ExitPortal(3);
  qz::platform::DynLib same;  // the loaded library, to look at its counter
  // Opening a library that is already loaded gives the same copy with the same static data, so the
  // counter read here is the one that ExitPortal raised.
  ASSERT_TRUE(same.Open(QZ_PORTAL_STUB_PATH));
  auto exits = same.Function<int (*)()>("StubExitCount");
  ASSERT_NE(exits, nullptr);
  EXPECT_EQ(exits(), 1);
}

}  // namespace
