// Golden trace lines of representative records: every field in order, the
// members with their own selection, and the masking of secrets.
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "api/trace_fields.h"
#include "api/trader_log.h"
#include "runtime/text_utils.h"
#include "tests/api/trace_log_fixture.h"

namespace {

using TraceRecordsTest = TraceLogTest;

// Numbers of trace lines print exactly as printf's "%lld" and "%f" would.
TEST(TraceNumbers, PrintAsPrintfDoes) {
  // Covers zero, both signs and the ends of the 32-bit and 64-bit ranges. The smallest 64-bit
  // value is written as a subtraction because its digits without the sign do not fit in a long
  // long.
  const long long ints[] = {0, 1, -1, 42, -2147483648LL, 2147483647LL, 9223372036854775807LL,
                            -9223372036854775807LL - 1};
  for (long long v : ints) {
    std::string line;
    qz::trace::AppendInt(&line, v);
    // The longest value, -9223372036854775808, takes 20 characters; with the bar and the
    // terminator that makes 22, so 64 bytes are ample.
    char expected[64];
    std::snprintf(expected, sizeof expected, "%lld|", v);
    EXPECT_EQ(line, expected) << v;
  }
  // Picked where a hand-written formatter easily differs from printf: negative zero keeps its
  // sign, values near half of the sixth decimal depend on the exact binary value, very small ones
  // round to zero, very large ones need all their digits, and infinities and NaN print as words.
  const double doubles[] = {0.0, -0.0, 1.0, -1.5, 3000.0, 3812.4, 0.1, 1e-7, 5e-7, 0.0000005, 2.5e-6, 1.0000005,
                            123456789.123456789, 1e15, 1e22, 1.7976931348623157e308, -1.7976931348623157e308,
                            4.9e-324, std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
  for (double v : doubles) {
    std::string line;
    qz::trace::AppendDouble(&line, v);
    // The largest double has 309 digits before the point. With sign, point, six decimals, bar and
    // terminator that makes 319 bytes, so the 64-byte buffer used for integers would cut it.
    std::vector<char> expected(400);
    std::snprintf(expected.data(), expected.size(), "%f|", v);
    EXPECT_EQ(line, expected.data()) << v;
  }
}

// Follows one login through its request and its answer. Neither password may appear, and the empty
// places in the expected lines are fields left unset, which still take up a position.
TEST_F(TraceRecordsTest, LoginRequestMasksBothPasswords) {
  CVarneObluReqUserLoginField login{};
  Set(login.TradingDay, "20240105");
  Set(login.BrokerID, "9999");
  Set(login.UserID, "trader01");
  // Seven characters here and six in the one-time password both print as six stars, so the mask
  // does not give away the length.
  Set(login.Password, "hunter2");
  Set(login.UserProductInfo, "Desk");
  Set(login.MacAddress, "00-1A-2B-3C-4D-5E");
  Set(login.OneTimePassword, "731942");
  Set(login.ClientIpAddress, "10.1.2.3");
  CTraderLog::ReqUserLogin_Log(&login, 1);

  CVarneObluRspUserLoginField answer{};
  Set(answer.TradingDay, "20240105");
  Set(answer.LoginTime, "09:00:01");
  Set(answer.BrokerID, "9999");
  Set(answer.UserID, "trader01");
  Set(answer.SystemName, "Back office");
  answer.FrontID = 3;
  // A negative session number checks that the field is printed as signed.
  answer.SessionID = -120;
  Set(answer.MaxOrderRef, "1");
  Set(answer.ShfeTime, "09:00:02");
  Set(answer.IneTime, "09:00:06");
  CVarneObluRspInfoField ok{};
  // Answer lines begin with the request number and the last flag; the record's own fields follow.
  CTraderLog::OnRspUserLogin_Log(&answer, &ok, 1, true);

  EXPECT_EQ(Lines(), Stored({Line("CTraderLog::ReqUserLogin_Log:$",
                                  {"1", "20240105", "9999", "trader01", "******", "Desk", "", "",
                                   "00-1A-2B-3C-4D-5E", "******", "10.1.2.3"}),
                             // IneTime is not shown.
                             Line("CTraderLog::OnRspUserLogin_Log:$",
                                  {"1", "true", "20240105", "09:00:01", "9999", "trader01",
                                   "Back office", "3", "-120", "1", "09:00:02", "", "", ""})}));
}

// Uses four different passwords, so that one slipping through would show which field it came from.
TEST_F(TraceRecordsTest, PasswordChangesMaskOldAndNew) {
  CVarneObluUserPasswordUpdateField user{};
  Set(user.BrokerID, "9999");
  Set(user.UserID, "trader01");
  Set(user.OldPassword, "old-one");
  Set(user.NewPassword, "new-one");
  CTraderLog::ReqUserPasswordUpdate_Log(&user, 4);

  CVarneObluTradingAccountPasswordUpdateField account{};
  Set(account.BrokerID, "9999");
  Set(account.AccountID, "acct01");
  Set(account.OldPassword, "old-two");
  Set(account.NewPassword, "new-two");
  CVarneObluRspInfoField ok{};
  CTraderLog::ReqTradingAccountPasswordUpdate_Log(&account, 5);
  // The answer is given the same record with both passwords still in it, so it needs the same
  // masking as the request.
  CTraderLog::OnRspTradingAccountPasswordUpdate_Log(&account, &ok, 5, true);

  EXPECT_EQ(Lines(), Stored({Line("CTraderLog::ReqUserPasswordUpdate_Log:$",
                                  {"4", "9999", "trader01", "******", "******"}),
                             Line("CTraderLog::ReqTradingAccountPasswordUpdate_Log:$",
                                  {"5", "9999", "acct01", "******", "******"}),
                             Line("CTraderLog::OnRspTradingAccountPasswordUpdate_Log:$",
                                  {"5", "true", "9999", "acct01", "******", "******"})}));
}

// Fills an order for the insert trace with recognisable values, so that most misplaced fields show
// up in the expected line. Fields not set here stay zero and print as empty text, 0 or a blank
// according to their kind.
CVarneObluInputOrderField SampleOrder() {
  CVarneObluInputOrderField o{};
  Set(o.BrokerID, "9999");
  Set(o.InvestorID, "inv01");
  Set(o.InstrumentID, "rb2405");
  Set(o.OrderRef, "12");
  Set(o.UserID, "trader01");
  o.PriceType = '2';
  o.Direction = '0';
  Set(o.OpenCloseFlags, "0");
  Set(o.HedgeFlags, "1");
  o.LimitPrice = 3850.5;
  o.Volume = 3;
  o.ValidityType = '3';
  o.FillCondition = '1';
  o.MinFillVolume = 1;
  o.TriggerCondition = '1';
  // A negative value between -1 and 0 checks that the sign survives although the whole part is
  // zero: it prints as -0.250000.
  o.TriggerPrice = -0.25;
  o.ForcedCloseReason = '0';
  Set(o.BusinessUnit, "desk");
  // Equals the request number passed to the trace call, so 7 stands in the request line twice:
  // first as the call's argument and later as this field.
  o.RequestID = 7;
  Set(o.ExchangeID, "SHFE");
  return o;
}

// The same order gives two different selections. The request line runs on to the exchange, while
// the answer goes from the validity type straight to the trigger price and ends there, leaving out
// the fill and trigger conditions, the business unit and the exchange.
TEST_F(TraceRecordsTest, OrderInsertRequestAndAnswer) {
  const CVarneObluInputOrderField order = SampleOrder();
  CTraderLog::ReqOrderInsert_Log(&order, 7);
  CVarneObluRspInfoField ok{};
  CTraderLog::OnRspOrderInsert_Log(&order, &ok, 7, false);

  EXPECT_EQ(Lines(), Stored({Line("CTraderLog::ReqOrderInsert_Log:$",
                                  {"7", "9999", "inv01", "rb2405",      "12", "trader01", "2",
                                   "0", "0",    "1",     "3850.500000", "3",  "3",        "",
                                   "1", "1",    "1",     "-0.250000",   "0",  "0",        "desk",
                                   "7", "0",    "0",     "SHFE"}),
                             Line("CTraderLog::OnRspOrderInsert_Log:$",
                                  {"7", "false", "9999", "inv01", "rb2405", "12", "trader01", "2",
                                   "0", "0", "1", "3850.500000", "3", "3", "-0.250000"})}));
}

// A notification answers no request, so its line starts directly with the broker, without a
// request number or last flag. Most fields are left unset on purpose: their blanks and zeros fix
// the position of each value that is set.
TEST_F(TraceRecordsTest, OrderNotificationPrintsEveryField) {
  CVarneObluOrderField o{};
  Set(o.BrokerID, "9999");
  Set(o.InvestorID, "inv01");
  Set(o.InstrumentID, "rb2405");
  Set(o.OrderRef, "12");
  o.Direction = '1';
  // A whole number still prints with six decimals, as 3850.000000.
  o.LimitPrice = 3850;
  o.Volume = 3;
  Set(o.ExchangeID, "SHFE");
  o.OrderStatus = 'a';
  // One traded and two remaining add up to the volume of 3 but print as separate values, so
  // exchanging the two would be noticed.
  o.VolumeTraded = 1;
  o.VolumeRemaining = 2;
  Set(o.InsertTime, "09:30:00");
  o.FrontID = 3;
  o.SessionID = 77;
  Set(o.StatusMsg, "已报单");  // GBK bytes, printed as they stand
  o.BrokerOrderSequence = 901;
  Set(o.ExtraText, "never shown");  // layout space
  CTraderLog::OnRtnOrder_Log(&o);

  // A NUL code character prints as a blank, so that it cannot end the line.
  EXPECT_EQ(Lines(),
            Stored({Line(
                "CTraderLog::OnRtnOrder_Log:$",
                {"9999",   "inv01", "rb2405", "12", "",  " ", "1",        "",  "",   "3850.000000",
                 "3",      " ",     "",       " ",  "0", " ", "0.000000", " ", "0",  "",
                 "0",      "",      "SHFE",   "",   "",  "",  "",         "0", " ",  "0",
                 "",       "0",     "",       " ",  "a", " ", "1",        "2", "",   "09:30:00",
                 "",       "",      "",       "",   "",  "",  "0",        "3", "77", "",
                 "已报单", "0",     "",       "901"})}));
}

// Checks number formats together with lines that stop before the end of the record. Fields behind
// the last one shown are filled too, so a line that ran on too far would differ.
TEST_F(TraceRecordsTest, DoublesCharsAndFieldsUpToTheLastShown) {
  CVarneObluInstrumentField i{};
  Set(i.InstrumentID, "IO2403-C-3500");
  Set(i.ExchangeID, "CFFEX");
  Set(i.InstrumentName, "call");
  Set(i.ProductID, "IO");
  i.Code1 = '2';
  i.Number1 = 2024;
  i.Number7 = -5;
  i.Amount1 = 0.2;
  Set(i.Text5, "20240315");
  i.Code2 = '1';
  i.Code3 = '0';
  // Prints in full as 10000000000.000000, never with an exponent.
  i.Amount2 = 1e10;
  // Has no finite decimal form, so it shows the cut to six decimals: 0.333333. It is also the last
  // field of this line.
  i.Amount3 = 1.0 / 3;
  i.Code5 = 'x';     // after Amount3: not shown
  i.Amount4 = 99.5;  // not shown
  CVarneObluRspInfoField ok{};
  CTraderLog::OnRspQryInstrument_Log(&i, &ok, 12, true);

  CVarneObluQueryMaxOrderVolumeField v{};
  Set(v.BrokerID, "9999");
  Set(v.InvestorID, "inv01");
  Set(v.InstrumentID, "rb2405");
  v.Direction = '0';
  v.OpenCloseFlag = '1';
  v.HedgeFlag = '1';
  // Appears only in the answer, where 250 is the result; the request line built from the same
  // record stops at the hedge flag.
  v.MaxVolume = 250;
  // Set but expected in neither of the two lines.
  Set(v.ExchangeID, "SHFE");
  CTraderLog::ReqQueryMaxOrderVolume_Log(&v, 13);
  CTraderLog::OnRspQueryMaxOrderVolume_Log(&v, &ok, 13, true);

  EXPECT_EQ(Lines(),
            Stored({Line("CTraderLog::OnRspQryInstrument_Log:$", {"12",
                                                                  "true",
                                                                  "IO2403-C-3500",
                                                                  "CFFEX",
                                                                  "call",
                                                                  "",
                                                                  "IO",
                                                                  "2",
                                                                  "2024",
                                                                  "0",
                                                                  "0",
                                                                  "0",
                                                                  "0",
                                                                  "0",
                                                                  "-5",
                                                                  "0.200000",
                                                                  "",
                                                                  "",
                                                                  "",
                                                                  "",
                                                                  "20240315",
                                                                  "1",
                                                                  "0",
                                                                  "0",
                                                                  " ",
                                                                  "10000000000.000000",
                                                                  "0.333333"}),
                    Line("CTraderLog::ReqQueryMaxOrderVolume_Log:$",
                         {"13", "9999", "inv01", "rb2405", "0", "1", "1"}),
                    Line("CTraderLog::OnRspQueryMaxOrderVolume_Log:$",
                         {"13", "true", "9999", "inv01", "rb2405", "0", "1", "1", "250"})}));
}

// Members whose selection is not in record order print in the order named.
TEST_F(TraceRecordsTest, SelectionsInTheirOwnOrder) {
  CVarneObluInputOrderActionField a{};
  Set(a.BrokerID, "9999");
  Set(a.InvestorID, "inv01");
  // Filled but absent from the expected line, which goes from the investor straight to OrderRef
  // 12.
  a.OrderActionRef = 5;
  Set(a.OrderRef, "12");
  a.FrontID = 3;
  a.SessionID = 77;
  Set(a.ExchangeID, "SHFE");
  // The leading blanks belong to the identifier and must be kept in the line.
  Set(a.ExchangeOrderID, "  88");
  // Printed last, after the price, although it is filled before it here.
  a.ActionFlag = '0';
  a.LimitPrice = 1.5;
  Set(a.UserID, "trader01");
  Set(a.InstrumentID, "rb2405");
  CVarneObluRspInfoField ok{};
  CTraderLog::OnRspOrderAction_Log(&a, &ok, 8, true);

  // The line reads status 3, submit status 0, type 1, reference 4 and then the exchange's number.
  // The four short values all differ, so any exchange between them changes the text.
  CVarneObluLockField lock{};
  Set(lock.LockRef, "4");
  lock.LockType = '1';
  lock.SubmitStatus = '0';
  lock.LockStatus = '3';
  Set(lock.ExchangeLockID, "L77");
  CTraderLog::OnRtnLock_Log(&lock);

  // Only the bank and the account of a transfer are traced, after the request number and last
  // flag.
  CVarneObluBankTransferField t{};
  Set(t.BankID, "1");
  Set(t.AccountID, "acct01");
  CTraderLog::OnRspFromBankToFutureByFuture_Log(&t, &ok, 9, true);

  EXPECT_EQ(Lines(), Stored({Line("CTraderLog::OnRspOrderAction_Log:$",
                                  {"8", "true", "9999", "inv01", "12", "3", "77", "SHFE", "rb2405",
                                   "trader01", "  88", "1.500000", "0"}),
                             Line("CTraderLog::OnRtnLock_Log:$", {"3", "0", "1", "4", "L77"}),
                             Line("CTraderLog::OnRspFromBankToFutureByFuture_Log:$",
                                  {"9", "true", "1", "acct01"})}));
}

// Sets a few fields spread over the record, so the blanks and zeros between them pin down the
// order of the rest. The sequence number 5 closes the line.
TEST_F(TraceRecordsTest, ExerciseNotificationLeavesOutExchangeCode) {
  CVarneObluExecOrderField e{};
  Set(e.BrokerID, "9999");
  Set(e.ExecOrderRef, "3");
  e.Volume = 2;
  e.OpenCloseFlag = '1';
  // Must not turn up: "X-1" occurs nowhere in the expected line, and the fields around it follow
  // each other without a gap for it.
  Set(e.ExchangeExecOrderID, "X-1");
  Set(e.StatusMsg, "ok");
  e.BrokerExecOrderSequence = 5;
  CTraderLog::OnRtnExecOrder_Log(&e);

  EXPECT_EQ(Lines(),
            Stored({Line("CTraderLog::OnRtnExecOrder_Log:$",
                         {"9999", "", "",  "3", "",  "2", "0", "",  "1",  " ", " ", " ", " ",
                          " ",    "", "",  "",  "",  "",  "",  "0", " ",  "0", "",  "0", "",
                          "",     "", " ", "",  "0", "0", "0", "",  "ok", "",  "5"})}));
}

}  // namespace
