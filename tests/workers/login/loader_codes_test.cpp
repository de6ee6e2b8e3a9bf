// The loaders of the trading codes and the bank-account registers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/workers/login/loader_fixture.h"
#include "workers/login/login_loaders.h"

namespace {

using LoaderCodesTest = LoaderTest;

std::optional<CVarneObluTradingCodeField> Code(CTradingCodeTable& table, const char* exchangeId, char type) {
  CVarneObluTradingCodeField wanted{};
  std::strcpy(wanted.ExchangeID, exchangeId);
  wanted.ClientIDType = type;
  CVarneObluTradingCodeField out;
  if (table.Find(wanted, &out)) return out;
  return std::nullopt;
}

TEST_F(LoaderCodesTest, TradingCodesCarryTheExchangeAndSetItsClientCode) {
  AddExchange("F1", "SHFE");
  AddExchange("F5", "CFFEX");
  // f3 investor, f4 exchange number, f5 client id, f8 hedge code, f9 the
  // session's code at the exchange.
  office_.Records(6040, {Line({{3, "u1001"}, {4, "F1"}, {5, "01234567"}, {8, "0"}, {9, "C-SHFE"}}),
                         Line({{3, "u1001"}, {4, "F5"}, {5, "76543210"}, {8, "1"}, {9, "C-CFFEX"}}),
                         Line({{3, "u1001"}, {4, "F9"}, {5, "11111111"}, {8, "3"}, {9, "lost"}}),
                         Line({{3, "u1001"}, {4, "F1"}, {8, "2"}})});
  const SLoaderResult r = QryTradingCodes(ctx_);
  ASSERT_TRUE(r.Ok()) << r.Code;
  EXPECT_EQ("R||0|6040|8000|other#QZF|u1001|pw|", office_.Requests.front());
  EXPECT_EQ(3u, codes_.Count());  // the row without a client id is skipped

  const auto shfe = Code(codes_, "SHFE", '1');
  ASSERT_TRUE(shfe);
  EXPECT_STREQ("u1001", shfe->InvestorID);
  EXPECT_STREQ("8000", shfe->BrokerID);
  EXPECT_STREQ("01234567", shfe->ClientID);
  ASSERT_TRUE(Code(codes_, "CFFEX", '3'));  // hedge code 1 -> type 3
  // An unknown exchange number: the code is kept without an exchange.
  ASSERT_TRUE(Code(codes_, "", '4'));
  EXPECT_STREQ("11111111", Code(codes_, "", '4')->ClientID);

  EXPECT_STREQ("C-SHFE", Exchange("F1")->ClientCode);
  EXPECT_STREQ("C-CFFEX", Exchange("F5")->ClientCode);
  EXPECT_STREQ("SHFE", Exchange("F1")->ExchangeID);  // the rest of the exchange stays

  office_.Answer(6040, Line({{3, "N"}, {4, "9"}, {5, "x"}}));
  const SLoaderResult refused = QryTradingCodes(ctx_);
  EXPECT_EQ(9, refused.Code);
  EXPECT_STREQ("交易编码查询失败", refused.Failure);
}

TEST_F(LoaderCodesTest, AccountRegistersFetchOneFewerThanTheCount) {
  std::strcpy(ctx_.Times.TradingDay, "20270104");
  // f3 account, f4 bank, f6 bank account, f7 currency, f8 a status code.
  const std::string rows[] = {Line({{3, "u1001"}, {4, "01"}, {6, "6222000011112222"}, {7, "1"}, {8, "0"}}),
                              Line({{3, "u1001"}, {4, "05"}, {6, "6222000033334444"}, {7, "2"}, {8, "1"}}),
                              Line({{3, "u1001"}, {4, "02"}, {6, "unused"}, {7, "3"}, {8, "1"}})};
  struct Case {
    int count;
    int fetches;
    std::size_t stored;
  };
  for (const Case c : {Case{0, 0, 0}, Case{1, 0, 0}, Case{3, 2, 2}}) {
    SCOPED_TRACE(c.count);
    accounts_.Clear();
    office_.Functions.clear();
    office_.Answer(6042, Line({{3, "Y"}, {4, std::to_string(c.count)}}), {rows[0], rows[1], rows[2]});
    ASSERT_TRUE(QryAccountRegisters(ctx_).Ok());
    EXPECT_EQ(c.fetches, Sent(0));
    EXPECT_EQ(c.stored, accounts_.Count());
  }
  CVarneObluAccountregisterField wanted{};
  std::strcpy(wanted.BankID, "05");
  CVarneObluAccountregisterField found;
  const std::optional<CVarneObluAccountregisterField> account =
      accounts_.Find(wanted, &found) ? std::optional<CVarneObluAccountregisterField>(found) : std::nullopt;
  ASSERT_TRUE(account);
  EXPECT_STREQ("20270104", account->TradingDay);
  EXPECT_STREQ("6222000033334444", account->BankAccount);
  EXPECT_STREQ("8000", account->BrokerID);
  EXPECT_STREQ("u1001", account->AccountID);
  EXPECT_STREQ("USD", account->Text4);
  EXPECT_EQ('1', account->Code4);

  office_.Answer(6042, "");
  EXPECT_EQ(kAnswerEmpty, QryAccountRegisters(ctx_).Code);
}

}  // namespace
