// Parsing of registered front and name-server addresses.
//
// Three forms are understood, for fronts and name servers alike:
//   scheme://host:port
//   scheme://host:port/proxyhost:proxyport
//   scheme://host:port/user:password@proxyhost:proxyport
// The scheme names the proxy kind, compared exactly: "socks4", "socks5",
// "http"; any other scheme (tcp, say) means no proxy whatever follows the
// port. Missing pieces read as a blank (texts) or 0 (numbers); every piece
// is cut to its field's width, except the host, which is refused when it
// does not fit: a cut host name can never be reached, and a front that can
// never answer would keep the connect routine retrying for ever.
#pragma once

#include "session/fronts/front_address.h"

enum class AddressParse {
  kOk,
  kHostTooLong,  // the host is longer than the record's host field holds
};

// Fills *out (zeroed first) from address. A null address reads as "".
AddressParse ParseFrontAddress(const char* address, SQZFFrontAddressField* out);
AddressParse ParseNsAddress(const char* address, SQZFNsAddressField* out);
