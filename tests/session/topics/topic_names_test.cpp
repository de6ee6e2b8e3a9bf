// Topic file names and the instrument cache's date window.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "session/topics/topic_names.h"

namespace {

TEST(TopicNames, PrivatePrefixEncodesWhatCannotBeAFileName) {
  const struct {
    const char* user;
    int mode;
    int sequenced;
    const char* prefix;
  } cases[] = {
      {"8001234", 1, 0, "8001234_qz10_"},  // plain ids keep their old names
      {"a-b_c.d", 2, 1, "a-b_c.d_qz21_"},
      {"../x", 1, 0, "..%2Fx_qz10_"},       // cannot leave the flow folder
      {"/", 1, 0, "%2F_qz10_"},             // cannot name a folder
      {"a b|c%", 0, 0, "a%20b%7Cc%25_qz00_"},
      {"\xD6\xD0", 0, 1, "%D6%D0_qz01_"},  // bytes of a double-byte character
      {"", 3, 1, "_qz31_"},
      // At most 15 characters of the id are used, as the login block holds.
      {"1234567890123456789", 1, 0, "123456789012345_qz10_"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PrivateTopicPrefix(c.user, c.mode, c.sequenced), c.prefix) << c.user;
  }
}

TEST(TopicNames, LongestIdsStillTellModesAndUsersApart) {
  // Fifteen characters, all encoded: the longest prefix there can be.
  const std::string worst(15, '/');
  std::set<std::string> names;
  for (const std::string& user : {worst, std::string(15, '7'), std::string(14, '7') + "8"}) {
    for (int mode : {0, 1, 12, -2147483647 - 1}) {
      for (int sequenced : {0, 1}) {
        const std::string prefix = PrivateTopicPrefix(user.c_str(), mode, sequenced);
        EXPECT_EQ(prefix.back(), '_') << prefix;  // nothing was cut
        EXPECT_TRUE(names.insert(prefix).second) << prefix;
      }
    }
  }
}

TEST(TopicNames, InstrumentPrefixIsTheHashOfTheCacheTag) {
  EXPECT_EQ(InsTopicPrefix("a", 1, 0), "        97_qzIns10_");
  EXPECT_EQ(InsTopicPrefix("", 0, 1), "         0_qzIns01_");
  EXPECT_NE(InsTopicPrefix("tag", 1, 0), InsTopicPrefix("tag", 1, 1));
}

TEST(TopicDateWindow, LessThanTwentyDaysApartAcrossMonthsAndYears) {
  const struct {
    const char* cache;
    const char* today;
    bool inWindow;
  } cases[] = {
      {"20260105", "20260105", true},
      {"20260105", "20260124", true},
      {"20260105", "20260125", false},
      {"20260125", "20260203", true},
      {"20260101", "20260126", false},  // 25 days old
      {"20261228", "20270105", true},   // across the new year
      {"20261201", "20270105", false},
      {"20240220", "20240310", true},   // 19 days across a leap February
      {"20250220", "20250311", true},
      {"20260110", "20260105", true},   // a cache a few days ahead is still taken
      {"20260201", "20260105", false},
      {"2026010", "20260105", false},
      {"2026-1-5", "20260105", false},
      {"20261305", "20260105", false},
      {"20260230", "20260301", false},
      {"", "20260105", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsDateInWindow(c.cache, c.today), c.inWindow) << c.cache << " " << c.today;
  }
}

}  // namespace
