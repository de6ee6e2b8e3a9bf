/*
 * Checks the bare ring buffer first and then the queue with timed Push and Pop. Records carry a
 * producer number and a sequence number, so a lost, doubled or reordered one shows up as a wrong
 * sequence on the way out. Most tests use one thread and a time-out of 0, which makes full and
 * empty exact states; the last runs two producers against one consumer.
 */
#include "runtime/ring_queue.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <thread>

#include "runtime/platform/clock.h"

namespace {

struct Record {
  std::uint32_t producer;
  std::uint32_t seq;
  char payload[56];
};

// The first payload byte repeats the low byte of seq, so the consumer can notice a record whose
// parts do not belong together.
Record Make(std::uint32_t producer, std::uint32_t seq) {
  Record r{};
  r.producer = producer;
  r.seq = seq;
  r.payload[0] = static_cast<char>(seq);
  return r;
}

TEST(RingQueue, CapacityRule) {
  struct Case {
    int requested;
    int capacity;
  };
  // The positive cases fit one rule: add a quarter, drop the fraction, round up to a power of two.
  // 819 gives 1023 and so 1024; 820 gives 1025 and so 2048; 1639 gives exactly 2048. Zero and
  // negative requests get 1024, and the top is 2^30.
  for (const Case c : {Case{0, 1024}, Case{-7, 1024}, Case{819, 1024}, Case{820, 2048}, Case{900, 2048},
                       Case{1000, 2048}, Case{1639, 2048}, Case{1640, 4096}, Case{INT_MAX, 1 << 30}}) {
    EXPECT_EQ(CCircularBuffer<Record>::RoundCapacity(c.requested), c.capacity) << "requested " << c.requested;
  }
}

TEST(RingQueue, CircularBufferHoldsCapacityMinusOneAndWrapsInOrder) {
  CCircularBuffer<Record> ring(0);
  ASSERT_TRUE(ring.HasStorage());
  std::uint32_t next = 0, expected = 0;
  Record out{};
  // Fill, drain half, refill: indices wrap around the end several times.
  for (int round = 0; round < 5; ++round) {
    while (ring.Put(Make(0, next))) ++next;
    // 600 out of 1023 leaves 423 inside, so the next fill adds exactly 600 and crosses the end of
    // the array.
    for (int i = 0; i < 600; ++i) {
      ASSERT_TRUE(ring.Take(out));
      ASSERT_EQ(out.seq, expected++);
    }
  }
  while (ring.Take(out)) ASSERT_EQ(out.seq, expected++);
  EXPECT_EQ(expected, next);
  EXPECT_EQ(next, 1023u + 4 * 600);  // the first fill holds 1023, each refill 600
}

TEST(RingQueue, TooLargeArrayIsRefusedWithoutCrash) {
  struct Big {
    char bytes[8192];
  };
  CCircularBuffer<Big> ring(1 << 20);  // 2^21 records x 8 KiB > 4 GiB - 1
  EXPECT_FALSE(ring.HasStorage());
  Big b{};
  EXPECT_FALSE(ring.Put(b));
  EXPECT_FALSE(ring.Take(b));
}

TEST(RingQueue, FullQueueTimesOutThenTakesOneAfterPop) {
  CEventRingQueue<Record> q(0);
  for (std::uint32_t i = 0; i < 1023; ++i) ASSERT_TRUE(q.Push(Make(0, i), 0)) << i;

  const std::uint64_t start = qz::platform::MonotonicMs();
  EXPECT_FALSE(q.Push(Make(0, 9999), 100));
  EXPECT_GE(qz::platform::MonotonicMs() - start, 100u);
  EXPECT_FALSE(q.Push(Make(0, 9999), 0));

  Record out{};
  ASSERT_TRUE(q.Pop(out, 0));
  EXPECT_EQ(out.seq, 0u);
  // The one freed slot takes record 1023, which must come out last, after 1 to 1022.
  EXPECT_TRUE(q.Push(Make(0, 1023), 0));
  for (std::uint32_t i = 1; i <= 1023; ++i) {
    ASSERT_TRUE(q.Pop(out, 0));
    ASSERT_EQ(out.seq, i);  // the refused records never entered
  }
  EXPECT_FALSE(q.Pop(out, 0));
}

TEST(RingQueue, RequestedSize900Gives2047Slots) {
  CEventRingQueue<Record> q(900);
  EXPECT_EQ(q.GetCapacity(), 2048);
  for (std::uint32_t i = 0; i < 2047; ++i) ASSERT_TRUE(q.Push(Make(0, i), 0)) << i;
  EXPECT_FALSE(q.Push(Make(0, 2047), 0));
}

TEST(RingQueue, QueueBeyondSemaphoreMaximumStillWorks) {
  // Capacity 65536, but the semaphores count at most 32767: the queue takes
  // that many records rather than refusing everything.
  CEventRingQueue<Record> q(40000);
  // 40000 and a quarter is 50000, rounded up to 65536.
  EXPECT_EQ(q.GetCapacity(), 65536);
  for (std::uint32_t i = 0; i < 32767; ++i) ASSERT_TRUE(q.Push(Make(0, i), 0)) << i;
  EXPECT_FALSE(q.Push(Make(0, 32767), 0));
  Record out{};
  ASSERT_TRUE(q.Pop(out, 0));
  EXPECT_EQ(out.seq, 0u);
  EXPECT_TRUE(q.Push(Make(0, 32767), 0));
}

TEST(RingQueue, EmptyPopTimesOutAndLeavesRecordUntouched) {
  CEventRingQueue<Record> q(0);
  // Recognisable values show whether a failed Pop writes to the caller's record.
  Record out = Make(7, 77);
  const std::uint64_t start = qz::platform::MonotonicMs();
  EXPECT_FALSE(q.Pop(out, 100));
  EXPECT_GE(qz::platform::MonotonicMs() - start, 100u);
  EXPECT_EQ(out.seq, 77u);
  EXPECT_EQ(out.producer, 7u);
}

TEST(RingQueue, NegativeTimeoutFailsAtOnceAndChangesNothing) {
  CEventRingQueue<Record> q(0);
  // The queue has room here, and holds a record at the Pop below, so both calls fail because of
  // the negative time-out alone.
  EXPECT_FALSE(q.Push(Make(0, 1), -1));
  ASSERT_TRUE(q.Push(Make(0, 2), 0));
  Record out{};
  EXPECT_FALSE(q.Pop(out, -1));
  ASSERT_TRUE(q.Pop(out, 0));
  EXPECT_EQ(out.seq, 2u);
}

TEST(RingQueue, ProducersAndConsumerKeepOrderAcrossWrapAround) {
  constexpr std::uint32_t kPerProducer = 20000;  // many times the capacity
  CEventRingQueue<Record> q(0);
  auto produce = [&](std::uint32_t id) {
    for (std::uint32_t i = 0; i < kPerProducer;) {
      // i moves on only after a successful Push, so each producer's sequence has no gaps.
      if (q.Push(Make(id, i), 50)) ++i;  // a time-out only means "full": retry
    }
  };
  std::thread p0(produce, 0), p1(produce, 1);
  std::uint32_t next[2] = {0, 0};
  Record out{};
  for (std::uint32_t got = 0; got < 2 * kPerProducer;) {
    if (!q.Pop(out, 50)) continue;
    // Must come before the next line, which uses producer as an index.
    ASSERT_LT(out.producer, 2u);
    // The two producers interleave freely, so order is checked for each one separately.
    ASSERT_EQ(out.seq, next[out.producer]) << "producer " << out.producer;
    ASSERT_EQ(out.payload[0], static_cast<char>(out.seq));
    ++next[out.producer];
    ++got;
  }
  p0.join();
  p1.join();
  EXPECT_FALSE(q.Pop(out, 0));
}

}  // namespace
