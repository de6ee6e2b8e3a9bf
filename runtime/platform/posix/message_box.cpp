/*
 * Writes caption and text as one line to stderr, printing null as empty text.
 */
#include "runtime/platform/message_box.h"

#include <cstdio>

namespace qz::platform {

void ShowErrorMessage(const char* caption, const char* text) {
  std::fprintf(stderr, "%s: %s\n", caption != nullptr ? caption : "", text != nullptr ? text : "");
}

}  // namespace qz::platform
