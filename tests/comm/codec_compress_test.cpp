// LZO bodies: the flag, the capacity rules and damaged streams.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "comm/body_compress.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(CodecCompress, RoundTripAndFlag) {
  const std::vector<uint8_t> text = Bytes(std::string(3000, 'q') + "|end");
  std::vector<uint8_t> packed(text.size()), back(text.size());
  // With flag 0 the result is 0, meaning that no compressed body was produced, as distinct from
  // the -1 of a failure.
  EXPECT_EQ(CompressBody(0, text.data(), static_cast<int>(text.size()), packed.data(), static_cast<int>(packed.size())), 0);
  int n = CompressBody(1, text.data(), static_cast<int>(text.size()), packed.data(), static_cast<int>(packed.size()));
  ASSERT_GT(n, 0);
  ASSERT_LT(n, static_cast<int>(text.size()));
  // A flag of 2 is not taken as compressed, so the result is again 0 even though the stream itself
  // is valid.
  EXPECT_EQ(DecompressBody(2, packed.data(), n, back.data(), static_cast<int>(back.size())), 0);
  ASSERT_EQ(DecompressBody(1, packed.data(), n, back.data(), static_cast<int>(back.size())),
            static_cast<int>(text.size()));
  EXPECT_EQ(back, text);
}

TEST(CodecCompress, RefusesWhatDoesNotFit) {
  // The fixed seed makes the noise the same on every run, so whether it compresses cannot vary.
  std::mt19937 rng(3);
  std::vector<uint8_t> noise(1000);
  for (uint8_t& b : noise) b = static_cast<uint8_t>(rng());
  // The fill value marks untouched bytes. Everything from index 1000 on lies beyond both
  // capacities used below, so a changed byte there proves an overrun.
  std::vector<uint8_t> out(2000, 0xCC);
  // Capacity below the input, and incompressible input whose result would
  // outgrow a capacity equal to the input: both -1, nothing written beyond.
  EXPECT_EQ(CompressBody(1, noise.data(), 1000, out.data(), 999), -1);
  EXPECT_EQ(CompressBody(1, noise.data(), 1000, out.data(), 1000), -1);
  for (size_t i = 1000; i < out.size(); ++i) ASSERT_EQ(out[i], 0xCC) << i;
  // The capacity equals the input length, so it is the input limit that is tested here and not the
  // capacity rule.
  EXPECT_EQ(CompressBody(1, noise.data(), kCompressMaxInput + 1, out.data(), kCompressMaxInput + 1), -1);
}

TEST(CodecCompress, DamagedOrOversizedStreamsFail) {
  const std::vector<uint8_t> text = Bytes(std::string(500, 'z') + std::string(500, 'y'));
  std::vector<uint8_t> packed(text.size());
  int n = CompressBody(1, text.data(), static_cast<int>(text.size()), packed.data(), static_cast<int>(packed.size()));
  ASSERT_GT(n, 3);
  std::vector<uint8_t> out(text.size());
  // All three cases work from one valid stream of n bytes for a text of 1000: one byte missing at
  // its end, one byte left over after it, and room for only 999 bytes of output. Each must give -1
  // and not a partial length.
  struct Case {
    const char* what;
    int length, capacity;
  } cases[] = {
      {"truncated", n - 1, static_cast<int>(text.size())},
      {"trailing byte", n + 1, static_cast<int>(text.size())},
      {"output one short", n, static_cast<int>(text.size()) - 1},
  };
  // Keeps n + 1 bytes readable for the trailing byte case even if the stream filled the whole
  // vector. The data pointer is fetched afterwards, inside the loop, because growing the vector
  // may move it.
  packed.push_back(0);
  for (const Case& c : cases) {
    EXPECT_EQ(DecompressBody(1, packed.data(), c.length, out.data(), c.capacity), -1) << c.what;
  }
}

}  // namespace
