#include "api/comm_ops.h"

#include "runtime/api_log.h"

namespace {

// The trader-side wrappers of the communication library are wired in here
// when they join the build. Until then the library cannot be started: a
// factory call fails cleanly with its start-up message, and nothing claims
// a connection that does not exist.
constexpr int kNotAvailable = -1;

int InitUnavailable(int, TraderStatusCallback, const char*) {
  ApiLog().Write(1, "%s", "communication library not available in this build");
  return kNotAvailable;
}
int CleanUpUnavailable() { return kNotAvailable; }
int ChannelUnavailable(int) { return kNotAvailable; }
int StatusUnavailable(int) { return kCommNotStarted; }
int OpenUnavailable(int, const SQZFLoginInfoField&, const SQZFFrontAddressField&, const char*,
                    char* answer, std::size_t answerSize) {
  if (answer != nullptr && answerSize > 0) answer[0] = '\0';
  return kNotAvailable;
}
const char* ErrorTextUnavailable(int) { return "communication library not available"; }

}  // namespace

const STraderCommOps& DefaultCommOps() {
  static const STraderCommOps ops = {InitUnavailable,    CleanUpUnavailable, ChannelUnavailable,
                                     ChannelUnavailable, ChannelUnavailable, StatusUnavailable,
                                     OpenUnavailable,    ErrorTextUnavailable};
  return ops;
}
