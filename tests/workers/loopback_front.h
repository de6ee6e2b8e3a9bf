#pragma once
// The simulated front on loopback with the trader-side wrappers started
// against it, for the tests that run loaders over a real connection.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>

#include "comm/comm_wrappers.h"
#include "runtime/api_log.h"
#include "tests/runtime/scratch_dir.h"
#include "tools/simfront/login_chain_scenario.h"
#include "tools/simfront/sim_front.h"

class LoopbackFront {
 public:
  LoopbackFront() {
    EXPECT_TRUE(ApiLog().Open(logDir_.path().c_str(), "loaders", 0, 30));
    QziSetConnectionTiming(20, 0);
    CommSetHandshake(-1, "LV1", kKey);
  }
  ~LoopbackFront() {
    CommCleanUp();
    front_.reset();
    ApiLog().Close();
  }

  // Serves the chain's scenario and starts the wrappers; false when either
  // could not start.
  bool Start(const simfront::LoginChainScenario& chain) {
    simfront::Scenario scenario = chain.Build();
    scenario.InitialKey(kKey);
    front_ = std::make_unique<simfront::Front>(std::move(scenario));
    return front_->Start() && CommInit(1, &IgnoreStatus) == 0;
  }
  simfront::Front& Front() { return *front_; }

 private:
  static void IgnoreStatus(int, int, int) {}
  static constexpr std::uint8_t kKey[24] = {0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87, 0x98,
                                            0xA9, 0xBA, 0xCB, 0xDC, 0xED, 0xFE, 0x0F, 0x10,
                                            0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87, 0x98};
  ScratchDir logDir_;
  std::unique_ptr<simfront::Front> front_;
};
