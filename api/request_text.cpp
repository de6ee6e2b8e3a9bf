/*
 * Helpers that turn session data and a caller's record into the pieces of a request text.
 * HasBadField decides whether a record may be printed at all; the others look up exchange values,
 * split instrument codes, choose order codes or copy the login block. Results come back by value,
 * so a request can go on formatting them without holding on to session storage. Nothing is cached
 * here: each call reads the session as it is at that moment.
 */
#include "api/request_text.h"


#include <vector>

#include "comm/comm_wrappers.h"
#include "runtime/platform/files.h"
#include "runtime/text_utils.h"
#include "comm/slist.h"
#include "runtime/platform/memory.h"
#include "session/datamgr/trader_data_mgr.h"
#include "session/fields/field_utils.h"

namespace qz::req {

int HostProgramHash() {
  char path[261];
  SafeStrCopy(path, qz::platform::FilesProgramPath().c_str(), 260);
  return BKDRHash(path);
}

std::string CutText(const char* text, std::size_t max) {
  if (text == nullptr) return std::string();
  return std::string(text, strnlen(text, max));
}

// The codes are checked before the record, so a NUL code is refused even when the record is null;
// a null record with good codes passes.
bool HasBadField(const void* record, const qz::records::RecordDesc& desc,
                 std::initializer_list<char> printedCodes) {
  for (char code : printedCodes) {
    if (code == '\0') return true;
  }
  if (record == nullptr) return false;
  const char* bytes = static_cast<const char*>(record);
  for (const qz::records::FieldDesc& field : desc) {
    // Space kept only for the layout is never printed.
    if (field.kind != qz::records::FieldKind::kText || field.reserved) continue;
    // As the login's check: a lead byte of a two-byte character takes its
    // second byte with it.
    if (!CheckNoSeparator(bytes + field.offset, field.width, '|')) return true;
  }
  return false;
}

SExchangeTexts LookupExchange(CTraderDataMgr& data, const std::string& exchangeId, bool withClient,
                              char hedgeFlag) {
  return LookupExchangeNo(data, CutText(data.GetExchangeNo(exchangeId.c_str()).c_str(), 8), withClient, hedgeFlag);
}

SExchangeTexts LookupExchangeNo(CTraderDataMgr& data, const std::string& exchangeNo, bool withClient,
                                char hedgeFlag) {
  SExchangeTexts texts;
  texts.ExchangeNo = exchangeNo.substr(0, 8);
  // Without a number there is nothing to look up, so the market and client tables are not asked.
  if (texts.ExchangeNo.empty()) return texts;
  texts.MarketCode = CutText(data.GetMarketCode(texts.ExchangeNo.c_str()).c_str(), 20);
  if (withClient && data.GetSyncValues().SyncBy6250 != 1) {
    texts.ClientCode = CutText(data.GetClientID(texts.ExchangeNo.c_str(), hedgeFlag).c_str(), 10);
  }
  return texts;
}

std::string ProductText(const SQZFLoginInfoField& login) {
  const std::string product = BoundedText(login.ProductInfo);
  // The prefix is dropped by length, not by content: "other#Desk" gives "Desk", and a text of six
  // characters or fewer gives an empty one.
  return product.size() > 6 ? product.substr(6) : std::string();
}

// With "SP a2501&a2505" the strategy is "SP" and the legs are "a2501" and "a2505"; a third leg
// would be ignored.
SCombInstrument SplitCombInstrument(const std::string& instrument, std::size_t maxStrategy,
                                    std::size_t maxLeg) {
  SCombInstrument parts;
  const std::size_t blank = instrument.find(' ');
  std::string legText;
  if (blank == std::string::npos) {
    parts.Strategy = instrument;
    legText = instrument;
  } else {
    parts.Strategy = instrument.substr(0, blank);
    legText = instrument.substr(blank + 1);
  }
  CSList legs;
  legs.Parse(legText.c_str(), '&');
  // The list reads an empty or absent piece as " ": such a leg is empty.
  auto leg = [&legs](int index) {
    const char* text = legs.GetAt(index);
    return IsEmptyField(text) ? std::string() : std::string(text);
  };
  parts.Leg1 = leg(0);
  parts.Leg2 = leg(1);
  // Cutting comes last, so a limit never hides the blank or the "&" that the split depends on.
  if (maxStrategy > 0 && parts.Strategy.size() > maxStrategy) parts.Strategy.resize(maxStrategy);
  if (maxLeg > 0) {
    if (parts.Leg1.size() > maxLeg) parts.Leg1.resize(maxLeg);
    if (parts.Leg2.size() > maxLeg) parts.Leg2.resize(maxLeg);
  }
  return parts;
}

// The order of the tests matters: price '1', validity '3', fill '1' and trigger '2' first give '7'
// and '0', then the trigger rule turns field 17 into '3' while field 18 stays '0'.
SOrderKindFields OrderKindFields(char convertedPriceType, char convertedValidity, char priceType,
                                 char validity, char fillCondition, char triggerCondition) {
  SOrderKindFields f{convertedPriceType, convertedValidity};
  if (priceType == '1' && validity == '3' && fillCondition == '1') {
    f.Field17 = '7';
    f.Field18 = '0';
  }
  if (priceType == '2') {
    if (triggerCondition == '2') f.Field17 = '5';
    if (triggerCondition == '3') f.Field17 = '6';
  }
  if (priceType == '1') {
    if (triggerCondition == '2') f.Field17 = '3';
    if (triggerCondition == '3') f.Field17 = '4';
  }
  if (fillCondition == '3') {
    f.Field18 = '1';
  } else if (fillCondition == '2') {
    f.Field18 = '2';
  }
  return f;
}

CLoginCopy::CLoginCopy(const CTraderDataMgr& data) { data.GetLoginInfo(&block_); }

// A plain memset just before the object's end could be optimised away, leaving the passwords in
// memory.
CLoginCopy::~CLoginCopy() { qz::platform::SecureZero(&block_, sizeof(block_)); }

}  // namespace qz::req
