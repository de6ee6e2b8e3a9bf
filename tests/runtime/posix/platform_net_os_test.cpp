// The mapping of this half's own socket error numbers.
#include <gtest/gtest.h>

#include <cerrno>

#include "runtime/platform/net.h"

namespace {

TEST(PlatformNet, OsErrorsMapToStatus) {
  struct Case {
    int os_code;
    NetStatus status;
  };
  // Several codes may share one status: both unreachable errors give kUnreachable, and a reset and
  // a broken pipe both give kPeerClosed. EMFILE shows a code with no closer status ending as
  // kFailed.
  for (const Case& c : {Case{0, NetStatus::kOk}, Case{EAGAIN, NetStatus::kWouldBlock},
                        Case{EINPROGRESS, NetStatus::kInProgress}, Case{ECONNREFUSED, NetStatus::kRefused},
                        Case{ETIMEDOUT, NetStatus::kTimedOut}, Case{ENETUNREACH, NetStatus::kUnreachable},
                        Case{EHOSTUNREACH, NetStatus::kUnreachable}, Case{ECONNRESET, NetStatus::kPeerClosed},
                        Case{EPIPE, NetStatus::kPeerClosed}, Case{EACCES, NetStatus::kAccessDenied},
                        Case{EMFILE, NetStatus::kFailed}}) {
    EXPECT_EQ(netStatusFromOsError(c.os_code), c.status) << c.os_code;
  }
}

}  // namespace
