/*
 * Turns one registered address text into a fixed-width front or name-server record. Both parsers
 * zero the record, let Split cut the text into pieces, refuse a host that is too long, and then
 * copy the pieces and derive ProxyType from the scheme. The two records number their proxy types
 * differently, so a type from one must not be used in the other.
 */
#include "session/fronts/front_address_parse.h"

#include <cstdlib>
#include <cstring>

#include "comm/slist.h"
#include "runtime/text_utils.h"
#include "session/fields/answer_numbers.h"
#include "session/fields/field_utils.h"

namespace {

// The pieces of one address, before they are cut to a record's widths.
struct AddressPieces {
  CSList parts;       // the whole text split on ':'
  CSList hostParts;   // parts[1] split on '/': "", "", host
  CSList portParts;   // parts[2] split on '/': port, proxy host or user
  CSList atParts;     // parts[3] split on '@' (with a user): password, proxy host
  const char* host = " ";
  int port = 0;
  const char* proxyHost = "";
  int proxyPort = 0;
  const char* proxyUser = "";
  const char* proxyPassword = "";
};

void Split(const char* address, AddressPieces* p) {
  p->parts.Parse(address, ':');
  p->hostParts.Parse(p->parts.GetAt(1), '/');
  p->host = p->hostParts.GetAt(2);
  p->portParts.Parse(p->parts.GetAt(2), '/');
  p->port = AnswerInt(p->portParts.GetAt(0));
  if (p->parts.GetCount() == 4) {
    p->proxyHost = p->portParts.GetAt(1);
    p->proxyPort = AnswerInt(p->parts.GetAt(3));
  } else if (p->parts.GetCount() == 5) {
    p->proxyUser = p->portParts.GetAt(1);
    p->atParts.Parse(p->parts.GetAt(3), '@');
    p->proxyPassword = p->atParts.GetAt(0);
    p->proxyHost = p->atParts.GetAt(1);
    p->proxyPort = AnswerInt(p->parts.GetAt(4));
  }
}

template <std::size_t N>
void CopyCut(char (&field)[N], const char* text) {
  // N is deduced from the array, so the limit follows the field's width and leaves its last byte
  // for the terminator.
  SafeStrCopy(field, text, N - 1);
}

}  // namespace

AddressParse ParseFrontAddress(const char* address, SQZFFrontAddressField* out) {
  std::memset(out, 0, sizeof *out);
  if (address == nullptr) address = "";
  AddressPieces p;
  Split(address, &p);
  // Checked before anything is copied, so a refused address leaves *out all zero. Host[16] takes
  // 15 characters; a host of 16 is refused.
  if (std::strlen(p.host) > sizeof out->Host - 1) return AddressParse::kHostTooLong;
  CopyCut(out->Address, address);
  CopyCut(out->Host, p.host);
  out->Port = p.port;
  CopyCut(out->ProxyHost, p.proxyHost);
  out->ProxyPort = p.proxyPort;
  CopyCut(out->ProxyUser, p.proxyUser);
  CopyCut(out->ProxyPassword, p.proxyPassword);
  const char* scheme = p.parts.GetAt(0);
  // A user of one blank counts as no user here, so socks5 then gives type 2 rather than 3.
  const bool user = !IsEmptyField(out->ProxyUser);
  if (std::strcmp(scheme, "socks4") == 0) {
    out->ProxyType = 1;
  } else if (std::strcmp(scheme, "socks5") == 0) {
    out->ProxyType = user ? 3 : 2;
  } else if (std::strcmp(scheme, "http") == 0) {
    out->ProxyType = user ? 5 : 4;
  } else {
    out->ProxyType = 0;
  }
  return AddressParse::kOk;
}

AddressParse ParseNsAddress(const char* address, SQZFNsAddressField* out) {
  std::memset(out, 0, sizeof *out);
  if (address == nullptr) address = "";
  AddressPieces p;
  Split(address, &p);
  if (std::strlen(p.host) > sizeof out->Servers[0].Host - 1) return AddressParse::kHostTooLong;
  CopyCut(out->Address, address);
  CopyCut(out->Servers[0].Host, p.host);
  out->Servers[0].Port = p.port;
  out->ServerCount = 1;
  CopyCut(out->ProxyHost, p.proxyHost);
  out->ProxyPort = p.proxyPort;
  CopyCut(out->ProxyUser, p.proxyUser);
  CopyCut(out->ProxyPassword, p.proxyPassword);
  const char* scheme = p.parts.GetAt(0);
  // Unlike a front's type, this one does not depend on whether a user is given.
  if (std::strcmp(scheme, "socks4") == 0) {
    out->ProxyType = 1;
  } else if (std::strcmp(scheme, "socks5") == 0) {
    out->ProxyType = 2;
  } else if (std::strcmp(scheme, "http") == 0) {
    out->ProxyType = 3;
  } else {
    out->ProxyType = 0;
  }
  return AddressParse::kOk;
}
