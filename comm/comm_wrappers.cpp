#include "comm/comm_wrappers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "comm/line_fields.h"
#include "comm/qzi_log.h"
#include "comm/spx_socket.h"
#include "runtime/api_log.h"
#include "runtime/text_utils.h"

namespace {

constexpr int kChannels = 512;

struct WrapperState {
  char ip[32] = {};
  char mac[32] = {};
  char customer[kChannels][30] = {};
  char loginValue[20] = {};
  std::uint8_t initialKey[24] = {};
};

WrapperState& State() {
  static WrapperState state;
  return state;
}

bool ValidChannel(int channel) { return channel >= 0 && channel < kChannels; }

std::string ErrorText(int code) {
  char text[1024];
  GetErrorText(code, text, sizeof text);
  return text;
}

SServerAddrField MakeServer(const char* host, unsigned port, int proxyType, const char* proxyHost,
                            unsigned proxyPort, const char* proxyUser, const char* proxyPassword) {
  SServerAddrField server;
  std::memset(&server, 0, sizeof server);
  for (SServerSlotField& slot : server.Servers) {
    SafeStrCopy(slot.Host, host, sizeof slot.Host - 1);
    slot.Port = port;
  }
  server.ProxyType = static_cast<std::uint32_t>(proxyType) & 0xFFFF;
  SafeStrCopy(server.ProxyHost, proxyHost, sizeof server.ProxyHost - 1);
  server.ProxyPort = proxyPort;
  SafeStrCopy(server.ProxyUser, proxyUser, sizeof server.ProxyUser - 1);
  SafeStrCopy(server.ProxyPassword, proxyPassword, sizeof server.ProxyPassword - 1);
  return server;
}

// Hands the channel's handshake settings to the library, keeps the customer
// number and fills the local addresses into fields 1 and 8 when they are 0.
std::string PrepareLoginText(int channel, const char* loginText) {
  WrapperState& s = State();
  QZI_SetLoginValue(channel, s.loginValue);
  QZI_SetInitKey(channel, s.initialKey);
  SafeStrCopy(s.customer[channel], LineField(loginText, 6).c_str(), sizeof s.customer[channel] - 1);
  std::string line = loginText != nullptr ? loginText : "";
  if (std::atoi(LineField(line.c_str(), 1).c_str()) == 0) line = ReplaceLineField(line, 1, s.mac);
  if (std::atoi(LineField(line.c_str(), 8).c_str()) == 0) line = ReplaceLineField(line, 8, s.ip);
  if (line.size() > 8192) line.resize(8192);
  // The process log hides the password; the other secrets a login text may
  // carry (second login field, re-login token) are hidden here.
  ApiLog().Write(1, "[%d]%s", channel, MaskSecretFields(line.c_str()).c_str());
  return line;
}

}  // namespace

void CommSetHandshakeSettings(const char* loginValue, const std::uint8_t* initialKey24) {
  WrapperState& s = State();
  SafeStrCopy(s.loginValue, loginValue, sizeof s.loginValue - 1);
  if (initialKey24 != nullptr) {
    std::memcpy(s.initialKey, initialKey24, sizeof s.initialKey);
  } else {
    std::memset(s.initialKey, 0, sizeof s.initialKey);
  }
}

int CommInit(int logLevel, QziStatusCallback statusCallback) {
  SInitOptionsField options;
  std::memset(&options, 0, sizeof options);
  options.Size = sizeof options;
  options.LogLevel = logLevel;
  options.DefaultTimeout = 15000;
  options.HeartbeatInterval = 5;
  options.HeartbeatAnswerWait = 3;
  options.HeartbeatTolerance = 3;
  options.PushSwitch = 1;
  options.PushQueueSize = -1024;
  options.DataQueueSize = 64;
  options.AnswerMode = 1;
  options.StatusCallback = statusCallback;
  options.LogCallback = &WriteLogText;
  options.ReservedWord = 1;
  options.ConnectionCount = kChannels;
  const int rc = QZI_InitSystem_B2C(&options);
  if (rc != 0) {
    ApiLog().Write(1, "QZI_InitSystem_B2C error:%s\n", ErrorText(rc).c_str());
    return rc;
  }
  ApiLog().Write(1, "QZI_InitSystem_B2C success!\n");
  WrapperState& s = State();
  char ip[32] = {};
  if (const int e = QZI_GetIPAddress_M(ip); e != 0) {
    ApiLog().Write(1, "QZI_GetIPAddress_M error:%s\n", ErrorText(e).c_str());
  } else {
    SafeStrCopy(s.ip, ip, sizeof s.ip - 1);
  }
  char mac[32] = {};
  if (const int e = QZI_GetMacAddress_M(mac); e != 0) {
    ApiLog().Write(1, "QZI_GetMacAddress_M error:%s\n", ErrorText(e).c_str());
  } else {
    SafeStrCopy(s.mac, mac, sizeof s.mac - 1);
  }
  return 0;
}

int CommCleanUp() {
  const int rc = QZI_CleanUp_B2C();
  if (rc == 0) {
    ApiLog().Write(1, "QZI_CleanUp_B2C success!");
  } else {
    ApiLog().Write(1, "QZI_CleanUp_B2C error:%s\n", ErrorText(rc).c_str());
  }
  return rc;
}

int CommStartConnect(int channel) {
  const int rc = QZI_StartConnect_B2C(channel);
  if (rc == 0) {
    ApiLog().Write(1, "[%d]QZI_StartConnect_B2C success\n", channel);
  } else {
    ApiLog().Write(1, "[%d]QZI_StartConnect_B2C error:%s\n", channel, ErrorText(rc).c_str());
  }
  return rc;
}

int CommStopConnect(int channel) {
  if (QZI_GetConnectStatus(channel) < kStateWaiting) {
    ApiLog().Write(1, "[%d]QZI_StopConnect_B2C Yet", channel);
    return 0;
  }
  const int rc = QZI_StopConnect_B2C(channel);
  if (rc == 0) {
    ApiLog().Write(1, "[%d]QZI_StopConnect_B2C success\n", channel);
  } else {
    ApiLog().Write(1, "[%d]QZI_StopConnect_B2C error:%s\n", channel, ErrorText(rc).c_str());
  }
  return rc;
}

int CommOpen(int channel, const char* host, unsigned port, int proxyType, const char* proxyHost, unsigned proxyPort,
             const char* proxyUser, const char* proxyPassword, const char* loginText, char* reply) {
  if (!ValidChannel(channel)) return QZI_BAD_CONNECTION_NUMBER;
  const std::string line = PrepareLoginText(channel, loginText);
  const SServerAddrField server = MakeServer(host, port, proxyType, proxyHost, proxyPort, proxyUser, proxyPassword);
  const int rc = QZI_Open_B2C(channel, &server, kCommProtocolWord, nullptr, 0, line.c_str(), reply, nullptr, -2);
  if (rc != 0) {
    const std::string text = ErrorText(rc);
    ApiLog().Write(1, "Open error:%s\n", text.c_str());
    ApiLog().Write(1, "[%d]QZI_Open_B2C error:%s\n", channel, text.c_str());
    return rc;
  }
  // The reply's field 39 is the re-login token: it is kept, never logged.
  const std::string token = LineField(reply, 39, 79);
  ApiLog().Write(1, "[%d]%s", channel, ReplaceLineField(reply, 39, token.empty() ? "" : "********").c_str());
  if (LineField(line.c_str(), 11).rfind('3', 0) == 0) QZI_SetReloginToken(channel, token.c_str());
  return 0;
}

const char* CommCustomerNumber(int channel) { return ValidChannel(channel) ? State().customer[channel] : ""; }

int CommSendChecked(int channel, const char* request, char* reply) {
  if (!ValidChannel(channel)) return QZI_BAD_CONNECTION_NUMBER;
  WrapperState& s = State();
  const char* field6 = request;
  for (int i = 0; i < 6 && field6 != nullptr; ++i) {
    field6 = std::strchr(field6, '|');
    if (field6 != nullptr) ++field6;
  }
  // Byte for byte, as the request carries it.
  std::string customer;
  if (field6 != nullptr) customer.assign(field6, std::strcspn(field6, "|"));
  if (customer != s.customer[channel]) return kCommCustomerMismatch;
  std::string line = ReplaceLineField(request, 1, s.mac);
  if (line.size() > 8192) line.resize(8192);
  const int function = std::atoi(LineField(line.c_str(), 3).c_str());
  return QZI_SendToServer_B2C(channel, function, line.c_str(), reply, nullptr, -2);
}

int CommSend(int channel, const char* request, char* reply) {
  ApiLog().Write(1, "[%d]%s", channel, request);
  const int rc = CommSendChecked(channel, request, reply);
  if (rc == 0) {
    ApiLog().Write(1, "[%d]%s", channel, reply);
  } else {
    ApiLog().Write(1, "[%d]QZI_SendToServer_B2C error:%s\n", channel, ErrorText(rc).c_str());
  }
  return rc;
}

int CommReceivePush(int* channel, char* buffer, int* length, QziEvent* abort, int timeoutMs) {
  int from = channel != nullptr ? *channel : 0;
  const int rc = QZI_ReceivePushData_B2C(&from, buffer, length, abort, timeoutMs);
  if (rc == 0) {
    if (channel != nullptr) *channel = from;
    ApiLog().Write(1, "[%d]%s", from, buffer);
  } else if (rc != QZI_TIMEOUT) {
    ApiLog().Write(1, "[%d]QZI_ReceivePushData_B2C error:%s\n", from, ErrorText(rc).c_str());
  }
  return rc;
}

// The channel's initial key is left as it is: the next open needs it (one
// setting serves every channel).
int CommClose(int channel) {
  if (QZI_GetConnectStatus(channel) < kStateWaiting) {
    ApiLog().Write(1, "[%d]QZI_Close_B2C Yet", channel);
    return 0;
  }
  const int rc = QZI_Close_B2C(channel);
  if (rc == 0) {
    ApiLog().Write(1, "[%d]QZI_Close_B2C success\n", channel);
  } else {
    ApiLog().Write(1, "[%d]QZI_Close_B2C error:%s\n", channel, ErrorText(rc).c_str());
  }
  return rc;
}

int CommTestServer(int channel, const char* host, unsigned port, int proxyType, const char* proxyHost,
                   unsigned proxyPort, const char* proxyUser, const char* proxyPassword, int timeoutMs) {
  const SServerAddrField server = MakeServer(host, port, proxyType, proxyHost, proxyPort, proxyUser, proxyPassword);
  const int rc = QZI_TestServer_B2C(channel, &server, timeoutMs);
  if (rc != 0) ApiLog().Write(1, "[%d]QZI_TestServer_B2C error:%s\n", channel, ErrorText(rc).c_str());
  return rc;
}

int CommGetStatus(int channel) { return QZI_GetConnectStatus(channel); }

int GetErrorText(int code, char* buffer, int bufferSize) {
  const char* text = nullptr;
  switch (code) {
    case kCommCustomerMismatch: text = "[QZF]客户号校验失败."; break;
    case kCommSubscribeFailed: text = "[QZF]订阅行情失败."; break;
    case kCommUnsubscribeFailed: text = "[QZF]注销行情失败."; break;
    case kCommSubscribeLimit: text = "[QZF]订阅行情个数超限."; break;
    case kCommFlowLimit: text = "[QZF]超出流控."; break;
    default: return QZI_GetErrorText(code, buffer, bufferSize);
  }
  if (buffer != nullptr && bufferSize > 0) SafeStrCopy(buffer, text, static_cast<size_t>(bufferSize - 1));
  return code;
}

bool CheckNoSeparator(const char* text, int length, char separator) {
  if (text == nullptr) return true;
  for (int i = 0; i < length && text[i] != '\0'; ++i) {
    if (static_cast<unsigned char>(text[i]) >= 0x80) {
      ++i;  // the trail byte of a double-byte character is not examined
      continue;
    }
    if (text[i] == separator) return false;
  }
  return true;
}
