// Exercise orders and their actions, requests for quote, quotes and quote
// actions, locks and combination actions.
#include <cstring>
#include <string>

#include "api/record_fields.h"
#include "api/request_text.h"
#include "api/trader_api_impl.h"
#include "api/trader_log.h"
#include "runtime/text_utils.h"
#include "session/dicts/dict_mgr.h"
#include "session/fields/field_utils.h"
#include "session/queues/request_record.h"

using qz::records::DescriptorOf;
using qz::req::BoundedText;
using qz::req::HasBadField;
using QuazmereAPI::kReqBadField;

namespace {

// Maps one code of the program to the back office's character through the dictionary manager's
// table for that kind of code. The requests convert first and check afterwards, so that the check
// sees what is really sent.
char Conv(char code, ECodeMap map) { return CQZFApiDictMgr::ConvertChar(code, map); }

// A row of `table` found by its reference key, or else by the exchange and
// its exchange-side number (a copy, taken under the table's lock).
template <typename Table, typename Row>
bool FindRow(Table& table, const Row& key, const std::string& exchangeId, const std::string& sysId,
             Row* out) {
  // The reference key wins over the exchange-side number. Callers read out only when the result is
  // true.
  if (table.Find(key, out)) return true;
  // An order can lack an exchange-side number. The second lookup is then skipped instead of being
  // run with an empty one.
  if (IsEmptyField(sysId.c_str())) return false;
  return table.FindBySysID(exchangeId.c_str(), sysId.c_str(), out);
}

}  // namespace

// Refuses in a fixed order: null record, bad field, session not synchronised, bad reference. Only
// then is the text formatted and queued. A bad field comes straight back as kReqBadField, without
// a posted error; the null and session refusals go through PostLocalError, which needs a built
// message record.
int CTraderApiImpl::ReqExecOrderInsert(CVarneObluInputExecOrderField* pInputExecOrder,
                                       int nRequestID) {
  CTraderLog::ReqExecOrderInsert_Log(pInputExecOrder, nRequestID);
  SQZFMsgField record;
  if (pInputExecOrder == nullptr) {
    // Built with no data area: the posted error then carries only the instance, the function
    // number and the request id.
    BuildRequestRecord(record, session_.InstanceNo, kFnExecOrderInsert, nRequestID, nullptr, 0,
                       nullptr);
    record.IsLast = 1;
    return dataMgr_->PostLocalError(record, "ReqExecOrderInsert", kLocalNullArgument);
  }
  const CVarneObluInputExecOrderField& exec = *pInputExecOrder;
  const char hedge = Conv(exec.HedgeFlag, ECodeMap::kHedgeFlagToBack);
  const char exercise = Conv(exec.ExerciseFlag, ECodeMap::kExerciseFlagToBack);
  const char secondExercise = Conv(exec.SecondExerciseFlag, ECodeMap::kSecondExerciseFlagToBack);
  // The characters printed with %c are passed beside the record because the converted ones are not
  // in it. A '|' in anything sent would start a new field and shift all that follow.
  if (HasBadField(&exec, DescriptorOf<CVarneObluInputExecOrderField>(),
                  {exec.PositionDirection, hedge, exercise, secondExercise, exec.ActionType})) {
    return kReqBadField;
  }
  // The record area keeps the program's own values; the converted flags appear only in the request
  // text.
  BuildRequestRecord(record, session_.InstanceNo, kFnExecOrderInsert, nRequestID, &exec,
                     sizeof(exec), nullptr);
  record.IsLast = 1;
  // Tested before the reference, so a call made too early never reaches CheckReference.
  if (dataMgr_->GetConnectState() != kSessionSynchronised) {
    return dataMgr_->PostLocalError(record, "ReqExecOrderInsert", kLocalNotLoggedIn);
  }
  std::string ref;
  int refused = 0;
  // On false, refused already holds the value to return. On true, ref holds the reference from
  // which the triple is made. A request with a single reference passes '0' and two empty texts;
  // ReqQuoteInsert passes '1' and three references.
  if (!CheckReference(record, '0', BoundedText(exec.ExecOrderRef), "", "", &ref, &refused)) {
    return refused;
  }
  const std::string triple = ReferenceTriple(ref);
  const qz::req::CLoginCopy login(*dataMgr_);
  // Takes the hedge flag as the program gave it, not the converted one. The inserts pass true and
  // send the ClientCode found; the two actions pass false with '\0' and send none.
  const qz::req::SExchangeTexts exchange =
      qz::req::LookupExchange(*dataMgr_, BoundedText(exec.ExchangeID), true, exec.HedgeFlag);
  // Counting fields from 0, the login password is field 7, the instrument 9, the position
  // direction 10, the volume 12 and the reference text starts at 17. Each %.*s takes two
  // arguments, a length and a pointer, both supplied by one QZ_TEXT, so format and arguments must
  // change together. The broker comes from the program's record, the product information and
  // password from the login copy.
  FormatRequestText(record,
                    "R||%d|6251|%.*s|%.*s|%.*s|%.*s|%s|%.*s|%c|%c|%d|%s|%s|%s|%d|%s|||1||%c|%c|%c|",
                    nRequestID, QZ_TEXT(exec.BrokerID), QZ_TEXT(login.Get().ProductInfo),
                    QZ_TEXT(exec.InvestorID), QZ_TEXT(login.Get().Password),
                    exchange.ExchangeNo.c_str(), QZ_TEXT(exec.InstrumentID), exec.PositionDirection,
                    hedge, exec.Volume, exchange.ClientCode.c_str(), exchange.MarketCode.c_str(),
                    qz::req::ProductText(login.Get()).c_str(), exec.RequestID, triple.c_str(),
                    exercise, secondExercise, exec.ActionType);
  return QueueTrade(record);
}

// An action names its order by reference, front and session, or by exchange and exchange-side
// number. The request sends neither: it sends the local number and business unit of the order's
// row in the instance's own table, so the row is looked up before the text is formatted.
int CTraderApiImpl::ReqExecOrderAction(CVarneObluInputExecOrderActionField* pInputExecOrderAction,
                                       int nRequestID) {
  CTraderLog::ReqExecOrderAction_Log(pInputExecOrderAction, nRequestID);
  SQZFMsgField record;
  if (pInputExecOrderAction == nullptr) {
    BuildRequestRecord(record, session_.InstanceNo, kFnExecOrderAction, nRequestID, nullptr, 0, nullptr);
    return dataMgr_->PostLocalError(record, "ReqExecOrderAction", kLocalNullArgument);
  }
  const CVarneObluInputExecOrderActionField& action = *pInputExecOrderAction;
  if (HasBadField(&action, DescriptorOf<CVarneObluInputExecOrderActionField>())) {
    return kReqBadField;
  }
  BuildRequestRecord(record, session_.InstanceNo, kFnExecOrderAction, nRequestID, &action, sizeof(action),
                     nullptr);
  if (dataMgr_->GetConnectState() != kSessionSynchronised) {
    return dataMgr_->PostLocalError(record, "ReqExecOrderAction", kLocalNotLoggedIn);
  }
  const std::string exchangeId = BoundedText(action.ExchangeID);
  const qz::req::SExchangeTexts exchange =
      qz::req::LookupExchange(*dataMgr_, exchangeId, false, '\0');
  CVarneObluExecOrderField key;
  // Zeroing clears the key fields not set below and, as the copy stops one byte short, leaves the
  // reference terminated even when the program's text fills its array.
  std::memset(&key, 0, sizeof(key));
  std::memcpy(key.ExecOrderRef, action.ExecOrderRef, sizeof(key.ExecOrderRef) - 1);
  key.FrontID = action.FrontID;
  key.SessionID = action.SessionID;
  CVarneObluExecOrderField found;
  std::string localId;
  std::string businessUnit;
  // A missing row is not an error here: both texts stay empty and the request is still queued.
  if (FindRow(*dataMgr_->GetExecOrderTable(), key, exchangeId,
              BoundedText(action.ExchangeExecOrderID), &found)) {
    localId = BoundedText(found.ExecOrderLocalID, 12);
    businessUnit = BoundedText(found.BusinessUnit, 20);
  }
  const qz::req::CLoginCopy login(*dataMgr_);
  // Field 8 is the exchange, 9 the local number, 10 the market code, 11 the business unit. With no
  // row found, 9 and 11 are empty but their separators remain, so the market code is still field
  // 10.
  FormatRequestText(record, "R||%d|6252|%.*s|%.*s|%.*s|%.*s|%s|%s|%s|%s|", nRequestID,
                    QZ_TEXT(action.BrokerID), QZ_TEXT(login.Get().ProductInfo),
                    QZ_TEXT(action.InvestorID), QZ_TEXT(login.Get().Password),
                    exchange.ExchangeNo.c_str(), localId.c_str(), exchange.MarketCode.c_str(),
                    businessUnit.c_str());
  return QueueTrade(record);
}

// Queues a request for quote. Broker, product information and password all come from the login
// copy; the program's record supplies the investor, the instrument, the exchange and the
// reference.
int CTraderApiImpl::ReqForQuoteInsert(CVarneObluInputForQuoteField* pInputForQuote, int nRequestID) {
  CTraderLog::ReqForQuoteInsert_Log(pInputForQuote, nRequestID);
  SQZFMsgField record;
  if (pInputForQuote == nullptr) {
    BuildRequestRecord(record, session_.InstanceNo, kFnForQuoteInsert, nRequestID, nullptr, 0, nullptr);
    return dataMgr_->PostLocalError(record, "ReqForQuoteInsert", kLocalNullArgument);
  }
  const CVarneObluInputForQuoteField& request = *pInputForQuote;
  if (HasBadField(&request, DescriptorOf<CVarneObluInputForQuoteField>())) return kReqBadField;
  BuildRequestRecord(record, session_.InstanceNo, kFnForQuoteInsert, nRequestID, &request, sizeof(request),
                     nullptr);
  std::string ref;
  int refused = 0;
  if (!CheckReference(record, '0', BoundedText(request.ForQuoteRef), "", "", &ref, &refused)) {
    return refused;
  }
  const std::string triple = ReferenceTriple(ref);
  int frontId = 0;
  int sessionId = 0;
  // Both keys are fetched together, but only the session id goes into the text, as field 16 when
  // the reference text counts as one field.
  dataMgr_->GetSessionKeys(&frontId, &sessionId);
  const qz::req::CLoginCopy login(*dataMgr_);
  const SQZFLoginInfoField& block = login.Get();
  // No hedge flag is read from this record, so the client code is looked up under the fixed flag
  // '1'.
  const qz::req::SExchangeTexts exchange =
      qz::req::LookupExchange(*dataMgr_, BoundedText(request.ExchangeID), true, '1');
  // The request id is sent twice, as field 2 and again as field 13, just before the reference
  // text. The insert of exercise orders fills that second place from the record's own RequestID
  // instead.
  FormatRequestText(record, "R||%d|6254|%.*s|%.*s|%.*s|%.*s|%s|%.*s|%s|%s|%s|%d|%s||%d||",
                    nRequestID, QZ_TEXT(block.BrokerID), QZ_TEXT(block.ProductInfo),
                    QZ_TEXT(request.InvestorID), QZ_TEXT(block.Password),
                    exchange.ExchangeNo.c_str(), QZ_TEXT(request.InstrumentID),
                    exchange.ClientCode.c_str(), exchange.MarketCode.c_str(),
                    qz::req::ProductText(block).c_str(), nRequestID, triple.c_str(), sessionId);
  return QueueTrade(record);
}

// Sends both sides of a quote as one request with three references: the quote's, the bid order's
// and the ask order's. They are checked together, so one refusal stops the whole quote.
int CTraderApiImpl::ReqQuoteInsert(CVarneObluInputQuoteField* pInputQuote, int nRequestID) {
  CTraderLog::ReqQuoteInsert_Log(pInputQuote, nRequestID);
  SQZFMsgField record;
  if (pInputQuote == nullptr) {
    BuildRequestRecord(record, session_.InstanceNo, kFnQuoteInsert, nRequestID, nullptr, 0, nullptr);
    return dataMgr_->PostLocalError(record, "ReqQuoteInsert", kLocalNullArgument);
  }
  const CVarneObluInputQuoteField& quote = *pInputQuote;
  // Only the bid side's hedge flag is converted and sent, and it also selects the client code
  // below; the ask side contributes its open/close flag, price and volume.
  const char bidHedge = Conv(quote.BidHedgeFlag, ECodeMap::kHedgeFlagToBack);
  const char bidOpenClose = Conv(quote.BidOpenCloseFlag, ECodeMap::kOpenCloseToBack);
  const char askOpenClose = Conv(quote.AskOpenCloseFlag, ECodeMap::kOpenCloseToBack);
  if (HasBadField(&quote, DescriptorOf<CVarneObluInputQuoteField>(),
                  {bidHedge, bidOpenClose, askOpenClose})) {
    return kReqBadField;
  }
  BuildRequestRecord(record, session_.InstanceNo, kFnQuoteInsert, nRequestID, &quote, sizeof(quote), nullptr);
  const std::string quoteRef = BoundedText(quote.QuoteRef);
  const std::string bidRef = BoundedText(quote.BidOrderRef);
  const std::string askRef = BoundedText(quote.AskOrderRef);
  std::string ref;
  int refused = 0;
  if (!CheckReference(record, '1', quoteRef, bidRef, askRef, &ref, &refused)) return refused;
  const qz::req::CLoginCopy login(*dataMgr_);
  const SQZFLoginInfoField& block = login.Get();
  const qz::req::SExchangeTexts exchange =
      qz::req::LookupExchange(*dataMgr_, BoundedText(quote.ExchangeID), true, quote.BidHedgeFlag);
  // Market code (9) comes before client code (10), the reverse of the exercise order's text. %f
  // writes six decimals: 3512.5 becomes 3512.500000, and 0.0000004 becomes 0.000000. The strings
  // made by ReferenceTriple inside the call live until the statement ends, so their c_str()
  // pointers are valid only here.
  FormatRequestText(
      record,
      "R||%d|6164|%.*s|%.*s|%.*s|%.*s|%s|%s|%s|%.*s|%c|%c|%f|%d|%c|%f|%d||%.*s||%s|%d|%s|%s|%s|",
      nRequestID, QZ_TEXT(block.BrokerID), QZ_TEXT(block.ProductInfo), QZ_TEXT(quote.InvestorID),
      QZ_TEXT(block.Password), exchange.ExchangeNo.c_str(), exchange.MarketCode.c_str(),
      exchange.ClientCode.c_str(), QZ_TEXT(quote.InstrumentID), bidHedge, bidOpenClose,
      quote.BidPrice, quote.BidVolume, askOpenClose, quote.AskPrice, quote.AskVolume,
      QZ_TEXT(quote.ForQuoteNumber), qz::req::ProductText(block).c_str(), nRequestID,
      ReferenceTriple(quoteRef).c_str(), ReferenceTriple(bidRef).c_str(),
      ReferenceTriple(askRef).c_str());
  return QueueTrade(record);
}

// Works like ReqExecOrderAction on the quote table: the row found gives the local number and the
// business unit, and without a row both are sent empty.
int CTraderApiImpl::ReqQuoteAction(CVarneObluInputQuoteActionField* pInputQuoteAction,
                                   int nRequestID) {
  CTraderLog::ReqQuoteAction_Log(pInputQuoteAction, nRequestID);
  SQZFMsgField record;
  if (pInputQuoteAction == nullptr) {
    BuildRequestRecord(record, session_.InstanceNo, kFnQuoteAction, nRequestID, nullptr, 0, nullptr);
    return dataMgr_->PostLocalError(record, "ReqQuoteAction", kLocalNullArgument);
  }
  const CVarneObluInputQuoteActionField& action = *pInputQuoteAction;
  if (HasBadField(&action, DescriptorOf<CVarneObluInputQuoteActionField>())) return kReqBadField;
  BuildRequestRecord(record, session_.InstanceNo, kFnQuoteAction, nRequestID, &action, sizeof(action),
                     nullptr);
  const std::string exchangeId = BoundedText(action.ExchangeID);
  const qz::req::SExchangeTexts exchange =
      qz::req::LookupExchange(*dataMgr_, exchangeId, false, '\0');
  CVarneObluQuoteField key;
  // The terminating zero of the reference comes from this memset, since the copy below leaves out
  // the last byte.
  std::memset(&key, 0, sizeof(key));
  std::memcpy(key.QuoteRef, action.QuoteRef, sizeof(key.QuoteRef) - 1);
  key.FrontID = action.FrontID;
  key.SessionID = action.SessionID;
  CVarneObluQuoteField found;
  std::string localId;
  std::string businessUnit;
  if (FindRow(*dataMgr_->GetQuoteTable(), key, exchangeId, BoundedText(action.ExchangeQuoteID),
              &found)) {
    localId = BoundedText(found.QuoteLocalID, 12);
    businessUnit = BoundedText(found.BusinessUnit, 20);
  }
  const qz::req::CLoginCopy login(*dataMgr_);
  const SQZFLoginInfoField& block = login.Get();
  // Market code is field 9 and local number field 10, the other way round from function 6252, so
  // the two formats cannot be shared.
  FormatRequestText(record, "R||%d|6165|%.*s|%.*s|%.*s|%.*s|%s|%s|%s|%s|", nRequestID,
                    QZ_TEXT(block.BrokerID), QZ_TEXT(block.ProductInfo),
                    QZ_TEXT(action.InvestorID), QZ_TEXT(block.Password),
                    exchange.ExchangeNo.c_str(), exchange.MarketCode.c_str(), localId.c_str(),
                    businessUnit.c_str());
  return QueueTrade(record);
}

// Sends a lock under the same back-office number as an exercise order, 6251; on this side
// kFnLockInsert tells the two apart.
int CTraderApiImpl::ReqLockInsert(CVarneObluInputLockField* pInputLock, int nRequestID) {
  CTraderLog::ReqLockInsert_Log(pInputLock, nRequestID);
  SQZFMsgField record;
  if (pInputLock == nullptr) {
    BuildRequestRecord(record, session_.InstanceNo, kFnLockInsert, nRequestID, nullptr, 0, nullptr);
    return dataMgr_->PostLocalError(record, "ReqLockInsert", kLocalNullArgument);
  }
  const CVarneObluInputLockField& lock = *pInputLock;
  const char lockType = Conv(lock.LockType, ECodeMap::kLockTypeToBack);
  if (HasBadField(&lock, DescriptorOf<CVarneObluInputLockField>(), {lockType})) {
    return kReqBadField;
  }
  BuildRequestRecord(record, session_.InstanceNo, kFnLockInsert, nRequestID, &lock, sizeof(lock),
                     nullptr);
  std::string ref;
  int refused = 0;
  if (!CheckReference(record, '0', BoundedText(lock.LockRef), "", "", &ref, &refused)) {
    return refused;
  }
  const std::string triple = ReferenceTriple(ref);
  const qz::req::CLoginCopy login(*dataMgr_);
  // The lock has no hedge flag to pass on, so the client code is looked up under '1', as for a
  // request for quote.
  const qz::req::SExchangeTexts exchange =
      qz::req::LookupExchange(*dataMgr_, BoundedText(lock.ExchangeID), true, '1');
  // Lines up with the exercise order's 6251 text up to field 20, the constant 1. Fields 9 and 11,
  // there the instrument and hedge flag, stay empty; field 10 holds the lock type instead of the
  // position direction; the instrument moves to field 21. Dropping an empty field would shift the
  // volume out of field 12.
  FormatRequestText(record, "R||%d|6251|%.*s|%.*s|%.*s|%.*s|%s||%c||%d|%s|%s|%s|%d|%s|||1|%.*s|",
                    nRequestID, QZ_TEXT(lock.BrokerID), QZ_TEXT(login.Get().ProductInfo),
                    QZ_TEXT(lock.InvestorID), QZ_TEXT(login.Get().Password),
                    exchange.ExchangeNo.c_str(), lockType, lock.Volume,
                    exchange.ClientCode.c_str(), exchange.MarketCode.c_str(),
                    qz::req::ProductText(login.Get()).c_str(), lock.RequestID, triple.c_str(),
                    QZ_TEXT(lock.InstrumentID));
  return QueueTrade(record);
}

int CTraderApiImpl::ReqCombActionInsert(CVarneObluInputCombActionField* pInputCombAction,
                                        int nRequestID) {
  // This request writes no trace line.
  SQZFMsgField record;
  if (pInputCombAction == nullptr) {
    BuildRequestRecord(record, session_.InstanceNo, kFnCombActionInsert, nRequestID, nullptr, 0, nullptr);
    return dataMgr_->PostLocalError(record, "ReqCombActionInsert", kLocalNullArgument);
  }
  const CVarneObluInputCombActionField& comb = *pInputCombAction;
  const char hedge = Conv(comb.HedgeFlag, ECodeMap::kHedgeFlagToBack);
  // CombDirection and Direction are sent as the program gave them; only the hedge flag is
  // converted.
  if (HasBadField(&comb, DescriptorOf<CVarneObluInputCombActionField>(),
                  {comb.CombDirection, hedge, comb.Direction})) {
    return kReqBadField;
  }
  BuildRequestRecord(record, session_.InstanceNo, kFnCombActionInsert, nRequestID, &comb, sizeof(comb), nullptr);
  std::string ref;
  int refused = 0;
  if (!CheckReference(record, '0', BoundedText(comb.CombActionRef), "", "", &ref, &refused)) {
    return refused;
  }
  const std::string triple = ReferenceTriple(ref);
  const qz::req::CLoginCopy login(*dataMgr_);
  const qz::req::SExchangeTexts exchange =
      qz::req::LookupExchange(*dataMgr_, BoundedText(comb.ExchangeID), true, comb.HedgeFlag);
  // The combined instrument text is not sent whole: its strategy and two legs become fields 10, 11
  // and 12.
  const qz::req::SCombInstrument legs =
      qz::req::SplitCombInstrument(BoundedText(comb.InstrumentID), 32, 80);
  // The two literals join into one format. The four bars ending the first and the six opening the
  // second make ten, that is nine empty fields between the reference text and Direction. Five more
  // lie empty between the volume (18) and the product text (24).
  FormatRequestText(record,
                    "R||%d|6330|%.*s|%.*s|%.*s|%.*s|%s|%s|%s|%s|%s|||%c|%c|%s|%d||||||%s|%d|%s||||"
                    "||||||%c|",
                    nRequestID, QZ_TEXT(comb.BrokerID), QZ_TEXT(login.Get().ProductInfo),
                    QZ_TEXT(comb.InvestorID), QZ_TEXT(login.Get().Password),
                    exchange.ExchangeNo.c_str(), exchange.ClientCode.c_str(),
                    legs.Strategy.c_str(), legs.Leg1.c_str(), legs.Leg2.c_str(), comb.CombDirection,
                    hedge, exchange.MarketCode.c_str(), comb.Volume,
                    qz::req::ProductText(login.Get()).c_str(), nRequestID, triple.c_str(),
                    comb.Direction);
  return QueueTrade(record);
}
