// The answers of the contracted-bank (6042), account-register (60421),
// transfer-serial (6043) and bank-balance (60415) queries, and of the
// trading notices (6090) and notices (6091).
#include <cstring>
#include <string>

#include "session/fields/answer_numbers.h"
#include "workers/queries/query_answer.h"

using QuazmereAPI::CVarneObluTraderSpi;

namespace {

using A = CQueryAnswer;

// The bank's serial: the field without its eight-character date head when
// it is longer, at most 12 characters.
std::string BankSerial(const char* field) {
  // The head is removed before the length is limited: 20240105000000123456 becomes 000000123456,
  // while a field of exactly eight characters is kept whole. The field must not be null.
  // bank_poll.cpp makes the same cut; changing one alone would give a transfer two different
  // serials.
  std::string serial(field);
  if (serial.size() > 8) serial = serial.substr(8);
  if (serial.size() > 12) serial.resize(12);
  return serial;
}

void OnContractBanks(CQueryAnswer& a) {
  a.Deliver<CVarneObluContractBankField>("OnRspQryContractBank", &CVarneObluTraderSpi::OnRspQryContractBank,
                                         &ITraceSink::OnRspQryContractBank_Log, [&](CVarneObluContractBankField& b) {
                                           A::Put(b.BrokerID, a.LoginBroker());
                                           A::Put(b.BankID, a.F(4), 3);
                                           A::Put(b.BankName, a.F(5), 100);
                                         });
}

// The day and the broker come from the session and not from the row; the currency is converted to
// the API's code before it is stored.
void OnAccountRegisters(CQueryAnswer& a) {
  a.Deliver<CVarneObluAccountregisterField>(
      "OnRspQryAccountregister", &CVarneObluTraderSpi::OnRspQryAccountregister,
      &ITraceSink::OnRspQryAccountregister_Log, [&](CVarneObluAccountregisterField& r) {
        A::Put(r.TradingDay, a.TradingDay());
        A::Put(r.BankID, a.F(4), 3);
        A::Put(r.BankAccount, a.F(6), 40);
        A::Put(r.BrokerID, a.LoginBroker());
        A::Put(r.AccountID, a.F(3), 15);
        A::Put(r.Text4, a.TextMap(7, ETextMap::kCurrencyToApi), 3);  // the currency
        r.Code4 = a.First(8);
      });
}

void OnTransferSerials(CQueryAnswer& a) {
  a.Deliver<CVarneObluTransferSerialField>(
      "OnRspQryTransferSerial", &CVarneObluTraderSpi::OnRspQryTransferSerial, &ITraceSink::OnRspQryTransferSerial_Log,
      [&](CVarneObluTransferSerialField& t) {
        // The shortened serial is used twice: as a number in Number1 and Number3, and as text in
        // Text5. Just the text keeps leading zeros, so 000000123456 can be matched there character
        // by character.
        const std::string serial = BankSerial(a.F(3));
        t.Number1 = AnswerInt(serial.c_str());
        // The row has one date, field 8, and it serves as both trade date and bank date.
        A::Put(t.Text1, a.F(8), 8);   // trade date
        A::Put(t.Text2, a.F(8), 8);   // bank date
        A::Put(t.Text3, a.F(18), 8);  // trade time
        A::Put(t.Text4, a.TextMap(17, ETextMap::kBankCodeToApi));  // trade code
        A::Put(t.BankID, a.F(14), 3);
        t.Code1 = '1';
        A::Put(t.BankAccount, a.F(6), 40);
        A::Put(t.Text5, serial);
        A::Put(t.BrokerID, a.LoginBroker());
        A::Put(t.AccountID, a.F(4), 15);
        A::Put(t.InvestorID, a.LoginUser());
        t.Number3 = t.Number1;
        // The currency (field 19) has no room: the record's one-byte text
        // where it would stand holds nothing but its end.
        t.Amount1 = a.Double(11);
        const int status = a.Int(16);
        // Reduces the status to three codes, with the same grouping as BankTransferStatusOf: 2
        // gives '1', 4 gives '2', and a status in neither list, such as 1 or 6, gives '0'. Number4
        // keeps the status itself, so the detail is not lost.
        t.Code4 = status == 0 || status == 2 || status == 8 || status == 9
                      ? '1'
                      : (status == 3 || status == 4 || status == 5 || status == 7 ? '2' : '0');
        A::Put(t.Text9, a.F(7), 16);
        t.Number4 = status;
        // The colon is added whatever the fields hold, so two empty fields give ":" and not an
        // empty text.
        A::Put(t.Text11, std::string(a.F(12)) + ":" + a.F(13));
      });
}

void OnBankBalance(CQueryAnswer& a) {
  using Record = CVarneObluBankAccountQueryField;
  constexpr auto callback = &CVarneObluTraderSpi::OnRspQueryBankAccountMoneyByFuture;
  constexpr auto trace = &ITraceSink::OnRspQueryBankAccountMoneyByFuture_Log;
  // A single answer: no empty-answer step.
  if (a.AnsweredWithoutRecord<Record>("OnRspQueryBankAccountMoneyByFuture", callback, trace, false)) return;
  // Built on a copy of the request, so members not set below go back to the program as it sent
  // them. No amount is set here: this answer brings the serial, not the balance.
  Record r = a.Request<Record>();
  A::Put(r.TradeCode, "204002", 6);
  A::Put(r.BankID, a.F(7), 3);
  A::Put(r.BrokerID, a.LoginBroker());
  // The row's date is not used: the session's trading day is read once and serves as both trade
  // date and bank date.
  const std::string day = a.TradingDay();
  A::Put(r.TradingDay, day);  // the trade date
  A::Put(r.Text2, a.F(9), 8);  // the trade time
  const std::string serial = BankSerial(a.F(5));
  A::Put(r.Text3, serial);
  A::Put(r.Text4, day);  // the bank date
  // Taken from the shortened serial, so that the number and Text3 name the same transfer; Number3
  // repeats it further down.
  r.Number1 = AnswerInt(serial.c_str());
  r.Code3 = '0';
  A::Put(r.BankAccount, a.F(8), 40);
  A::Put(r.AccountID, a.F(4), 15);
  r.Number3 = r.Number1;
  A::Put(r.Text8, a.F(12), 35);
  r.Code6 = '1';
  // The last flag is fixed at true, because one record is the whole answer.
  a.Respond("OnRspQueryBankAccountMoneyByFuture", &r, true, callback, trace);
  // The polled balance that follows is queued with the transfers'
  // follow-ups.
}

void OnTradingNotices(CQueryAnswer& a) {
  a.Deliver<CVarneObluTradingNoticeField>(
      "OnRspQryTradingNotice", &CVarneObluTraderSpi::OnRspQryTradingNotice, &ITraceSink::OnRspQryTradingNotice_Log,
      [&](CVarneObluTradingNoticeField& n) {
        A::Put(n.BrokerID, a.LoginBroker());
        n.Code1 = '1';
        A::Put(n.InvestorID, a.F(3), 15);
        A::Put(n.Text2, a.F(8), 8);  // the send time
        n.Number1 = a.Int(9);        // the sequence
        // Field 6 is the text here, while OnNotices below takes its text from field 3; the two
        // rows are laid out differently.
        A::Put(n.Content, a.F(6), 500);
      });
}

void OnNotices(CQueryAnswer& a) {
  a.Deliver<CVarneObluNoticeField>("OnRspQryNotice", &CVarneObluTraderSpi::OnRspQryNotice,
                                   &ITraceSink::OnRspQryNotice_Log, [&](CVarneObluNoticeField& n) {
                                     A::Put(n.BrokerID, a.LoginBroker());
                                     A::Put(n.Content, a.F(3), 500);
                                   });
}

}  // namespace

// Other files reach the handlers above through this table. The polled balance, kFnBankBalancePoll,
// is not among them: its refusals are handled by the table in follow_up_answers.cpp.
std::vector<SQueryAnswerEntry> BankAnswers() {
  return {
      {kFnQryContractBank, &OnContractBanks},
      {kFnQryAccountregister, &OnAccountRegisters},
      {kFnQryTransferSerial, &OnTransferSerials},
      {kFnQueryBankAccount, &OnBankBalance},
      {kFnQryTradingNotice, &OnTradingNotices},
      {kFnQryNotice, &OnNotices},
  };
}
