#pragma once
// Random bytes from the operating system's entropy source.
#include <cstddef>

namespace qz::platform {

// Fills `size` bytes at `buffer` from the kernel's random generator, retrying
// interrupted and partial reads. Returns false only when the source fails for
// good (the buffer content is then unspecified).
bool RandomBytes(void* buffer, std::size_t size);

}  // namespace qz::platform
