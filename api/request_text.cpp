#include "api/request_text.h"

#include <string.h>  // explicit_bzero

#include <vector>

#include "comm/comm_wrappers.h"
#include "comm/slist.h"
#include "session/field_utils.h"
#include "session/trader_data_mgr.h"

namespace qz::req {

std::string CutText(const char* text, std::size_t max) {
  if (text == nullptr) return std::string();
  return std::string(text, strnlen(text, max));
}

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
  SExchangeTexts texts;
  // The table hands out pointers into its rows: copy at once, bounded.
  texts.ExchangeNo = CutText(data.GetExchangeNo(exchangeId.c_str()), 8);
  if (texts.ExchangeNo.empty()) return texts;
  texts.MarketCode = CutText(data.GetMarketCode(texts.ExchangeNo.c_str()), 20);
  const SQZFSessionField* session = data.GetSession();
  const int syncBy6250 = session != nullptr ? __atomic_load_n(&session->SyncBy6250, __ATOMIC_ACQUIRE) : 0;
  if (withClient && syncBy6250 != 1) {
    texts.ClientCode = CutText(data.GetClientID(texts.ExchangeNo.c_str(), hedgeFlag), 10);
  }
  return texts;
}

std::string ProductText(const SQZFLoginInfoField& login) {
  const std::string product = BoundedText(login.ProductInfo);
  return product.size() > 6 ? product.substr(6) : std::string();
}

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
  if (maxStrategy > 0 && parts.Strategy.size() > maxStrategy) parts.Strategy.resize(maxStrategy);
  if (maxLeg > 0) {
    if (parts.Leg1.size() > maxLeg) parts.Leg1.resize(maxLeg);
    if (parts.Leg2.size() > maxLeg) parts.Leg2.resize(maxLeg);
  }
  return parts;
}

std::string RewriteOrderFields(const std::string& text, char priceType, char validity,
                               char fillCondition, char triggerCondition) {
  // Only fields 17 and 18 may change: find where they stand and put the
  // new values in their places, leaving the rest of the text as it is.
  std::size_t begin17 = 0;
  for (int i = 0; i < 17; ++i) {
    begin17 = text.find('|', begin17);
    if (begin17 == std::string::npos) return text;
    ++begin17;
  }
  const std::size_t end17 = text.find('|', begin17);
  if (end17 == std::string::npos) return text;  // fewer than 19 fields
  const std::size_t begin18 = end17 + 1;
  const std::size_t bar18 = text.find('|', begin18);
  const std::size_t end18 = bar18 == std::string::npos ? text.size() : bar18;

  std::string f17 = text.substr(begin17, end17 - begin17);
  std::string f18 = text.substr(begin18, end18 - begin18);
  if (priceType == '1' && validity == '3' && fillCondition == '1') {
    f17 = "7";
    f18 = "0";
  }
  if (priceType == '2') {
    if (triggerCondition == '2') f17 = "5";
    if (triggerCondition == '3') f17 = "6";
  }
  if (priceType == '1') {
    if (triggerCondition == '2') f17 = "3";
    if (triggerCondition == '3') f17 = "4";
  }
  if (fillCondition == '3') {
    f18 = "1";
  } else if (fillCondition == '2') {
    f18 = "2";
  }

  std::string joined;
  joined.reserve(text.size() + 2);
  joined.append(text, 0, begin17);
  joined += f17;
  joined += '|';
  joined += f18;
  joined.append(text, end18, std::string::npos);
  return joined;
}

CLoginCopy::CLoginCopy(const CTraderDataMgr& data) { data.GetLoginInfo(&block_); }

CLoginCopy::~CLoginCopy() { explicit_bzero(&block_, sizeof(block_)); }

}  // namespace qz::req
