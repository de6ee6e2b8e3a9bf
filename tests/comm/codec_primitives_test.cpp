// CRC-16, DES and the small helpers of the package codec.
#include <gtest/gtest.h>
#ifdef QZ_TEST_WITH_OPENSSL
#include <openssl/evp.h>
#endif

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "comm/crc16.h"
#include "comm/des.h"
#include "comm/package.h"

namespace {

TEST(CodecCrc16, KnownValuesInStoredForm) {
  struct Case {
    std::string input;
    // Crc16 returns its value with the bytes swapped: for "123456789" it gives 0xC331, and a
    // little-endian store then puts 31 C3 on the wire, the usual order of the check value.
    uint8_t first, second;  // bytes on the wire after a little-endian store
  } cases[] = {
      {"123456789", 0x31, 0xC3},  // the XMODEM check value 0x31C3
      {"", 0x00, 0x00},
      {"A", 0x58, 0xE5},  // 0x58E5
  };
  for (const Case& c : cases) {
    uint16_t crc = Crc16(reinterpret_cast<const uint8_t*>(c.input.data()), static_cast<int>(c.input.size()));
    EXPECT_EQ(crc & 0xFF, c.first) << c.input;
    EXPECT_EQ(crc >> 8, c.second) << c.input;
  }
}

// The CRC folds eight bytes at a time: every length and alignment gives the
// value of the plain bit-by-bit definition.
TEST(CodecCrc16, MatchesTheBitwiseDefinitionAtEveryLengthAndOffset) {
  // The reference version: start value 0, polynomial 0x1021, highest bit first. It handles one bit
  // at a time and shares no table or folding with the code under test.
  auto bitwise = [](const uint8_t* data, int length) {
    uint16_t crc = 0;
    for (int i = 0; i < length; ++i) {
      crc = static_cast<uint16_t>(crc ^ (data[i] << 8));
      for (int b = 0; b < 8; ++b) crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    // The swap brings the reference into the stored form that Crc16 returns.
    return static_cast<uint16_t>((crc << 8) | (crc >> 8));
  };
  std::mt19937 rng(16);
  // The largest offset and length together need 7 + 300 = 307 bytes, so 400 keep every read inside
  // the buffer.
  std::vector<uint8_t> data(400);
  for (uint8_t& b : data) b = static_cast<uint8_t>(rng());
  for (int offset = 0; offset < 8; ++offset) {
    for (int length = 0; length <= 300; ++length) {
      ASSERT_EQ(Crc16(data.data() + offset, length), bitwise(data.data() + offset, length))
          << "offset " << offset << ", length " << length;
    }
  }
}

TEST(CodecDes, StandardCheckVector) {
  const uint8_t key[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  const uint8_t plain[8] = {'N', 'o', 'w', ' ', 'i', 's', ' ', 't'};
  const uint8_t expected[8] = {0x3F, 0xA4, 0x0E, 0x8A, 0x98, 0x4D, 0x48, 0x15};
  SDesKeySchedule schedule;
  DesBuildSchedule(key, &schedule);
  uint8_t cipher[8], back[8];
  DesEncryptBlockWith(schedule, plain, cipher);
  EXPECT_EQ(0, std::memcmp(cipher, expected, 8));
  DesDecryptBlockWith(schedule, cipher, back);
  EXPECT_EQ(0, std::memcmp(back, plain, 8));

  // The process-wide schedule gives the same.
  ASSERT_EQ(0, DesInit(kDesStandardMode));
  {
    // The process-wide schedule is shared, so the lock must be held from setting the key until the
    // block is done. Another thread could otherwise set its own key in between.
    CPMUTEX guard(DesLock());
    DesSetKey(key);
    DesEncryptBlock(plain, cipher);
  }
  EXPECT_EQ(0, std::memcmp(cipher, expected, 8));
}

#ifdef QZ_TEST_WITH_OPENSSL
// Single DES through OpenSSL: two-key EDE with both keys equal.
void OpensslDes(const uint8_t key[8], const uint8_t in[8], uint8_t out[8]) {
  // Two-key EDE encrypts with the first key, decrypts with the second and encrypts with the first
  // again. With equal halves the first two steps cancel out and a single DES encryption remains.
  uint8_t key16[16];
  std::memcpy(key16, key, 8);
  std::memcpy(key16 + 8, key, 8);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  ASSERT_NE(ctx, nullptr);
  ASSERT_EQ(1, EVP_EncryptInit_ex(ctx, EVP_des_ede_ecb(), nullptr, key16, nullptr));
  // Without padding one block in gives one block out, and no final call is needed.
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  int n = 0;
  ASSERT_EQ(1, EVP_EncryptUpdate(ctx, out, &n, in, 8));
  ASSERT_EQ(8, n);
  EVP_CIPHER_CTX_free(ctx);
}

TEST(CodecDes, MatchesOpensslOnRandomKeysAndBlocks) {
  // The fixed seed makes the case number in a failure message enough to find the same key and
  // block again.
  std::mt19937_64 rng(20261227);
  for (int i = 0; i < 3000; ++i) {
    uint8_t key[8], block[8], ours[8], theirs[8], back[8];
    uint64_t k = rng(), b = rng();
    // The byte order of the machine decides how the number lands in the key, which does not matter
    // because both implementations get the same bytes.
    std::memcpy(key, &k, 8);
    std::memcpy(block, &b, 8);
    SDesKeySchedule schedule;
    DesBuildSchedule(key, &schedule);
    DesEncryptBlockWith(schedule, block, ours);
    OpensslDes(key, block, theirs);
    ASSERT_EQ(0, std::memcmp(ours, theirs, 8)) << "case " << i;
    DesDecryptBlockWith(schedule, ours, back);
    ASSERT_EQ(0, std::memcmp(back, block, 8)) << "case " << i;
  }
}
#endif  // QZ_TEST_WITH_OPENSSL

// The body cipher's ECB over any count of blocks gives OpenSSL's bytes (where
// the target has OpenSSL for the tests; elsewhere those of the single-block
// cipher, which the check vector pins), and deciphering gives the plain text
// back. The ECB loop works on several blocks per pass: the counts cover
// whole passes and every remainder after them.
TEST(CodecDes, EcbOverManyBlocksMatchesOpensslBothWays) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 600; ++i) {
    // Runs through the counts 1 to 37, and 600 cases visit each of them at least 16 times with
    // different keys.
    const int blocks = 1 + i % 37;
    uint8_t key[8];
    const uint64_t k = rng();
    std::memcpy(key, &k, 8);
    std::vector<uint8_t> plain(static_cast<size_t>(blocks) * 8), theirs(plain.size());
    for (uint8_t& b : plain) b = static_cast<uint8_t>(rng());
    SDesKeySchedule schedule;
    DesBuildSchedule(key, &schedule);
#ifdef QZ_TEST_WITH_OPENSSL
    // ECB treats each block on its own, so the expected bytes can be built one block at a time and
    // show any mix-up between the blocks of one pass.
    for (int b = 0; b < blocks; ++b) OpensslDes(key, &plain[8 * b], &theirs[8 * b]);
#else
    for (int b = 0; b < blocks; ++b) DesEncryptBlockWith(schedule, &plain[8 * b], &theirs[8 * b]);
#endif
    // The ECB functions work in place, so plain stays untouched for the comparison after
    // deciphering.
    std::vector<uint8_t> ours = plain;
    DesEncryptEcbWith(schedule, ours.data(), blocks);
    ASSERT_EQ(ours, theirs) << "case " << i << ", " << blocks << " blocks";
    DesDecryptEcbWith(schedule, ours.data(), blocks);
    ASSERT_EQ(ours, plain) << "case " << i;
  }
}

TEST(CodecDes, ParityBitsAreIgnored) {
  const uint8_t key[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  uint8_t flipped[8];
  // The lowest bit of each key byte is the parity bit, which DES leaves out of its 56 key bits:
  // 0x01 becomes 0x00, 0x23 becomes 0x22.
  for (int i = 0; i < 8; ++i) flipped[i] = key[i] ^ 0x01;
  const uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  SDesKeySchedule a, b;
  DesBuildSchedule(key, &a);
  DesBuildSchedule(flipped, &b);
  uint8_t x[8], y[8];
  DesEncryptBlockWith(a, block, x);
  DesEncryptBlockWith(b, block, y);
  EXPECT_EQ(0, std::memcmp(x, y, 8));
}

TEST(CodecLengths, KeyAndPaddedLengthPerCipherKind) {
  struct Case {
    // Kinds 1 and 2 round up to a multiple of 8 (15 gives 16) and kind 3 to a multiple of 24 (25
    // gives 48). Length 0 and exact multiples stay as they are, and so does any length with kinds
    // 0, 4 and 7.
    int kind, length, padded, key;
  } cases[] = {
      {0, 13, 13, 0}, {1, 0, 0, 8},  {1, 1, 8, 8},   {1, 8, 8, 8},   {1, 15, 16, 8}, {2, 9, 16, 0},
      {3, 1, 24, 24}, {3, 24, 24, 24}, {3, 25, 48, 24}, {4, 13, 13, 0}, {7, 13, 13, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetPaddedLength(c.kind, c.length), c.padded) << c.kind << "/" << c.length;
    EXPECT_EQ(GetKeyLength(c.kind), c.key) << c.kind;
  }
}

TEST(CodecKeys, MakePackageKeyGivesEightDigitsInRange) {
  for (int i = 0; i < 200; ++i) {
    // Eight digit characters fill the array completely, so there is no terminator and it must not
    // be used as a C string.
    uint8_t key[8];
    ASSERT_TRUE(MakePackageKey(key));
    long value = 0;
    for (uint8_t ch : key) {
      ASSERT_TRUE(ch >= '0' && ch <= '9');
      value = value * 10 + (ch - '0');
    }
    EXPECT_GE(value, 10000000);
    // The range ends at 18999998, so the first digit is always 1.
    EXPECT_LE(value, 10000000 + 8999998);
  }
}

TEST(CodecProtocolId, DecodesTheSixFramedIdsAndUnframed) {
  struct Case {
    int id;
    bool ok, framed;
    // A framed id is 1000 + kind + 256 if compressed, so 1258 is kind 2 with compression. Kind 3
    // is refused in both forms (1003 and 1259), and so is 1512, which is 1000 + 2 * 256.
    int kind, compressed;
  } cases[] = {
      {0, true, false, 0, 0},     {1000, true, true, 0, 0},   {1001, true, true, 1, 0},
      {1002, true, true, 2, 0},   {1256, true, true, 0, 1},   {1258, true, true, 2, 1},
      {1003, false, false, 0, 0}, {1259, false, false, 0, 0}, {999, false, false, 0, 0},
      {1512, false, false, 0, 0},
  };
  for (const Case& c : cases) {
    bool framed = false;
    // Starting from -1 shows that a successful call writes both values, even where the result is
    // 0, as for the unframed id.
    int kind = -1, compressed = -1;
    ASSERT_EQ(DecodeProtocolId(c.id, &framed, &kind, &compressed), c.ok) << c.id;
    // After a refusal the output values are not looked at, so callers should not count on them.
    if (!c.ok) continue;
    EXPECT_EQ(framed, c.framed) << c.id;
    EXPECT_EQ(kind, c.kind) << c.id;
    EXPECT_EQ(compressed, c.compressed) << c.id;
  }
}

}  // namespace
