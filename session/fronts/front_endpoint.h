// A front record as the communication library takes it.
#pragma once
#include "comm/trade_channel.h"
#include "session/fronts/front_address.h"

// Where the library connects for this front; the texts stay the record's.
inline SCommEndpoint EndpointOf(const SQZFFrontAddressField& front) {
  SCommEndpoint e;
  e.Host = front.Host;
  e.Port = static_cast<unsigned>(front.Port);
  e.ProxyType = front.ProxyType;
  e.ProxyHost = front.ProxyHost;
  e.ProxyPort = static_cast<unsigned>(front.ProxyPort);
  e.ProxyUser = front.ProxyUser;
  e.ProxyPassword = front.ProxyPassword;
  return e;
}
