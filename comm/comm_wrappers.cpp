/*
 * Wraps the QZI_ connection calls for a fixed set of channels, adding logging, error texts and
 * checks of the request line. One process-wide State links the calls: CommInit stores the local
 * addresses, CommSetHandshake the login value and key, and an open stores the customer number that
 * later sends must match. Handshake settings therefore have to be in place before CommOpen, which
 * hands them to the library. Most wrappers return the library's code unchanged after logging it;
 * this file's own codes cover refusals made before the library is called.
 */
#include "comm/comm_wrappers.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "comm/line_fields.h"
#include "comm/local_address.h"
#include "comm/qzi_log.h"
#include "comm/slist.h"
#include "comm/spx_socket.h"
#include "runtime/api_log.h"
#include "runtime/text_utils.h"

namespace {

// Text sizes here include the terminating zero, so copies pass size - 1. The key is the exception:
// 24 raw bytes, copied whole.
constexpr int kJoinedSize = 8192;
constexpr int kCustomerSize = 30;     // 29 characters kept
constexpr int kLoginValueSize = 20;   // 19 characters
constexpr int kInitKeySize = 24;
constexpr int kTokenSize = 80;        // 79 characters
constexpr int kErrorTextSize = 1024;
constexpr int kCustomerField = 6;
constexpr int kTokenField = 39;       // of the login answer

// The login value and key are kept across closes and handed to the library again at each open; the
// customer number is overwritten by each login text.
struct Channel {
  char customer[kCustomerSize] = {};
  char loginValue[kLoginValueSize] = {};
  std::uint8_t initKey[kInitKeySize] = {};
};

// An address whose lookup failed in CommInit keeps its previous text, at first empty, and that
// text is then what goes into login and request lines.
struct State {
  char ip[32] = {};
  char mac[kLocalMacTextSize] = {};
  Channel channels[kCommChannelCount];
};

State& S() {
  // Built on the first call, which the language makes thread-safe; later access to the fields
  // takes no lock.
  static State state;
  return state;
}

bool ValidChannel(int channel) { return channel >= 0 && channel < kCommChannelCount; }

// "" and " " both count as empty.
bool IsEmptyText(const char* text) { return text[0] == '\0' || (text[0] == ' ' && text[1] == '\0'); }

std::string ErrorText(int code) {
  char text[kErrorTextSize];
  GetErrorText(code, text, sizeof text);
  return text;
}

// A copy of line with field index replaced by "********" (an empty field
// stays).
std::string MaskField(const char* line, int index) {
  if (LineField(line, index).empty()) return line;
  return ReplaceLineField(line, index, "********");
}

// The outcome line of a call on a channel.
int LogOutcome(int channel, const char* function, int rc) {
  if (rc == 0) {
    ApiLog().Write(1, "[%d]%s success\n", channel, function);
  } else {
    ApiLog().Write(1, "[%d]%s error:%s\n", channel, function, ErrorText(rc).c_str());
  }
  return rc;
}

// True (after the "Yet" line) when the channel was never started.
bool NeverStarted(int channel, const char* function) {
  // Callers report such a channel as success and leave the library alone, so stopping or closing a
  // channel twice or too early is no error.
  if (QZI_GetConnectStatus(channel) >= kStateWaiting) return false;
  ApiLog().Write(1, "[%d]%s Yet", channel, function);
  return true;
}

}  // namespace

SServerAddrField CommServerRecord(const char* host, unsigned port, int proxyType, const char* proxyHost,
                                  unsigned proxyPort, const char* proxyUser, const char* proxyPassword) {
  SServerAddrField server;
  std::memset(&server, 0, sizeof server);
  server.CurrentSlot = 0;
  // All slots get the same address, so a move from one slot to another still leads to the same
  // host and port.
  for (SServerSlotField& slot : server.Servers) {
    SafeStrCopy(slot.Host, host, sizeof slot.Host - 1);
    slot.Port = port;
  }
  // Only the low 16 bits are kept: 0x10002 becomes 2, and -1 becomes 0xFFFF.
  server.ProxyType = static_cast<std::uint32_t>(proxyType) & 0xFFFFu;
  SafeStrCopy(server.ProxyHost, proxyHost, sizeof server.ProxyHost - 1);
  server.ProxyPort = proxyPort;
  SafeStrCopy(server.ProxyUser, proxyUser, sizeof server.ProxyUser - 1);
  SafeStrCopy(server.ProxyPassword, proxyPassword, sizeof server.ProxyPassword - 1);
  return server;
}

// The channel must be valid, as it is used as an index unchecked; CommOpen tests it first. Returns
// false when the joined line does not fit, but by then the customer number is already replaced.
bool CommPrepareLoginText(int channel, const char* loginText, CSList* fields, char* joined, std::size_t size) {
  Channel& c = S().channels[channel];
  QZI_SetLoginValue(channel, c.loginValue);
  QZI_SetInitKey(channel, c.initKey);
  fields->Parse(loginText);
  SafeStrCopy(c.customer, fields->GetAt(kCustomerField), kCustomerSize - 1);
  // Fields 1 and 8 are filled with the local MAC and IP address only where the caller's value
  // reads as zero; any other value is sent as given.
  if (ParseDecimal(fields->GetAt(1)) == 0) fields->SetAt(1, S().mac);
  if (ParseDecimal(fields->GetAt(8)) == 0) fields->SetAt(8, S().ip);
  const bool fits = fields->GetBuff(joined, size, false) >= 0;
  // The line is written whether or not the join fitted, and only in its masked form; joined itself
  // still holds the secrets.
  ApiLog().Write(1, "[%d]%s", channel, MaskSecretFields(joined).c_str());
  return fits;
}

// Codes raised by these wrappers get their text here, and all others go to the library. For the
// wrappers' own codes a null buffer or a size of 0 is allowed: nothing is written and the code is
// still returned.
int GetErrorText(int code, char* buffer, int size) {
  const char* own = nullptr;
  switch (code) {
    case kCommCustomerMismatch: own = "[QZF]客户号校验失败."; break;
    case kCommSubscribeFailed: own = "[QZF]订阅行情失败."; break;
    case kCommUnsubscribeFailed: own = "[QZF]注销行情失败."; break;
    case kCommSubscribeLimit: own = "[QZF]订阅行情个数超限."; break;
    case kCommFlowLimit: own = "[QZF]超出流控."; break;
    default: return QZI_GetErrorText(code, buffer, size);
  }
  if (buffer != nullptr && size > 0) SafeStrNCopy(buffer, own, static_cast<std::size_t>(size));
  return code;
}

int CommInit(int libraryLogLevel, QziStatusCallback statusCallback) {
  SInitOptionsField options;
  // Zeroed first, so that a field not set below reaches the library as zero.
  std::memset(&options, 0, sizeof options);
  options.Size = 124;
  options.LogLevel = libraryLogLevel;
  options.DefaultTimeout = 15000;
  options.HeartbeatInterval = 5;
  options.HeartbeatAnswerWait = 3;
  options.HeartbeatTolerance = 3;
  options.PushSwitch = 1;
  options.PushQueueSize = -1024;
  options.DataQueueSize = 64;
  options.AnswerMode = 1;
  options.StatusCallback = statusCallback;
  options.PushCallback = nullptr;  // pushes are pulled by the receive thread
  options.LogCallback = &WriteLogText;
  options.ReservedCallback = nullptr;
  options.ReservedWord = 1;
  options.ConnectionCount = kCommChannelCount;
  const int rc = QZI_InitSystem_B2C(&options);
  if (rc != 0) {
    ApiLog().Write(1, "QZI_InitSystem_B2C error:%s\n", ErrorText(rc).c_str());
    return rc;
  }
  ApiLog().Write(1, "QZI_InitSystem_B2C success!\n");
  char ip[kLocalIpTextSize + 12] = {};
  // A failed address lookup is logged but does not fail the start: the library is already
  // initialised, and the function still returns 0.
  if (const int r = QZI_GetIPAddress_M(ip); r != 0) {
    ApiLog().Write(1, "QZI_GetIPAddress_M error:%s\n", ErrorText(r).c_str());
  } else {
    SafeStrCopy(S().ip, ip, sizeof S().ip - 1);
  }
  char mac[kLocalMacTextSize + 10] = {};
  if (const int r = QZI_GetMacAddress_M(mac); r != 0) {
    ApiLog().Write(1, "QZI_GetMacAddress_M error:%s\n", ErrorText(r).c_str());
  } else {
    SafeStrCopy(S().mac, mac, sizeof S().mac - 1);
  }
  return 0;
}

int CommCleanUp() {
  // The stored State is left alone: addresses, customer numbers and handshake settings outlive the
  // clean-up.
  const int rc = QZI_CleanUp_B2C();
  if (rc == 0) {
    ApiLog().Write(1, "QZI_CleanUp_B2C success!");
  } else {
    ApiLog().Write(1, "QZI_CleanUp_B2C error:%s\n", ErrorText(rc).c_str());
  }
  return rc;
}

int CommStartConnect(int channel) {
  return LogOutcome(channel, "QZI_StartConnect_B2C", QZI_StartConnect_B2C(channel));
}

int CommStopConnect(int channel) {
  if (NeverStarted(channel, "QZI_StopConnect_B2C")) return 0;
  return LogOutcome(channel, "QZI_StopConnect_B2C", QZI_StopConnect_B2C(channel));
}

// Fills in the login line, opens the connection with it and, for a token login, passes the token
// from the answer on to the library. An invalid channel or null pointer is refused before anything
// is stored or logged.
int CommOpen(int channel, const char* host, unsigned port, int proxyType, const char* proxyHost,
             unsigned proxyPort, const char* proxyUser, const char* proxyPassword, const char* loginText,
             char* reply) {
  if (!ValidChannel(channel)) return QZI_BAD_CONNECTION_NUMBER;
  if (loginText == nullptr || reply == nullptr) return QZI_BAD_ARGUMENT;
  CSList fields;
  char joined[kJoinedSize];
  if (!CommPrepareLoginText(channel, loginText, &fields, joined, sizeof joined)) {
    // Leaves the caller an empty string instead of whatever the buffer held before.
    reply[0] = '\0';
    ApiLog().Write(1, "[%d]QZI_Open_B2C error:%s\n", channel, ErrorText(QZI_BAD_ARGUMENT).c_str());
    return QZI_BAD_ARGUMENT;
  }
  const SServerAddrField server =
      CommServerRecord(host, port, proxyType, proxyHost, proxyPort, proxyUser, proxyPassword);
  const int rc = QZI_Open_B2C(channel, &server, kCommProtocolWord, nullptr, 0, joined, reply, nullptr, -2);
  if (rc != 0) {
    const std::string text = ErrorText(rc);
    ApiLog().Write(1, "Open error:%s\n", text.c_str());
    ApiLog().Write(1, "[%d]QZI_Open_B2C error:%s\n", channel, text.c_str());
    return rc;
  }
  // Logging in by token: the answer carries the token for the library's own
  // re-login after a broken line.
  const bool tokenLogin = fields.GetAt(11)[0] == '3';
  // The mask is applied to a copy, so reply keeps the real token for the caller and for the parse
  // below.
  ApiLog().Write(1, "[%d]%s", channel, (tokenLogin ? MaskField(reply, kTokenField) : std::string(reply)).c_str());
  if (tokenLogin) {
    CSList answer;
    answer.Parse(reply);
    char token[kTokenSize];
    SafeStrCopy(token, answer.GetAt(kTokenField), kTokenSize - 1);
    QZI_SetReloginToken(channel, token);
  }
  return 0;
}

// Checks the customer number, puts the local MAC into field 1 and sends the joined line, with
// field 3 read as a decimal number for the call's second argument. The request text itself is not
// changed.
int CommSendChecked(int channel, const char* request, char* reply) {
  if (!ValidChannel(channel)) return QZI_BAD_CONNECTION_NUMBER;
  if (request == nullptr || reply == nullptr) return QZI_BAD_ARGUMENT;
  // The fields are read and the line is joined again as a field list would,
  // in one pass over the text.
  const char* customer = S().channels[channel].customer;
  const std::string given = ListField(request, kCustomerField).str();
  // With "1001" stored from the login, only "1001" passes. With "" or " " stored, either of those
  // two passes, since both count as empty.
  const bool same = (IsEmptyText(customer) && IsEmptyText(given.c_str())) || given == customer;
  if (!same) return kCommCustomerMismatch;
  char joined[kJoinedSize];
  // Unlike the login text, field 1 is replaced here whatever the caller put in it. A negative
  // result means the line is not sent.
  if (JoinListReplacing(request, 1, S().mac, joined, sizeof joined) < 0) return QZI_BAD_ARGUMENT;
  return QZI_SendToServer_B2C(channel, static_cast<int>(ParseDecimal(ListField(request, 3).str().c_str())), joined,
                              reply, nullptr, -2);
}

// The echo of every request, answer and push waits in the process log's
// batch; the error lines are written at once.
int CommSend(int channel, const char* request, char* reply) {
  // The request is echoed before it is checked, so a null one is logged as empty text and then
  // refused by CommSendChecked.
  ApiLog().WriteBatched(1, "[%d]%s", channel, request != nullptr ? request : "");
  const int rc = CommSendChecked(channel, request, reply);
  if (rc == 0) {
    // reply cannot be null here: CommSendChecked gives QZI_BAD_ARGUMENT for that.
    ApiLog().WriteBatched(1, "[%d]%s", channel, reply);
  } else {
    ApiLog().Write(1, "[%d]QZI_SendToServer_B2C error:%s\n", channel, ErrorText(rc).c_str());
  }
  return rc;
}

int CommReceivePush(int* channel, char* buffer, int* length, QziEvent* abort, int timeoutMs) {
  // Carries the channel in both directions: the caller's value goes in, 0 if the pointer is null,
  // and the value the library leaves is written back even on failure.
  int from = channel != nullptr ? *channel : 0;
  const int rc = QZI_ReceivePushData_B2C(&from, buffer, length, abort, timeoutMs);
  if (channel != nullptr) *channel = from;
  if (rc == 0) {
    ApiLog().WriteBatched(1, "[%d]%s", from, buffer != nullptr ? buffer : "");
  } else if (rc != QZI_TIMEOUT) {
    ApiLog().Write(1, "[%d]QZI_ReceivePushData_B2C error:%s\n", from, ErrorText(rc).c_str());
  }
  return rc;
}

int CommClose(int channel) {
  if (NeverStarted(channel, "QZI_Close_B2C")) return 0;
  // The channel's initial key stays: the next open of the channel needs the
  // configured key for its handshake, and it is handed over again then.
  return LogOutcome(channel, "QZI_Close_B2C", QZI_Close_B2C(channel));
}

// Tries an address without touching the stored State. The channel is passed on unchecked, and only
// a failure is logged.
int CommTestServer(int channel, const char* host, unsigned port, int proxyType, const char* proxyHost,
                   unsigned proxyPort, const char* proxyUser, const char* proxyPassword, int timeoutMs) {
  const SServerAddrField server =
      CommServerRecord(host, port, proxyType, proxyHost, proxyPort, proxyUser, proxyPassword);
  const int rc = QZI_TestServer_B2C(channel, &server, timeoutMs);
  if (rc != 0) ApiLog().Write(1, "[%d]QZI_TestServer_B2C error:%s\n", channel, ErrorText(rc).c_str());
  return rc;
}

int CommGetStatus(int channel) { return QZI_GetConnectStatus(channel); }

// Stores the values for one channel, or for all when channel is -1; any other number out of range
// is ignored without a word. They reach the library at the next open, so an open connection is not
// affected.
void CommSetHandshake(int channel, const char* loginValue, const std::uint8_t* initKey) {
  if (channel != -1 && !ValidChannel(channel)) return;
  const int first = channel == -1 ? 0 : channel;
  const int last = channel == -1 ? kCommChannelCount - 1 : channel;
  for (int i = first; i <= last; ++i) {
    Channel& c = S().channels[i];
    SafeStrCopy(c.loginValue, loginValue, kLoginValueSize - 1);
    // A non-null key must point to 24 readable bytes. Null clears the stored key, so passing null
    // does not mean keeping the old one.
    if (initKey != nullptr) {
      std::memcpy(c.initKey, initKey, kInitKeySize);
    } else {
      std::memset(c.initKey, 0, kInitKeySize);
    }
  }
}

void CommSetHandshakeSettings(const char* loginValue, const std::uint8_t* initKey) {
  CommSetHandshake(-1, loginValue, initKey);
}

// Points into the shared State, so the text changes with the channel's next login; copy it to keep
// it. An invalid channel gives "".
const char* CommCustomerNumber(int channel) { return ValidChannel(channel) ? S().channels[channel].customer : ""; }

const char* CommLocalIpAddress() { return S().ip; }
const char* CommLocalMacAddress() { return S().mac; }

// True when c does not occur as a character of its own. A byte from 0x80 up starts a pair whose
// second byte may equal c by chance: 0x81 0x7C passes a check for '|', whereas 0x81 0x7C 0x7C
// fails on the third byte. A null text passes.
bool CheckNoSeparator(const char* text, int length, char c) {
  if (text == nullptr) return true;
  for (int i = 0; i < length && text[i] != '\0'; ++i) {
    if (static_cast<unsigned char>(text[i]) >= 0x80) {
      ++i;  // the second byte of a double-byte character is not examined
      continue;
    }
    if (text[i] == c) return false;
  }
  return true;
}

bool CheckNoSeparator(const char* text, char c) {
  return text == nullptr || CheckNoSeparator(text, static_cast<int>(std::strlen(text)), c);
}

bool CheckLoginNoSeparator(const CVarneObluReqUserLoginField& login) {
  // Taking the field by reference keeps its array type, so sizeof gives its full size and the scan
  // stays inside a field that has no terminator.
  const auto clean = [](const auto& field) { return CheckNoSeparator(field, static_cast<int>(sizeof field), '|'); };
  return clean(login.TradingDay) && clean(login.BrokerID) && clean(login.UserID) && clean(login.Password) &&
         clean(login.UserProductInfo) && clean(login.ApiProductInfo) && clean(login.ProtocolInfo) &&
         clean(login.MacAddress) && clean(login.OneTimePassword) && clean(login.ClientIpAddress);
}
