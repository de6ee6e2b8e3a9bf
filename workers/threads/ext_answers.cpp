/*
 * Turns trade answer lines, read by field position, into the fixed records the callbacks receive.
 * Each builder zeroes its whole output, fills the login ids from the data manager and then copies,
 * parses or maps its own fields, so whatever it leaves unset stays zero. The two limit builders
 * also draw on the request: the position one reads no line, the purchase one takes just the
 * exchange from it.
 */
#include "workers/threads/ext_answers.h"

#include "session/fields/field_utils.h"
#include "workers/push/push_fields.h"

using namespace push_fields;

namespace {

constexpr int kCondStatusField = 22;
// Field 10 serves twice: its raw first character is the status detail, and the same field goes
// through the open/close dictionary for OpenCloseFlag.
constexpr int kCondStatusDetailField = 10;

}  // namespace

void BuildConditionalOrderAnswer(CTraderDataMgr& dm, const CSList& f, CQZConditionalOrderField* out) {
  std::memset(out, 0, sizeof(*out));
  CQZConditionalOrderField& r = *out;
  FillLoginIds(dm, r.BrokerID, r.InvestorID);
  r.ConditionalOrderNo = Int(f, 4);
  Text(r.Text1, f.GetAt(5));
  // The exchange text is copied within this one statement; a pointer kept from c_str() could
  // outlive the string it came from.
  Text(r.ExchangeID, ExchangeIdOf(dm, f.GetAt(6)).c_str());
  Text(r.InstrumentID, f.GetAt(8));
  // A blank order status is told as 'b' as it stands.
  r.Code1 = IsEmptyField(f.GetAt(9)) ? 'b' : Code(f, 9, ECodeMap::kOrderStatusToApi);
  r.OpenCloseFlag = Code(f, 10, ECodeMap::kOpenCloseToApi);
  r.HedgeFlag = Code(f, 11, ECodeMap::kHedgeFlagToApi);
  r.Direction = Code(f, 12, ECodeMap::kDirectionToApi);
  r.Amount1 = Double(f, 13);
  r.Number1 = Int(f, 14);
  Text(r.Text2, f.GetAt(15));
  Text(r.Text3, f.GetAt(17));
  Text(r.Text4, f.GetAt(18));
  Text(r.Text5, f.GetAt(19));
  r.ConditionalOrderStatus = MapConditionalOrderStatus(First(f, kCondStatusField), First(f, kCondStatusDetailField));
  Text(r.Text6, f.GetAt(23));
  r.Code2 = First(f, 26);
  r.Number2 = Int(f, 40);
  r.Code3 = First(f, 41);
  Text(r.Text7, f.GetAt(42));
  Text(r.Text8, f.GetAt(43));
  Text(r.Text9, f.GetAt(44));
}

void BuildProfitAndLossAnswer(CTraderDataMgr& dm, const CSList& f, CQZProfitAndLossOrderField* out) {
  std::memset(out, 0, sizeof(*out));
  CQZProfitAndLossOrderField& r = *out;
  // Takes the login user that FillLoginIds writes and is then ignored: InvestorID of this record
  // comes from field 6 of the line.
  char user[16];
  FillLoginIds(dm, r.BrokerID, user);
  Text(r.InvestorID, f.GetAt(6));
  r.ProfitAndLossOrderNo = Int(f, 4);
  Text(r.Text1, f.GetAt(5));
  Text(r.InstrumentID, f.GetAt(7));
  Text(r.OrderRef, f.GetAt(8));
  r.Amount1 = Double(f, 9);
  r.Amount2 = Double(f, 10);
  r.Code1 = First(f, 13);
  r.Amount3 = Double(f, 14);
  r.Amount4 = Double(f, 15);
  Text(r.Text2, f.GetAt(16));
  Text(r.Text3, f.GetAt(17));
  Text(r.Text4, f.GetAt(18));
  r.Code2 = First(f, 19);
  r.Number1 = Int(f, 20);
  Text(r.ExchangeID, ExchangeIdOf(dm, f.GetAt(22)).c_str());
  Text(r.Text5, f.GetAt(24));
  Text(r.Text6, f.GetAt(25));
  r.OpenCloseFlag = Code(f, 27, ECodeMap::kOpenCloseToApi);
  r.HedgeFlag = Code(f, 28, ECodeMap::kHedgeFlagToApi);
  // Direction comes first of the three coded fields here (26, then 27 and 28), while the
  // conditional answer has it last (10, 11, then 12), so the positions cannot be carried over from
  // one builder to the other.
  r.Direction = Code(f, 26, ECodeMap::kDirectionToApi);
  r.Amount5 = Double(f, 30);
  r.Number2 = Int(f, 29);
  r.Code3 = First(f, 31);
  Text(r.Text7, f.GetAt(23));
  r.Code4 = First(f, 33);
  r.Amount6 = Double(f, 35);
  r.Amount7 = Double(f, 36);
  r.Code5 = First(f, 37);
}

void BuildConditionalActionAnswer(CTraderDataMgr& dm, const CSList& f, CQZConditionalOrderActionField* out) {
  std::memset(out, 0, sizeof(*out));
  FillLoginIds(dm, out->BrokerID, out->InvestorID);
  out->ConditionalOrderNo = Int(f, 4);
}

void BuildProfitAndLossRemoveAnswer(CTraderDataMgr& dm, const CSList& f, CQZProfitAndLossOrderActionField* out) {
  std::memset(out, 0, sizeof(*out));
  FillLoginIds(dm, out->BrokerID, out->InvestorID);
  out->ProfitAndLossOrderNo = Int(f, 4);
}

void BuildAutoExecAnswer(CTraderDataMgr& dm, const CSList& f, CQZAutoExecOrderActionField* out) {
  std::memset(out, 0, sizeof(*out));
  FillLoginIds(dm, out->BrokerID, out->InvestorID);
  out->AutoExecFlag = Int(f, 5);
}

void BuildPositionLimitAnswer(CTraderDataMgr& dm, const CQZPositionLimitVolUpdateField& request,
                              CQZPositionLimitVolUpdateField* out) {
  // The output is wiped before the request is read, so the two must be different records; with the
  // same one passed twice the request's values would be lost.
  std::memset(out, 0, sizeof(*out));
  // Broker and investor come from the login, not from what the caller wrote in the request.
  FillLoginIds(dm, out->BrokerID, out->InvestorID);
  // The caller's texts need not be terminated: each copy stays in its field.
  SafeStrNCopy(out->ExchangeID, request.ExchangeID, sizeof(out->ExchangeID));
  SafeStrNCopy(out->InstrumentID, request.InstrumentID, sizeof(out->InstrumentID));
  out->LimitKind = request.LimitKind;
  out->LimitDirection = request.LimitDirection;
  out->PositionLimitVolume = request.PositionLimitVolume;
}

void BuildPurchaseLimitAnswer(CTraderDataMgr& dm, const CSList& f, const CQZPurchaseLimitAmtUpdateField& request,
                              CQZPurchaseLimitAmtUpdateField* out) {
  std::memset(out, 0, sizeof(*out));
  FillLoginIds(dm, out->BrokerID, out->InvestorID);
  // The exchange is looked up from field 5 of the answer, so the request's own exchange is not
  // used; the amount below is the request's.
  Text(out->ExchangeID, ExchangeIdOf(dm, f.GetAt(5)).c_str());
  out->PurchaseLimitAmount = request.PurchaseLimitAmount;
}
