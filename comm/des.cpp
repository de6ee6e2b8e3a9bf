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

// Tables derived at compile time from the standard's tables, so that the
// per-block work is table look-ups and shifts:
//  - each S-box merged with the round permutation P and turned by one bit
//    (the halves are kept turned left by one bit during the rounds, which
//    puts every S-box's six expansion bits inside one byte of a word), and
//    indexed by that whole byte;
//  - the key schedule's first permutation on the key's nibbles, and its
//    second on 7-bit pieces of the two 28-bit halves.
//
// The merged round key of one round is two words: the six key bits of
// S-boxes 1, 3, 5 and 7 in the low six bits of the bytes of the first (S1
// in the top byte), those of S-boxes 2, 4, 6 and 8 likewise in the second.
// With R turned left by one bit, R turned right by four more holds the
// expansion inputs of S-boxes 1, 3, 5 and 7 in the same places, and R
// itself those of 2, 4, 6 and 8: a round is two XORs with its key words and
// eight look-ups.
struct SDesTables {
  uint32_t sp[8][256] = {};
  // First key permutation: key byte i's high nibble (keyHigh[i]) and its
  // next three bits (keyLow[i], the parity bit dropped), each giving its
  // bits of the 56 (bit 1 of the result at 2^55).
  uint64_t keyHigh[8][16] = {};
  uint64_t keyLow[8][8] = {};
  // Second key permutation: piece p of the turned C half (p = 0 its top
  // seven bits) gives the key bits of S-boxes 1 to 4, as the high halves of
  // the two merged words (first word's in the high 16 bits); piece p of D
  // gives those of S-boxes 5 to 8, as the low halves, alike.
  uint32_t keyC[4][128] = {};
  uint32_t keyD[4][128] = {};

  constexpr SDesTables() {
    for (int o = 0; o < 56; ++o) {
      const int src = kKeyPerm1[o] - 1;  // 0..63, from the most significant bit
      const int bit = 7 - src % 8;       // within the key byte
      const uint64_t to = uint64_t{1} << (55 - o);
      for (int v = 0; v < 16; ++v) {
        if (bit >= 4 && (v & (1 << (bit - 4)))) keyHigh[src / 8][v] |= to;
      }
      for (int v = 0; v < 8; ++v) {
        if (bit >= 1 && bit < 4 && (v & (1 << (bit - 1)))) keyLow[src / 8][v] |= to;
      }
    }
    for (int o = 0; o < 48; ++o) {
      const int src = kKeyPerm2[o] - 1;  // 0..55: C is 0..27, D 28..55
      const int box = o / 6;             // 0..7: S1..S8
      // Bit of the merged 64-bit pair (first word high) as laid out above.
      const int shift = 24 - 8 * (box / 2) + (5 - o % 6) + (box % 2 == 0 ? 32 : 0);
      // The same bit folded into the 32-bit entry of its half's table.
      const int word = shift >= 32 ? 1 : 0;
      const int inWord = shift % 32;  // 16..31 for C's boxes, 0..15 for D's
      const int folded = (inWord % 16) + (word == 1 ? 16 : 0);
      const int half = src % 28;
      const int piece = half / 7;
      for (int v = 0; v < 128; ++v) {
        if (!(v & (0x40 >> (half % 7)))) continue;
        if (src < 28) {
          keyC[piece][v] |= uint32_t{1} << folded;
        } else {
          keyD[piece][v] |= uint32_t{1} << folded;
        }
      }
    }
    for (int box = 0; box < 8; ++box) {
      for (int in = 0; in < 256; ++in) {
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

constexpr SDesTables kTables;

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

// One round's function f (P included) of the turned half `r`. Each index is
// a whole byte of a key-mixed word (the tables repeat over the byte's two
// bits that are not the S-box's), so no masking is needed.
//
// The eight table words have no bit in common, so OR, XOR and addition
// all join them alike; joining them with a mix of the three keeps the
// compiler from chaining all eight one after the other (it regroups only
// runs of one operation), so the round's result is ready three steps after
// the look-ups instead of eight.
inline uint32_t RoundFunction(uint32_t r, uint32_t k0, uint32_t k1) {
  const uint32_t(&sp)[8][256] = kTables.sp;
  const uint32_t a = RotR(r, 4) ^ k0;
  const uint32_t b = r ^ k1;
  const uint32_t odd = (sp[0][a >> 24] | sp[2][(a >> 16) & 0xFF]) + (sp[4][(a >> 8) & 0xFF] | sp[6][a & 0xFF]);
  const uint32_t even = (sp[1][b >> 24] | sp[3][(b >> 16) & 0xFF]) + (sp[5][(b >> 8) & 0xFF] | sp[7][b & 0xFF]);
  return odd ^ even;
}

// N independent blocks in place, their rounds interleaved: a block's round
// waits on its own previous round only, so the look-ups of the N blocks
// overlap instead of one block's chain of 16 dependent rounds setting the
// pace.
template <bool kDecrypt, int N>
inline void CryptBlocks(const SDesKeySchedule& schedule, uint8_t* data) {
  uint32_t l[N], r[N];
#pragma GCC unroll 4
  for (int n = 0; n < N; ++n) {
    l[n] = Load32BE(data + 8 * n);
    r[n] = Load32BE(data + 8 * n + 4);
    InitialPermutation(l[n], r[n]);
    l[n] = RotL(l[n], 1);
    r[n] = RotL(r[n], 1);
  }
  // Two rounds per step, so that the halves keep their names: the first
  // round's result goes to l, the second's to r.
  const auto step = [&](int i) {
    const uint32_t* k = schedule.words;
    const int first = kDecrypt ? 15 - i : i;
    const int second = kDecrypt ? 14 - i : i + 1;
    const uint32_t k0 = k[2 * first], k1 = k[2 * first + 1];
    const uint32_t k2 = k[2 * second], k3 = k[2 * second + 1];
#pragma GCC unroll 4
    for (int n = 0; n < N; ++n) l[n] ^= RoundFunction(r[n], k0, k1);
#pragma GCC unroll 4
    for (int n = 0; n < N; ++n) r[n] ^= RoundFunction(l[n], k2, k3);
  };
  // One block's rounds are unrolled whole; several blocks' are not, which
  // keeps the code small enough to stay in the instruction cache.
  if constexpr (N == 1) {
#pragma GCC unroll 8
    for (int i = 0; i < 16; i += 2) step(i);
  } else {
#pragma GCC unroll 1
    for (int i = 0; i < 16; i += 2) step(i);
  }
#pragma GCC unroll 4
  for (int n = 0; n < N; ++n) {
    // The halves leave exchanged: the last round does not swap them.
    uint32_t left = RotR(r[n], 1);
    uint32_t right = RotR(l[n], 1);
    FinalPermutation(left, right);
    Store32BE(data + 8 * n, left);
    Store32BE(data + 8 * n + 4, right);
  }
}

template <bool kDecrypt>
void Crypt(const SDesKeySchedule& schedule, const uint8_t in[8], uint8_t out[8]) {
  uint8_t block[8];
  std::memcpy(block, in, sizeof block);
  CryptBlocks<kDecrypt, 1>(schedule, block);
  std::memcpy(out, block, sizeof block);
}

// Electronic code book: four blocks per pass, the rest (one to three) in
// one shorter pass.
template <bool kDecrypt>
void CryptEcb(const SDesKeySchedule& schedule, uint8_t* data, int blocks) {
  int i = 0;
  for (; i + 4 <= blocks; i += 4) CryptBlocks<kDecrypt, 4>(schedule, data + 8 * i);
  switch (blocks - i) {
    case 3: CryptBlocks<kDecrypt, 3>(schedule, data + 8 * i); break;
    case 2: CryptBlocks<kDecrypt, 2>(schedule, data + 8 * i); break;
    case 1: CryptBlocks<kDecrypt, 1>(schedule, data + 8 * i); break;
    default: break;
  }
}

// Total left turn of the key halves before each round: the running sum of
// the per-round shifts.
struct SKeyTurns {
  int turn[16] = {};
  constexpr SKeyTurns() {
    int total = 0;
    for (int round = 0; round < 16; ++round) {
      total += kKeyShifts[round];
      turn[round] = total;
    }
  }
};
constexpr SKeyTurns kKeyTurns;

SDesKeySchedule g_schedule;  // GUARDED_BY(DesLock())

}  // namespace

void DesBuildSchedule(const uint8_t key[8], SDesKeySchedule* schedule) {
  uint64_t cd = 0;
  for (int i = 0; i < 8; ++i) cd |= kTables.keyHigh[i][key[i] >> 4] | kTables.keyLow[i][(key[i] >> 1) & 7];
  // The two 28-bit halves after the first key permutation (parity dropped),
  // each doubled so that a turn by t is one shift: bits 28 - t .. 55 - t.
  const uint64_t c = (cd >> 28) & 0x0FFFFFFF;
  const uint64_t d = cd & 0x0FFFFFFF;
  const uint64_t cc = (c << 28) | c;
  const uint64_t dd = (d << 28) | d;
#pragma GCC unroll 16
  for (int round = 0; round < 16; ++round) {
    const int s = 28 - kKeyTurns.turn[round];
    const uint32_t ct = static_cast<uint32_t>(cc >> s);  // the turned half in the low 28 bits
    const uint32_t dt = static_cast<uint32_t>(dd >> s);
    const uint32_t high = kTables.keyC[0][(ct >> 21) & 0x7F] | kTables.keyC[1][(ct >> 14) & 0x7F] |
                          kTables.keyC[2][(ct >> 7) & 0x7F] | kTables.keyC[3][ct & 0x7F];
    const uint32_t low = kTables.keyD[0][(dt >> 21) & 0x7F] | kTables.keyD[1][(dt >> 14) & 0x7F] |
                         kTables.keyD[2][(dt >> 7) & 0x7F] | kTables.keyD[3][dt & 0x7F];
    schedule->words[2 * round] = (high & 0xFFFF0000u) | (low >> 16);
    schedule->words[2 * round + 1] = (high << 16) | (low & 0xFFFFu);
  }
}

void DesEncryptBlockWith(const SDesKeySchedule& schedule, const uint8_t in[8], uint8_t out[8]) {
  Crypt<false>(schedule, in, out);
}

void DesDecryptBlockWith(const SDesKeySchedule& schedule, const uint8_t in[8], uint8_t out[8]) {
  Crypt<true>(schedule, in, out);
}

void DesEncryptEcbWith(const SDesKeySchedule& schedule, uint8_t* data, int blocks) {
  CryptEcb<false>(schedule, data, blocks);
}

void DesDecryptEcbWith(const SDesKeySchedule& schedule, uint8_t* data, int blocks) {
  CryptEcb<true>(schedule, data, blocks);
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
