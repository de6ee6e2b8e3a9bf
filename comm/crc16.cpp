#include "comm/crc16.h"

namespace {

// Slicing by eight: table k gives the CRC of one byte followed by k zero
// bytes, so that eight bytes are folded into the register with eight
// independent look-ups instead of eight dependent ones. The register's two
// bytes meet the first two bytes of each group.
struct SCrcTables {
  uint16_t entry[8][256] = {};
  constexpr SCrcTables() {
    for (int i = 0; i < 256; ++i) {
      uint16_t crc = static_cast<uint16_t>(i << 8);
      for (int b = 0; b < 8; ++b) {
        crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
      }
      entry[0][i] = crc;
    }
    for (int k = 1; k < 8; ++k) {
      for (int i = 0; i < 256; ++i) {
        const uint16_t before = entry[k - 1][i];
        entry[k][i] = static_cast<uint16_t>((before << 8) ^ entry[0][before >> 8]);
      }
    }
  }
};

constexpr SCrcTables kTables;

}  // namespace

uint16_t Crc16(const uint8_t* data, int length) {
  uint16_t crc = 0;
  int i = 0;
  for (; i + 8 <= length; i += 8) {
    const uint8_t* p = data + i;
    crc = static_cast<uint16_t>(
        kTables.entry[7][p[0] ^ (crc >> 8)] ^ kTables.entry[6][p[1] ^ (crc & 0xFF)] ^ kTables.entry[5][p[2]] ^
        kTables.entry[4][p[3]] ^ kTables.entry[3][p[4]] ^ kTables.entry[2][p[5]] ^ kTables.entry[1][p[6]] ^
        kTables.entry[0][p[7]]);
  }
  for (; i < length; ++i) {
    crc = static_cast<uint16_t>((crc << 8) ^ kTables.entry[0][((crc >> 8) ^ data[i]) & 0xFF]);
  }
  return static_cast<uint16_t>((crc << 8) | (crc >> 8));
}
