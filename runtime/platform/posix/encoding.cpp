/*
 * Converts GBK text to UTF-8 with iconv in a single call, giving the input back unchanged when the
 * conversion fails.
 */
#include "runtime/platform/encoding.h"

#include <iconv.h>

namespace qz::platform {

std::string GbkToUtf8(const std::string& gbk) {
  std::string in(gbk);
  iconv_t cd = iconv_open("UTF-8", "GBK");
  if (cd == reinterpret_cast<iconv_t>(-1)) return in;
  // A two-byte GBK character needs at most three bytes in UTF-8, so three per input byte is ample.
  std::string out(in.size() * 3 + 1, '\0');
  char* src = in.data();
  std::size_t srcLeft = in.size();
  char* dst = out.data();
  std::size_t dstLeft = out.size() - 1;
  const std::size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  if (rc == static_cast<std::size_t>(-1)) return in;
  out.resize(out.size() - 1 - dstLeft);
  return out;
}

}  // namespace qz::platform
