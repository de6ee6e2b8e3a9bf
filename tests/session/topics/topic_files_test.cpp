// The topic files over real flow files in a scratch folder: save and replay,
// the reuse rules, records held until the flow is open, no secret on disk,
// the shared instrument cache and the catch-up step.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "QZTradeApiStruct.h"
#include "runtime/platform/files.h"
#include "session/topics/topic_files.h"
#include "tests/runtime/scratch_dir.h"
#include "tests/session/topics/topic_test_host.h"

namespace {

constexpr const char* kPassword = "pw-Secret-77";
constexpr const char* kOneTimePassword = "otp-4471-ZZ";

// One instance's topic side: its host, its trade-flow tables, its files.
struct Instance {
  Instance(const std::string& dir, int instanceNo) {
    host.values.InstanceNo = instanceNo;
    host.values.SystemMode = 1;
    host.values.UserID = "80012345";
    host.values.InsCacheTag = "srv-A";
    host.values.InsCacheNo = 3;
    host.values.TradingDay = "20261228";
    host.values.LoginText = "lt-1";
    host.values.RequestHeader = "0001|other#QZF|80012345|pw";
    files = std::make_unique<CTopicFiles>(host, trades, untrades, dir.c_str());
  }
  // The login answer record as the login chain hands it over: the answer
  // line in the text, the login request (with its secrets) in the record.
  // The second login (kFnExtLogin) carries its own request record.
  SQZFMsgField LoginRecord(int function = kFnLogin) const {
    SQZFMsgField m = TopicRecord(function, {{0, "A"}, {3, "Y"}, {8, host.values.TradingDay},
                                            {23, host.values.InsCacheTag},
                                            {38, std::to_string(host.values.InsCacheNo)},
                                            {43, host.values.LoginText}},
                                 1);
    if (function == kFnExtLogin) {
      CQZEMailLoginField login{};
      std::strcpy(login.EMailUser, host.values.UserID.c_str());
      std::strcpy(login.Password, kPassword);
      std::memcpy(m.Record, &login, sizeof login);
      return m;
    }
    CVarneObluReqUserLoginField login{};
    std::strcpy(login.UserID, host.values.UserID.c_str());
    std::strcpy(login.Password, kPassword);
    std::strcpy(login.OneTimePassword, kOneTimePassword);
    std::memcpy(m.Record, &login, sizeof login);
    return m;
  }
  // The login's two topic steps with the flow thread running in between.
  void Login(int function = kFnLogin) {
    files->ReadInsTopicFile(LoginRecord(function));
    host.RunFlow(*files);
    ASSERT_TRUE(files->ReadTopicFile(LoginRecord(function)));
    host.RunFlow(*files);
  }

  FakeTopicHost host;
  CTradeFlowTable trades;
  CUnTradeFlowTable untrades;
  std::unique_ptr<CTopicFiles> files;
};

SQZFMsgField Order(int n) { return TopicRecord(16002, {{0, "B"}, {1, "1"}, {3, "16002"}, {4, std::to_string(n)}}); }

std::vector<std::string> Texts(const std::vector<SQZFMsgField>& records, int field = 4) {
  std::vector<std::string> out;
  for (const SQZFMsgField& r : records) {
    CSList f;
    f.Parse(r.Text);
    out.emplace_back(f.GetAt(field));
  }
  return out;
}

// The function numbers stored in a flow file set, in order.
std::vector<int> Stored(const std::string& dir, const std::string& path) {
  const std::string base = path.substr(path.find_last_of("/\\") + 1);
  CIndexFileQueue q;
  q.SetFlowDir(dir.c_str());
  std::vector<int> functions;
  const std::string prefix = base.substr(0, base.find_last_of('_') + 1);
  const int id = std::atoi(base.substr(base.find_last_of('_') + 1).c_str());
  if (!q.Open(CIndexFileQueue::kRead, id, prefix.c_str(), 10, false)) return functions;
  SQZFMsgField m;
  uint64_t seq = 0, key = 0;
  uint32_t len = 0;
  for (uint64_t p = 0; q.Read(p, &seq, &key, &m, sizeof m, &len) > 0; ++p) {
    EXPECT_EQ(seq, p);
    EXPECT_EQ(key, p);
    functions.push_back(m.FunctionNo);
  }
  return functions;
}

std::string FileName(const std::string& base) { return base.substr(base.find_last_of("/\\") + 1); }

class TopicFilesTest : public ::testing::Test {
 protected:
  std::string Base(const std::string& full) const { return FileName(full); }
  ScratchDir dir_;
};

TEST_F(TopicFilesTest, SavedRecordsAreReplayedExactlyAndInOrderAtTheNextLogin) {
  std::vector<std::string> saved;
  {
    Instance a(dir_.path(), 1);
    a.Login();
    EXPECT_EQ(a.host.clears, 1);
    for (int i = 0; i < 23; ++i) {  // not a whole number of flush groups
      ASSERT_TRUE(a.files->SaveTopicRecord(Order(i), false));
      saved.push_back(std::to_string(i));
    }
    EXPECT_EQ(FileName(a.files->PrivateBaseName()), "80012345_qz10_1");
  }
  Instance b(dir_.path(), 1);
  b.host.values.InstanceNo = 1;
  b.Login();
  const std::vector<SQZFMsgField>& replayed = b.host.queues[5];
  EXPECT_EQ(Texts(replayed), saved);
  for (const SQZFMsgField& r : replayed) {
    EXPECT_EQ(r.RequestID, kPushFromFlowFile);
    EXPECT_EQ(r.IsLast, 0);
  }
  // The login record heads the file, the second login's record follows the replayed ones.
  const std::string base = b.files->PrivateBaseName();
  b.files.reset();
  const std::vector<int> stored = Stored(dir_.path(), base);
  ASSERT_EQ(stored.size(), 25u);
  EXPECT_EQ(stored.front(), kFnLogin);
  EXPECT_EQ(stored.back(), kFnLogin);
}

// A flow and a cache begun by the second login are taken up again by the
// next login of that day, as a plain login's are.
TEST_F(TopicFilesTest, SecondLoginFlowIsReplayedAndItsCacheReused) {
  {
    Instance a(dir_.path(), 1);
    a.Login(kFnExtLogin);
    ASSERT_TRUE(a.files->SaveTopicRecord(Order(1), false));
    ASSERT_TRUE(a.files->SaveTopicRecord(Order(2), false));
  }
  Instance b(dir_.path(), 1);
  EXPECT_EQ(b.files->ReadInsTopicFile(b.LoginRecord(kFnExtLogin)), InsCacheRead::kReused);
  b.host.RunFlow(*b.files);
  ASSERT_TRUE(b.files->ReadTopicFile(b.LoginRecord(kFnExtLogin)));
  EXPECT_EQ(Texts(b.host.queues[5]), (std::vector<std::string>{"1", "2"}));
}

TEST_F(TopicFilesTest, ReuseNeedsTheSameTradingDayAndLoginText) {
  const struct {
    const char* name;
    const char* tradingDay;
    const char* loginText;
    bool replayed;
  } cases[] = {
      {"same", "20261228", "lt-1", true},
      {"next trading day", "20261229", "lt-1", false},
      {"other login text", "20261228", "lt-2", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    {
      Instance a(dir.path(), 1);
      a.Login();
      a.files->SaveTopicRecord(Order(1), false);
      a.files->SaveTopicRecord(Order(2), false);
    }
    Instance b(dir.path(), 1);
    b.host.values.TradingDay = c.tradingDay;
    b.host.values.LoginText = c.loginText;
    b.Login();
    EXPECT_EQ(b.host.queues[5].size(), c.replayed ? 2u : 0u);
    const std::string base = b.files->PrivateBaseName();
    b.files.reset();
    const std::vector<int> stored = Stored(dir.path(), base);
    // A flow that is not reused starts over with just the new login record.
    EXPECT_EQ(stored.size(), c.replayed ? 4u : 1u);
  }
}

TEST_F(TopicFilesTest, RecordsBeforeTheFlowIsOpenAreKeptAndFollowTheLoginRecord) {
  Instance a(dir_.path(), 1);
  a.files->ReadInsTopicFile(a.LoginRecord());
  a.host.RunFlow(*a.files);
  ASSERT_TRUE(a.files->InstrumentReady());
  // Pushes of the login's own time, before its topic step opened the flow.
  ASSERT_TRUE(a.files->SaveTopicRecord(Order(1), false));
  ASSERT_TRUE(a.files->SaveTopicRecord(Order(2), false));
  ASSERT_TRUE(a.files->ReadTopicFile(a.LoginRecord()));
  ASSERT_TRUE(a.files->SaveTopicRecord(Order(3), false));  // ahead of the queued login record
  a.host.RunFlow(*a.files);
  a.files->CloseTopicFile(false);  // as a reconnect does; also writes what is buffered
  a.files->CloseTopicFile(true);
  const std::vector<int> first = {kFnLogin, 16002, 16002, 16002};
  EXPECT_EQ(Stored(dir_.path(), a.files->PrivateBaseName()), first);
  // Nothing went to the instrument cache but login records.
  for (int fn : Stored(dir_.path(), a.files->InstrumentBaseName())) EXPECT_EQ(fn, kFnLogin);

  // What arrives while the flow is closed waits for the next login's topic
  // step to open it again.
  ASSERT_TRUE(a.files->SaveTopicRecord(Order(4), false));
  a.host.queues.clear();
  a.Login();
  EXPECT_EQ(Texts(a.host.queues[5]), (std::vector<std::string>{"1", "2", "3"}));
  const std::vector<int> second = {kFnLogin, 16002, 16002, 16002, 16002, kFnLogin};
  a.files->CloseTopicFile(false);
  EXPECT_EQ(Stored(dir_.path(), a.files->PrivateBaseName()), second);
}

TEST_F(TopicFilesTest, NoPasswordReachesEitherFile) {
  // The second login's answer heads the files as a login answer does.
  for (int function : {kFnLogin, kFnExtLogin}) {
    SCOPED_TRACE(function);
    const std::string dir = dir_.path() + "/" + std::to_string(function);
    ASSERT_TRUE(qz::platform::FilesMakeDirectories(dir));
    {
      Instance a(dir, 1);
      a.Login(function);
      a.files->SaveTopicRecord(Order(1), false);
      a.files->CloseTopicFile(false);  // writes what is buffered
      a.files->CloseTopicFile(true);
      EXPECT_EQ(Stored(dir, a.files->PrivateBaseName()), (std::vector<int>{function, 16002}));
      for (int fn : Stored(dir, a.files->InstrumentBaseName())) EXPECT_EQ(fn, function);
    }
    std::vector<qz::platform::FilesEntry> entries;
    ASSERT_TRUE(qz::platform::FilesListDirectory(dir + "/QZFlow", &entries));
    int dataFiles = 0;
    for (const auto& e : entries) {
      std::ifstream in(dir + "/QZFlow/" + e.name, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (bytes.find("lt-1") != std::string::npos) ++dataFiles;
      EXPECT_EQ(bytes.find(kPassword), std::string::npos) << e.name;
      EXPECT_EQ(bytes.find(kOneTimePassword), std::string::npos) << e.name;
    }
    EXPECT_EQ(dataFiles, 2);  // the private flow and the instrument cache both hold the login record
  }
}

TEST_F(TopicFilesTest, InstrumentCacheIsReadBackOnlyWhileItQualifies) {
  {
    Instance a(dir_.path(), 1);
    a.Login();
    for (int i = 0; i < 12; ++i) {
      a.files->SaveTopicRecord(TopicRecord(kFnInstrumentChanges, {{0, "A"}, {4, "IF" + std::to_string(i)}}), true);
    }
  }
  {
    Instance b(dir_.path(), 2);
    EXPECT_EQ(b.files->ReadInsTopicFile(b.LoginRecord()), InsCacheRead::kReused);
    ASSERT_EQ(b.host.loaded.size(), 12u);
    EXPECT_EQ(Texts(b.host.loaded).front(), "IF0");
    EXPECT_EQ(b.host.loaded.back().RequestID, kPushFromFlowFile);
    EXPECT_EQ(b.host.loaded.back().InstanceNo, 2);
  }
  const struct {
    const char* name;
    const char* tradingDay;
    const char* tag;
    int number;
  } misses[] = {{"25 days later", "20270122", "srv-A", 3}, {"other server", "20261228", "srv-B", 3}};
  for (const auto& m : misses) {
    SCOPED_TRACE(m.name);
    Instance c(dir_.path(), 3);
    c.host.values.TradingDay = m.tradingDay;
    c.host.values.InsCacheTag = m.tag;
    c.host.values.InsCacheNo = m.number;
    c.files->ReadInsTopicFile(c.LoginRecord());
    EXPECT_TRUE(c.host.loaded.empty());
  }
}

TEST_F(TopicFilesTest, CacheHeldElsewhereIsLeftAloneAndInstrumentsComeFromTheBackOffice) {
  Instance a(dir_.path(), 1);
  a.Login();
  ASSERT_TRUE(a.files->InstrumentReady());
  const std::string cacheBase = a.files->InstrumentBaseName();
  // Another instance on the same flow path, and then a lock taken by
  // someone else (another process takes the same lock file).
  Instance b(dir_.path(), 2);
  EXPECT_EQ(b.files->ReadInsTopicFile(b.LoginRecord()), InsCacheRead::kLocked);
  b.host.RunFlow(*b.files);
  EXPECT_FALSE(b.files->InstrumentReady());
  EXPECT_FALSE(b.files->OpenTopicFile(CIndexFileQueue::kAppend, false, true));
  EXPECT_TRUE(b.files->SaveTopicRecord(TopicRecord(kFnInstrumentChanges, {{4, "from-b"}}), true));
  a.files.reset();  // releases the cache
  const std::vector<int> kept = Stored(dir_.path(), cacheBase);
  ASSERT_FALSE(kept.empty());
  for (int fn : kept) EXPECT_EQ(fn, kFnLogin);  // b wrote nothing into it

  qz::platform::FilesNamedLock other(dir_.path() + "/QZFlow/" + FileName(cacheBase) + ".lock");
  ASSERT_EQ(other.TryLock(), 1);
  Instance c(dir_.path(), 3);
  EXPECT_EQ(c.files->ReadInsTopicFile(c.LoginRecord()), InsCacheRead::kLocked);
  other.Unlock();
  EXPECT_EQ(c.files->ReadInsTopicFile(c.LoginRecord()), InsCacheRead::kReused);
}

// Two processes number their instances alike: the same user's instance 1
// of both names the same private flow. Only the first one writes it.
TEST_F(TopicFilesTest, PrivateFlowHeldElsewhereIsNeitherReplayedNorWritten) {
  Instance a(dir_.path(), 1);
  a.Login();
  ASSERT_TRUE(a.files->SaveTopicRecord(Order(1), false));
  const std::string base = a.files->PrivateBaseName();
  // What another process would take: the lock file beside the flow.
  qz::platform::FilesNamedLock probe(base + ".lock");
  EXPECT_EQ(probe.TryLock(), 0) << "the flow's lock file is held while it is in use";

  Instance b(dir_.path(), 1);
  b.files->ReadInsTopicFile(b.LoginRecord());
  b.host.RunFlow(*b.files);
  EXPECT_TRUE(b.files->ReadTopicFile(b.LoginRecord())) << "the login goes on without a private flow";
  EXPECT_FALSE(b.files->PrivateReady());
  EXPECT_TRUE(b.host.queues[5].empty()) << "nothing is replayed";
  EXPECT_FALSE(b.host.queues[1].empty()) << "the catch-up queries still go out";
  b.host.RunFlow(*b.files);
  EXPECT_TRUE(b.files->SaveTopicRecord(Order(100), false));
  EXPECT_FALSE(b.files->OpenTopicFile(CIndexFileQueue::kAppend, false, false));

  ASSERT_TRUE(a.files->SaveTopicRecord(Order(2), false));
  a.files.reset();  // closes the flow and lets its lock go
  EXPECT_EQ(Stored(dir_.path(), base), (std::vector<int>{kFnLogin, 16002, 16002}));

  // Once it is free the next login takes it: what the first one saved is
  // replayed, nothing of the refused session is in it.
  b.host.queues.clear();
  b.Login();
  EXPECT_EQ(Texts(b.host.queues[5]), (std::vector<std::string>{"1", "2"}));
}

TEST_F(TopicFilesTest, CacheKeepsItsNameForTheSessionAndReopensBeforeTheNextSave) {
  Instance a(dir_.path(), 1);
  a.Login();
  const std::string base = a.files->InstrumentBaseName();
  // The login's synchronisation changes a value the name is made of; the
  // instrument query answer then reopens the cache.
  a.host.values.SequencedPush = 1;
  a.files->CloseTopicFile(true);
  ASSERT_TRUE(a.files->SaveTopicRecord(TopicRecord(kFnInstrumentChanges, {{4, "IF1"}}), true));
  ASSERT_TRUE(a.files->OpenTopicFile(CIndexFileQueue::kAppend, false, true));
  EXPECT_EQ(a.files->InstrumentBaseName(), base);
  a.files->CloseTopicFile(true);
  const std::vector<int> stored = Stored(dir_.path(), base);
  ASSERT_FALSE(stored.empty());
  EXPECT_EQ(stored.back(), kFnInstrumentChanges);  // the row saved while it was closed
}

TEST_F(TopicFilesTest, AnyUserIdGivesAFlowInsideTheFlowFolder) {
  for (const char* user : {"../x", "/", "a/../../b", "123456789012345"}) {
    SCOPED_TRACE(user);
    ScratchDir dir;
    Instance a(dir.path(), 1);
    a.host.values.UserID = user;
    a.Login();
    ASSERT_TRUE(a.files->SaveTopicRecord(Order(1), false));
    const std::string base = a.files->PrivateBaseName();
    a.files.reset();
    const char sep = qz::platform::kFilesSeparator;
    EXPECT_EQ(base.substr(0, dir.path().size() + 8), dir.path() + sep + "QZFlow" + sep);
    EXPECT_EQ(base.find_first_of("/\\", dir.path().size() + 8), std::string::npos) << base;
    EXPECT_EQ(Stored(dir.path(), base), (std::vector<int>{kFnLogin, 16002}));
  }
}

TEST_F(TopicFilesTest, FlowThreadSavingDuringTheLoginStepsLosesNothingAndKeepsOrder) {
  Instance a(dir_.path(), 1);
  constexpr int kRecords = 300;
  std::thread flow([&a] {
    for (int i = 0; i < kRecords; ++i) a.files->SaveTopicRecord(Order(i), false);
  });
  a.Login();
  flow.join();
  const std::string base = a.files->PrivateBaseName();
  a.files.reset();
  Instance b(dir_.path(), 1);
  b.Login();
  std::vector<std::string> expected;
  for (int i = 0; i < kRecords; ++i) expected.push_back(std::to_string(i));
  EXPECT_EQ(Texts(b.host.queues[5]), expected);
  EXPECT_EQ(Stored(dir_.path(), base).front(), kFnLogin);
}

// The flow thread may come to queue 6 only after both login steps ran.
// The private flow then still holds one login answer per login, first and
// after what was replayed, and the cache begins with it.
TEST_F(TopicFilesTest, FlowThreadLateForTheLoginStepsSavesEachLoginAnswerOnce) {
  std::string base;
  std::string cache;
  {
    Instance a(dir_.path(), 1);
    a.files->ReadInsTopicFile(a.LoginRecord());
    ASSERT_TRUE(a.files->ReadTopicFile(a.LoginRecord()));
    a.host.RunFlow(*a.files);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(a.files->SaveTopicRecord(Order(i), false));
    base = a.files->PrivateBaseName();
    cache = a.files->InstrumentBaseName();
  }
  EXPECT_EQ(Stored(dir_.path(), base), (std::vector<int>{kFnLogin, 16002, 16002, 16002}));
  ASSERT_FALSE(Stored(dir_.path(), cache).empty());
  EXPECT_EQ(Stored(dir_.path(), cache).front(), kFnLogin);

  Instance b(dir_.path(), 1);  // the same day: the flow is replayed
  b.files->ReadInsTopicFile(b.LoginRecord());
  ASSERT_TRUE(b.files->ReadTopicFile(b.LoginRecord()));
  b.host.RunFlow(*b.files);
  EXPECT_EQ(Texts(b.host.queues[5]), (std::vector<std::string>{"0", "1", "2"}));
  b.files.reset();
  EXPECT_EQ(Stored(dir_.path(), base), (std::vector<int>{kFnLogin, 16002, 16002, 16002, kFnLogin}));
}

// Logout and login again on one instance while records the program has
// already seen still wait on queue 6: the re-login waits for them to be
// saved, so the replay brings them back.
TEST_F(TopicFilesTest, ReloginReplaysRecordsStillQueuedForSavingWhenItBegan) {
  Instance a(dir_.path(), 1);
  a.Login();
  for (int i = 0; i < 3; ++i) a.host.queues[6].push_back(Order(i));
  a.host.flowFiles = a.files.get();
  a.host.queues[5].clear();
  a.Login();
  EXPECT_EQ(Texts(a.host.queues[5]), (std::vector<std::string>{"0", "1", "2"}));
}

}  // namespace
