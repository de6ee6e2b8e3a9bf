// Lifecycle under threads: concurrent creation and release, release from
// inside a worker thread, the process's manager and the exported statics.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "QZTradeApi.h"
#include "runtime/api_log.h"
#include "runtime/platform/files.h"
#include "tests/api/mgr_fixture.h"
#include "workers/threads/rtn_thread.h"

namespace {

// An upper limit only. A passing run goes on as soon as the future is ready.
constexpr auto kSafetyNet = std::chrono::seconds(30);

// Six threads of eight rounds create 48 instances. The count of live instances may fall to zero at
// any point in between, so start-up and shut-down race with creation.
TEST_F(MgrTest, ConcurrentCreateAndRelease) {
  std::mutex mutex;
  std::set<int> numbers;
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&] {
      for (int round = 0; round < 8; ++round) {
        CTraderApiImpl* api = Create();
        // Inside a thread's lambda a failed ASSERT returns from that lambda only, and the other
        // threads carry on.
        ASSERT_NE(api, nullptr);
        const int number = api->GetInstanceNo();
        {
          // Guards the set and nothing else. Holding it across Create or Release would put the
          // calls in line and defeat the test.
          std::lock_guard<std::mutex> hold(mutex);
          EXPECT_TRUE(numbers.insert(number).second) << "number " << number << " given twice";
        }
        // The temporary shared_ptr ends with this statement, so it does not keep the instance
        // alive past the Release below.
        EXPECT_EQ(mgr_->FindApiByIndex(number).get(), api);
        EXPECT_TRUE(mgr_->IsRunning()) << "an instance is alive, so are the threads";
        api->Release();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mgr_->InstanceCount(), 0u);
  EXPECT_FALSE(mgr_->IsRunning());
  EXPECT_EQ(mgr_->LiveThreadCount(), 0);
  // How often the library starts depends on timing, so only the balance of starts and clean-ups
  // can be checked.
  EXPECT_EQ(FakeComm::initCalls.load(), FakeComm::cleanUpCalls.load());
  // 6 times 8: every creation succeeded and got a number of its own.
  EXPECT_EQ(numbers.size(), 48u);
}

// A push thread whose handler releases the record's instance, as a program's
// callback may do.
class ReleasingPushThread : public CTraderRtnThread {
 public:
  ReleasingPushThread(CTraderApiMgr* mgr, std::promise<int>* done)
      : CTraderRtnThread(mgr), mgr_(mgr), done_(done) {}

 protected:
  void Handle(SQZFMsgField& record) override {
    // This local reference keeps the instance alive after Release below. Without it the last line
    // of this handler could read a destroyed object.
    std::shared_ptr<CTraderApiImpl> api = mgr_->FindApiByIndex(record.InstanceNo);
    if (api == nullptr) return;
    QuazmereAPI::CVarneObluTraderApi* program = api.get();
    program->Release();
    // Still ours: the table let go, the worker did not.
    done_->set_value(api->GetInstanceNo());
  }

 private:
  // Both pointers are borrowed and must outlive the thread.
  CTraderApiMgr* const mgr_;
  std::promise<int>* const done_;
};

class ReleaseInWorkerTest : public MgrTest {
 protected:
  void SetUp() override {
    MgrTest::SetUp();
    // Replaces worker 6 alone. Null for the other indexes leaves them to the manager, which still
    // runs all eight threads. The hook has to be set before the first Create, since that starts
    // the threads.
    mgr_->makeWorker = [this](int index) -> std::unique_ptr<CTraderWorkerThread> {
      if (index != 6) return nullptr;
      return std::make_unique<ReleasingPushThread>(mgr_.get(), &done_);
    };
  }
  // Stands in for a server push: the record carries just an instance number, which is all Handle
  // reads.
  void Trigger(int instanceNo) {
    SQZFMsgField record;
    std::memset(&record, 0, sizeof(record));
    record.InstanceNo = instanceNo;
    ASSERT_TRUE(mgr_->GetQueue(kQueuePush)->Push(record, 0));
  }
  std::promise<int> done_;
};

TEST_F(ReleaseInWorkerTest, LastInstanceReleasedInsideACallback) {
  CTraderApiImpl* api = Create();
  ASSERT_NE(api, nullptr);
  std::future<int> released = done_.get_future();
  Trigger(api->GetInstanceNo());
  // The promise is set after Release returns, so from here on the effects of the shut-down can be
  // checked.
  ASSERT_EQ(released.wait_for(kSafetyNet), std::future_status::ready) << "release deadlocked";
  EXPECT_EQ(released.get(), 1);
  EXPECT_EQ(mgr_->InstanceCount(), 0u);
  EXPECT_FALSE(mgr_->IsRunning());
  EXPECT_EQ(FakeComm::cleanUpCalls, 1);
  EXPECT_EQ(ApiLog().FileNumber(), -1);

  // The releasing thread ends by itself once its handler returns.
  auto joined = std::async(std::launch::async, [this] { mgr_->JoinRetiredThreads(); });
  // The releasing thread cannot join itself, so it is joined from outside, on a helper thread that
  // lets the wait have a limit.
  ASSERT_EQ(joined.wait_for(kSafetyNet), std::future_status::ready);
  EXPECT_EQ(mgr_->LiveThreadCount(), 0);

  // And everything starts again.
  mgr_->makeWorker = nullptr;
  CTraderApiImpl* again = Create();
  ASSERT_NE(again, nullptr);
  // The number goes on from 1 even though everything was shut down in between.
  EXPECT_EQ(again->GetInstanceNo(), 2);
  EXPECT_EQ(mgr_->LiveThreadCount(), 8);
}

// The same release inside the push thread, but with a second instance alive: nothing may stop, not
// even the thread that made the call.
TEST_F(ReleaseInWorkerTest, OtherInstancesKeepTheThreads) {
  CTraderApiImpl* keep = Create();
  CTraderApiImpl* gone = Create();
  ASSERT_NE(gone, nullptr);
  std::future<int> released = done_.get_future();
  Trigger(gone->GetInstanceNo());
  ASSERT_EQ(released.wait_for(kSafetyNet), std::future_status::ready);
  EXPECT_EQ(mgr_->InstanceCount(), 1u);
  EXPECT_TRUE(mgr_->IsRunning());
  EXPECT_EQ(mgr_->LiveThreadCount(), 8);
  EXPECT_EQ(mgr_->FindApiByIndex(keep->GetInstanceNo()).get(), keep);
}

TEST(ProcessManager, VersionOpensNothingAndTheManagerIsMadeOnce) {
  std::vector<std::thread> threads;
  std::vector<CTraderApiMgr*> seen(8, nullptr);
  for (int t = 0; t < 8; ++t) {
    // Each thread writes its own slot of a vector that never grows, so no lock is needed.
    threads.emplace_back([&seen, t] { seen[static_cast<std::size_t>(t)] = CTraderApiMgr::GetInstance(); });
  }
  for (auto& thread : threads) thread.join();
  for (CTraderApiMgr* mgr : seen) EXPECT_EQ(mgr, seen[0]);

  EXPECT_STREQ(QuazmereAPI::CVarneObluTraderApi::GetApiVersion(), "2.4.10331.0");
  EXPECT_EQ(QuazmereAPI::CVarneObluTraderApi::GetApiVersion(), seen[0]->GetVersion());
  EXPECT_FALSE(seen[0]->IsRunning());
  EXPECT_EQ(seen[0]->LiveThreadCount(), 0);
  EXPECT_EQ(ApiLog().FileNumber(), -1);
}

// Uses the exported entry points and the process's manager instead of the fixture's, so the
// library is not the fake one.
TEST(ProcessManager, ExportedFactoryOverTheRealLibrary) {
  const std::string dir = qz::platform::FilesMakeTempDirectory("qzfactory");
  ASSERT_FALSE(dir.empty());
  CTraderApiMgr* mgr = CTraderApiMgr::GetInstance();
  QuazmereAPI::CVarneObluTraderApi* api = QuazmereAPI::CVarneObluTraderApi::CreateObluTraderApi(dir.c_str());
  ASSERT_NE(api, nullptr);
  EXPECT_TRUE(mgr->IsRunning());
  EXPECT_EQ(mgr->LiveThreadCount(), 8);
  EXPECT_GE(ApiLog().FileNumber(), 0);
  EXPECT_EQ(api->Init(), 1) << "the connect record is queued";
  api->Release();
  EXPECT_FALSE(mgr->IsRunning());
  EXPECT_EQ(mgr->LiveThreadCount(), 0);
  EXPECT_EQ(ApiLog().FileNumber(), -1);
  // Deleted only after the release has closed the log, as an open file can block deletion on some
  // platforms.
  std::filesystem::remove_all(dir);
}

}  // namespace
