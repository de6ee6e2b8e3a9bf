// The masking of the communication library's log lines and of the simulated
// front's request log: every secret field a request or login command can
// carry becomes "********", empty fields stay empty.
#include <gtest/gtest.h>

#include "comm/qzi_log.h"

namespace {

TEST(MaskSecretFields, EverySecretFieldOfTheLinesThatCarryOne) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      // A request: the header password.
      {"R||1|6021|b|p|u|pw|8|9|", "R||1|6021|b|p|u|********|8|9|"},
      // The one-time-password login: field 18, and field 22 (the re-login token).
      {"R|m|1|6011|b|p|u|pw|ip|1|1|3||2.4|2|ap|||otp|pi||ca|tok|u@1@2|",
       "R|m|1|6011|b|p|u|********|ip|1|1|3||2.4|2|ap|||********|pi||ca|********|u@1@2|"},
      {"R|m|1|5501|b|p|u|pw|ip|1|1|3||2.4|2|ap|||otp|", "R|m|1|5501|b|p|u|********|ip|1|1|3||2.4|2|ap|||********|"},
      // The plain login: nothing in field 18 to hide.
      {"R|m|1|6011|b|p|u|pw|ip|1|1|||2.4||||||||||u@1@2|", "R|m|1|6011|b|p|u|********|ip|1|1|||2.4||||||||||u@1@2|"},
      // The second login field of a 61 command.
      {"R|m|1|61|b|p|u|f7|f8|", "R|m|1|61|b|p|u|********|********|"},
      // The password changes: old and new; a bank transfer: both passwords.
      {"R||7|6023|b|p|u|old|new|1|", "R||7|6023|b|p|u|********|********|1|"},
      {"R||7|6024|b|p|u|old|new|", "R||7|6024|b|p|u|********|********|"},
      {"R||7|6041|b|p|u|pw|bankpw|1.000000|01|", "R||7|6041|b|p|u|********|********|1.000000|01|"},
      // The large-withdrawal application repeats the login password in field 13.
      {"R||5|6277|b|p|u|pw|t|1|2|3.0|1|pw|", "R||5|6277|b|p|u|********|t|1|2|3.0|1|********|"},
      // Field 8, 13 and 18 of other functions are data.
      {"R||1|6021|b|p|u|pw|8|9|10|11|12|13|14|15|16|17|18|", "R||1|6021|b|p|u|********|8|9|10|11|12|13|14|15|16|17|18|"},
      {"R||1|6023|b|p|u||", "R||1|6023|b|p|u||"},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskSecretFields(c.in), c.out) << c.in;
}

}  // namespace
