#pragma once
// LZO1X compression of package bodies. No lock is shared between
// connections: the compressor's work memory belongs to the calling thread
// (allocated on its first compression), and the decompressor needs none.

#include <cstdint>

// Largest input CompressBody accepts (the largest package body).
constexpr int kCompressMaxInput = 16384;

// Compresses `inLength` bytes with LZO1X-1 into `out` (capacity `outCapacity`).
// Returns the compressed length; 0 when `compressed` is not 1; -1 when the
// input is invalid or larger than kCompressMaxInput, when the capacity is
// smaller than the input, when the compressor fails or when the result does
// not fit the capacity. Never writes beyond `outCapacity`.
int CompressBody(int compressed, const uint8_t* in, int inLength, uint8_t* out, int outCapacity);

// Decompresses with the bounds-checking LZO1X decompressor. Returns the
// decompressed length; 0 when `compressed` is not 1; -1 when the input is not
// a complete, well-formed LZO1X stream or would exceed `outCapacity`.
int DecompressBody(int compressed, const uint8_t* in, int inLength, uint8_t* out, int outCapacity);
