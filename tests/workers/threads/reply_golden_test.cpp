// Golden records of the trade-reply handlers. Each row is one answer line of
// a trade request whose every field holds a value of its own ("f<i>" in
// field i where the handler only copies the field, the number i where it
// reads a number), handed to the reply thread's handler with the error block
// the trade-request thread makes of that line (code 0 and "正确" for "Y",
// fields 4 and 5 for "N") and the caller's record of kCallerRecords. What the
// program is told (every callback with every field of its record) and every
// line queued for the push thread (its field count and non-empty positions)
// must equal the row's golden text (see tests/workers/golden_text.h).
//
// The session: broker B1, user U1, front 3, trading day 20260105 with login
// and exchange times; exchange "X5" has market code "M5" and an order of
// local number f7 and business unit f6 (what a bulk cancel names).
//
// Adding a row: one line {number, answer, golden} in kRows; a request
// record of a kind not yet in CallerRecord goes there. Write the golden text
// empty, run the test with QZ_GOLDEN_PRINT=1, and check the text it prints
// field by field against the handler's field map before taking it as golden.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/workers/ext_spies.h"
#include "tests/workers/golden_text.h"
#include "tests/workers/worker_fakes.h"
#include "workers/threads/answer_errors.h"
#include "workers/threads/trade_rsp_thread.h"

namespace workers_test {
namespace {

using golden::Distinct;

struct ReplyRow {
  int number;
  std::string answer;
  const char* golden;
};
// Names a row in the test list by its number (its input is in the failure text).
void PrintTo(const ReplyRow& row, std::ostream* os) { *os << row.number; }

// A "Y" answer of `count` fields, field i holding "f<i>" (prefix "f") or i
// (prefix ""), unless set.
std::string Yes(int count, golden::FieldSet set = {}, const char* prefix = "f") {
  set.insert(set.begin(), {{0, "A"}, {1, ""}, {2, ""}, {3, "Y"}});
  return Distinct(count, set, prefix);
}
const char kRefused[] = "A|||N|1001|refused|";
const char kNumbers[] = "";  // the prefix that leaves field i holding the number i

template <typename Record>
void Put(SQZFMsgField* m, const Record& r) {
  static_assert(sizeof(r) <= sizeof(m->Record), "caller's record fits the message");
  std::memcpy(m->Record, &r, sizeof(r));
  m->HasRecord = 1;
}

// The caller's request record that travels with the answer of `number`.
void CallerRecord(int number, SQZFMsgField* m) {
  switch (number) {
    case 6021:
    case 6101: {
      CVarneObluInputOrderField r{};
      std::strcpy(r.BrokerID, "cB");
      std::strcpy(r.InstrumentID, "cInstr");
      std::strcpy(r.OrderRef, "cRef");
      r.Volume = 9;
      return Put(m, r);
    }
    case 6022:
    case 6102: {
      CVarneObluInputOrderActionField r{};
      std::strcpy(r.OrderRef, "R22");
      r.FrontID = 3;
      r.SessionID = 7;
      std::strcpy(r.ExchangeOrderID, "cSys");
      return Put(m, r);
    }
    case kFnExecOrderInsert: {
      CVarneObluInputExecOrderField r{};
      std::strcpy(r.InstrumentID, "cInstr");
      std::strcpy(r.ExecOrderRef, "cRef");
      r.Volume = 9;
      return Put(m, r);
    }
    case kFnLockInsert: {
      CVarneObluInputLockField r{};
      std::strcpy(r.InstrumentID, "cInstr");
      std::strcpy(r.LockRef, "cRef");
      r.Volume = 9;
      return Put(m, r);
    }
    case 6252: {
      CVarneObluInputExecOrderActionField r{};
      std::strcpy(r.ExecOrderRef, "E52");
      r.FrontID = 3;
      r.SessionID = 7;
      return Put(m, r);
    }
    case 6254: {
      CVarneObluInputForQuoteField r{};
      std::strcpy(r.InstrumentID, "cInstr");
      std::strcpy(r.ForQuoteRef, "cRef");
      return Put(m, r);
    }
    case 6164: {
      CVarneObluInputQuoteField r{};
      std::strcpy(r.InstrumentID, "cInstr");
      std::strcpy(r.QuoteRef, "cRef");
      r.AskVolume = 9;
      return Put(m, r);
    }
    case 6165: {
      CVarneObluInputQuoteActionField r{};
      std::strcpy(r.QuoteRef, "cRef");
      std::strcpy(r.ExchangeQuoteID, "cSys");
      return Put(m, r);
    }
    case 6330: {
      CVarneObluInputCombActionField r{};
      std::strcpy(r.InstrumentID, "cInstr");
      std::strcpy(r.CombActionRef, "cRef");
      r.Volume = 9;
      return Put(m, r);
    }
    case kFnUserPasswordUpdate: {
      CVarneObluUserPasswordUpdateField r{};
      std::strcpy(r.BrokerID, "cB");
      std::strcpy(r.UserID, "cU");
      std::strcpy(r.OldPassword, "cOld");
      std::strcpy(r.NewPassword, "cNew");
      return Put(m, r);
    }
    case kFnAccountPasswordUpdate: {
      CVarneObluTradingAccountPasswordUpdateField r{};
      std::strcpy(r.BrokerID, "cB");
      std::strcpy(r.AccountID, "cA");
      std::strcpy(r.OldPassword, "cOld");
      std::strcpy(r.NewPassword, "cNew");
      return Put(m, r);
    }
    case kFnBankToFuture:
    case kFnFutureToBank: {
      CVarneObluBankTransferField r{};
      std::strcpy(r.BankID, "cb");
      std::strcpy(r.AccountID, "cA");
      r.Amount1 = 9.5;
      return Put(m, r);
    }
    case 6131:
    case 6132: {
      CQZBulkCancelOrderField r{};
      std::strcpy(r.BrokerID, "cB");
      std::strcpy(r.InvestorID, "cI");
      return Put(m, r);
    }
    case 6061: {
      CVarneObluUserLogoutField r{};
      std::strcpy(r.BrokerID, "cB");
      std::strcpy(r.UserID, "cU");
      return Put(m, r);
    }
    case 6071: {
      CVarneObluSettlementInfoConfirmField r{};
      std::strcpy(r.BrokerID, "cB");
      std::strcpy(r.InvestorID, "cI");
      return Put(m, r);
    }
    default:
      return;
  }
}

const std::vector<ReplyRow> kRows = {
    {kFnLogin, Yes(42, {}, kNumbers), R"(
OnRspUserLogin id=31 last=true
  ErrorID=0 ErrorMsg=正确
  TradingDay=20260105 LoginTime=09:00:00 BrokerID=B1 UserID=U1 SystemName=23 FrontID=3 SessionID=41
  MaxOrderRef=1 ShfeTime=09:00:01 DceTime=09:00:02 CzceTime=09:00:03 CffexTime=09:00:04
  IneTime=09:00:05
)"},
    {kFnLogin, kRefused, R"(
OnRspUserLogin id=31 last=true
  ErrorID=1001 ErrorMsg=refused
  (no record)
)"},
    {kFnUserPasswordUpdate, Yes(5), R"(
OnRspUserPasswordUpdate id=31 last=true
  ErrorID=0 ErrorMsg=正确
  BrokerID=B1 UserID=U1 OldPassword=cOld NewPassword=cNew
)"},
    {kFnAccountPasswordUpdate, Yes(5), R"(
OnRspTradingAccountPasswordUpdate id=31 last=true
  ErrorID=0 ErrorMsg=正确
  BrokerID=B1 AccountID=U1 OldPassword=cOld NewPassword=cNew
)"},
    {6021, Yes(42), R"(
queue 5: 16002 id=2001 last=1
  [50] 0=B 3=16002 7=U1 8=f4 9=f5 10=f6 11=f7 12=f8 13=f9 14=f10 15=f11 16=f12 17=f13 18=f14 19=f15
  20=f16 21=f17 22=f18 23=f19 24=f20 25=f21 26=f22 27=f23 28=f24 29=f25 30=f26 31=f27 32=f28 33=f29
  34=f30 35=f31 36=f32 37=0 40=0 41=f33 42=f34 43=f35 44=f36 45=f37 46=f38 47=f39 48=f40 49=f41
)"},
    {6021, kRefused, R"(
OnRspOrderInsert id=31 last=true
  ErrorID=1001 ErrorMsg=refused
  BrokerID=cB InvestorID= InstrumentID=cInstr OrderRef=cRef UserID= PriceType= Direction=
  OpenCloseFlags= HedgeFlags= LimitPrice=0.000000 Volume=9 ValidityType= ValidUntilDate=
  FillCondition= MinFillVolume=0 TriggerCondition= TriggerPrice=0.000000 ForcedCloseReason=
  AutoSuspend=0 BusinessUnit= RequestID=0 UserForcedClose=0 SwapOrder=0 ExchangeID=
)"},
    {6101, Yes(48), R"(
queue 5: 16008 id=2001 last=1
  [44] 0=B 3=16008 7=f4 8=f5 9=f6 10=f7 11=f8 12=f9 13=f10 14=f11 15=f12 16=f13 17=f14 18=f15 19=f16
  20=f17 21=f18 22=f19 23=f20 24=f21 25=f22 26=f23 27=f24 28=f25 29=f26 30=f27 31=f28 32=f29 33=f30
  34=f31 35=f32 36=f33 37=f34 38=f35 39=f36 40=0 41=f45 42=f46 43=f47
)"},
    {6022, Yes(19), R"(
queue 5: 16004 id=2001 last=1
  [52] 0=B 3=16004 7=U1 8=f5 9=f14 13=f7 14=f8 21=f9 23=f11 24=f12 25=f10 33=f13 41=f15 42=0 46=f16
  49=3#7#R22 50=f17 51=f18
)"},
    {6022, kRefused, R"(
OnRspOrderAction id=31 last=true
  ErrorID=1001 ErrorMsg=refused
  BrokerID= InvestorID= OrderActionRef=0 OrderRef=R22 RequestID=0 FrontID=3 SessionID=7 ExchangeID=
  ExchangeOrderID=cSys ActionFlag= LimitPrice=0.000000 VolumeChange=0 UserID= InstrumentID=
)"},
    {6102, Yes(37), R"(
queue 5: 16009 id=2001 last=1
  [44] 0=B 3=16009 7=f4 8=f5 9=f6 10=f7 11=f8 12=f9 13=f10 14=f11 15=f12 16=f13 17=f14 18=f15 19=f16
  20=f17 21=f18 22=f19 23=f20 24=f21 25=f22 26=f23 27=f24 28=f25 29=f26 30=f27 31=f28 32=f29 33=f30
  34=f31 35=f32 36=f33 37=f34 38=f35 39=f36 40=0 43=3#7#R22
)"},
    {kFnExecOrderInsert, Yes(35), R"(
queue 5: 16012 id=2001 last=1
  [41] 0=B 3=16012 7=U1 8=f5 9=f6 10=f7 11=f8 12=f9 13=f10 14=f11 15=f12 16=f13 17=f14 18=f15 19=f16
  20=f17 21=f18 22=f19 24=f20 27=f21 28=f22 29=f23 30=f24 31=f25 32=f26 33=f27 34=f28 35=f29 36=f30
  37=f31 38=f32 39=f33 40=f34
)"},
    {kFnExecOrderInsert, kRefused, R"(
OnRspExecOrderInsert id=31 last=true
  ErrorID=1001 ErrorMsg=refused
  BrokerID= InvestorID= InstrumentID=cInstr ExecOrderRef=cRef UserID= Volume=9 RequestID=0
  BusinessUnit= OpenCloseFlag= HedgeFlag= PositionDirection= ExerciseFlag= SecondExerciseFlag=
  ActionType= ExchangeID=
)"},
    {kFnLockInsert, Yes(35), R"(
queue 5: 16012 id=2001 last=1
  [41] 0=B 3=16012 7=U1 8=f5 9=f6 10=f7 11=f8 12=f9 13=f10 14=f11 15=f12 16=f13 17=f14 18=f15 19=f16
  20=f17 21=f18 22=f19 24=f20 27=f21 28=f22 29=f23 30=f24 31=f25 32=f26 33=f27 34=f28 35=f29 36=f30
  37=f31 38=f32 39=f33 40=f34
)"},
    {kFnLockInsert, kRefused, R"(
OnRspLockInsert id=31 last=true
  ErrorID=1001 ErrorMsg=refused
  BrokerID= InvestorID= InstrumentID=cInstr LockRef=cRef UserID= Volume=9 RequestID=0 BusinessUnit=
  LockType= ExchangeID=
)"},
    {6252, Yes(26), R"(
queue 5: 16013 id=2001 last=1
  [41] 0=B 3=16013 7=U1 8=f5 9=f6 10=f7 11=f8 12=f9 13=f10 14=f11 15=f12 19=f13 20=f14 21=f15 24=f16
  27=f17 28=f18 31=3#7#E52 34=f20 35=f21 36=f22 38=f23 39=f24 40=f25
)"},
    {6252, kRefused, R"(
OnRspExecOrderAction id=31 last=true
  ErrorID=1001 ErrorMsg=refused
  BrokerID= InvestorID= ExecOrderActionRef=0 ExecOrderRef=E52 RequestID=0 FrontID=3 SessionID=7
  ExchangeID= ExchangeExecOrderID= ActionFlag= UserID= InstrumentID=
)"},
    {6330, Yes(53), R"(
queue 5: 16016 id=2001 last=1
  [55] 0=B 3=16016 6=f7 7=f10 8=f4 9=f5 10=f6 11=f8 12=f9 13=f11 14=f12 15=f13 16=f14 17=f15 18=f16
  19=f17 20=f18 21=f19 22=f20 23=f21 24=f22 25=f23 26=f24 27=f25 28=f26 29=f27 30=f28 31=f29 32=f30
  33=f31 34=f32 35=f33 36=f34 37=f35 38=f36 39=f37 40=f38 41=f39 42=f40 43=f41 44=f42 45=f43 46=f44
  47=f45 48=f46 49=f47 50=f48 51=f49 52=f50 53=f51 54=f52
)"},
    {6330, kRefused, R"(
OnRspCombActionInsert id=31 last=true
  ErrorID=1001 ErrorMsg=refused
  BrokerID= InvestorID= InstrumentID=cInstr CombActionRef=cRef UserID= Direction= Volume=9
  CombDirection= HedgeFlag= ExchangeID=
)"},
    {6269, Yes(59), R"(
queue 5: 16017 id=2001 last=1
  [62] 0=B 3=16017 6=f5 7=f9 8=f4 9=f6 10=f7 11=f8 12=f10 13=f11 14=f12 15=f13 16=f14 17=f15 18=f16
  19=f17 20=f18 21=f19 22=f20 23=f21 24=f22 25=f23 26=f24 27=f25 28=f26 29=f27 30=f28 31=f29 32=f30
  33=f31 34=f32 35=f33 36=f34 37=f35 38=f36 39=f37 40=f38 41=f39 42=f40 43=f41 44=f42 45=f43 46=f44
  47=f45 48=f46 49=f47 50=f48 51=f49 52=f50 53=f51 54=f52 55=f53 56=f54 57=f55 58=f56 59=f57 60=f58
  61=0
)"},
    {6254, Yes(5), R"(
OnRspForQuoteInsert id=31 last=true
  ErrorID=0 ErrorMsg=正确
  BrokerID= InvestorID= InstrumentID=cInstr ForQuoteRef=cRef UserID= ExchangeID=
)"},
    {6164, kRefused, R"(
OnRspQuoteInsert id=31 last=true
  ErrorID=1001 ErrorMsg=refused
  BrokerID= InvestorID= InstrumentID=cInstr QuoteRef=cRef UserID= AskPrice=0.000000
  BidPrice=0.000000 AskVolume=9 BidVolume=0 RequestID=0 BusinessUnit= AskOpenCloseFlag=
  BidOpenCloseFlag= AskHedgeFlag= BidHedgeFlag= AskOrderRef= BidOrderRef= ForQuoteNumber=
  ExchangeID=
)"},
    // A refused quote action carries the quote's system number of field 40.
    {6165, Distinct(41, {{0, "A"}, {1, ""}, {2, ""}, {3, "N"}, {4, "1002"}, {5, "refused"}}, "f"), R"(
OnRspQuoteAction id=31 last=true
  ErrorID=1002 ErrorMsg=refused
  BrokerID= InvestorID= QuoteActionRef=0 QuoteRef=cRef RequestID=0 FrontID=0 SessionID=0 ExchangeID=
  ExchangeQuoteID=f40 ActionFlag= UserID= InstrumentID=
)"},
    {kFnBankToFuture, Yes(16, {{5, "2026010555"}, {11, "11.5"}, {15, "2"}}), R"(
OnRspFromBankToFutureByFuture id=31 last=true
  ErrorID=0 ErrorMsg=正确
  TradeCode=202001 BankID=f7 BankBranchID= BrokerID=B1 Text1= TradingDay=20260105 Text2=f9 Text3=55
  Text4= Number1=55 Code1= Number2=0 Text5= Code2= Text6= Code3= BankAccount=f8 BankPassword=
  AccountID=f4 Password= Number3=55 Number4=0 UserID= Code4= CurrencyID=USD Amount1=11.500000
  Amount2=0.000000 Code5= Amount3=0.000000 Amount4=0.000000 Text7= Text8=f10 Code6=1 Text9= Code7=
  Text10= Text11= Code8= Code9= Text12= RequestID=31 Number5=0 Code10=0
)"},
    {kFnFutureToBank, Yes(16, {{5, "2026010555"}, {11, "11.5"}, {15, "3"}}), R"(
OnRspFromFutureToBankByFuture id=31 last=true
  ErrorID=0 ErrorMsg=正确
  TradeCode=202002 BankID=f7 BankBranchID= BrokerID=B1 Text1= TradingDay=20260105 Text2=f9 Text3=55
  Text4= Number1=55 Code1= Number2=0 Text5= Code2= Text6= Code3= BankAccount=f8 BankPassword=
  AccountID=f4 Password= Number3=55 Number4=0 UserID= Code4= CurrencyID=HKD Amount1=11.500000
  Amount2=0.000000 Code5= Amount3=0.000000 Amount4=0.000000 Text7= Text8=f10 Code6= Text9= Code7=
  Text10= Text11= Code8= Code9= Text12= RequestID=31 Number5=0 Code10=
)"},
    {kFnBankToFuture, kRefused, R"(
OnRspFromBankToFutureByFuture id=31 last=true
  ErrorID=1001 ErrorMsg=refused
  TradeCode= BankID=cb BankBranchID= BrokerID= Text1= TradingDay= Text2= Text3= Text4= Number1=0
  Code1= Number2=0 Text5= Code2= Text6= Code3= BankAccount= BankPassword= AccountID=cA Password=
  Number3=0 Number4=0 UserID= Code4= CurrencyID= Amount1=9.500000 Amount2=0.000000 Code5=
  Amount3=0.000000 Amount4=0.000000 Text7= Text8= Code6= Text9= Code7= Text10= Text11= Code8= Code9=
  Text12= RequestID=0 Number5=0 Code10=
)"},
    // Bulk cancels: field 3 the result, 5 the market, 6 and 7 the order.
    {6131, Distinct(8, {{0, "A"}, {1, ""}, {2, ""}, {3, "0"}, {5, "M5"}}, "f"), R"(
queue 5: 16004 id=2001 last=1
  [53] 0=R 3=16004 7=U1 8=f7 9=N5 11=oInstr 13=f 14=等待撤除 21=9 23=4 25=5 35=M5 41=f6 42=0
)"},
    // A refused bulk cancel (field 3 its code, 4 its text), told to the
    // further-requests callback object with the caller's record.
    {6131, Distinct(8, {{0, "A"}, {1, ""}, {2, ""}, {3, "7"}, {4, "refused"}, {5, "M5"}}, "f"), R"(
OnRspBulkCancelOrder id=31 last=false err=7:refused
  BrokerID=cB InvestorID=cI UserID= CancelKind= nCount=0
)"},
    {6132, Distinct(8, {{0, "A"}, {1, ""}, {2, ""}, {3, "0"}, {5, "M5"}}, "f"), R"(
queue 5: 16009 id=2001 last=1
  [48] 0=R 3=16009 7=U1 8=f7 9=f 13=N5 14=M5 15=f6 16=0 24=5 25=4 27=9 36=oInstr
)"},
    {6061, Yes(5), R"(
OnRspUserLogout id=31 last=false
  ErrorID=0 ErrorMsg=正确
  BrokerID=cB UserID=cU
)"},
    {6071, Yes(5), R"(
OnRspSettlementInfoConfirm id=31 last=false
  ErrorID=0 ErrorMsg=正确
  BrokerID=cB InvestorID=cI ConfirmDate= ConfirmTime=
)"},
};

class ReplyGolden : public ::testing::TestWithParam<ReplyRow> {
 protected:
  void SetUp() override {
    session_ = host_.AddSession(1, 4);
    session_->SetSpi(&spi_);
    session_->SetCosSpi(&cos_);
    session_->SetOptionSpi(&option_);
    session_->SetVocSpi(&voc_);
    session_->Block().FrontID = 3;
    SetTestLogin(dm());
    SQZFLoginTimeField& times = *dm().GetTradingDay();
    std::strcpy(times.TradingDay, "20260105");
    std::strcpy(times.LoginTime, "09:00:00");
    std::strcpy(times.SHFETime, "09:00:01");
    std::strcpy(times.DCETime, "09:00:02");
    std::strcpy(times.CZCETime, "09:00:03");
    std::strcpy(times.FFEXTime, "09:00:04");
    std::strcpy(times.INETime, "09:00:05");
    ASSERT_TRUE(AddTestExchange(dm(), "N5", "X5", "M5"));
    CVarneObluOrderField order;
    std::memset(&order, 0, sizeof(order));
    std::strcpy(order.ExchangeID, "X5");
    std::strcpy(order.OrderLocalID, "f7");
    std::strcpy(order.BusinessUnit, "f6");
    std::strcpy(order.InstrumentID, "oInstr");
    std::strcpy(order.OrderRef, "oRef");
    order.Volume = 9;
    order.VolumeTraded = 4;
    ASSERT_TRUE(dm().GetOrderTable()->AddOrUpdate(order));
  }
  CTraderDataMgr& dm() { return *session_->GetDataMgr(); }

  golden::TranscriptSpi spi_;
  CosSpy cos_;
  OptionSpy option_;
  VocSpy voc_;
  FakeHost host_;
  std::shared_ptr<FakeSession> session_;
  CTraderRspTradeThread thread_{&host_};
};

TEST_P(ReplyGolden, TellsTheProgramAndQueuesEveryFieldFromItsPlace) {
  const ReplyRow& row = GetParam();
  SQZFMsgField record = MakeRecord(1, row.number, row.answer.c_str());
  record.RequestID = 31;
  record.IsLast = 0;
  CallerRecord(row.number, &record);
  SetAnswerError(record, CAnswerLine(row.answer.c_str()));
  // The reply threads drop the numbers they have no handler for; the
  // query-reply thread joins here when its handlers are built, and query
  // answers then become rows of this table too.
  thread_.Handle(record);
  const std::vector<std::string> cos = cos_.log.Calls(), option = option_.log.Calls(), voc = voc_.log.Calls();
  std::string text = golden::Transcript(spi_, {&cos, &option, &voc});
  SQZFMsgField pushed;
  while (host_.GetQueue(kQueuePush)->Pop(pushed, 0)) {
    golden::AppendMessage(&text, "queue 5", pushed);
  }
  golden::ExpectGolden(text, row.golden, row.answer);
}

INSTANTIATE_TEST_SUITE_P(Rows, ReplyGolden, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<ReplyRow>& info) {
                           return std::to_string(info.param.number) + "_row" + std::to_string(info.index);
                         });

}  // namespace
}  // namespace workers_test
