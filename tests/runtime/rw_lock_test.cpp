#include "runtime/rw_lock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "runtime/locks.h"

namespace {

// Yields until cond holds; the long limit is only a safety net.
template <typename Cond>
bool Eventually(Cond cond) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST(RWLock, ReadersShare) {
  CRWLock lock;
  lock.ReadLock();
  std::thread other([&] {
    lock.ReadLock();  // would block forever if readers excluded each other
    lock.Unlock();
  });
  other.join();
  lock.Unlock();
}

TEST(RWLock, WriterExcludesReadersAndWriters) {
  CRWLock lock;
  long value = 0;
  auto writer = [&] {
    for (int i = 0; i < 5000; ++i) {
      lock.WriteLock();
      ++value;
      lock.Unlock();
    }
  };
  auto reader = [&] {
    for (int i = 0; i < 5000; ++i) {
      lock.ReadLock();
      volatile long seen = value;  // a race here is reported by TSan
      (void)seen;
      lock.Unlock();
    }
  };
  std::thread w1(writer), w2(writer), r1(reader), r2(reader);
  w1.join();
  w2.join();
  r1.join();
  r2.join();
  EXPECT_EQ(value, 10000);
}

TEST(RWLock, WaitingWriterGoesBeforeLaterReader) {
  CRWLock lock;
  std::mutex orderMutex;
  std::string order;  // guarded by orderMutex
  auto note = [&](char who) {
    std::lock_guard<std::mutex> g(orderMutex);
    order += who;
  };

  lock.ReadLock();  // the first reader is inside
  std::thread writer([&] {
    lock.WriteLock();
    note('W');
    lock.Unlock();
  });
  ASSERT_TRUE(Eventually([&] { return lock.GetWaitingWriters() == 1; }));
  std::thread laterReader([&] {
    lock.ReadLock();
    note('R');
    lock.Unlock();
  });
  {
    std::lock_guard<std::mutex> g(orderMutex);
    EXPECT_EQ(order, "");  // nobody got past the first reader
  }
  lock.Unlock();
  writer.join();
  laterReader.join();
  EXPECT_EQ(order, "WR");
}

}  // namespace
