#pragma once
// Random bytes from the operating system's entropy source.
#include <cstddef>

namespace qz::platform {

// Fills `size` bytes at `buffer` from the kernel's random generator, retrying
// interrupted and partial reads. Returns false only when the source fails for
// good (the buffer content is then unspecified).
bool RandomBytes(void* buffer, std::size_t size);

// The same bytes for values drawn often (a key for every package): each
// thread reads the kernel's generator a few hundred bytes at a time and
// hands them out from its buffer, wiping what it handed out. A child made by
// fork never hands out its parent's buffered bytes. Requests larger than the
// buffer go to RandomBytes.
bool RandomBytesBuffered(void* buffer, std::size_t size);

// How many times fork has copied this process into a child, counted in the
// child (always 0 on Windows, which has no fork). Bytes a thread buffered
// under another count belong to a parent process.
unsigned ForkCount();

}  // namespace qz::platform
