// The three bank transfers: bank to futures and futures to bank (6041 kinds
// "01" and "02", on the trade-request queue) and the bank balance query
// (kind "05", on the query-request queue).
//
// All three need a synchronised session (-7 before it) and a record (-6
// for a null one); a text holding "|" is refused with 15, and a transfer
// whose amount is not a finite number above zero is refused with -8 before
// anything is queued. The request text carries the funds password in field
// 7 and the bank password in field 8: the process log masks both, the call
// trace prints them as "******", the record area that travels with the
// request (and comes back with its answer) holds neither, and none of these
// records is ever saved to a flow file.
#include <cmath>
#include <cstring>
#include <string>

#include "api/record_fields.h"
#include "api/request_text.h"
#include "api/trader_api_impl.h"
#include "api/trader_log.h"
#include "runtime/platform/memory.h"
#include "runtime/text_utils.h"
#include "session/dicts/dict_mgr.h"
#include "session/queues/request_record.h"

using qz::records::DescriptorOf;
using qz::req::BoundedText;

namespace {


}  // namespace

std::string CTraderApiImpl::RegisteredBankAccount(const char* bankId) {
  // Without the long login the account registers are not loaded: empty.
  if (dataMgr_->GetSyncValues().SyncBy6250 == 1) return std::string();
  CVarneObluAccountregisterField key;
  std::memset(&key, 0, sizeof(key));
  // The register is keyed by the three-character bank code.
  std::memcpy(key.BankID, bankId, strnlen(bankId, 3));
  CAccountInfoTable& registers = *dataMgr_->GetAccountTable();
  CVarneObluAccountregisterField row;
  if (!registers.Find(key, &row)) return std::string();
  return BoundedText(row.BankAccount, 40);
}

template <typename Record>
int CTraderApiImpl::BankRequest(const char* method, int functionNo, int requestId, const Record* record,
                                const char* kind, const double* amount) {
  SQZFMsgField message;
  if (record == nullptr) {
    BuildRequestRecord(message, session_.InstanceNo, functionNo, requestId, nullptr, 0, nullptr);
    return dataMgr_->PostLocalError(message, method, kLocalNullArgument);
  }
  if (qz::req::HasBadField(record, DescriptorOf<Record>())) return QuazmereAPI::kReqBadField;
  BuildRequestRecord(message, session_.InstanceNo, functionNo, requestId, record, sizeof(Record), nullptr);
  if (dataMgr_->GetConnectState() != kSessionSynchronised) {
    return dataMgr_->PostLocalError(message, method, kLocalNotLoggedIn);
  }
  // An amount the back office could misread (NaN, infinite, "-0", nothing
  // to move) is refused here: nothing is sent.
  if (amount != nullptr && !(std::isfinite(*amount) && *amount > 0)) {
    return dataMgr_->PostLocalError(message, method, kLocalBadQuote);
  }
  const qz::req::CLoginCopy login(*dataMgr_);
  const SQZFLoginInfoField& block = login.Get();
  const std::string bankId = BoundedText(record->BankID);
  const std::string account = RegisteredBankAccount(bankId.c_str());
  const std::string currency = BoundedText(record->CurrencyID);
  const char* currencyCode = CQZFApiDictMgr::ConvertString(currency.c_str(), ETextMap::kCurrencyToBack);
  // The balance query sends the login's broker, the transfers the record's.
  const std::string broker = amount == nullptr ? BoundedText(block.BrokerID) : BoundedText(record->BrokerID);
  char amountText[64] = "";
  if (amount != nullptr) SafeFormat(amountText, sizeof(amountText), "%f", *amount);
  // Field 14 follows the currency and carries nothing.
  FormatRequestText(message, "R||%d|6041|%s|%.*s|%.*s|%.*s|%.*s|%s|%s|%s|%s|%s||", requestId, broker.c_str(),
                    QZ_TEXT(block.ProductInfo), QZ_TEXT(record->AccountID), QZ_TEXT(record->Password),
                    QZ_TEXT(record->BankPassword), amountText, kind, bankId.c_str(), account.c_str(), currencyCode);
  // The text carries the passwords to the channel; the record area, which
  // the answer hands back to the program, keeps neither.
  Record* copy = reinterpret_cast<Record*>(message.Record);
  qz::platform::SecureZero(copy->Password, sizeof(copy->Password));
  qz::platform::SecureZero(copy->BankPassword, sizeof(copy->BankPassword));
  const bool queued = Push(functionNo == kFnQueryBankAccount ? kQueueQueryReq : kQueueTradeReq, message);
  qz::platform::SecureZero(&message, sizeof(message));
  return queued ? QuazmereAPI::kReqQueued : QuazmereAPI::kReqQueueFull;
}

int CTraderApiImpl::ReqFromBankToFutureByFuture(CVarneObluBankTransferField* pBankTransfer, int nRequestID) {
  CTraderLog::ReqFromBankToFutureByFuture_Log(pBankTransfer, nRequestID);
  return BankRequest("ReqFromBankToFutureByFuture", kFnBankToFuture, nRequestID, pBankTransfer, "01",
                     pBankTransfer != nullptr ? &pBankTransfer->Amount1 : nullptr);
}

int CTraderApiImpl::ReqFromFutureToBankByFuture(CVarneObluBankTransferField* pBankTransfer, int nRequestID) {
  CTraderLog::ReqFromFutureToBankByFuture_Log(pBankTransfer, nRequestID);
  return BankRequest("ReqFromFutureToBankByFuture", kFnFutureToBank, nRequestID, pBankTransfer, "02",
                     pBankTransfer != nullptr ? &pBankTransfer->Amount1 : nullptr);
}

int CTraderApiImpl::ReqQueryBankAccountMoneyByFuture(CVarneObluBankAccountQueryField* pBankAccountQuery,
                                                     int nRequestID) {
  CTraderLog::ReqQueryBankAccountMoneyByFuture_Log(pBankAccountQuery, nRequestID);
  return BankRequest("ReqQueryBankAccountMoneyByFuture", kFnQueryBankAccount, nRequestID, pBankAccountQuery, "05",
                     nullptr);
}
