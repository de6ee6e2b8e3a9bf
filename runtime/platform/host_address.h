#pragma once
// The local machine's addresses as the communication library reports them
// to the back office: its IPv4 addresses and the hardware address of a
// running network adapter.
#include <string>
#include <vector>

namespace qz::platform {

// The dotted IPv4 addresses of the interfaces that are up, loopback last.
std::vector<std::string> LocalIPv4Addresses();

// The hardware address of the first running non-loopback adapter with one,
// preferring Ethernet, as twelve upper-case hexadecimal digits; "" when
// there is none.
std::string LocalMacAddress();

}  // namespace qz::platform
