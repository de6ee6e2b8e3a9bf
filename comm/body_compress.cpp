#include "comm/body_compress.h"

#include <lzo/lzo1x.h>

#include <cstring>
#include <memory>

namespace {

// Worst-case LZO1X-1 output for incompressible input.
constexpr int WorstCompressed(int n) { return n + n / 16 + 64 + 3; }

// One thread's compressor dictionary, and an output area large enough for
// any accepted input, used when the caller's buffer is smaller than the
// worst case (the compressor itself writes without bounds).
struct SCompressWork {
  alignas(16) unsigned char memory[LZO1X_1_MEM_COMPRESS];
  unsigned char output[WorstCompressed(kCompressMaxInput)];
};

SCompressWork& ThreadWork() {
  thread_local std::unique_ptr<SCompressWork> work;
  if (!work) work = std::make_unique<SCompressWork>();
  return *work;
}

// The library's self-check, once per process.
bool LzoReady() {
  static const bool ready = lzo_init() == LZO_E_OK;
  return ready;
}

}  // namespace

int CompressBody(int compressed, const uint8_t* in, int inLength, uint8_t* out, int outCapacity) {
  if (compressed != 1) return 0;
  if (in == nullptr || out == nullptr || inLength < 0 || inLength > kCompressMaxInput ||
      outCapacity < inLength) {
    return -1;
  }
  if (!LzoReady()) return -1;
  SCompressWork& work = ThreadWork();
  bool direct = outCapacity >= WorstCompressed(inLength);
  lzo_uint outLength = 0;
  int rc = lzo1x_1_compress(in, static_cast<lzo_uint>(inLength), direct ? out : work.output, &outLength,
                            work.memory);
  if (rc != LZO_E_OK || outLength > static_cast<lzo_uint>(outCapacity)) return -1;
  if (!direct) std::memcpy(out, work.output, outLength);
  return static_cast<int>(outLength);
}

int DecompressBody(int compressed, const uint8_t* in, int inLength, uint8_t* out, int outCapacity) {
  if (compressed != 1) return 0;
  if (in == nullptr || out == nullptr || inLength < 0 || outCapacity < 0) return -1;
  if (!LzoReady()) return -1;
  lzo_uint outLength = static_cast<lzo_uint>(outCapacity);
  int rc = lzo1x_decompress_safe(in, static_cast<lzo_uint>(inLength), out, &outLength, nullptr);
  if (rc != LZO_E_OK) return -1;
  return static_cast<int>(outLength);
}
