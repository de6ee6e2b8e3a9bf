// The engine's start and end, the login and re-login of methods 1 and 3,
// and the step call that every method runs.
#include "securelogin/carvellan.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "runtime/platform/memory.h"
#include "runtime/text_utils.h"
#include "securelogin/cvl_field.h"
#include "securelogin/cvl_log.h"
#include "securelogin/cvl_paths.h"

namespace {

constexpr char kVersion[] = "1.1.2012.0718";
constexpr char kLoginFunction[] = "5001";  // the step titles' name of the login command
constexpr int kLoginFunctionNo = 6011;    // the function number the steps are sent under
constexpr int kVendorFieldMax = 15;       // characters of the vendor code in field 21
constexpr int kLoggedIn = 5;              // connection state: requests may be sent
constexpr int kKeyBlobMax = 8192;

// The login's customer number and local addresses, for a re-login text
// that lacks them.
void KeepAddresses(SCvlLoginState& s, const CSList& text) {
  SafeStrCopy(s.mac, LineFieldText(text, 1).c_str(), sizeof s.mac - 1);
  SafeStrCopy(s.ip, LineFieldText(text, 8).c_str(), sizeof s.ip - 1);
}

void FillFromLastLogin(const SCvlLoginState& s, CSList& text) {
  if (LineFieldText(text, 6).empty()) SetLineField(text, 6, s.customer);
  if (ParseDecimal(LineFieldText(text, 1).c_str()) == 0 && s.mac[0] != '\0') SetLineField(text, 1, s.mac);
  if (ParseDecimal(LineFieldText(text, 8).c_str()) == 0 && s.ip[0] != '\0') SetLineField(text, 8, s.ip);
}

}  // namespace

SCvlLoginState::SCvlLoginState() { std::memset(&server, 0, sizeof server); }

SCvlLoginState::~SCvlLoginState() { Wipe(); }

// SecureZero rather than memset, because a compiler may drop a plain clearing of memory that is
// about to be freed.
void SCvlLoginState::Wipe() {
  qz::platform::SecureZero(keyPassword, sizeof keyPassword);
  qz::platform::SecureZero(savedPassword, sizeof savedPassword);
  qz::platform::SecureZero(signature, sizeof signature);
  qz::platform::SecureZero(token, sizeof token);
  qz::platform::SecureZero(code, sizeof code);
  qz::platform::SecureZero(&server, sizeof server);  // the proxy password
  if (!keyBlob.empty()) qz::platform::SecureZero(keyBlob.data(), keyBlob.size());
}

CCarvellan::CCarvellan() { std::memset(&list_, 0, sizeof list_); }

CCarvellan::~CCarvellan() {
  states_.clear();
  if (!sharedKey_.empty()) qz::platform::SecureZero(&sharedKey_[0], sharedKey_.size());
}

int CCarvellan::InitInstance() {
  CvlLog("[CVL]version:%s", kVersion);
  CvlLog("[CVL]InitInstance...");
  // Later starts only count: the logins of the users before them stand.
  if (users_++ == 0) {
    handle_.LoadPolicyFile(CvlBaseFolder());
    handle_.BuildPolicyList(&list_);
  }
  return 1;
}

int CCarvellan::ExitInstance() {
  CvlLog("[CVL]ExitInstance...");
  // Starts and ends pair up: with two users the first end lowers the count to 1 and returns, the
  // second reaches 0 and tears down. An end without a start returns here too, so the count never
  // goes below 0.
  if (users_ == 0 || --users_ > 0) return 1;
  handle_.UnloadSupplier();
  states_.clear();  // each state wipes its secrets
  std::memset(&list_, 0, sizeof list_);
  return 1;
}

int CCarvellan::GetPolicyList(SSecureLoginPolicyList* list) const {
  if (list == nullptr) return 0;
  *list = list_;
  return 1;
}

void CCarvellan::SetSharedKeyText(const char* text) {
  // Wiped before the assignment, which may move to another buffer or write a shorter text and
  // leave the old key's characters in memory.
  if (!sharedKey_.empty()) qz::platform::SecureZero(&sharedKey_[0], sharedKey_.size());
  sharedKey_ = text != nullptr ? text : "";
}

CCarvellan::SCall::SCall(int connection_, char* reply_, int replySize_, QziEvent* abort_, int timeoutMs_)
    : connection(connection_), reply(reply_), replySize(replySize_), abort(abort_), timeoutMs(timeoutMs_),
      answer(new char[kCvlReplySize]()) {
  if (reply != nullptr && replySize > 0) reply[0] = '\0';
}

// Returns 0 when the call may go on, otherwise the code its caller returns at once. Without a
// reply buffer there is nowhere to put a message, so that case is refused first.
int CCarvellan::CheckCall(SCall& call, const char* loginText) {
  if (call.reply == nullptr || call.replySize < 1) return kCvlFailed;
  if (!Started()) return Fail(call, "安全登录组件未启动");
  if (loginText == nullptr) return Fail(call, "安全登录参数错误");
  return 0;
}

// Writes message:detail into the reply, cut to its size, with call.errorDetail standing in for a
// null detail. It leaves the connection alone: ByMethod closes it when the result is kCvlFailed,
// and Login does so itself for a password it rejects.
int CCarvellan::Fail(SCall& call, const char* message, const char* detail) {
  // The detail may come from a plug-in that did not terminate it.
  call.errorDetail[sizeof call.errorDetail - 1] = '\0';
  if (call.reply != nullptr && call.replySize > 0) {
    SafeFormat(call.reply, static_cast<std::size_t>(call.replySize), "%s:%s", message,
               detail != nullptr ? detail : call.errorDetail);
    CvlLog("[CVL]%s", call.reply);
  }
  return kCvlFailed;
}

void CCarvellan::CopyAnswer(SCall& call) {
  if (call.reply != nullptr && call.replySize > 0) {
    SafeStrNCopy(call.reply, call.answer.get(), static_cast<std::size_t>(call.replySize));
  }
}

// Fills the fields that follow from the policy, for a login and a re-login alike. The state's
// policyOrdinal and keyPassword must be set before this runs.
void CCarvellan::PrepareLoginText(SCall& call) {
  SCvlLoginState& s = *call.state;
  SetLineField(call.text, 11, "3");
  s.supplierId = handle_.GetSupplierId(s.policyOrdinal);
  SetLineField(call.text, 15, std::to_string(s.supplierId).c_str());
  s.supplierName[0] = '\0';
  handle_.GetSupplierName(s.policyOrdinal, s.supplierName, sizeof s.supplierName);
  s.method = handle_.GetPolicyNumber(s.policyOrdinal);
  SetLineField(call.text, 19, std::to_string(s.method).c_str());
  char vendor[kVendorFieldMax + 1] = {};
  handle_.GetVendorCode(s.supplierId, vendor, sizeof vendor);
  SetLineField(call.text, 21, vendor);
  if (s.method == kCvlMethodPlain || s.method == kCvlMethodToken) SetLineField(call.text, 18, s.keyPassword);
}

// Sends one step and sorts the outcome: kCvlFailed when the text is too long to send,
// kCvlCommError when the call itself fails, kCvlSuccess when field 3 of the answer is Y, and
// kCvlRefused for any other answer, after closing the connection.
int CCarvellan::RunStep(SCall& call, int step) {
  SCvlLoginState& s = *call.state;
  SetLineField(call.text, 14, std::to_string(step).c_str());
  call.answer[0] = '\0';
  if (call.reply != nullptr && call.replySize > 0) call.reply[0] = '\0';
  // Never cut: a login command the connection would refuse or shorten is
  // not sent at all.
  char text[kCvlLoginTextMax + 1];
  if (call.text.GetBuff(text, sizeof text, false) < 0) {
    qz::platform::SecureZero(text, sizeof text);
    return Fail(call, "登录串过长", "超过512字符的登录命令不能发送");
  }
  CvlLog("[CVL][%s-%d]请求(CID=%d):%s", kLoginFunction, step, call.connection, CvlMaskRequest(text).c_str());
  // The certificate method's steps 2 and 9 continue on the connection that
  // step 1 (with any certificate transfer) logged in; a re-login after the
  // line was lost opens it anew.
  int rc;
  if (s.method == kCvlMethodCertificate && (step == 2 || step == 9) &&
      QZI_GetConnectStatus(call.connection) == kLoggedIn) {
    rc = QZI_SendToServer_B2C(call.connection, kLoginFunctionNo, text, call.answer.get(), call.abort, call.timeoutMs);
  } else {
    rc = QZI_Open_B2C(call.connection, &s.server, s.protocolWord, s.keyBlob.empty() ? nullptr : s.keyBlob.data(),
                      static_cast<int>(s.keyBlob.size()), text, call.answer.get(), call.abort, call.timeoutMs);
  }
  // The text can hold the key password in field 18, so the stack copy goes as soon as the call is
  // over, whatever its result.
  qz::platform::SecureZero(text, sizeof text);
  call.answer[kCvlReplySize - 1] = '\0';
  if (rc != 0) {
    if (call.reply != nullptr && call.replySize > 0) QZI_GetErrorText(rc, call.reply, call.replySize);
    CvlLog("[CVL][%s-%d]通讯错误(CID=%d):%s", kLoginFunction, step, call.connection,
           call.reply != nullptr ? call.reply : "");
    return kCvlCommError;
  }
  CvlLog("[CVL][%s-%d]应答(CID=%d):%s", kLoginFunction, step, call.connection,
         CvlMaskAnswer(call.answer.get()).c_str());
  // Parsed and copied before the verdict, so a refusal's text reaches the caller too, and ByMethod
  // can read the token from the fields.
  call.answerFields.Parse(call.answer.get());
  CopyAnswer(call);
  if (std::strcmp(call.answerFields.GetAt(3), "Y") == 0) return kCvlSuccess;
  QZI_Close_B2C(call.connection);
  return kCvlRefused;
}

int CCarvellan::Login(int connection, const SServerAddrField* server, int protocolWord, const char* keyBlob,
                      int keyLength, const char* loginText, const char* keyPassword, int policyOrdinal,
                      char* reply, int replySize, QziEvent* abort, int timeoutMs) {
  SCall call(connection, reply, replySize, abort, timeoutMs);
  if (const int refused = CheckCall(call, server != nullptr ? loginText : nullptr); refused != 0) return refused;

  // A new login: whatever the connection's last one kept goes.
  std::unique_ptr<SCvlLoginState>& slot = states_[connection];
  // The old state's destructor wipes its secrets. states_ owns the new one; call.state only
  // borrows it.
  slot.reset(new SCvlLoginState());
  SCvlLoginState& s = *slot;
  call.state = &s;
  s.server = *server;
  s.protocolWord = protocolWord;
  // A blob longer than 8192 bytes is not kept, and RunStep then passes null and length 0.
  if (keyBlob != nullptr && keyLength > 0 && keyLength <= kKeyBlobMax) s.keyBlob.assign(keyBlob, keyBlob + keyLength);
  s.policyOrdinal = policyOrdinal;
  call.text.Parse(loginText);
  // The password becomes one field of the login text, where a separator inside it would shift the
  // fields after it.
  if (!FitsField(keyPassword, sizeof s.keyPassword)) {
    QZI_Close_B2C(connection);
    return Fail(call, "安全登录参数错误", "密钥密码过长或含有分隔符");
  }
  SafeStrCopy(s.keyPassword, keyPassword, sizeof s.keyPassword - 1);
  SafeStrCopy(s.customer, LineFieldText(call.text, 6).c_str(), sizeof s.customer - 1);
  KeepAddresses(s, call.text);
  PrepareLoginText(call);
  return ByMethod(call, false, std::string());
}

int CCarvellan::ReLogin(int connection, const SServerAddrField* server, const char* loginText, char* reply,
                        int replySize, QziEvent* abort, int timeoutMs) {
  SCall call(connection, reply, replySize, abort, timeoutMs);
  if (const int refused = CheckCall(call, loginText); refused != 0) return refused;
  // The connection's own state, else that of its instance's other channel:
  // the same customer's login.
  auto found = states_.find(connection);
  // The two channels' numbers add up to kCvlChannelPairSum, so subtracting one gives the other.
  if (found == states_.end()) found = states_.find(kCvlChannelPairSum - connection);
  if (found == states_.end() || found->second == nullptr) return Fail(call, "该连接没有可重新登录的安全登录");
  // This may be the other channel's state: a server address or token stored during the re-login
  // then changes it there, and no state is made for this connection.
  SCvlLoginState& s = *found->second;
  call.state = &s;
  if (server != nullptr) s.server = *server;
  call.text.Parse(loginText);
  FillFromLastLogin(s, call.text);
  const std::string password = LineFieldText(call.text, 7);
  PrepareLoginText(call);
  return ByMethod(call, true, password);
}

// Runs the steps of the state's method. The password matters only to a certificate re-login: when
// it equals the saved one CertificateReLogin runs, otherwise CertificateMethod, as at a first
// login.
int CCarvellan::ByMethod(SCall& call, bool relogin, const std::string& password) {
  SCvlLoginState& s = *call.state;
  int result = kCvlFailed;
  switch (s.method) {
    case kCvlMethodPlain:
    case kCvlMethodToken:
      // A re-login is step 9 with the kept token in field 22; a first login is step 2 and leaves
      // that field as the caller's text had it.
      if (relogin) SetLineField(call.text, 22, s.token);
      result = RunStep(call, relogin ? 9 : 2);
      // Step 2 brings the token; a re-login's answer may renew it.
      if (result == kCvlSuccess && !LineFieldText(call.answerFields, 39).empty()) {
        SafeStrCopy(s.token, LineFieldText(call.answerFields, 39).c_str(), sizeof s.token - 1);
      }
      break;
    case kCvlMethodCertificate:
      result = relogin && password == s.savedPassword ? CertificateReLogin(call) : CertificateMethod(call);
      break;
    default:
      result = Fail(call, "未知类型的安全登录方式");
      break;
  }
  call.text.Clear();
  // A refused step has already closed the connection in RunStep; this covers kCvlFailed, such as a
  // text too long to send or an unknown method.
  if (result == kCvlFailed) QZI_Close_B2C(call.connection);
  return result;
}
