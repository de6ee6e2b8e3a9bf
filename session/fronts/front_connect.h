// The whole connect routine that the connect thread runs for every connect
// message of an instance: choose a front (CFrontRegistry::SelectFront),
// then either hand it to the session or, when something is registered but
// nothing answered, queue the next attempt after a pause.
#pragma once

#include "session/fronts/front_registry.h"
#include "session/queues/msg_field.h"

// What the routine needs of the session around it.
class IFrontConnectSink {
 public:
  virtual ~IFrontConnectSink() = default;
  // A front was chosen: the session keeps it as its current front, sets
  // state 3, calls OnFrontConnected when a callback is registered and
  // writes the trace line.
  virtual void OnFrontChosen(const SQZFFrontAddressField& front) = 0;
  // Queues the connect message of the next attempt on queue 0 (waiting up
  // to kQueueWaitMs); false when it stayed full (the attempt is dropped).
  virtual bool QueueConnectMessage(const SQZFMsgField& message) = 0;
};

FrontSelect RunConnectRoutine(CFrontRegistry& registry, int channelNo, int instanceNo, ITradeChannel& channel,
                              IFrontConnectSink& sink, int retryDelayMs = kConnectRetryDelayMs);
