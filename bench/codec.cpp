// Package codec workloads: pack plus unpack of one package, our DES against
// OpenSSL's, and how enciphering and compression scale when several
// connections work at once (no lock is shared between them).
#include <benchmark/benchmark.h>
#include <lzo/lzo1x.h>
#include <openssl/des.h>

#include <cstring>
#include <string>
#include <vector>

#include "comm/body_compress.h"
#include "comm/des.h"
#include "comm/package.h"
#include "comm/package_keys.h"

namespace {

// A request-like text: pipe-separated fields with varying numbers.
std::string RequestText(size_t length) {
  std::string s;
  for (int i = 0; s.size() < length; ++i) {
    s += "A|" + std::to_string(100000 + i * 7919 % 90000) + "|IF2601|" + std::to_string(i % 3) + "|3812.4|";
  }
  s.resize(length);
  return s;
}

struct Link {
  CPackageKeys client, front;
  std::vector<uint8_t> wire = std::vector<uint8_t>(kMaxPackageLength);
  std::vector<char> out = std::vector<char>(kMaxPlainLength + 1);
  Link() {
    client.Reset();
    front.Reset();
  }
  bool RoundTrip(const std::string& text, int kind, int compressed) {
    SPackageHeadField head = MakePackageHead(kPackageClientData, kind, compressed, 42);
    int n = 0, got = 0;
    return client.Pack(text.data(), static_cast<int>(text.size()), &head, wire.data(), static_cast<int>(wire.size()),
                       &n) &&
           front.Unpack(wire.data() + kPackageHeadSize, n - kPackageHeadSize, head, out.data(),
                        static_cast<int>(out.size()), &got);
  }
};

// Pack + unpack of one package, cipher 1 with compression on. The thread
// variants run one connection per thread at once (real time, so the figure
// is the wall time per package of each thread).
void BM_PackUnpackCipher1Compressed(benchmark::State& state) {
  const std::string text = RequestText(static_cast<size_t>(state.range(0)));
  Link link;
  for (auto _ : state) {
    if (!link.RoundTrip(text, kCipherRotatingDes, 1)) state.SkipWithError("round trip failed");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PackUnpackCipher1Compressed)->Arg(200)->Arg(2000);
BENCHMARK(BM_PackUnpackCipher1Compressed)->Arg(2000)->Threads(1)->Threads(4)->Threads(8)->UseRealTime();

constexpr int kBlocks = 256;  // 2 KiB per iteration

std::vector<uint8_t> Blocks() {
  std::vector<uint8_t> data(kBlocks * 8);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 31 + 7);
  return data;
}
const uint8_t kKey[8] = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1};

void BM_DesOurs(benchmark::State& state) {
  std::vector<uint8_t> data = Blocks();
  SDesKeySchedule schedule;
  DesBuildSchedule(kKey, &schedule);
  for (auto _ : state) {
    for (int i = 0; i < kBlocks; ++i) DesEncryptBlockWith(schedule, &data[i * 8], &data[i * 8]);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kBlocks * 8);
}
BENCHMARK(BM_DesOurs);

// The same blocks through the body cipher's ECB loop.
void BM_DesOursEcb(benchmark::State& state) {
  std::vector<uint8_t> data = Blocks();
  SDesKeySchedule schedule;
  DesBuildSchedule(kKey, &schedule);
  for (auto _ : state) {
    DesEncryptEcbWith(schedule, data.data(), kBlocks);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kBlocks * 8);
}
BENCHMARK(BM_DesOursEcb);

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
void BM_DesOpenssl(benchmark::State& state) {
  std::vector<uint8_t> data = Blocks();
  DES_cblock key;
  std::memcpy(key, kKey, 8);
  DES_key_schedule schedule;
  DES_set_key_unchecked(&key, &schedule);
  for (auto _ : state) {
    for (int i = 0; i < kBlocks; ++i) {
      auto* block = reinterpret_cast<DES_cblock*>(&data[i * 8]);
      DES_ecb_encrypt(block, block, &schedule, DES_ENCRYPT);
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kBlocks * 8);
}
BENCHMARK(BM_DesOpenssl);
#pragma GCC diagnostic pop

void BM_DesKeySchedule(benchmark::State& state) {
  SDesKeySchedule schedule;
  for (auto _ : state) {
    DesBuildSchedule(kKey, &schedule);
    benchmark::DoNotOptimize(schedule);
  }
}
BENCHMARK(BM_DesKeySchedule);

// Enciphering a 2000-byte body with the connection's schedule cache (the
// key unchanged, as with cipher kind 2), against building the schedule for
// every body (as each rotated key of kind 1 needs).
void BM_EncryptBodyCachedSchedule(benchmark::State& state) {
  std::vector<uint8_t> body(2048, 0x5A);
  uint8_t key[kKeyBlockSize] = {'1', '2', '3', '4', '5', '6', '7', '8'};
  CDesKeyCache schedule;
  for (auto _ : state) {
    EncryptBody(kCipherXorDes, key, body.data(), 2000, static_cast<int>(body.size()), 0, &schedule);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EncryptBodyCachedSchedule)->Threads(1)->Threads(4)->Threads(8)->UseRealTime();

void BM_EncryptBodyPrivateSchedule(benchmark::State& state) {
  std::vector<uint8_t> body(2048, 0x5A);
  const uint8_t key[8] = {'1', '2', '3', '4', '5', '6', '7', '8'};
  for (auto _ : state) {
    SDesKeySchedule schedule;
    DesBuildSchedule(key, &schedule);
    for (int i = 0; i < 2000; i += 8) DesEncryptBlockWith(schedule, &body[i], &body[i]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EncryptBodyPrivateSchedule)->Threads(1)->Threads(4)->Threads(8)->UseRealTime();

// The same for LZO: CompressBody (the thread's own work memory) against
// the bare compressor on a work memory of the benchmark's own.
void BM_CompressBody(benchmark::State& state) {
  const std::string text = RequestText(2008);
  std::vector<uint8_t> out(kMaxBodyLength);
  for (auto _ : state) {
    int r = CompressBody(1, reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()), out.data(),
                         static_cast<int>(out.size()));
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CompressBody)->Threads(1)->Threads(4)->Threads(8)->UseRealTime();

void BM_CompressPrivateWorkMemory(benchmark::State& state) {
  const std::string text = RequestText(2008);
  std::vector<uint8_t> out(kMaxBodyLength);
  std::vector<unsigned char> work(LZO1X_1_MEM_COMPRESS);
  for (auto _ : state) {
    lzo_uint n = 0;
    lzo1x_1_compress(reinterpret_cast<const unsigned char*>(text.data()), text.size(), out.data(), &n, work.data());
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CompressPrivateWorkMemory)->Threads(1)->Threads(4)->Threads(8)->UseRealTime();

}  // namespace
