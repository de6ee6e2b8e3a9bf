// The notice handlers of the push dispatch: conditional-order notices, and
// the notice push that carries instrument and exchange statuses, session
// notices, bank transfer notices, trading notices and forced log-outs.
#include <cstdio>
#include <string>

#include "QZVocApi.h"
#include "runtime/platform/memory.h"
#include "session/fields/field_utils.h"
#include "session/queues/queue_post.h"
#include "workers/push/push_fields.h"

using namespace push_fields;

namespace {

constexpr int kNoticeKindField = 8;
constexpr int kNoticeTradingNotice = 0;
constexpr int kNoticeSession = 1;
constexpr int kNoticeExchangeStatus = 2;
constexpr int kNoticeInstrumentStatus = 6;
constexpr int kNoticeBank = 6;        // the value of f13 of a kind-0 notice
constexpr int kNoticeLogout = 3;      // likewise
constexpr std::size_t kNoticePiece = 500;

void RaiseInstrumentStatus(SPushContext& c, const CVarneObluInstrumentStatusField& status) {
  CVarneObluInstrumentStatusField copy = status;
  c.session.CallTrader("OnRtnInstrumentStatus", [&](auto& spi) { spi.OnRtnInstrumentStatus(&copy); });
}

std::string ExchangeIdOfMarket(CTraderDataMgr& dm, const char* marketCode) {
  SQZFExchangeInfoField probe;
  std::memset(&probe, 0, sizeof(probe));
  Text(probe.MarketCode, marketCode);
  SQZFExchangeInfoField exchange;
  if (!dm.GetExchangeTable()->FindByMarketCode(probe, &exchange)) return "";
  return std::string(exchange.ExchangeID, strnlen(exchange.ExchangeID, 8));
}

// Instrument status (kind 6) and exchange status (kind 2). A local record
// names only the exchange and the state; a server push adds the phase
// details and, for an instrument status, the list of instruments it
// concerns, each told on its own.
void HandleStatusNotice(SPushContext& c, const CSList& f, bool perInstrument) {
  CTraderDataMgr& dm = c.dm;
  CVarneObluInstrumentStatusField status;
  std::memset(&status, 0, sizeof(status));
  if (c.record.RequestID == kPushLocal) {
    Text(status.ExchangeID, ExchangeIdOfMarket(dm, f.GetAt(18)).c_str());
    status.InstrumentStatus = CQZFApiDictMgr::ToInstrumentStatus(f.GetAt(19));
    status.Code1 = '1';
    if (status.InstrumentStatus != '@') RaiseInstrumentStatus(c, status);
    return;
  }
  const std::string exchangeId = perInstrument ? ExchangeIdOf(dm, f.GetAt(11)) : ExchangeIdOfMarket(dm, f.GetAt(11));
  Text(status.ExchangeID, exchangeId.c_str());
  Text(status.Text1, f.GetAt(12), 8);
  status.Number1 = Int(f, 13);
  // f17 is "<text>[<character>]".
  const std::string phase = f.GetAt(17);
  const std::size_t open = phase.find('[');
  Text(status.Text3, phase.substr(0, open).c_str(), 8);
  if (open != std::string::npos && open + 1 < phase.size() && phase[open + 1] != ']') status.Code1 = phase[open + 1];
  if (!perInstrument) {
    status.InstrumentStatus = CQZFApiDictMgr::ToInstrumentStatus(f.GetAt(19));
    if (status.InstrumentStatus != '@') RaiseInstrumentStatus(c, status);
    return;
  }
  status.InstrumentStatus = CQZFApiDictMgr::ToInstrumentStatusByExchange(f.GetAt(19), status.ExchangeID);
  if (status.InstrumentStatus == '@') return;
  CSList instruments;
  instruments.Parse(f.GetAt(16), ',');
  for (int i = 0; i < instruments.GetCount(); ++i) {
    if (IsEmptyField(instruments.GetAt(i))) continue;
    Text(status.InstrumentID, instruments.GetAt(i), 80);
    RaiseInstrumentStatus(c, status);
  }
}

// A session notice tells that this user's session was opened elsewhere.
void HandleSessionNotice(SPushContext& c, const CSList& f) {
  CTraderDataMgr& dm = c.dm;
  if (dm.IsSequencedPush()) {
    const std::string loginText = dm.GetLoginValues().LoginText;
    if (std::strncmp(f.GetAt(17), loginText.c_str(), sizeof(SQZFSessionField::LoginText)) == 0) return;  // our own login
    if (dm.GetConnectState() == kSessionDisconnected) return;
    DisconnectOnSessionNotice(c);
    return;
  }
  if (c.record.RequestID != kPushFromFlowFile) DisconnectOnSessionNotice(c);
}

// The fields a bank notice shares with the transfer answer, from the parts
// of f16 and the line itself.
template <typename Record>
void FillBankNotice(SPushContext& c, const CSList& f, const CSList& p, const char* tradeCode, int serialPart,
                    Record& r) {
  Text(r.TradeCode, tradeCode, 6);
  Text(r.BankID, p.GetAt(12), 3);
  SQZFLoginInfoField login;
  c.dm.GetLoginInfo(&login);
  Text(r.BrokerID, login.BrokerID);
  qz::platform::SecureZero(&login, sizeof(login));
  Text(r.TradingDay, p.GetAt(6), 8);
  Text(r.Text2, p.GetAt(6), 8);
  Text(r.Text4, p.GetAt(7), 8);
  // The bank serial: the part without its 8-character date head.
  const char* serial = p.GetAt(serialPart);
  if (std::strlen(serial) > 8) serial += 8;
  Text(r.Text3, serial, 12);
  r.Number1 = AnswerInt(r.Text3);
  Text(r.BankAccount, p.GetAt(4), 40);
  Text(r.AccountID, p.GetAt(2), 15);
  r.Number3 = r.Number1;
  Text(r.UserID, f.GetAt(7), 15);
  Text(r.CurrencyID, CQZFApiDictMgr::ConvertString(f.GetAt(17), ETextMap::kCurrencyToApi), 3);
  Text(r.Text8, f.GetAt(16), 35);
}

void HandleBankNotice(SPushContext& c, const CSList& f) {
  CSList p;
  p.Parse(f.GetAt(16), '#');
  const char kind = p.GetAt(8)[0];
  if (kind == '1' || kind == '2') {
    CVarneObluBankTransferNoticeField notice;
    std::memset(&notice, 0, sizeof(notice));
    FillBankNotice(c, f, p, kind == '1' ? "202001" : "202002", 1, notice);
    notice.Amount1 = AnswerDouble(p.GetAt(9));
    notice.Code6 = p.GetAt(10)[0];
    if (kind == '1') {
      c.session.CallTrader("OnRtnFromBankToFutureByFuture",
                           [&](auto& spi) { spi.OnRtnFromBankToFutureByFuture(&notice); });
    } else {
      c.session.CallTrader("OnRtnFromFutureToBankByFuture",
                           [&](auto& spi) { spi.OnRtnFromFutureToBankByFuture(&notice); });
    }
    qz::platform::SecureZero(&notice, sizeof(notice));
  } else if (kind == '5') {
    CVarneObluBankAccountMoneyField money;
    std::memset(&money, 0, sizeof(money));
    FillBankNotice(c, f, p, "204002", 0, money);
    money.Amount5 = AnswerDouble(p.GetAt(9));  // the balance
    money.Code6 = p.GetAt(13)[0];
    c.session.CallTrader("OnRtnQueryBankAccountMoneyByFuture",
                         [&](auto& spi) { spi.OnRtnQueryBankAccountMoneyByFuture(&money); });
    qz::platform::SecureZero(&money, sizeof(money));
  }
}

// A notice text in pieces of 500 characters, then an empty piece that tells
// the program the notice is complete.
template <typename Tell>
void InPieces(const std::string& text, Tell tell) {
  for (std::size_t at = 0;; at += kNoticePiece) {
    const std::string piece = at < text.size() ? text.substr(at, kNoticePiece) : "";
    tell(piece);
    if (piece.empty()) break;
  }
}

// A trading notice for this user, in pieces, to the trader callback object
// and then to the further-requests one.
void HandleTradingNotice(SPushContext& c, const CSList& f) {
  CVarneObluTradingNoticeInfoField notice;
  std::memset(&notice, 0, sizeof(notice));
  SQZFLoginInfoField login;
  c.dm.GetLoginInfo(&login);
  Text(notice.BrokerID, login.BrokerID);
  qz::platform::SecureZero(&login, sizeof(login));
  Text(notice.InvestorID, f.GetAt(7), 15);
  notice.Number1 = Int(f, 5);
  CSList clock;
  clock.Parse(f.GetAt(17), ':');
  std::snprintf(notice.Text1, sizeof(notice.Text1), "%s:%s:%s", clock.GetAt(1), clock.GetAt(2), clock.GetAt(3));
  const std::string text = IsEmptyField(f.GetAt(16)) ? "" : f.GetAt(16);
  InPieces(text, [&](const std::string& piece) {
    Text(notice.Content, piece.c_str(), kNoticePiece);
    // Read for each piece: a release made inside one ends the notice there.
    c.session.CallTrader("OnRtnTradingNotice", [&](auto& spi) { spi.OnRtnTradingNotice(&notice); });
  });
  if (!c.session.IsRegistered<QuazmereAPI::CQZVocSpi>()) return;
  // The same notice for the further-requests callback object, with its
  // kind, its title and its date.
  CQZTradingNoticeField voc;
  std::memset(&voc, 0, sizeof(voc));
  Text(voc.BrokerID, notice.BrokerID);
  Text(voc.InvestorID, notice.InvestorID);
  voc.Code1 = First(f, 13);
  Text(voc.Text1, f.GetAt(15), 35);
  Text(voc.Text3, f.GetAt(14), 8);
  Text(voc.Text4, notice.Text1, 8);
  voc.Number1 = notice.Number1;
  InPieces(text, [&](const std::string& piece) {
    Text(voc.Text2, piece.c_str(), kNoticePiece);
    c.session.CallVoc("OnRtnQZTradingNotice", [&](auto& spi) { spi.OnRtnQZTradingNotice(&voc); });
  });
}

void HandleKindZeroNotice(SPushContext& c, const CSList& f) {
  if (Int(f, 13) == kNoticeBank) return HandleBankNotice(c, f);
  SQZFLoginInfoField login;
  c.dm.GetLoginInfo(&login);
  const bool forThisUser = std::strncmp(f.GetAt(7), login.UserID, sizeof(login.UserID)) == 0;
  qz::platform::SecureZero(&login, sizeof(login));
  if (forThisUser) return HandleTradingNotice(c, f);
  if (Int(f, 13) == kNoticeLogout && std::strcmp(f.GetAt(15), "QHJYZX") == 0) {
    DisconnectOnForcedLogout(c);
  }
}

}  // namespace

bool HandleNoticePush(SPushContext& c) {
  if (!c.dm.ShouldNotify(c.record)) return false;
  CSList f;
  f.Parse(c.record.Text);
  switch (Int(f, kNoticeKindField)) {
    case kNoticeInstrumentStatus:
      HandleStatusNotice(c, f, true);
      break;
    case kNoticeExchangeStatus:
      HandleStatusNotice(c, f, false);
      break;
    case kNoticeSession:
      HandleSessionNotice(c, f);
      break;
    case kNoticeTradingNotice:
      HandleKindZeroNotice(c, f);
      break;
    default:
      break;
  }
  return true;
}
