/*
 * Wipes a buffer with writes that optimisation cannot drop; null is ignored.
 */
#include "runtime/platform/memory.h"

#include "runtime/platform/windows/win_api.h"

namespace qz::platform {

void SecureZero(void* data, std::size_t size) {
  if (data != nullptr) SecureZeroMemory(data, size);
}

}  // namespace qz::platform
