// Forming push-queue entries: the push number raised by 1000, the fields
// stripped, several texts in one message, and the bound of the entry.
#include <gtest/gtest.h>

#include <string>

#include "comm/push_text.h"

namespace {

std::string Entry(const std::string& message, int connection, bool* cut = nullptr) {
  char entry[kPushEntryMax + 16];
  bool wasCut = false;
  const int n = BuildPushEntry(message.data(), static_cast<int>(message.size()), connection, entry, &wasCut);
  if (cut != nullptr) *cut = wasCut;
  EXPECT_LE(n, kPushEntryMax);
  EXPECT_EQ(connection, PushEntryConnection(entry, n));
  return std::string(entry, static_cast<std::size_t>(n - 5));
}

TEST(PushText, RenumbersAndStripsEveryText) {
  struct Case {
    std::string message;
    std::string text;
  } cases[] = {
      {"B|1|7|15002|a|", "B|1|7|16002|a|"},
      {"B| 1 |\t7\r| 15005 |x y |", "B|1|7|16005|x y|"},
      {"B|||15007|", "B|||16007|"},
      {"B|1| 2 ", "B|1|2"},  // no push number: only stripped
      {"B|1|2|abc|", "B|1|2|1000|"},
      {std::string("B|1|1|15003|p|\0B|1|2|15004|q|", 29), std::string("B|1|1|16003|p|\0B|1|2|16004|q|", 29)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, Entry(c.message, 511)) << c.message;
}

TEST(PushText, HugeNumbersAndLongMessagesStayInBounds) {
  bool cut = false;
  // A number beyond every integer type saturates instead of overflowing.
  const std::string huge = Entry("B|1|2|99999999999999999999999|", 1);
  EXPECT_EQ(0, huge.compare(0, 6, "B|1|2|"));
  EXPECT_GT(huge.size(), 20u);
  EXPECT_EQ('|', huge.back());
  std::string message;
  while (message.size() < 9000) message += std::string("B|1|2|99999|x|") + '\0';
  const std::string text = Entry(message, 3, &cut);
  EXPECT_TRUE(cut);
  EXPECT_EQ(static_cast<std::size_t>(kPushTextMax), text.size());
  EXPECT_EQ(0, text.compare(0, 15, "B|1|2|100999|x|"));
  Entry("B|1|2|1|x|", 3, &cut);
  EXPECT_FALSE(cut);
}

}  // namespace
