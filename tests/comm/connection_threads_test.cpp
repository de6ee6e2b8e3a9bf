// Several threads at once: requests on several connections from several
// threads, and a close while the receive thread delivers pushes. Run under
// ThreadSanitizer as well.
#include <atomic>
#include <string>
#include <vector>

#include "comm/line_fields.h"
#include "runtime/platform/thread.h"
#include "tests/comm/connection_fixture.h"

namespace conntest {
namespace {

// The input of one thread and the thread itself. The failure counter belongs to the test and is
// shared by the workers, hence the atomic.
struct Worker {
  int connection = 0;
  int id = 0;
  int requests = 0;
  std::atomic<int>* failures = nullptr;
  qz::platform::Thread thread;

  static void Body(void* self) {
    auto* w = static_cast<Worker*>(self);
    char reply[8193];
    for (int i = 0; i < w->requests; ++i) {
      // The tag and the number differ for every request of the run: worker 2 sends number 2005
      // with tag "2-5" in its sixth round. Numbers of two workers would overlap only from 1000
      // requests each.
      const std::string tag = std::to_string(w->id) + "-" + std::to_string(i);
      const std::string request = "R||" + std::to_string(w->id * 1000 + i) + "|6060|9999||u1001|pw|" + tag + "|";
      const int rc = QZI_SendToServer_B2C(w->connection, 6060, request.c_str(), reply, nullptr, -2);
      // The front copies field 8 of the request into field 6 of the answer. A different tag there
      // means that this thread was given another request's answer.
      if (rc != 0 || LineField(reply, 6) != tag) w->failures->fetch_add(1);
    }
  }
};

TEST_F(ConnectionTest, ManyThreadsOnSeveralConnections) {
  simfront::Scenario scenario;
  scenario.On(6060, [](const simfront::Request& r) {
    return simfront::Answer::Raw("A|" + r.Field(1) + "|" + r.Field(2) + "|Y|0||" + r.Field(8) + "|");
  });
  Start(scenario);
  constexpr int kConnections = 3;
  constexpr int kThreads = 6;
  for (int c = 0; c < kConnections; ++c) ASSERT_EQ(0, Open(c));
  std::atomic<int> failures{0};
  // Sized once, before a thread starts: each thread keeps a pointer to its element, and growing
  // the vector would move the elements.
  std::vector<Worker> workers(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    // Six threads on three connections put two on each; threads 0 and 3, for example, share
    // connection 0.
    workers[t].connection = t % kConnections;
    workers[t].id = t + 1;
    workers[t].requests = 40;
    workers[t].failures = &failures;
    ASSERT_TRUE(workers[t].thread.Start(&Worker::Body, &workers[t], "worker"));
  }
  // Joined before the counter is read, and before the workers and the counter go out of scope.
  for (Worker& w : workers) w.thread.Join();
  EXPECT_EQ(0, failures.load());
  for (int c = 0; c < kConnections; ++c) EXPECT_EQ(kStateLoggedIn, QZI_GetConnectStatus(c));
}

struct Drainer {
  std::atomic<bool> stop{false};
  std::atomic<int> received{0};
  qz::platform::Thread thread;
  static void Body(void* self) {
    auto* d = static_cast<Drainer*>(self);
    char buffer[8193];
    // The flag is read between receives, and a receive waits 20 ms at most, so the thread ends
    // soon after stop is set.
    while (!d->stop.load()) {
      int from = 0;
      int length = 0;
      if (QZI_ReceivePushData_B2C(&from, buffer, &length, nullptr, 20) == 0) d->received.fetch_add(1);
    }
  }
};

TEST_F(ConnectionTest, CloseWhilePushesAreDelivered) {
  SInitOptionsField options = Options();
  options.PushQueueSize = -16;  // a bounded queue whose producer waits
  Start(simfront::Scenario(), options);
  ASSERT_EQ(0, Open(0));
  auto session = front_->SessionAt(0);
  ASSERT_TRUE(session);
  Drainer drainer;
  ASSERT_TRUE(drainer.thread.Start(&Drainer::Body, &drainer, "drainer"));
  for (int i = 0; i < 300; ++i) session->Push("B|1|" + std::to_string(i) + "|15002|order " + std::to_string(i) + "|");
  // The close must come after delivery has begun. Ten received pushes show that the receive thread
  // has been filling the queue.
  ASSERT_TRUE(front_->WaitUntil([&] { return drainer.received.load() >= 10; }));
  EXPECT_EQ(0, QZI_Close_B2C(0));
  EXPECT_EQ(kStateWaiting, QZI_GetConnectStatus(0));
  EXPECT_EQ(0, QZI_StopConnect_B2C(0));
  EXPECT_EQ(kStateStopped, QZI_GetConnectStatus(0));
  // The drainer runs on through the close and the stop, so the bounded queue is still being
  // emptied while they work.
  drainer.stop.store(true);
  drainer.thread.Join();
  // Only a lower bound can be checked, as the close may cut off the rest of the 300 pushes.
  EXPECT_GE(drainer.received.load(), 10);
}

}  // namespace
}  // namespace conntest
