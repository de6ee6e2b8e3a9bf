// IFrontProbe: how the connect routine tries a registered front. The
// session's own probe borrows the instance's query channel through the
// trader-side wrappers of the communication library: start it, test each
// front with a plain connect, stop it again.
#pragma once

#include "session/fronts/front_address.h"

class IFrontProbe {
 public:
  virtual ~IFrontProbe() = default;
  virtual int StartConnect(int channel) = 0;
  // 0 when the front answered within timeoutMs.
  virtual int TestServer(int channel, const SQZFFrontAddressField& front, int timeoutMs) = 0;
  virtual int StopConnect(int channel) = 0;
};

class CCommFrontProbe : public IFrontProbe {
 public:
  int StartConnect(int channel) override;
  int TestServer(int channel, const SQZFFrontAddressField& front, int timeoutMs) override;
  int StopConnect(int channel) override;
};
