#pragma once
// Wiping memory that held a secret (passwords, keys) so that the compiler
// cannot drop the writes as dead stores.
#include <cstddef>

namespace qz::platform {

void SecureZero(void* data, std::size_t size);

}  // namespace qz::platform
