/*
 * Fills the manager's call table with the real library wrappers, adapting the two whose arguments
 * differ from the table's.
 */
#include "api/comm_ops.h"

#include "comm/comm_wrappers.h"

namespace {

static_assert(kCommAnswerSize == kCommReplySize, "answer buffers are the library's reply size");

// The flow path is dropped, since CommInit takes none.
int Init(int logLevel, TraderStatusCallback callback, const char* /*flowPath*/) {
  return CommInit(logLevel, callback);
}

int Open(int channel, const SQZFFrontAddressField& front, const char* loginText, char* answer) {
  return CommOpen(channel, front.Host, static_cast<unsigned>(front.Port), front.ProxyType,
                  front.ProxyHost, static_cast<unsigned>(front.ProxyPort), front.ProxyUser,
                  front.ProxyPassword, loginText, answer);
}

}  // namespace

const STraderCommOps& DefaultCommOps() {
  // Filled by position: Close, StartConnect, StopConnect and GetStatus share one type, so a
  // swapped pair would still compile.
  static const STraderCommOps ops = {Init,         CommCleanUp,     CommClose,
                                     CommStartConnect, CommStopConnect, CommGetStatus,
                                     Open,         GetErrorText};
  return ops;
}
