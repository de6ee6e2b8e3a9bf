/*
 * Runs one connect attempt and turns its result into at most one action: a chosen front goes to
 * the sink, a failed attempt is queued again, and with nothing registered the routine just
 * returns.
 */
#include "session/fronts/front_connect.h"

#include <cstring>

#include "runtime/api_log.h"
#include "runtime/platform/thread.h"

FrontSelect RunConnectRoutine(CFrontRegistry& registry, int channelNo, int instanceNo, ITradeChannel& channel,
                              IFrontConnectSink& sink, int retryDelayMs) {
  const FrontSelect result = registry.SelectFront(channelNo, channel);
  if (result == FrontSelect::kFound) {
    sink.OnFrontChosen(registry.CurrentFront());
  } else if (result == FrontSelect::kRetry) {
    // The pause comes before the queueing, so failed attempts do not follow each other without a
    // gap.
    qz::platform::SleepMs(retryDelayMs);
    SQZFMsgField message;
    std::memset(&message, 0, sizeof message);
    message.InstanceNo = instanceNo;
    if (!sink.QueueConnectMessage(message)) {
      ApiLog().Write(0, "[%d]connect attempt dropped: queue full", channelNo);
    }
  }
  return result;
}
