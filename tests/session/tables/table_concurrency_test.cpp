// Concurrent adds of one key leave exactly one indexed record.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "session/tables/order_tables.h"
#include "table_test_util.h"

namespace {

// Races eight threads that add one order key to a fresh table, then compares lookup by key with
// lookup by position. OrderRef, FrontID and SessionID are the same in each thread, while
// VolumeTraded differs and marks whose record was stored.
TEST(TableConcurrency, AddOrUpdateOfOneKeyFromManyThreadsKeepsOneRecord) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 100;
  for (int round = 0; round < kRounds; ++round) {
    COrderTable table;
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&table, &ready, t] {
        auto r = Zeroed<CVarneObluOrderField>();
        SetText(r.OrderRef, "1");
        r.FrontID = 1;
        r.SessionID = 2;
        r.VolumeTraded = t;
        ready.fetch_add(1);
        while (ready.load() < kThreads) std::this_thread::yield();  // start together
        EXPECT_TRUE(table.AddOrUpdate(r));
      });
    }
    // Joining first means that the checks below read a table nobody is changing.
    for (auto& th : threads) th.join();
    ASSERT_EQ(table.Count(), 1u) << "round " << round;
    auto probe = Zeroed<CVarneObluOrderField>();
    SetText(probe.OrderRef, "1");
    probe.FrontID = 1;
    probe.SessionID = 2;
    const auto found = Found(table, probe);
    ASSERT_TRUE(found);
    const auto first = At<CVarneObluOrderField>(table, 0);
    ASSERT_TRUE(first);
    // Compares whole records, so a lookup that led to another thread's copy would show in
    // VolumeTraded.
    EXPECT_EQ(std::memcmp(&*found, &*first, sizeof(*found)), 0)
        << "the one stored record is the indexed one";
  }
}

}  // namespace
