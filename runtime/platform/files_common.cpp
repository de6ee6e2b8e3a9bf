// The parts of the file-system seam that call no system function, shared by
// both halves.
#include "runtime/platform/files.h"

namespace qz::platform {

bool FilesEndsInSeparator(const std::string& text) {
  return !text.empty() && (text.back() == '/' || text.back() == '\\');
}

}  // namespace qz::platform
