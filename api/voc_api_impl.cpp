/*
 * Turns a caller's bulk cancel or second login into one text record and puts it on the
 * trade-request queue. Both requests write their trace line, turn away a null pointer and check
 * the texts for separators before they look at the session state, so a malformed request gets the
 * same answer whether or not the session is up. The bulk cancel needs a synchronised session,
 * because its keys are looked up in that session's order table; the login needs a session that is
 * not yet synchronised. Login data is read through a CLoginCopy made just before use.
 */
#include "api/voc_api_impl.h"

#include <cstring>
#include <string>

#include "api/record_fields.h"
#include "api/request_text.h"
#include "api/trader_api_impl.h"
#include "api/trader_log.h"
#include "runtime/platform/memory.h"
#include "runtime/text_utils.h"
#include "session/fields/field_utils.h"
#include "session/queues/request_record.h"

using qz::records::DescriptorOf;
using qz::req::BoundedText;
using qz::req::HasBadField;
using QuazmereAPI::kReqBadField;
using QuazmereAPI::kReqQueued;
using QuazmereAPI::kReqQueueFull;
using QuazmereAPI::kReqRefused;

namespace {

constexpr int kBulkCancelMaxKeys = 20;
// A "|" follows each fifth key, so 12 keys travel as fields of 5, 5 and 2.
constexpr int kBulkCancelKeysPerField = 5;

// What a key may not hold besides "|": its pieces are joined by "," and the
// keys by ";".
const char kKeySeparators[] = "|,;";

// One key of a bulk cancel as the back office reads it: the order's exchange
// number, business unit and local number when the order table knows it with
// a local number, else the key's own reference, front and session.
std::string CancelKey(CTraderDataMgr& data, const CQZBulkCancelOrderKeyField& key) {
  const std::string ref = BoundedText(key.OrderRef, 12);
  COrderTable& orders = *data.GetOrderTable();
  CVarneObluOrderField probe;
  std::memset(&probe, 0, sizeof(probe));
  SafeStrCopy(probe.OrderRef, ref.c_str(), sizeof(probe.OrderRef) - 1);
  probe.FrontID = key.FrontID;
  probe.SessionID = key.SessionID;
  CVarneObluOrderField order;
  // The order is uninitialised until Find succeeds, so it is read only inside this branch.
  if (orders.Find(probe, &order)) {
    const std::string localId = BoundedText(order.OrderLocalID, 12);
    if (!localId.empty()) {
      // The exchange number comes from the key's own ExchangeID, not from the order that was
      // found.
      const std::string exchangeNo = qz::req::CutText(data.GetExchangeNo(BoundedText(key.ExchangeID).c_str()).c_str(), 8);
      return exchangeNo + "," + BoundedText(order.BusinessUnit) + "," + localId + ";";
    }
  }
  // Reference 7 of front 1 and session 2 becomes "7,1,2;". An order found without a local number
  // ends here too.
  return ref + "," + std::to_string(key.FrontID) + "," + std::to_string(key.SessionID) + ";";
}

}  // namespace

CVocApiImpl::CVocApiImpl(CTraderApiImpl* owner) : ctx_(owner) {}

int CVocApiImpl::ReqBulkCancelOrder(CQZBulkCancelOrderField* pBulkCancelOrder, int nRequestID) {
  CTraderLog::ReqBulkCancelOrder_Log(pBulkCancelOrder, nRequestID);
  const char* name = "ReqBulkCancelOrder";
  if (pBulkCancelOrder == nullptr) return ctx_.RefuseNull(kFnBulkCancel, nRequestID, name);
  const CQZBulkCancelOrderField& bulk = *pBulkCancelOrder;
  // Any kind other than '0', NUL included, takes the combination function number.
  const int function = bulk.CancelKind == '0' ? kFnBulkCancel : kFnCombBulkCancel;
  SQZFMsgField record;
  // Built before the checks because Refuse needs a record to answer with; the text is written
  // later, once the keys are known.
  BuildRequestRecord(record, ctx_.InstanceNo(), function, nRequestID, &bulk, sizeof(bulk), nullptr);
  // A count of more than 20 keys would send none at all: refused like an
  // empty request.
  if (bulk.nCount < 1 || bulk.nCount > kBulkCancelMaxKeys || IsEmptyField(BoundedText(bulk.OrderKeys[0].OrderRef).c_str())) {
    return ctx_.Refuse(record, name, kLocalNullArgument);
  }
  if (HasBadField(&bulk, DescriptorOf<CQZBulkCancelOrderField>())) return kReqBadField;
  // The count was limited to 1 to 20 above, which bounds the index here and in the loop below. Key
  // slots past nCount are not looked at.
  for (int i = 0; i < bulk.nCount; ++i) {
    const CQZBulkCancelOrderKeyField& key = bulk.OrderKeys[i];
    if (qz::ext::HoldsSeparator(key.OrderRef, sizeof(key.OrderRef), kKeySeparators) ||
        qz::ext::HoldsSeparator(key.ExchangeID, sizeof(key.ExchangeID), kKeySeparators)) {
      return kReqBadField;
    }
  }
  if (!ctx_.IsSynchronised()) return ctx_.Refuse(record, name, kLocalNotLoggedIn);

  CTraderDataMgr& data = ctx_.Data();
  int frontId = 0;
  int sessionId = 0;
  data.GetSessionKeys(&frontId, &sessionId);
  std::string keys;
  for (int i = 0; i < bulk.nCount; ++i) {
    keys += CancelKey(data, bulk.OrderKeys[i]);
    if ((i + 1) % kBulkCancelKeysPerField == 0) keys += '|';
  }
  // Closes a last field of fewer than five keys. Seven keys get their second "|" here; ten already
  // end in one, and another would add an empty field.
  if (keys.empty() || keys.back() != '|') keys += '|';
  const qz::req::CLoginCopy login(data);
  FormatRequestText(record, "R||%d|%d|" QZ_EXT_HEADER "|%d||%s", nRequestID, function,
                    QZ_HEADER_R(bulk, login.Get()), sessionId, keys.c_str());
  // Long keys can outgrow the record's text, and a cut text would lose cancels, so the whole
  // request is refused.
  if (!qz::ext::TextFits(record)) return ctx_.Refuse(record, name, kLocalNullArgument);
  return ctx_.QueueTrade(record);
}

int CVocApiImpl::ReqQZEMailLogin(CQZEMailLoginField* pEMailLogin, int nRequestID) {
  CTraderLog::ReqQZEMailLogin_Log(pEMailLogin, nRequestID);
  if (pEMailLogin == nullptr) return ctx_.RefuseNull(kFnExtLogin, nRequestID, "ReqQZEMailLogin");
  const CQZEMailLoginField& login = *pEMailLogin;
  if (HasBadField(&login, DescriptorOf<CQZEMailLoginField>())) return kReqBadField;
  CTraderDataMgr& data = ctx_.Data();
  // Read once, so both tests below judge the same state.
  const int state = data.GetConnectState();
  if (state == kSessionSynchronised) {
    CTraderLog::LogError("现状态为已登录，无需再次登录");
    return kReqRefused;
  }
  if (state != kSessionFrontFound && state != kSessionLoggedOut) {
    CTraderLog::LogError("API未连接网关");
    return kReqRefused;
  }
  // The broker of the first login, empty before any; the login block is not
  // changed here.
  std::string broker;
  {
    // The inner block ends the login copy's life as soon as the broker has been taken from it.
    const qz::req::CLoginCopy block(data);
    broker = BoundedText(block.Get().BrokerID);
  }
  SQZFMsgField record;
  BuildRequestRecord(record, ctx_.InstanceNo(), kFnExtLogin, nRequestID, &login, sizeof(login),
                     "R|%.*s|%d|6011|%s||||%.*s|1|1||20091204|%d.%d.%d.%d||||||||||%.*s@%d@%d|",
                     QZ_TEXT(login.MacAddress), nRequestID, broker.c_str(), QZ_TEXT(login.ClientIpAddress),
                     qz::req::kLoginVersion[0], qz::req::kLoginVersion[1], qz::req::kLoginVersion[2],
                     qz::req::kLoginVersion[3], QZ_TEXT(login.EMailUser), ctx_.Session().ChannelNo,
                     qz::req::HostProgramHash());
  record.IsLast = 1;
  record.HasRecord = 0;
  CMsgQueues* queues = data.GetQueues();
  // A missing queue set gives the same result as a push that fails.
  const int result = queues != nullptr && queues->Push(kQueueTradeReq, record, kQueueShortWaitMs) ? kReqQueued : kReqQueueFull;
  // The local record holds the login data, so it is wiped whether or not the push succeeded; the
  // result is kept first for that reason.
  qz::platform::SecureZero(&record, sizeof(record));
  return result;
}
