#include "securelogin/comm_secure_login.h"

#include <cstring>

#include "comm/comm_wrappers.h"
#include "runtime/api_log.h"
#include "runtime/platform/memory.h"
#include "runtime/text_utils.h"
#include "securelogin/cvl_api.h"

namespace {

constexpr int kSecureLoginTimeoutMs = 3000;
constexpr int kJoinedSize = 8192;

}  // namespace

int CommOpenSecureLogin(int channel, const char* host, unsigned port, int proxyType, const char* proxyHost,
                        unsigned proxyPort, const char* proxyUser, const char* proxyPassword, const char* loginText,
                        const char* keyPassword, int policy, char* reply, int replySize) {
  if (reply == nullptr || replySize < 1) return kCvlFailed;
  reply[0] = '\0';
  if (channel < 0 || channel >= kCommChannelCount || loginText == nullptr) {
    SafeFormat(reply, static_cast<std::size_t>(replySize), "%s:", "安全登录参数错误");
    return kCvlFailed;
  }
  CSList fields;
  char joined[kJoinedSize];
  if (!CommPrepareLoginText(channel, loginText, &fields, joined, sizeof joined)) {
    SafeFormat(reply, static_cast<std::size_t>(replySize), "%s:", "登录串过长");
    ApiLog().Write(1, "CVL_Login error:%d,%s\n", kCvlFailed, reply);
    return kCvlFailed;
  }
  SServerAddrField server = CommServerRecord(host, port, proxyType, proxyHost, proxyPort, proxyUser, proxyPassword);
  const int result = CVL_Login(channel, &server, kCommProtocolWord, nullptr, 0, joined, keyPassword, policy, reply,
                               replySize, nullptr, kSecureLoginTimeoutMs);
  qz::platform::SecureZero(joined, sizeof joined);
  qz::platform::SecureZero(&server, sizeof server);
  const std::string shown = CvlMaskAnswer(reply);
  if (result == kCvlSuccess) {
    ApiLog().Write(1, "CVL_Login success\n");
  } else {
    ApiLog().Write(1, "CVL_Login error:%d,%s\n", result, shown.c_str());
  }
  ApiLog().Write(1, "[%d]%s", channel, shown.c_str());
  return result;
}
