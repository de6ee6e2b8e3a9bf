#pragma once
// CRC-16 of package headers and bodies.

#include <cstdint>

// CRC-16/XMODEM (polynomial 0x1021, initial 0, no reflection, no final XOR),
// returned with its two bytes exchanged: stored little-endian, the CRC's high
// byte comes first on the wire. An empty input gives 0.
uint16_t Crc16(const uint8_t* data, int length);
