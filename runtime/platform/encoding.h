#pragma once
// Conversion of the library's GBK texts for a terminal that reads UTF-8
// (the demo and tools print with it).
#include <string>

namespace qz::platform {

// The UTF-8 form of a GBK text; the text unchanged when it cannot be
// converted.
std::string GbkToUtf8(const std::string& gbk);

}  // namespace qz::platform
