/*
 * Converts GBK text to UTF-8 by way of UTF-16, with each conversion run twice, once for the length
 * and once for the text; input that does not convert comes back unchanged.
 */
#include "runtime/platform/encoding.h"

#include <vector>

#include "runtime/platform/windows/win_api.h"

namespace qz::platform {

std::string GbkToUtf8(const std::string& gbk) {
  if (gbk.empty()) return gbk;
  constexpr UINT kGbk = 936;
  const int length = static_cast<int>(gbk.size());
  // Strict mode: a malformed byte sequence gives 0 here instead of replacement characters.
  const int wide = MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, gbk.data(), length, nullptr, 0);
  if (wide <= 0) return gbk;
  std::vector<wchar_t> text(static_cast<size_t>(wide));
  MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, gbk.data(), length, text.data(), wide);
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return gbk;
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, out.data(), bytes, nullptr, nullptr);
  return out;
}

}  // namespace qz::platform
