// Connections on several threads pack and unpack at once: each keeps its own
// keys and DES schedules, compression works on each thread's own memory, and
// nothing is shared between them (ThreadSanitizer checks the claim).
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "comm/package_keys.h"

namespace {

TEST(CodecThreads, ConnectionsPackAndUnpackConcurrently) {
  constexpr int kThreads = 6;
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &failures] {
      CPackageKeys client, front;
      const uint8_t initial[8] = {'t', 'h', 'r', 'e', 'a', 'd', static_cast<uint8_t>('0' + t), '!'};
      client.SetInitialKey(initial, 8);
      front.SetInitialKey(initial, 8);
      client.Reset();
      front.Reset();
      std::vector<uint8_t> wire(kMaxPackageLength);
      char out[kMaxPlainLength + 1];
      for (int i = 0; i < 150; ++i) {
        const std::string text = std::to_string(t) + ":" + std::to_string(i) + std::string(200 + i, 'c');
        const int kind = 1 + (i % 2);
        SPackageHeadField head = MakePackageHead(kPackageClientData, kind, i % 3 == 0 ? 0 : 1, NextPackageSequence());
        int n = 0, got = 0;
        if (!client.Pack(text.data(), static_cast<int>(text.size()), &head, wire.data(),
                         static_cast<int>(wire.size()), &n) ||
            !front.Unpack(wire.data() + kPackageHeadSize, n - kPackageHeadSize, head, out, sizeof out, &got) ||
            text != std::string(out, static_cast<size_t>(got))) {
          ++failures[static_cast<size_t>(t)];
        }
      }
    });
  }
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[static_cast<size_t>(t)], 0) << "thread " << t;
}

}  // namespace
