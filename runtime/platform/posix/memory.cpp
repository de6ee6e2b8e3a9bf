/*
 * Hands the wipe to explicit_bzero; a null pointer is left alone.
 */
#include "runtime/platform/memory.h"

#include <string.h>  // explicit_bzero

namespace qz::platform {

void SecureZero(void* data, std::size_t size) {
  if (data != nullptr) explicit_bzero(data, size);
}

}  // namespace qz::platform
