// Concurrent adds of one key leave exactly one indexed record.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "session/exchange_table.h"
#include "table_test_util.h"

namespace {

// Races eight threads that add the same key to a fresh table and checks that one record remains.
// Each thread stores its own number in MarketCode, so the records differ while ExchangeNo stays
// "1".
TEST(TableConcurrency, AddOrUpdateOfOneKeyFromManyThreadsKeepsOneRecord) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 100;
  for (int round = 0; round < kRounds; ++round) {
    CExchangeInfoTable table;
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&table, &ready, t] {
        auto r = Zeroed<SQZFExchangeInfoField>();
        SetText(r.ExchangeNo, "1");
        SetText(r.MarketCode, std::to_string(t).c_str());
        ready.fetch_add(1);
        while (ready.load() < kThreads) std::this_thread::yield();  // start together
        EXPECT_TRUE(table.AddOrUpdate(r));
      });
    }
    // The threads hold references to table and ready, so they must finish before the round's
    // locals go away.
    for (auto& th : threads) th.join();
    ASSERT_EQ(table.Count(), 1u) << "round " << round;
    auto probe = Zeroed<SQZFExchangeInfoField>();
    SetText(probe.ExchangeNo, "1");
    // Lookup by key and by position must agree.
    EXPECT_EQ(table.Find(probe), table.At(0));
  }
}

}  // namespace
