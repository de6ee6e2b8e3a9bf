/*
 * Forwards the probe's three steps to the communication library's wrappers, handing over the
 * record's fields one by one and returning the wrappers' results unchanged.
 */
#include "session/fronts/front_probe.h"

#include "comm/comm_wrappers.h"

int CCommFrontProbe::StartConnect(int channel) { return CommStartConnect(channel); }

int CCommFrontProbe::TestServer(int channel, const SQZFFrontAddressField& front, int timeoutMs) {
  return CommTestServer(channel, front.Host, static_cast<unsigned>(front.Port), front.ProxyType, front.ProxyHost,
                        static_cast<unsigned>(front.ProxyPort), front.ProxyUser, front.ProxyPassword, timeoutMs);
}

int CCommFrontProbe::StopConnect(int channel) { return CommStopConnect(channel); }
