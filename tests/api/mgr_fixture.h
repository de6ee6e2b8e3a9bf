// A manager over the fake library, with a flow folder of its own.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "api/trader_api_mgr.h"
#include "runtime/platform/files.h"
#include "tests/api/fake_comm.h"

// A manager whose worker threads a test can leave out or replace.
class TestMgr : public CTraderApiMgr {
 public:
  TestMgr() : CTraderApiMgr(FakeComm::Channel()) {}
  ~TestMgr() override = default;

  std::set<int> leaveOut;          // worker indices not started
  bool failNextInstance = false;   // the next MakeInstance gives null
  // Replaces worker `index` when set.
  std::function<std::unique_ptr<CTraderWorkerThread>(int)> makeWorker;

 protected:
  std::unique_ptr<CTraderWorkerThread> MakeWorker(int index) override {
    if (leaveOut.count(index) != 0) return nullptr;
    if (makeWorker) {
      auto worker = makeWorker(index);
      if (worker != nullptr) return worker;
    }
    return CTraderApiMgr::MakeWorker(index);
  }
  std::shared_ptr<CTraderApiImpl> MakeInstance(const SQZFSessionField& session,
                                               const char* flowPath) override {
    if (failNextInstance) {
      failNextInstance = false;
      return nullptr;
    }
    return CTraderApiMgr::MakeInstance(session, flowPath);
  }
};

class MgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeComm::Reset();
    dir_ = qz::platform::FilesMakeTempDirectory("qzmgr");
    ASSERT_FALSE(dir_.empty());
    mgr_ = std::make_unique<TestMgr>();
  }
  void TearDown() override {
    mgr_.reset();
    std::filesystem::remove_all(dir_);
  }
  CTraderApiImpl* Create() { return mgr_->CreateTraderApi(dir_.c_str()); }

  std::string dir_;
  std::unique_ptr<TestMgr> mgr_;
};
