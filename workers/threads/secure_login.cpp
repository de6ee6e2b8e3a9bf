// The second login (60111) of the trade-request thread: through the
// secure-login component, after the investor behind the alias was found;
// after a lost line, its re-login. When it passes, the session is
// synchronised as after a plain login.
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

#include "QZTradeApiStructVoc.h"
#include "comm/comm_wrappers.h"
#include "runtime/api_log.h"
#include "runtime/platform/memory.h"
#include "runtime/text_utils.h"
#include "securelogin/comm_secure_login.h"
#include "securelogin/cvl_api.h"
#include "workers/login/investor_alias.h"
#include "workers/threads/answer_errors.h"
#include "workers/threads/trade_req_thread.h"

namespace {

constexpr int kSecureLoginTimeoutMs = 3000;
constexpr int kNoInvestorCode = 3;
constexpr char kNoInvestorText[] = "该邮箱号取不到对应客户号";
constexpr char kPolicyVendor[] = "GSDT";  // the policy the trader side logs in with: this vendor's
constexpr std::uint32_t kPolicyMethod = 1;  // plain method
constexpr int kNoPolicyCode = kCvlFailed;
constexpr char kNoPolicyText[] = "安全登录策略文件中没有可用的登录策略";

// The error block of a secure login that did not pass. The component's own
// failures (-1, -2) carry a plain text, not an answer line: their code and
// that text. A back-office answer gives its fields 4 and 5, and a code 0
// there (which would read as success) becomes 1.
void SetSecureError(SQZFMsgField& record, int result, const CAnswerLine& answer) {
  std::memset(&record.RspInfo, 0, sizeof(record.RspInfo));
  if (result == kCvlCommError || result == kCvlFailed) {
    record.RspInfo.ErrorID = result;
    SafeStrCopy(record.RspInfo.ErrorMsg, record.Text, sizeof(record.RspInfo.ErrorMsg) - 1);
    return;
  }
  const int code = answer.IntField(4);
  record.RspInfo.ErrorID = code != 0 ? code : 1;
  SafeStrCopy(record.RspInfo.ErrorMsg, answer.ErrorText(), sizeof(record.RspInfo.ErrorMsg) - 1);
}

// The component is started once per session; Release ends that use.
void StartComponent(CTraderDataMgr& dm) {
  if (!dm.TakeSecureComponent()) return;
  const int started = CVL_InitInstance(nullptr);
  if (started == 1) {
    ApiLog().Write(1, "CVL_InitInstance success\n");
  } else {
    ApiLog().Write(1, "CVL_InitInstance error:%d\n", started);
  }
}

// The ordinal of the first listed policy of the trader side's vendor and
// method; -1 when there is none.
int ChoosePolicy() {
  SSecureLoginPolicyList list;
  std::memset(&list, 0, sizeof list);
  const int got = CVL_GetCVLpolicyList(&list);
  if (got == 1) {
    ApiLog().Write(1, "CVL_GetCVLpolicyList success\n");
  } else {
    ApiLog().Write(1, "CVL_GetCVLpolicyList error:%d\n", got);
  }
  for (std::uint32_t i = 0; i < list.Count && i < static_cast<std::uint32_t>(kCvlPolicyListMax); ++i) {
    const SSecureLoginPolicyField& e = list.Entries[i];
    if (std::strncmp(e.VendorCode, kPolicyVendor, sizeof e.VendorCode) == 0 && e.PolicyNumber == kPolicyMethod) {
      return static_cast<int>(e.Ordinal);
    }
  }
  return -1;
}

// The key password the component hands the vendor: the alias, "\" and the
// record's path field.
std::string SecureLoginPath(const SQZFMsgField& record) {
  CQZEMailLoginField request;
  std::memcpy(&request, record.Record, sizeof request);
  request.EMailUser[sizeof request.EMailUser - 1] = '\0';
  request.Text1[sizeof request.Text1 - 1] = '\0';
  char path[256];
  SafeFormat(path, sizeof path, "%s\\%s", request.EMailUser, request.Text1);
  qz::platform::SecureZero(&request, sizeof request);
  return path;
}

// The second login's request record carries its password to this thread
// only.
void WipeSecondLoginPassword(SQZFMsgField& record) {
  static_assert(sizeof(CQZEMailLoginField) <= sizeof(record.Record), "second login request fits the record area");
  qz::platform::SecureZero(record.Record + offsetof(CQZEMailLoginField, Password), sizeof(CQZEMailLoginField::Password));
}

}  // namespace

void CTraderReqTradeThread::SecureLogin(CWorkerSession& session, SQZFMsgField& record, int channel) {
  CTraderDataMgr& dm = *session.GetDataMgr();
  SQZFFrontAddressField front;
  dm.GetCurrentFront(&front);
  const std::string loginText(record.Text, strnlen(record.Text, kMsgTextMax));
  std::unique_ptr<char[]> answer(new char[kCommReplySize]());
  const char* what = "CVL_Login";
  int result = kCvlFailed;
  bool attempted = true;

  if (dm.GetSecureLoginMode() == kLoginSecureRelogin) {
    // A re-login is due: the line was lost after a secure login.
    what = "CVL_ReLogin";
    SServerAddrField server = CommServerRecord(front.Host, static_cast<unsigned>(front.Port), front.ProxyType,
                                               front.ProxyHost, static_cast<unsigned>(front.ProxyPort),
                                               front.ProxyUser, front.ProxyPassword);
    StartComponent(dm);
    result = CVL_ReLogin(channel, &server, loginText.c_str(), answer.get(), kCommReplySize, nullptr,
                         kSecureLoginTimeoutMs);
    qz::platform::SecureZero(&server, sizeof server);
    if (result == kCvlSuccess) ApiLog().Write(1, "CVL_ReLogin success\n");
  } else if (QueryInvestorByAlias(dm, host()->Channel(), record).empty()) {
    std::memset(&record.RspInfo, 0, sizeof(record.RspInfo));
    record.RspInfo.ErrorID = kNoInvestorCode;
    SafeStrCopy(record.RspInfo.ErrorMsg, kNoInvestorText, sizeof(record.RspInfo.ErrorMsg) - 1);
    ApiLog().Write(1, "qzfapigetinv result error:%d, %s\n", record.RspInfo.ErrorID, record.RspInfo.ErrorMsg);
    attempted = false;
  } else {
    const std::string path = SecureLoginPath(record);
    dm.SetSecureLoginPath(path.c_str());
    StartComponent(dm);
    const int policy = ChoosePolicy();
    dm.SetSecureLoginPolicy(policy);
    if (policy < 0) {
      // Nothing to log in with: said at once, nothing is sent.
      std::memset(&record.RspInfo, 0, sizeof(record.RspInfo));
      record.RspInfo.ErrorID = kNoPolicyCode;
      SafeStrCopy(record.RspInfo.ErrorMsg, kNoPolicyText, sizeof(record.RspInfo.ErrorMsg) - 1);
      ApiLog().Write(1, "CVL_Login error:%d,%s\n", kNoPolicyCode, kNoPolicyText);
      dm.SetConnectState(kSessionFrontFound);
      attempted = false;
    } else {
      // The alias lookup put the investor into the record's login text.
      result = CommOpenSecureLogin(channel, front.Host, static_cast<unsigned>(front.Port), front.ProxyType,
                                   front.ProxyHost, static_cast<unsigned>(front.ProxyPort), front.ProxyUser,
                                   front.ProxyPassword, record.Text, path.c_str(), policy, answer.get(),
                                   kCommReplySize);
    }
  }
  qz::platform::SecureZero(&front, sizeof front);  // the copy held the proxy password

  // The request's password has done its part: neither the answer nor what
  // the synchronisation makes of it keeps it.
  WipeSecondLoginPassword(record);
  bool loggedIn = false;
  if (attempted) {
    answer[kCommReplySize - 1] = '\0';
    SetRecordText(record, answer.get());
    qz::platform::SecureZero(answer.get(), kCommReplySize);
    const CAnswerLine line(record.Text);
    if (result != kCvlSuccess) {
      SetSecureError(record, result, line);
      dm.SetConnectState(kSessionFrontFound);
      ApiLog().Write(1, "%s error:%d\n", what, result);
    } else if (line.IsNo() || !line.IsYes()) {
      SetSecureError(record, result, line);
      dm.SetConnectState(kSessionFrontFound);
      ApiLog().Write(1, "%s return %d,%s:\n", what, record.RspInfo.ErrorID, record.RspInfo.ErrorMsg);
    } else {
      if (dm.GetSecureLoginMode() != kLoginSecureRelogin) dm.SetSecureLoginMode(kLoginSecure);
      ApiLog().Write(1, "%s return yes\n", what);
      SetAnswerError(record, line);
      loggedIn = true;
    }
  }
  if (loggedIn) {
    const CAnswerLine line(record.Text);
    dm.SetConnectState(Synchronise(dm, record, line, channel) ? kSessionSynchronised : kSessionFrontFound);
  }
  PostLoginAnswer(dm, record);
}
