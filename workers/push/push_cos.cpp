// The conditional-order push (16003): notices about conditional orders, the
// status of a conditional order and the status of a profit-and-loss order,
// for the conditional-order callback object only. Nothing of it is kept in
// a table; the record is saved like any other.
#include <string>

#include "QZCosApi.h"
#include "session/fields/field_utils.h"
#include "workers/push/push_fields.h"

using namespace push_fields;

namespace {

constexpr int kKindField = 8;      // '2' a notice, '3' a status
constexpr int kStatusTextField = 13;
constexpr int kOrderPartsField = 14;

// Digits with an optional sign, nothing else.
bool IsInteger(const std::string& text) {
  std::size_t at = text.size() > 0 && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (at == text.size()) return false;
  for (; at < text.size(); ++at) {
    if (text[at] < '0' || text[at] > '9') return false;
  }
  return true;
}

// A decimal number: sign, digits with at most one point, an exponent.
bool IsNumber(const std::string& text) {
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
  bool digits = false;
  bool point = false;
  for (; at < text.size(); ++at) {
    const char ch = text[at];
    if (ch >= '0' && ch <= '9') {
      digits = true;
    } else if (ch == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!digits) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) return IsInteger(text.substr(at + 1));
  return at == text.size();
}

// The profit-and-loss status text
// "ZSZY#zs:<int> zy:<int>#<message>#<price>#<int>#<price>#<price>": its two
// numbers, when every item of it is what it should be.
bool ReadPLStatusText(const char* text, int* zs, int* zy) {
  CSList parts;
  parts.Parse(text, '#');
  if (parts.GetCount() != 7 || std::strcmp(parts.GetAt(0), "ZSZY") != 0) return false;
  const std::string numbers = parts.GetAt(1);
  const std::size_t blank = numbers.find(' ');
  if (blank == std::string::npos || numbers.compare(0, 3, "zs:") != 0 ||
      numbers.compare(blank + 1, 3, "zy:") != 0) {
    return false;
  }
  const std::string first = numbers.substr(3, blank - 3);
  const std::string second = numbers.substr(blank + 4);
  if (!IsInteger(first) || !IsInteger(second) || !IsNumber(parts.GetAt(3)) || !IsInteger(parts.GetAt(4)) ||
      !IsNumber(parts.GetAt(5)) || !IsNumber(parts.GetAt(6))) {
    return false;
  }
  *zs = AnswerInt(first.c_str());
  *zy = AnswerInt(second.c_str());
  return true;
}

// The head the three records share: the login block's broker, the
// investor f6, the text f7, the numbers f5 and f<secondNumber>.
template <typename Record>
void FillHead(SPushContext& c, const CSList& f, int secondNumber, Record* r) {
  std::memset(r, 0, sizeof(*r));
  char user[16];
  FillLoginIds(c.dm, r->BrokerID, user);
  Text(r->InvestorID, f.GetAt(6));
  Text(r->Text1, f.GetAt(7));
  r->Number1 = Int(f, 5);
  r->Number2 = Int(f, secondNumber);
}

void RaiseNotice(SPushContext& c, const CSList& f) {
  CQZCOSNoticeField notice;
  FillHead(c, f, 9, &notice);
  Text(notice.Text2, f.GetAt(kStatusTextField));
  notice.Code1 = First(f, 12);
  c.session.CallCos("OnRtnCOSNotice", [&](auto& spi) { spi.OnRtnCOSNotice(&notice); });
}

void RaisePLStatus(SPushContext& c, const CSList& f) {
  CQZPLStatusField status;
  FillHead(c, f, 10, &status);
  status.Code1 = First(f, 11);
  Text(status.Text2, f.GetAt(kStatusTextField));
  if (!ReadPLStatusText(f.GetAt(kStatusTextField), &status.Number3, &status.Number4)) {
    // Told all the same, with the text as it came: its numbers stay 0.
    ApiLog().Write(1, "[%d]profit-and-loss status text not understood: %.200s", c.session.GetChannelNo(),
                   f.GetAt(kStatusTextField));
  }
  c.session.CallCos("OnRtnPLStatus", [&](auto& spi) { spi.OnRtnPLStatus(&status); });
}

// The order part of a conditional order's status: f14 split on ",", whose
// pieces name the order that a trigger ("WTHB") or a submission ("SCTJD")
// concerns.
void FillStatusOrder(CTraderDataMgr& dm, const CSList& p, bool triggered, CQZCOSStatusField& s) {
  if (triggered) {
    Text(s.Text3, p.GetAt(0), 12);
    Text(s.Text4, ExchangeIdOf(dm, p.GetAt(1)).c_str());
    Text(s.Text5, p.GetAt(3), 80);
    s.OrderStatus = Code(p, 5, ECodeMap::kOrderStatusToApi);
    s.OpenCloseFlag = Code(p, 9, ECodeMap::kOpenCloseToApi);
    s.HedgeFlag = Code(p, 11, ECodeMap::kHedgeFlagToApi);
    s.Direction = Code(p, 7, ECodeMap::kDirectionToApi);
    s.Amount1 = Double(p, 14);
    s.Number3 = Int(p, 13);
    Text(s.Text6, dm.GetLoginTimes().TradingDay, 8);
    Text(s.Text7, p.GetAt(24), 15);
    Text(s.Text8, p.GetAt(25), 8);
    Text(s.Text9, p.GetAt(19), 10);
    Text(s.Text10, p.GetAt(27), 20);
    Text(s.Text11, p.GetAt(18), 20);
    s.Number4 = Int(p, 15);
    s.Number5 = Int(p, 17);
    Text(s.Text12, p.GetAt(21), 8);
    Text(s.Text13, p.GetAt(22), 8);
    s.Amount2 = Double(p, 16);
    Text(s.Text14, p.GetAt(28), 3);
    return;
  }
  Text(s.Text3, p.GetAt(7), 12);
  Text(s.Text4, ExchangeIdOf(dm, p.GetAt(9)).c_str());
  Text(s.Text5, p.GetAt(10), 80);
  s.OrderStatus = Code(p, 8, ECodeMap::kOrderStatusToApi);
  s.OpenCloseFlag = Code(p, 12, ECodeMap::kOpenCloseToApi);
  s.HedgeFlag = Code(p, 13, ECodeMap::kHedgeFlagToApi);
  s.Direction = Code(p, 11, ECodeMap::kDirectionToApi);
  s.Amount1 = Double(p, 14);
  s.Number3 = Int(p, 15);
  Text(s.Text6, dm.GetLoginTimes().TradingDay, 8);
  Text(s.Text7, p.GetAt(17), 10);
}

void RaiseCOSStatus(SPushContext& c, const CSList& f) {
  CQZCOSStatusField status;
  FillHead(c, f, 9, &status);
  status.Code1 = First(f, 11);
  const char* text = f.GetAt(kStatusTextField);
  Text(status.Text2, text, 160);
  const bool triggered = std::strstr(text, "WTHB") != nullptr;
  if (triggered || std::strstr(text, "SCTJD") != nullptr) {
    CSList parts;
    parts.Parse(f.GetAt(kOrderPartsField), ',');
    FillStatusOrder(c.dm, parts, triggered, status);
  }
  c.session.CallCos("OnRtnCOSStatus", [&](auto& spi) { spi.OnRtnCOSStatus(&status); });
}

}  // namespace

bool HandleConditionalOrderPush(SPushContext& c) {
  if (!c.session.IsRegistered<QuazmereAPI::CQZCosSpi>()) return true;  // nobody to tell
  CSList f;
  f.Parse(c.record.Text);
  const char kind = First(f, kKindField);
  if (kind == '2') {
    RaiseNotice(c, f);
  } else if (kind == '3') {
    if (std::strchr(f.GetAt(kStatusTextField), '#') != nullptr) {
      RaisePLStatus(c, f);
    } else {
      RaiseCOSStatus(c, f);
    }
  }
  return true;
}
