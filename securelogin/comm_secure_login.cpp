/*
 * Takes a channel's secure open or re-login through one fixed order: check the arguments and
 * prepare the login text, build the server record, call the component, wipe the local copies, log
 * the outcome. The two entry points share the preparation and the logging and differ in the
 * component call, where only the open passes a key password and a policy. A failed preparation
 * returns kCvlFailed before the component is reached; after that the component's result goes back
 * unchanged.
 */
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

// The login text prepared for `channel` as CommOpen prepares it, into
// joined. False with the reason in the reply (and logged under `what`).
bool Prepare(const char* what, int channel, const char* loginText, char* reply, int replySize, char* joined,
             std::size_t joinedSize) {
  // Written without a check, so both callers must first make sure that the reply is not null and
  // has at least one byte.
  reply[0] = '\0';
  if (channel < 0 || channel >= kCommChannelCount || loginText == nullptr) {
    SafeFormat(reply, static_cast<std::size_t>(replySize), "%s:", "安全登录参数错误");
    return false;
  }
  CSList fields;
  if (!CommPrepareLoginText(channel, loginText, &fields, joined, joinedSize)) {
    // A failed preparation may leave part of the login text behind, and the callers return at once
    // without wiping it.
    qz::platform::SecureZero(joined, joinedSize);
    SafeFormat(reply, static_cast<std::size_t>(replySize), "%s:", "登录串过长");
    ApiLog().Write(1, "%s error:%d,%s\n", what, kCvlFailed, reply);
    return false;
  }
  return true;
}

// The outcome lines of a call of the component: the result, then the reply,
// its token masked.
void LogOutcome(const char* what, int channel, int result, const char* reply) {
  // Masked once, before either log line is written; the caller's reply keeps its token.
  const std::string shown = CvlMaskAnswer(reply);
  if (result == kCvlSuccess) {
    ApiLog().Write(1, "%s success\n", what);
  } else {
    ApiLog().Write(1, "%s error:%d,%s\n", what, result, shown.c_str());
  }
  ApiLog().Write(1, "[%d]%s", channel, shown.c_str());
}

}  // namespace

int CommOpenSecureLogin(int channel, const char* host, unsigned port, int proxyType, const char* proxyHost,
                        unsigned proxyPort, const char* proxyUser, const char* proxyPassword, const char* loginText,
                        const char* keyPassword, int policy, char* reply, int replySize) {
  if (reply == nullptr || replySize < 1) return kCvlFailed;
  char joined[kJoinedSize];
  if (!Prepare("CVL_Login", channel, loginText, reply, replySize, joined, sizeof joined)) return kCvlFailed;
  SServerAddrField server = CommServerRecord(host, port, proxyType, proxyHost, proxyPort, proxyUser, proxyPassword);
  // The null and 0 after the protocol word mean that no key blob is passed; the null before the
  // time-out is the absent abort event.
  const int result = CVL_Login(channel, &server, kCommProtocolWord, nullptr, 0, joined, keyPassword, policy, reply,
                               replySize, nullptr, kSecureLoginTimeoutMs);
  qz::platform::SecureZero(joined, sizeof joined);
  // The record was built with the proxy user and password, so it is wiped along with the login
  // text.
  qz::platform::SecureZero(&server, sizeof server);
  LogOutcome("CVL_Login", channel, result, reply);
  return result;
}

int CommReLoginSecure(int channel, const char* host, unsigned port, int proxyType, const char* proxyHost,
                      unsigned proxyPort, const char* proxyUser, const char* proxyPassword, const char* loginText,
                      char* reply, int replySize) {
  if (reply == nullptr || replySize < 1) return kCvlFailed;
  char joined[kJoinedSize];
  if (!Prepare("CVL_ReLogin", channel, loginText, reply, replySize, joined, sizeof joined)) return kCvlFailed;
  SServerAddrField server = CommServerRecord(host, port, proxyType, proxyHost, proxyPort, proxyUser, proxyPassword);
  // No policy or key password is passed: CVL_ReLogin takes both from the state of the last login.
  const int result = CVL_ReLogin(channel, &server, joined, reply, replySize, nullptr, kSecureLoginTimeoutMs);
  qz::platform::SecureZero(joined, sizeof joined);
  qz::platform::SecureZero(&server, sizeof server);
  LogOutcome("CVL_ReLogin", channel, result, reply);
  return result;
}
