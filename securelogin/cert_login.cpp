// The certificate method: step 1 with the verification code and the
// customer's certificate detail, the certificate exchange the server asks
// for, the proof of the server, the signature, and step 2; its short
// re-login by step 9.
#include <cstdint>
#include <cstring>
#include <string>

#include "comm/base64.h"
#include "runtime/platform/memory.h"
#include "runtime/text_utils.h"
#include "securelogin/carvellan.h"
#include "securelogin/cvl_field.h"

namespace {

constexpr int kEnvelopeNone = 0;
// The server expects the password inside a digital envelope that it opens
// again and answers with a verification text; nothing here can open it.
constexpr int kEnvelopeOpened = 2;
constexpr char kNoServerCertificate[] = "-1000";  // field 34: the server proves itself by the challenge

// A kept answer field, bounded to its buffer.
template <std::size_t N>
void Keep(char (&buffer)[N], const CSList& answer, int index) {
  SafeStrCopy(buffer, LineFieldText(answer, index).c_str(), N - 1);
}

}  // namespace

int CCarvellan::CertificateMethod(SCall& call) {
  SCvlLoginState& s = *call.state;
  if (sharedKey_.size() < static_cast<std::size_t>(kCvlSharedKeyUsed)) {
    return Fail(call, "证书登录不可用", "未设置与后台约定的验证码密钥");
  }
  call.errorDetail[0] = '\0';
  if (!handle_.SelectSupplier(s.policyOrdinal, s.keyPassword, call.errorDetail, sizeof call.errorDetail)) {
    return Fail(call, s.supplierName);
  }
  return CertificateLogin(call);
}

// Asks the plug-in for the key text of the server's answer and checks it.
static bool CheckServerAnswer(const SCvlPluginFunctions& plugin, const SCvlLoginState& s, char* error, int errorSize) {
  char key[CVL_ANSWER_KEY_SIZE] = {};
  const bool got = plugin.GetcustCertDetail(key, sizeof key, CVL_DETAIL_ANSWER_KEY, error, errorSize) != 0 &&
                   PluginTextFits(key, sizeof key, -1);
  const bool holds = got && CvlCheckServerAnswer(s.answer31, key, s.code);
  qz::platform::SecureZero(key, sizeof key);
  return holds;
}

int CCarvellan::CertificateLogin(SCall& call) {
  SCvlLoginState& s = *call.state;
  const SCvlPluginFunctions& plugin = handle_.Plugin();
  char* error = call.errorDetail;
  const int errorSize = static_cast<int>(sizeof call.errorDetail);
  error[0] = '\0';

  // Step 1: the password waits outside the text while the server is proved.
  const std::string password = LineFieldText(call.text, 7);
  if (!FitsField(password.c_str(), sizeof s.savedPassword)) return Fail(call, "安全登录参数错误", "密码过长");
  SafeStrCopy(s.savedPassword, password.c_str(), sizeof s.savedPassword - 1);
  SetLineField(call.text, 7, "");
  if (!CvlMakeVerificationCode(sharedKey_, s.code)) return Fail(call, "生成验证码失败");
  const std::string verification = Base64EncodeText(std::string(reinterpret_cast<const char*>(s.code), kCvlCodeSize));
  SetLineField(call.text, 16, verification.c_str());
  char detail[CVL_CERT_DETAIL_SIZE] = {};
  if (plugin.GetcustCertDetail(detail, sizeof detail, CVL_DETAIL_CERTIFICATE, error, errorSize) == 0 ||
      !PluginTextFits(detail, sizeof detail, -1)) {
    return Fail(call, "调用认证厂商功能失败");
  }
  SafeStrCopy(s.certDetail, detail, sizeof s.certDetail - 1);
  SetLineField(call.text, 17, detail);
  int result = RunStep(call, 1);
  if (result != kCvlSuccess) return result;
  SetLineField(call.text, 16, "");
  SetLineField(call.text, 17, "");
  Keep(s.answer31, call.answerFields, 31);
  Keep(s.answer32, call.answerFields, 32);
  Keep(s.answer33, call.answerFields, 33);
  Keep(s.answer34, call.answerFields, 34);
  Keep(s.answer35, call.answerFields, 35);
  Keep(s.answer39, call.answerFields, 39);
  s.envelopeMode = static_cast<int>(ParseDecimal(LineFieldText(call.answerFields, 40).c_str()));
  if (s.envelopeMode == kEnvelopeOpened) return Fail(call, "不支持的数字信封方式", "服务器要求的验证码无法取得");
  SetLineField(call.text, 7, s.savedPassword);

  // The server proves itself by deciphering the challenge; nothing else.
  if (s.envelopeMode == kEnvelopeNone) {
    if (!CheckServerAnswer(plugin, s, error, errorSize)) return Fail(call, "(QZM)验证服务端签名不正确");
    SetLineField(call.text, 18, "0");
    SetLineField(call.text, 19, "0");
    SetLineField(call.text, 22, "-1");
    return RunStep(call, 2);
  }

  // The customer's certificate: the server holds one (its id), none (upload
  // it) or refuses.
  const std::int64_t held = ParseDecimal(s.answer35);
  if (held == 0) {
    result = UploadCertificate(call);
    if (result < kCvlSuccess) return result;
  } else if (held == -1) {
    return Fail(call, "服务器端无该客户证书或已失效");
  } else {
    SafeStrCopy(s.certId, s.answer35, sizeof s.certId - 1);
  }

  // The server's certificate.
  const std::string serverCert = s.answer34;
  const std::size_t comma = serverCert.find(',');
  const std::string first = serverCert.substr(0, comma);
  const std::string second = comma == std::string::npos ? std::string() : serverCert.substr(comma + 1);
  s.serverCertFlag = first == kNoServerCertificate;
  if (!s.serverCertFlag && plugin.CheckServiceCertValid(first.c_str(), error, errorSize) < 1) {
    if (second != "1") return Fail(call, "客户端无服务器证书或已失效");
    result = DownloadCertificate(call);
    if (result < kCvlSuccess) return result;
  }

  // Prove the server.
  if (s.serverCertFlag) {
    if (!CheckServerAnswer(plugin, s, error, errorSize)) return Fail(call, "(QZM)验证服务端签名不正确");
  } else if (plugin.VerifySignData(reinterpret_cast<const char*>(s.code), kCvlCodeSize, s.answer31,
                                   static_cast<int>(std::strlen(s.answer31)), s.answer32, error, errorSize) == 0) {
    return Fail(call, "服务端签名不正确");
  }

  // Sign the server's data.
  char signature[CVL_SIGNATURE_SIZE] = {};
  int signatureSize = sizeof signature;
  int number = 0;
  const bool signed_ = plugin.SignData(s.answer33, static_cast<int>(std::strlen(s.answer33)), signature,
                                       &signatureSize, &number, error, errorSize) != 0 &&
                       PluginTextFits(signature, sizeof signature, signatureSize);
  if (!signed_ || SafeFormat(s.signature, sizeof s.signature, "%s#%d##", signature, s.method) < 0) {
    qz::platform::SecureZero(signature, sizeof signature);
    qz::platform::SecureZero(s.signature, sizeof s.signature);
    return Fail(call, "签名失败");
  }
  // Field 18: the signature, then "#"-separated the envelope, the method and
  // the length text, which stay empty without an envelope.
  const std::string list = std::string(signature) + "###";
  qz::platform::SecureZero(signature, sizeof signature);
  SetLineField(call.text, 18, list.c_str());
  SetLineField(call.text, 19, std::to_string(number).c_str());

  // Step 2.
  SetLineField(call.text, 22, ComposedCertificateText(s).c_str());
  result = RunStep(call, 2);
  if (result == kCvlSuccess) {
    Keep(s.step2Answer31, call.answerFields, 31);
    Keep(s.token, call.answerFields, 39);
  }
  return result;
}

int CCarvellan::CertificateReLogin(SCall& call) {
  SCvlLoginState& s = *call.state;
  SetLineField(call.text, 18, s.signature);
  SetLineField(call.text, 22, ComposedCertificateText(s).c_str());
  // Step 9's own result: a refused re-login is never reported as success.
  const int result = RunStep(call, 9);
  if (result == kCvlSuccess) Keep(s.step2Answer31, call.answerFields, 31);
  return result;
}

std::string CCarvellan::ComposedCertificateText(const SCvlLoginState& s) const {
  const std::string field39 = s.answer39;
  const std::size_t hash = field39.find('#');
  const std::string first = field39.substr(0, hash);
  const std::string rest = hash == std::string::npos ? std::string() : field39.substr(hash + 1);
  if (s.certId[0] != '\0') return first + "," + s.certId + ",," + rest;
  return first + ",," + s.certDetail + "," + rest;
}
