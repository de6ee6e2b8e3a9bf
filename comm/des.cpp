#include "comm/des.h"

#include <cstring>

namespace {

// Bit positions are numbered 1..n from the most significant bit, as in the
// standard's tables.
constexpr uint8_t kRoundPerm[32] = {16, 7,  20, 21, 29, 12, 28, 17, 1,  15, 23,
                                    26, 5,  18, 31, 10, 2,  8,  24, 14, 32, 27,
                                    3,  9,  19, 13, 30, 6,  22, 11, 4,  25};

constexpr uint8_t kKeyPerm1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                                   10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                                   63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                                   14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

constexpr uint8_t kKeyPerm2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10,
                                   23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
                                   41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,
                                   44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

constexpr uint8_t kKeyShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

constexpr uint8_t kSBoxes[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0, 7,
     0,  15, 7,  4, 14, 2,  13, 1,  10, 6,  12, 11, 9,  5,  3, 8,
     4,  1,  14, 8, 13, 6,  2,  11, 15, 12, 9,  7,  3,  10, 5, 0,
     15, 12, 8,  2, 4,  9,  1,  7,  5,  11, 3,  14, 10, 0,  6, 13},
    {15, 1,  8,  14, 6,  11, 3,  4,  9,  7, 2,  13, 12, 0, 5,  10,
     3,  13, 4,  7,  15, 2,  8,  14, 12, 0, 1,  10, 6,  9, 11, 5,
     0,  14, 7,  11, 10, 4,  13, 1,  5,  8, 12, 6,  9,  3, 2,  15,
     13, 8,  10, 1,  3,  15, 4,  2,  11, 6, 7,  12, 0,  5, 14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8,
     13, 7,  0,  9,  3, 4,  6,  10, 2,  8,  5,  14, 12, 11, 15, 1,
     13, 6,  4,  9,  8, 15, 3,  0,  11, 1,  2,  12, 5,  10, 14, 7,
     1,  10, 13, 0,  6, 9,  8,  7,  4,  15, 14, 3,  11, 5,  2,  12},
    {7,  13, 14, 3, 0,  6,  9,  10, 1,  2, 8, 5,  11, 12, 4,  15,
     13, 8,  11, 5, 6,  15, 0,  3,  4,  7, 2, 12, 1,  10, 14, 9,
     10, 6,  9,  0, 12, 11, 7,  13, 15, 1, 3, 14, 5,  2,  8,  4,
     3,  15, 0,  6, 10, 1,  13, 8,  9,  4, 5, 11, 12, 7,  2,  14},
    {2,  12, 4,  1,  7,  10, 11, 6,  8,  5,  3,  15, 13, 0, 14, 9,
     14, 11, 2,  12, 4,  7,  13, 1,  5,  0,  15, 10, 3,  9, 8,  6,
     4,  2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,  6,  3, 0,  14,
     11, 8,  12, 7,  1,  14, 2,  13, 6,  15, 0,  9,  10, 4, 5,  3},
    {12, 1,  10, 15, 9, 2,  6,  8,  0,  13, 3,  4,  14, 7,  5,  11,
     10, 15, 4,  2,  7, 12, 9,  5,  6,  1,  13, 14, 0,  11, 3,  8,
     9,  14, 15, 5,  2, 8,  12, 3,  7,  0,  4,  10, 1,  13, 11, 6,
     4,  3,  2,  12, 9, 5,  15, 10, 11, 14, 1,  7,  6,  0,  8,  13},
    {4,  11, 2,  14, 15, 0, 8,  13, 3,  12, 9, 7,  5,  10, 6, 1,
     13, 0,  11, 7,  4,  9, 1,  10, 14, 3,  5, 12, 2,  15, 8, 6,
     1,  4,  11, 13, 12, 3, 7,  14, 10, 15, 6, 8,  0,  5,  9, 2,
     6,  11, 13, 8,  1,  4, 10, 7,  9,  5,  0, 15, 14, 2,  3, 12},
    {13, 2,  8,  4, 6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,
     1,  15, 13, 8, 10, 3,  7,  4,  12, 5,  6,  11, 0,  14, 9,  2,
     7,  11, 4,  1, 9,  12, 14, 2,  0,  6,  10, 13, 15, 3,  5,  8,
     2,  1,  14, 7, 4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6,  11}};

// Tables derived once from the standard's tables, so that the per-block work
// is table look-ups and shifts:
//  - each S-box merged with the round permutation P and turned by one bit
//    (the halves are kept turned left by one bit during the rounds, which
//    puts every S-box's six expansion bits inside one byte of a word);
//  - the key schedule's second permutation on 7-bit pieces of the 56 bits
//    left by the first, each landing on its bits of the two merged round-key
//    words (below).
//
// The merged round key of one round is two words: the six key bits of
// S-boxes 1, 3, 5 and 7 in the low six bits of the bytes of the first (S1
// in the top byte), those of S-boxes 2, 4, 6 and 8 likewise in the second.
// With R turned left by one bit, R turned right by four more holds the
// expansion inputs of S-boxes 1, 3, 5 and 7 in the same places, and R
// itself those of 2, 4, 6 and 8: a round is two XORs with its key words and
// eight look-ups.
struct SDesTables {
  uint32_t sp[8][64];
  // Key schedule: the first key permutation byte by byte (56 bits, its bit 1
  // at 2^55), and the second on 7-bit pieces of those 56 bits into the two
  // merged words (the first in the high half).
  uint64_t keyPerm1[8][256];
  uint64_t keyPerm2[8][128];

  SDesTables() {
    std::memset(keyPerm1, 0, sizeof keyPerm1);
    for (int o = 0; o < 56; ++o) {
      const int src = kKeyPerm1[o] - 1;  // 0..63, from the most significant bit
      for (int v = 0; v < 256; ++v) {
        if (v & (0x80 >> (src % 8))) keyPerm1[src / 8][v] |= uint64_t{1} << (55 - o);
      }
    }
    std::memset(keyPerm2, 0, sizeof keyPerm2);
    for (int o = 0; o < 48; ++o) {
      const int src = kKeyPerm2[o] - 1;  // 0..55
      const int box = o / 6;             // 0..7: S1..S8
      const int shift = 24 - 8 * (box / 2) + (5 - o % 6) + (box % 2 == 0 ? 32 : 0);
      for (int v = 0; v < 128; ++v) {
        if (v & (0x40 >> (src % 7))) keyPerm2[src / 7][v] |= uint64_t{1} << shift;
      }
    }
    for (int box = 0; box < 8; ++box) {
      for (int in = 0; in < 64; ++in) {
        int row = ((in >> 4) & 2) | (in & 1);
        int col = (in >> 1) & 15;
        uint32_t s = static_cast<uint32_t>(kSBoxes[box][row * 16 + col]) << (28 - 4 * box);
        uint32_t p = 0;
        for (int o = 0; o < 32; ++o) {
          if (s & (uint32_t{1} << (32 - kRoundPerm[o]))) p |= uint32_t{1} << (31 - o);
        }
        sp[box][in] = (p << 1) | (p >> 31);
      }
    }
  }
};

const SDesTables& Tables() {
  static const SDesTables tables;
  return tables;
}

inline uint32_t Load32BE(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}
inline void Store32BE(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}
inline uint32_t RotL(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
inline uint32_t RotR(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// The initial permutation as five exchanges on the block's two halves (as
// read big-endian): in each, the bits of one half selected by mask after a
// shift right trade places with the bits of the other half selected by
// mask. Each exchange undoes itself, so the final permutation is the same
// exchanges backwards.
struct SSwapStep {
  bool leftShifted;  // the left half is the shifted one
  int shift;
  uint32_t mask;
};
constexpr SSwapStep kSwapNetwork[5] = {
    {true, 4, 0x0f0f0f0fu}, {true, 16, 0x0000ffffu}, {false, 2, 0x33333333u},
    {false, 8, 0x00ff00ffu}, {true, 1, 0x55555555u},
};

inline void Swap(uint32_t& l, uint32_t& r, const SSwapStep& step) {
  uint32_t& a = step.leftShifted ? l : r;
  uint32_t& b = step.leftShifted ? r : l;
  const uint32_t t = ((a >> step.shift) ^ b) & step.mask;
  b ^= t;
  a ^= t << step.shift;
}

inline void InitialPermutation(uint32_t& l, uint32_t& r) {
#pragma GCC unroll 5
  for (const SSwapStep& step : kSwapNetwork) Swap(l, r, step);
}
inline void FinalPermutation(uint32_t& l, uint32_t& r) {
#pragma GCC unroll 5
  for (int i = 4; i >= 0; --i) Swap(l, r, kSwapNetwork[i]);
}

inline uint32_t RoundFunction(const uint32_t sp[8][64], uint32_t r, const uint32_t* k) {
  const uint32_t a = RotR(r, 4) ^ k[0];
  const uint32_t b = r ^ k[1];
  return sp[0][(a >> 24) & 0x3F] | sp[2][(a >> 16) & 0x3F] | sp[4][(a >> 8) & 0x3F] | sp[6][a & 0x3F] |
         sp[1][(b >> 24) & 0x3F] | sp[3][(b >> 16) & 0x3F] | sp[5][(b >> 8) & 0x3F] | sp[7][b & 0x3F];
}

template <bool kDecrypt>
void Crypt(const SDesKeySchedule& schedule, const uint8_t in[8], uint8_t out[8]) {
  const SDesTables& t = Tables();
  uint32_t l = Load32BE(in);
  uint32_t r = Load32BE(in + 4);
  InitialPermutation(l, r);
  l = RotL(l, 1);
  r = RotL(r, 1);
#pragma GCC unroll 16
  for (int i = 0; i < 16; ++i) {
    const uint32_t next = l ^ RoundFunction(t.sp, r, schedule.words + 2 * (kDecrypt ? 15 - i : i));
    l = r;
    r = next;
  }
  // The halves leave exchanged: the last round does not swap them.
  uint32_t left = RotR(r, 1);
  uint32_t right = RotR(l, 1);
  FinalPermutation(left, right);
  Store32BE(out, left);
  Store32BE(out + 4, right);
}

SDesKeySchedule g_schedule;  // GUARDED_BY(DesLock())

}  // namespace

void DesBuildSchedule(const uint8_t key[8], SDesKeySchedule* schedule) {
  const SDesTables& t = Tables();
  uint64_t cd = 0;
  for (int i = 0; i < 8; ++i) cd |= t.keyPerm1[i][key[i]];
  // The two 28-bit halves after the first key permutation (parity dropped).
  uint32_t c = static_cast<uint32_t>(cd >> 28) & 0x0FFFFFFF;
  uint32_t d = static_cast<uint32_t>(cd) & 0x0FFFFFFF;
  for (int round = 0; round < 16; ++round) {
    const int shift = kKeyShifts[round];
    c = ((c << shift) | (c >> (28 - shift))) & 0x0FFFFFFF;
    d = ((d << shift) | (d >> (28 - shift))) & 0x0FFFFFFF;
    const uint64_t joined = (static_cast<uint64_t>(c) << 28) | d;  // 56 bits, bit 1 at 2^55
    uint64_t words = 0;
    for (int k = 0; k < 8; ++k) words |= t.keyPerm2[k][(joined >> (49 - 7 * k)) & 0x7F];
    schedule->words[2 * round] = static_cast<uint32_t>(words >> 32);
    schedule->words[2 * round + 1] = static_cast<uint32_t>(words);
  }
}

void DesEncryptBlockWith(const SDesKeySchedule& schedule, const uint8_t in[8], uint8_t out[8]) {
  Crypt<false>(schedule, in, out);
}

void DesDecryptBlockWith(const SDesKeySchedule& schedule, const uint8_t in[8], uint8_t out[8]) {
  Crypt<true>(schedule, in, out);
}

void DesEncryptEcbWith(const SDesKeySchedule& schedule, uint8_t* data, int blocks) {
  for (int i = 0; i < blocks; ++i) Crypt<false>(schedule, data + 8 * i, data + 8 * i);
}

void DesDecryptEcbWith(const SDesKeySchedule& schedule, uint8_t* data, int blocks) {
  for (int i = 0; i < blocks; ++i) Crypt<true>(schedule, data + 8 * i, data + 8 * i);
}

const SDesKeySchedule& CDesKeyCache::For(const uint8_t key[8]) {
  if (!built_ || std::memcmp(key_, key, sizeof key_) != 0) {
    DesBuildSchedule(key, &schedule_);
    std::memcpy(key_, key, sizeof key_);
    built_ = true;
  }
  return schedule_;
}

CMUTEX& DesLock() {
  static CMUTEX lock;
  return lock;
}

int DesInit(int /*mode*/) {
  Tables();  // build the derived tables now rather than on the first package
  CPMUTEX guard(DesLock());
  std::memset(&g_schedule, 0, sizeof g_schedule);
  return 0;
}

int DesDone() {
  CPMUTEX guard(DesLock());
  std::memset(&g_schedule, 0, sizeof g_schedule);
  return 0;
}

void DesSetKey(const uint8_t key[8]) { DesBuildSchedule(key, &g_schedule); }
void DesEncryptBlock(const uint8_t in[8], uint8_t out[8]) { Crypt<false>(g_schedule, in, out); }
void DesDecryptBlock(const uint8_t in[8], uint8_t out[8]) { Crypt<true>(g_schedule, in, out); }
