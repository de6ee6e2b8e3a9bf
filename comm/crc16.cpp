#include "comm/crc16.h"

namespace {

struct SCrcTable {
  uint16_t entry[256] = {};
  constexpr SCrcTable() {
    for (int i = 0; i < 256; ++i) {
      uint16_t crc = static_cast<uint16_t>(i << 8);
      for (int b = 0; b < 8; ++b) {
        crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
      }
      entry[i] = crc;
    }
  }
};

constexpr SCrcTable kTable;

}  // namespace

uint16_t Crc16(const uint8_t* data, int length) {
  uint16_t crc = 0;
  for (int i = 0; i < length; ++i) {
    crc = static_cast<uint16_t>((crc << 8) ^ kTable.entry[((crc >> 8) ^ data[i]) & 0xFF]);
  }
  return static_cast<uint16_t>((crc << 8) | (crc >> 8));
}
