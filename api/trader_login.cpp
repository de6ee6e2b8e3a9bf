// Login, logout and the two password changes.

#include <cstring>
#include <string>

#include "api/record_fields.h"
#include "api/request_text.h"
#include "api/trader_api_impl.h"
#include "api/trader_log.h"
#include "comm/comm_wrappers.h"
#include "runtime/platform/files.h"
#include "runtime/platform/memory.h"
#include "runtime/text_utils.h"
#include "session/dicts/dict_mgr.h"
#include "session/fields/field_utils.h"
#include "session/queues/request_record.h"

using qz::records::DescriptorOf;
using qz::req::BoundedText;
using qz::req::HasBadField;
using QuazmereAPI::kReqBadField;

namespace {

// Status-text map of the certificate-authority names.

}  // namespace

// Takes a login, a logout or one of two password changes from the caller, checks it, prints it as
// a "|"-separated text and hands it to QueueTrade. Login stores the account in the data manager
// through SetLoginInfo; the other three requests read it back through CLoginCopy, so they depend
// on an earlier login for the product text, and logout for the password too. A null record is
// answered by PostLocalError, and a record that fails its check returns kReqBadField with nothing
// queued. After QueueTrade the local record is wiped, because its text holds a password.
int CTraderApiImpl::ReqUserLogin(CVarneObluReqUserLoginField* pReqUserLogin, int nRequestID) {
  CTraderLog::ReqUserLogin_Log(pReqUserLogin, nRequestID);
  SQZFMsgField record;
  if (pReqUserLogin == nullptr) {
    BuildRequestRecord(record, session_.InstanceNo, kFnLogin, nRequestID, nullptr, 0, nullptr);
    record.IsLast = 1;
    return dataMgr_->PostLocalError(record, "ReqUserLogin", kLocalNullArgument);
  }
  const CVarneObluReqUserLoginField& login = *pReqUserLogin;
  // Checked before a single field is copied: "|" separates the fields of the request text, so one
  // inside a value would shift those after it.
  if (!CheckLoginNoSeparator(login)) return kReqBadField;

  SQZFLoginInfoField block;
  // Zeroed first, so that fields not filled below, and the tails of shorter texts, are zero when
  // the block is stored.
  std::memset(&block, 0, sizeof(block));
  SafeStrCopy(block.BrokerID, BoundedText(login.BrokerID).c_str(), 10);
  SafeStrCopy(block.UserID, BoundedText(login.UserID).c_str(), 15);
  SafeStrCopy(block.Password, BoundedText(login.Password).c_str(), 40);

  // This copies the caller's whole record, passwords included, into the record area; the two wipes
  // below must stay directly after it. No format is given here, since the text is printed only
  // once the session state has been accepted.
  BuildRequestRecord(record, session_.InstanceNo, kFnLogin, nRequestID, &login, sizeof(login),
                     nullptr);
  record.IsLast = 1;
  record.HasRecord = 0;
  // The record area may reach the flow files: it keeps no secret. The login
  // text below carries the password to the trade channel.
  auto* copy = reinterpret_cast<CVarneObluReqUserLoginField*>(record.Record);
  qz::platform::SecureZero(copy->Password, sizeof(copy->Password));
  qz::platform::SecureZero(copy->OneTimePassword, sizeof(copy->OneTimePassword));

  const int state = dataMgr_->GetConnectState();
  // From here on the block holds the password, so each way out wipes it, the two refusals as well
  // as the normal path. A new early return needs the same wipe.
  if (state == kSessionSynchronised) {
    qz::platform::SecureZero(&block, sizeof(block));
    CTraderLog::LogError("现状态为已登录，无需再次登录");
    return QuazmereAPI::kReqRefused;
  }
  // A login goes on from two states only, front found and logged out; whatever else the state is,
  // the call is refused without touching the stored login.
  if (state != kSessionFrontFound && state != kSessionLoggedOut) {
    qz::platform::SecureZero(&block, sizeof(block));
    CTraderLog::LogError("API未连接网关");
    return QuazmereAPI::kReqRefused;
  }

  const std::string userProduct = BoundedText(login.UserProductInfo, 32);
  // The stored product text has the prefix "other#": a caller's "abc" becomes "other#abc", and an
  // empty one becomes "other#QZF". Later requests send this stored text as their product field.
  if (!IsEmptyField(userProduct.c_str())) {
    SafeFormat(block.ProductInfo, sizeof(block.ProductInfo), "other#%s", userProduct.c_str());
  } else {
    SafeStrCopy(block.ProductInfo, "other#QZF", sizeof(block.ProductInfo) - 1);
  }
  // Stored before the request is queued, so the account is already in the data manager when the
  // login leaves this method.
  dataMgr_->SetLoginInfo(block);
  qz::platform::SecureZero(&block, sizeof(block));

  const int hash = qz::req::HostProgramHash();
  // The presence of a one-time password picks between two layouts. Both start with the same fields
  // up to the client address and end alike: user u1, instance 2 and hash 77 give "u1@2@77" as the
  // last field.
  if (IsEmptyField(BoundedText(login.OneTimePassword).c_str())) {
    // A %.*s takes a length and a pointer, and QZ_TEXT supplies both. A conversion added to the
    // format needs its argument at the same place, or the later ones read the wrong values.
    FormatRequestText(
        record, "R|%.*s|%d|6011|%.*s|other#%.*s|%.*s|%.*s|%.*s|1|1|||%d.%d.%d.%d||||||||||%.*s@%d@%d|",
        QZ_TEXT(login.MacAddress), nRequestID, QZ_TEXT(login.BrokerID),
        QZ_TEXT(login.UserProductInfo), QZ_TEXT(login.UserID), QZ_TEXT(login.Password),
        QZ_TEXT(login.ClientIpAddress), qz::req::kLoginVersion[0], qz::req::kLoginVersion[1], qz::req::kLoginVersion[2], qz::req::kLoginVersion[3],
        QZ_TEXT(login.UserID), session_.InstanceNo, hash);
  } else {
    // Only the first character of ApiProductInfo selects the authority name. The lookup can give
    // null, which is printed as an empty field because %s must not receive a null pointer.
    const char* authority = CQZFApiDictMgr::CharToText(login.ApiProductInfo[0], EStatusTextMap::kAuthorityName);
    FormatRequestText(record,
                      "R|%.*s|%d|6011|%.*s|other#%.*s|%.*s|%.*s|%.*s|1|1|3||%d.%d.%d.%d|2|%.*s|||"
                      "%.*s|%.*s||%s||%.*s@%d@%d|",
                      QZ_TEXT(login.MacAddress), nRequestID, QZ_TEXT(login.BrokerID),
                      QZ_TEXT(login.UserProductInfo), QZ_TEXT(login.UserID),
                      QZ_TEXT(login.Password), QZ_TEXT(login.ClientIpAddress), qz::req::kLoginVersion[0],
                      qz::req::kLoginVersion[1], qz::req::kLoginVersion[2], qz::req::kLoginVersion[3], QZ_TEXT(login.ApiProductInfo),
                      QZ_TEXT(login.OneTimePassword), QZ_TEXT(login.ProtocolInfo),
                      authority != nullptr ? authority : "", QZ_TEXT(login.UserID),
                      session_.InstanceNo, hash);
  }
  // The text in the record is what gets queued, so the wipe has to come after this call.
  const int result = QueueTrade(record);
  qz::platform::SecureZero(&record, sizeof(record));
  return result;
}

// Logs out with the user named by the caller but with the product text and password of the stored
// login, so the caller supplies no password. The text is printed by BuildRequestRecord itself, as
// its fields need no choice between layouts.
int CTraderApiImpl::ReqUserLogout(CVarneObluUserLogoutField* pUserLogout, int nRequestID) {
  CTraderLog::ReqUserLogout_Log(pUserLogout, nRequestID);
  SQZFMsgField record;
  if (pUserLogout == nullptr) {
    BuildRequestRecord(record, session_.InstanceNo, kFnLogout, nRequestID, nullptr, 0, nullptr);
    return dataMgr_->PostLocalError(record, "ReqUserLogout", kLocalNullArgument);
  }
  const CVarneObluUserLogoutField& logout = *pUserLogout;
  if (HasBadField(&logout, DescriptorOf<CVarneObluUserLogoutField>())) return kReqBadField;
  const qz::req::CLoginCopy login(*dataMgr_);
  BuildRequestRecord(record, session_.InstanceNo, kFnLogout, nRequestID, &logout, sizeof(logout),
                     "R||%d|6061|%.*s|%.*s|%.*s|%.*s|", nRequestID, QZ_TEXT(logout.BrokerID),
                     QZ_TEXT(login.Get().ProductInfo), QZ_TEXT(logout.UserID),
                     QZ_TEXT(login.Get().Password));
  const int result = QueueTrade(record);
  qz::platform::SecureZero(&record, sizeof(record));
  return result;
}

// Sends text 6023 with "1" as its last field, which marks the user's password; the old and new
// ones come from the caller, and only the product text comes from the stored login.
int CTraderApiImpl::ReqUserPasswordUpdate(CVarneObluUserPasswordUpdateField* pUserPasswordUpdate,
                                          int nRequestID) {
  CTraderLog::ReqUserPasswordUpdate_Log(pUserPasswordUpdate, nRequestID);
  SQZFMsgField record;
  if (pUserPasswordUpdate == nullptr) {
    BuildRequestRecord(record, session_.InstanceNo, kFnUserPasswordUpdate, nRequestID, nullptr, 0,
                       nullptr);
    return dataMgr_->PostLocalError(record, "ReqUserPasswordUpdate", kLocalNullArgument);
  }
  const CVarneObluUserPasswordUpdateField& update = *pUserPasswordUpdate;
  if (HasBadField(&update, DescriptorOf<CVarneObluUserPasswordUpdateField>())) {
    return kReqBadField;
  }
  const qz::req::CLoginCopy login(*dataMgr_);
  // The record area keeps both passwords: the reply stores the new one in
  // the login block and hands the caller's record back.
  BuildRequestRecord(record, session_.InstanceNo, kFnUserPasswordUpdate, nRequestID, &update,
                     sizeof(update), "R||%d|6023|%.*s|%.*s|%.*s|%.*s|%.*s|1|", nRequestID,
                     QZ_TEXT(update.BrokerID), QZ_TEXT(login.Get().ProductInfo),
                     QZ_TEXT(update.UserID), QZ_TEXT(update.OldPassword),
                     QZ_TEXT(update.NewPassword));
  const int result = QueueTrade(record);
  qz::platform::SecureZero(&record, sizeof(record));
  return result;
}

// Uses the same 6023 layout as the user password change, with AccountID in place of UserID and "2"
// as the last field. The function number differs as well, so the two requests stay distinct in the
// record and not just in the text.
int CTraderApiImpl::ReqTradingAccountPasswordUpdate(
    CVarneObluTradingAccountPasswordUpdateField* pTradingAccountPasswordUpdate, int nRequestID) {
  CTraderLog::ReqTradingAccountPasswordUpdate_Log(pTradingAccountPasswordUpdate, nRequestID);
  SQZFMsgField record;
  if (pTradingAccountPasswordUpdate == nullptr) {
    BuildRequestRecord(record, session_.InstanceNo, kFnAccountPasswordUpdate, nRequestID, nullptr,
                       0, nullptr);
    return dataMgr_->PostLocalError(record, "ReqTradingAccountPasswordUpdate", kLocalNullArgument);
  }
  const CVarneObluTradingAccountPasswordUpdateField& update = *pTradingAccountPasswordUpdate;
  if (HasBadField(&update, DescriptorOf<CVarneObluTradingAccountPasswordUpdateField>())) {
    return kReqBadField;
  }
  const qz::req::CLoginCopy login(*dataMgr_);
  BuildRequestRecord(record, session_.InstanceNo, kFnAccountPasswordUpdate, nRequestID, &update,
                     sizeof(update), "R||%d|6023|%.*s|%.*s|%.*s|%.*s|%.*s|2|", nRequestID,
                     QZ_TEXT(update.BrokerID), QZ_TEXT(login.Get().ProductInfo),
                     QZ_TEXT(update.AccountID), QZ_TEXT(update.OldPassword),
                     QZ_TEXT(update.NewPassword));
  const int result = QueueTrade(record);
  qz::platform::SecureZero(&record, sizeof(record));
  return result;
}
