#include "runtime/platform/random.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace {

// Values drawn through the buffer are the kernel's bytes: no two draws of a
// long run repeat, also across refills.
TEST(RandomBuffered, DrawsDoNotRepeatAcrossRefills) {
  std::set<std::uint64_t> seen;
  for (int i = 0; i < 5000; ++i) {
    std::uint64_t v = 0;
    ASSERT_TRUE(qz::platform::RandomBytesBuffered(&v, sizeof v));
    EXPECT_TRUE(seen.insert(v).second) << "draw " << i;
  }
  std::vector<std::uint8_t> big(4096);
  EXPECT_TRUE(qz::platform::RandomBytesBuffered(big.data(), big.size()));
}

#ifndef _WIN32
// A forked child must not hand out the bytes its parent has buffered (both
// would make the same package keys).
TEST(RandomBuffered, AForkedChildDrawsOtherBytesThanItsParent) {
  std::uint8_t first[8];
  ASSERT_TRUE(qz::platform::RandomBytesBuffered(first, sizeof first));  // the buffer is filled
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::uint8_t drawn[64];
    const bool ok = qz::platform::RandomBytesBuffered(drawn, sizeof drawn);
    const ssize_t n = write(pipeFds[1], drawn, sizeof drawn);
    _exit(ok && n == static_cast<ssize_t>(sizeof drawn) ? 0 : 1);
  }
  close(pipeFds[1]);
  std::uint8_t parent[64], childDrawn[64];
  ASSERT_TRUE(qz::platform::RandomBytesBuffered(parent, sizeof parent));
  ASSERT_EQ(read(pipeFds[0], childDrawn, sizeof childDrawn), static_cast<ssize_t>(sizeof childDrawn));
  close(pipeFds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_NE(std::memcmp(parent, childDrawn, sizeof parent), 0);
}
#endif  // fork is POSIX only

}  // namespace
