/*
 * Checks how answer lines of the back office are read and how records are fetched one after
 * another. The first two tests feed fixed texts to the line reader and the number readers. The
 * last one runs the fetch loop against the scripted back office, where a function request must
 * come first, because its answer loads the records that the fetches then take from the front.
 */
#include "workers/core/answer_line.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "tests/workers/fake_back_office.h"

namespace {

TEST(LoaderAnswerLineTest, ReadsStatusCountAndFailureOfEveryKindOfAnswer) {
  struct Case {
    const char* line;
    bool yes;
    bool no;
    int count;
    int failure;
    const char* text;
  };
  // Count and failure code both come from field 4 but differ in use: the count is 0 unless the
  // answer is a Y with a positive number, while the code is that number whatever the status. A
  // zero, missing or unreadable number gives kAnswerWithoutCode, and a line with nothing in it
  // kAnswerEmpty.
  const Case cases[] = {
      {"A|1|2|Y|3|", true, false, 3, 3, ""},
      {"A|||Y|0||", true, false, 0, kAnswerWithoutCode, ""},
      {"A|||N|1003|密码错误|", false, true, 0, 1003, "密码错误"},
      {"A|||N|-7| |", false, true, 0, -7, ""},
      {"A|||N||no code|", false, true, 0, kAnswerWithoutCode, "no code"},
      {"A|||N|abc|x|", false, true, 0, kAnswerWithoutCode, "x"},
      {"A|||Y|-4|", true, false, 0, -4, ""},
      {"A|||1|", false, false, 0, kAnswerWithoutCode, ""},
      {"A|", false, false, 0, kAnswerWithoutCode, ""},
      {"", false, false, 0, kAnswerEmpty, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const CAnswerLine answer(c.line);
    EXPECT_EQ(c.yes, answer.IsYes());
    EXPECT_EQ(c.no, answer.IsNo());
    EXPECT_EQ(c.count, answer.Count());
    EXPECT_EQ(c.failure, answer.FailureCode());
    EXPECT_STREQ(c.text, answer.ErrorText());
  }
  EXPECT_EQ(kAnswerEmpty, CAnswerLine(nullptr).FailureCode());
  // Blank and absent fields both read as "".
  EXPECT_STREQ("", CAnswerLine("A| |x|").Field(1));
  EXPECT_STREQ("", CAnswerLine("A| |x|").Field(40));
}

TEST(LoaderAnswerLineTest, NumbersReadAsTheBackOfficeWritesThem) {
  // Leading blanks are skipped, reading stops at the first character that is no digit, and values
  // out of range are clamped to the int limits.
  const std::vector<std::pair<const char*, int>> ints = {
      {"12", 12},   {" 12abc", 12}, {"-5", -5},      {"+7", 7},       {"", 0},
      {"x1", 0},    {"-", 0},       {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}};
  for (const auto& c : ints) EXPECT_EQ(c.second, AnswerInt(c.first)) << c.first;
  EXPECT_EQ(0, AnswerInt(nullptr));
  const std::vector<std::pair<const char*, double>> doubles = {
      {"0.2", 0.2}, {" 1e3", 1000.0}, {"+1.5", 1.5}, {"-0.25x", -0.25}, {"abc", 0.0}, {"", 0.0}};
  for (const auto& c : doubles) EXPECT_DOUBLE_EQ(c.second, AnswerDouble(c.first)) << c.first;
}

TEST(LoaderAnswerLineTest, FetchDeliversRecordsInOrderAndStopsAtTheFirstFailure) {
  FakeBackOffice office;
  office.Records(6060, {"A|||r1|", "A|||r2|", "A|||r3|"});
  char answer[kCommReplySize];
  ASSERT_EQ(0, office.Sender()("R||0|6060|h|", answer, sizeof answer));

  std::vector<std::string> seen;
  const auto collect = [&](const char* line, const CAnswerLine& record, int index) {
    // The index counts from 0 within one fetch call, which is why seen is cleared before each
    // further call.
    EXPECT_EQ(static_cast<int>(seen.size()), index);
    seen.push_back(std::string(record.Field(3)) + "=" + line);
  };
  // Three records are offered but two asked for, so the loop stops at the count and r3 is not
  // delivered.
  EXPECT_EQ(0, FetchRecords(office.Sender(), "R||0|0|h|", 2, collect));
  EXPECT_EQ((std::vector<std::string>{"r1=A|||r1|", "r2=A|||r2|"}), seen);
  EXPECT_EQ("R||0|0|h|", office.Requests.back());

  // A failed fetch ends the loop with its code; an empty answer too.
  office.Records(6060, {"A|||r1|", "A|||r2|"});
  office.Sender()("R||0|6060|h|", answer, sizeof answer);
  office.FailSend(0, -12, 1);  // the first fetch goes through, the second fails
  seen.clear();
  EXPECT_EQ(-12, FetchRecords(office.Sender(), "R||0|0|h|", 5, collect));
  EXPECT_EQ((std::vector<std::string>{"r1=A|||r1|"}), seen);
  office.ClearFailures();
  seen.clear();
  // The failed send took nothing from the queue, so r2 is still there. The next fetch finds the
  // queue empty and gets an empty answer.
  EXPECT_EQ(kAnswerEmpty, FetchRecords(office.Sender(), "R||0|0|h|", 3, collect));
  EXPECT_EQ((std::vector<std::string>{"r2=A|||r2|"}), seen);
  // With the queue empty, even one fetch would have ended in kAnswerEmpty.
  EXPECT_EQ(0, FetchRecords(office.Sender(), "R||0|0|h|", 0, collect));

  // A refusal in place of a record ends the fetch with its code.
  office.Records(6060, {"A|||r1|", "A|||N|-1|no more records|", "A|||r3|"});
  office.Sender()("R||0|6060|h|", answer, sizeof answer);
  seen.clear();
  // The refusal itself is not handed to the callback, and r3 behind it is not fetched.
  EXPECT_EQ(-1, FetchRecords(office.Sender(), "R||0|0|h|", 3, collect));
  EXPECT_EQ((std::vector<std::string>{"r1=A|||r1|"}), seen);
}

}  // namespace
