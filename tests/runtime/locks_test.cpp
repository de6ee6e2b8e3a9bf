#include "runtime/locks.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// A counter bumped by several threads under the lock; any lost update or a
// data race (under TSan) shows that the lock does not exclude.
template <typename Lockable, typename Guard>
void ExpectExclusion() {
  Lockable lock;
  long counter = 0;
  auto work = [&] {
    for (int i = 0; i < 20000; ++i) {
      Guard g(lock);
      ++counter;
    }
  };
  std::thread a(work), b(work), c(work);
  a.join();
  b.join();
  c.join();
  EXPECT_EQ(counter, 60000);
}

TEST(Locks, MutexAndSectionExcludeOtherThreads) {
  ExpectExclusion<CMUTEX, CPMUTEX>();
  ExpectExclusion<CSectionLock, CSectionGuard>();
}

TEST(Locks, HolderMayLockAgain) {
  CMUTEX m;
  CSectionLock s;
  {
    CPMUTEX outer(m);
    CPMUTEX inner(&m);
    CSectionGuard g1(s);
    CSectionGuard g2(&s);
  }
  // Released as often as taken: another thread gets both at once.
  std::thread t([&] {
    CPMUTEX p(m);
    CSectionGuard g(s);
  });
  t.join();
}

TEST(Locks, MutexEventKeepsSignalMadeBeforeWait) {
  CMutexEvent ev;
  ev.Signal();
  ev.Lock();
  ev.Wait();  // would hang if the early Signal had been lost
  ev.Unlock();
}

TEST(Locks, MutexEventHandShake) {
  CMutexEvent ev;
  bool ready = false;  // guarded by ev's mutex
  std::thread worker([&] {
    CPMUTEX hold(ev);
    ready = true;
    ev.Signal();
  });
  ev.Lock();
  while (!ready) ev.Wait();  // Wait releases the mutex so the worker gets in
  ev.Unlock();
  worker.join();
}

}  // namespace
