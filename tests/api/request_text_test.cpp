// The order-insert fields 17 and 18 and the combination split, case by case.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "api/request_text.h"

namespace {

TEST(RequestTextTest, OrderKindFields) {
  const struct {
    char price, validity, fill, trigger;
    char f17, f18;
  } cases[] = {
      {'1', '3', '1', '0', '7', '0'},  // market, immediate, any volume
      {'1', '3', '1', '2', '3', '0'},  // then the trigger overrides field 17
      {'1', '3', '1', '3', '4', '0'},
      {'2', '1', '0', '2', '5', 'V'},
      {'2', '1', '0', '3', '6', 'V'},
      {'1', '1', '0', '2', '3', 'V'},
      {'1', '1', '0', '3', '4', 'V'},
      {'1', '1', '3', '0', 'P', '1'},  // fill '3'
      {'1', '3', '2', '0', 'P', '2'},  // fill '2' (rule 1 needs fill '1')
      {'2', '1', '3', '2', '5', '1'},
      {'3', '1', '1', '2', 'P', 'V'},  // no rule for this price type
      {'2', '3', '1', '0', 'P', 'V'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("price ") + c.price + " validity " + c.validity + " fill " + c.fill +
                 " trigger " + c.trigger);
    // 'P' and 'V' stand for the converted price type and validity.
    const qz::req::SOrderKindFields f = qz::req::OrderKindFields('P', 'V', c.price, c.validity, c.fill, c.trigger);
    EXPECT_EQ(f.Field17, c.f17);
    EXPECT_EQ(f.Field18, c.f18);
  }
}

TEST(RequestTextTest, CombinationSplit) {
  const struct {
    std::string instrument;
    std::size_t maxStrategy, maxLeg;
    std::string strategy, leg1, leg2;
  } cases[] = {
      {"SPD cu2409&cu2410", 0, 0, "SPD", "cu2409", "cu2410"},
      {"cu2409&cu2410", 0, 0, "cu2409&cu2410", "cu2409", "cu2410"},  // no blank
      {"SPD cu2409", 0, 0, "SPD", "cu2409", ""},
      {"SPD a&b c&d", 0, 0, "SPD", "a", "b c"},  // only the first blank splits
      {"SPD &b", 0, 0, "SPD", "", "b"},
      {"LONGSTRATEGY a1234&b1234", 4, 3, "LONG", "a12", "b12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.instrument);
    const qz::req::SCombInstrument parts =
        qz::req::SplitCombInstrument(c.instrument, c.maxStrategy, c.maxLeg);
    EXPECT_EQ(parts.Strategy, c.strategy);
    EXPECT_EQ(parts.Leg1, c.leg1);
    EXPECT_EQ(parts.Leg2, c.leg2);
  }
}

}  // namespace

namespace {

TEST(RequestTextTest, BadFieldCheck) {
  CVarneObluUserLogoutField logout{};
  std::memcpy(logout.BrokerID, "B1", 2);
  EXPECT_FALSE(qz::req::HasBadField(&logout, qz::records::DescriptorOf<CVarneObluUserLogoutField>()));
  EXPECT_TRUE(qz::req::HasBadField(&logout, qz::records::DescriptorOf<CVarneObluUserLogoutField>(),
                                   {'1', '\0'}))
      << "a code printed as NUL";
  std::memcpy(logout.UserID, "u|1", 3);
  EXPECT_TRUE(qz::req::HasBadField(&logout, qz::records::DescriptorOf<CVarneObluUserLogoutField>()));
  // The second byte of a two-byte character is no separator.
  std::memcpy(logout.UserID, "\xB1|1", 3);
  EXPECT_FALSE(qz::req::HasBadField(&logout, qz::records::DescriptorOf<CVarneObluUserLogoutField>()));
  // A bar beyond an unterminated field belongs to the next field.
  CVarneObluUserLogoutField full{};
  std::memset(full.BrokerID, 'b', sizeof(full.BrokerID));
  std::memcpy(full.UserID, "ok", 2);
  EXPECT_FALSE(qz::req::HasBadField(&full, qz::records::DescriptorOf<CVarneObluUserLogoutField>()));
  // Reserved layout space is never printed.
  CVarneObluTradingAccountPasswordUpdateField account{};
  std::memcpy(account.ReservedText, "a|", 2);
  EXPECT_FALSE(qz::req::HasBadField(
      &account, qz::records::DescriptorOf<CVarneObluTradingAccountPasswordUpdateField>()));
}

}  // namespace
