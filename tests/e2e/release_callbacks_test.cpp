// After Release has returned no worker calls the program's callback object:
// a release made while a callback runs on a worker waits until it has
// returned, nothing queued for the instance reaches the program afterwards,
// and a release from inside a callback returns at once.
//
// A second instance stays alive throughout, so that the worker threads go
// on running after the release and would deliver whatever was left.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "QZTradeApi.h"
#include "api/trader_api_impl.h"
#include "tests/e2e/e2e_program.h"
#include "tools/simfront/login_chain_scenario.h"
#include "tools/simfront/sim_front.h"

namespace {

using namespace QuazmereAPI;
using e2e::kWaitMs;

constexpr int kQueuedAnswers = 3;  // refused inserts queued for the program at once

// A program that holds one callback until it is cued, or releases its
// instance from inside it. Any callback that arrives once the program's
// Release has returned is counted as late.
class GateSpi : public CVarneObluTraderSpi {
 public:
  enum class Act { kBlock, kRelease };
  GateSpi(const char* callback, Act act) : callback_(callback), act_(act) {}
  void SetApi(CVarneObluTraderApi* api) { api_ = api; }

  void OnFrontConnected() override { Arrive("OnFrontConnected"); }
  void OnRspOrderInsert(const CVarneObluInputOrderField*, CVarneObluRspInfoField*, int, bool) override {
    Arrive("OnRspOrderInsert");
  }

  std::promise<void> entered;            // the chosen callback has begun
  std::promise<void> cue;                // lets a held callback return
  std::promise<void> queued;             // the program has made all its requests (kRelease waits for it)
  std::atomic<bool> returned{false};     // the held callback has returned
  std::atomic<bool> releaseDone{false};  // set by the program right after Release returned
  std::atomic<bool> releasedInside{false};
  std::atomic<int> chosenCalls{0};
  std::atomic<int> lateCalls{0};

 private:
  void Arrive(const std::string& name) {
    if (releaseDone.load()) ++lateCalls;
    if (name != callback_ || chosenCalls++ != 0) return;
    entered.set_value();
    if (act_ == Act::kRelease) {
      // Not while the program is still calling the instance: its next
      // request would find it gone.
      queued.get_future().wait_for(std::chrono::milliseconds(kWaitMs));
      api_->Release();
      releasedInside = true;
      return;
    }
    cue.get_future().wait_for(std::chrono::milliseconds(kWaitMs));
    returned = true;
  }

  const std::string callback_;
  const Act act_;
  CVarneObluTraderApi* api_ = nullptr;
};

// Queues refused inserts: each is answered by OnRspOrderInsert on the
// trade-reply thread, no front needed.
void QueueRefusedInserts(CVarneObluTraderApi* api, int count) {
  for (int i = 1; i <= count; ++i) api->ReqOrderInsert(nullptr, i);
}

// Everything queued for the program before this has been handled by the
// trade-reply thread once the other instance's answer arrived (one queue,
// one consumer).
bool TradeRepliesHandled(e2e::Program& other) {
  const std::size_t before = other.spi().Calls().size();
  other.api()->ReqOrderInsert(nullptr, 99);
  return other.spi().WaitCalls(before + 1);
}

TEST(ReleaseCallbacks, ReleaseWaitsForACallbackOnAWorkerAndNothingIsCalledAfterIt) {
  for (const char* callback : {"OnRspOrderInsert", "OnFrontConnected"}) {
    SCOPED_TRACE(callback);
    simfront::Front front{simfront::LoginChainScenario().Build()};
    ASSERT_TRUE(front.Start());
    e2e::Program other;
    ASSERT_TRUE(other.ok());
    const std::string dir = e2e::MakeFlowDir();
    ASSERT_FALSE(dir.empty());
    GateSpi spi(callback, GateSpi::Act::kBlock);
    CVarneObluTraderApi* api = CVarneObluTraderApi::CreateObluTraderApi((dir + "/").c_str());
    ASSERT_NE(api, nullptr);
    api->RegisterSpi(&spi);
    CCallbackGate& gate = static_cast<CTraderApiImpl*>(api)->GetDataMgr()->GetReleaseDrain().Callbacks();

    api->RegisterFront(e2e::FrontAddress(front.Port()).c_str());
    ASSERT_EQ(api->Init(), 1);
    QueueRefusedInserts(api, kQueuedAnswers);
    ASSERT_EQ(spi.entered.get_future().wait_for(std::chrono::milliseconds(kWaitMs)), std::future_status::ready);

    // The cue comes once the release has begun (the gate is closed), while
    // the callback still holds its worker.
    std::thread cue([&] {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
      while (!gate.IsClosed() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      spi.cue.set_value();
    });
    api->Release();
    spi.releaseDone = true;
    EXPECT_TRUE(spi.returned) << "Release returned while the callback still ran";
    cue.join();

    ASSERT_TRUE(TradeRepliesHandled(other));
    EXPECT_EQ(spi.lateCalls.load(), 0) << "a callback arrived after Release returned";
    if (std::string(callback) == "OnRspOrderInsert") {
      EXPECT_EQ(spi.chosenCalls.load(), 1) << "the answers queued behind the held one are not delivered";
    }
    std::filesystem::remove_all(dir);
  }
}

TEST(ReleaseCallbacks, ReleaseInsideACallbackReturnsAndWhatFollowsIsNotDelivered) {
  e2e::Program other;
  ASSERT_TRUE(other.ok());
  const std::string dir = e2e::MakeFlowDir();
  ASSERT_FALSE(dir.empty());
  GateSpi spi("OnRspOrderInsert", GateSpi::Act::kRelease);
  CVarneObluTraderApi* api = CVarneObluTraderApi::CreateObluTraderApi((dir + "/").c_str());
  ASSERT_NE(api, nullptr);
  spi.SetApi(api);
  api->RegisterSpi(&spi);
  QueueRefusedInserts(api, kQueuedAnswers);
  spi.queued.set_value();
  ASSERT_EQ(spi.entered.get_future().wait_for(std::chrono::milliseconds(kWaitMs)), std::future_status::ready);
  ASSERT_TRUE(TradeRepliesHandled(other)) << "the trade-reply thread is stuck in the release";
  EXPECT_TRUE(spi.releasedInside);
  spi.releaseDone = true;
  ASSERT_TRUE(TradeRepliesHandled(other));
  EXPECT_EQ(spi.chosenCalls.load(), 1) << "answers queued behind the releasing one are not delivered";
  EXPECT_EQ(spi.lateCalls.load(), 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
