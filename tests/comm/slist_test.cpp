/*
 * Checks how CSList splits a line at its separators, stores the fields and joins them again,
 * mostly from tables of input and expected result. Fields and Join turn a list into plain strings
 * that the tables can compare in one step. An empty field is held as a single blank, and this
 * shapes many of the expected values. The last test takes the list as the model and holds
 * ListField and JoinListReplacing to the same results on generated lines.
 */
#include "comm/slist.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "comm/line_fields.h"

namespace {

std::vector<std::string> Fields(const CSList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.GetCount(); ++i) out.emplace_back(list.GetAt(i));
  return out;
}

// The buffer has the 8193 bytes of a protocol buffer. The optional result receives what GetBuff
// returned, which the text alone does not show.
std::string Join(const CSList& list, bool trim, int* result = nullptr) {
  char buffer[8193];
  const int r = list.GetBuff(buffer, trim);
  if (result != nullptr) *result = r;
  return buffer;
}

TEST(SList, ParseTable) {
  // The lengths sit around two limits: 99 characters still fit the inline slot and 100 do not, and
  // a field beyond 4096 characters is cut to 4096.
  const std::string f99(99, 'x'), f100(100, 'y'), f5000(5000, 'z'), f4096(4096, 'z');
  struct Case {
    std::string text;
    std::vector<std::string> fields;
  };
  // A line with n separators gives n + 1 fields, so "A|B|C|" ends in a blank fourth field and the
  // empty text is one blank field. Spaces, tabs and line ends within a field are kept.
  const std::vector<Case> cases = {
      {"", {" "}},
      {"A", {"A"}},
      {"A|B", {"A", "B"}},
      {"A|B|C|", {"A", "B", "C", " "}},
      {"|", {" ", " "}},
      {"A||B", {"A", " ", "B"}},
      {"|A", {" ", "A"}},
      {" a |\tb\r\n", {" a ", "\tb\r\n"}},
      {f99 + "|" + f100, {f99, f100}},  // inline slot and heap copy
      {"A|" + f5000 + "|B", {"A", f4096, "B"}},
      {"A|" + f5000, {"A", f4096}},
  };
  for (const Case& c : cases) {
    CSList list;
    ASSERT_TRUE(list.Parse(c.text.c_str(), '|')) << c.text.substr(0, 40);
    EXPECT_EQ(Fields(list), c.fields) << c.text.substr(0, 40);
  }
}

TEST(SList, OutsideIndexReadsBlankAndSetOutsideIsIgnored) {
  CSList list;
  EXPECT_STREQ(list.GetAt(0), " ");
  list.Parse("A|B");
  EXPECT_STREQ(list.GetAt(-1), " ");
  EXPECT_STREQ(list.GetAt(2), " ");
  // SetAt changes existing fields only; index 2 is just past the end and must not append, which is
  // left to Add.
  list.SetAt(2, "C");
  list.SetAt(-1, "C");
  EXPECT_EQ(Fields(list), (std::vector<std::string>{"A", "B"}));
}

TEST(SList, MoreThanHundredFieldsUseOverflowInOrder) {
  std::string text;
  for (int i = 0; i < 150; ++i) text += (i ? "|f" : "f") + std::to_string(i);
  CSList list;
  ASSERT_TRUE(list.Parse(text.c_str()));
  ASSERT_EQ(list.GetCount(), 150);
  for (int i = 0; i < 150; ++i) EXPECT_EQ(std::string(list.GetAt(i)), "f" + std::to_string(i));

  list.SetAt(120, "changed");
  list.SetAt(5, std::string(300, 'h').c_str());  // inline slot moves to the heap
  list.SetAt(5, "short");                        // and back
  // Reading the neighbours 119 and 121 shows that the change at 120 touched one overflow field
  // only.
  EXPECT_STREQ(list.GetAt(119), "f119");
  EXPECT_STREQ(list.GetAt(120), "changed");
  EXPECT_STREQ(list.GetAt(121), "f121");
  EXPECT_STREQ(list.GetAt(5), "short");
  EXPECT_TRUE(list.Add("f150"));
  EXPECT_STREQ(list.GetAt(150), "f150");

  // A new parse replaces heap and overflow fields completely.
  list.SetAt(7, std::string(200, 'q').c_str());
  ASSERT_TRUE(list.Parse("x|y"));
  EXPECT_EQ(Fields(list), (std::vector<std::string>{"x", "y"}));
  // Would still read "changed" if the old overflow field had survived the parse.
  EXPECT_STREQ(list.GetAt(120), " ");
}

TEST(SList, JoinTable) {
  struct Case {
    std::vector<std::string> fields;
    bool trim;
    std::string joined;
    int result;
  };
  // The result counts the terminator: "a|b|c" has 5 characters and gives 6. An empty list gives 0,
  // whereas one blank field gives 2.
  const std::vector<Case> cases = {
      {{"a", " b ", "c"}, true, "a|b|c", 6},
      {{"a", " b ", "c"}, false, "a| b |c", 8},
      {{"x"}, false, "x", 2},
      {{" \t\r\n", "y"}, true, "|y", 3},  // trimmed empty field: two separators in a row
      {{" "}, false, " ", 2},
      {{}, false, "", 0},
  };
  for (const Case& c : cases) {
    CSList list;
    for (const std::string& f : c.fields) list.Add(f.c_str());
    int result = 0;
    EXPECT_EQ(Join(list, c.trim, &result), c.joined);
    EXPECT_EQ(result, c.result) << c.joined;
  }
}

TEST(SList, JoinedTextReparsesToSameFields) {
  CSList list;
  list.Parse("A||B|");
  CSList again;
  // Trimming turns the blanks back into empty fields, "A||B|", and parsing makes them blanks
  // again.
  again.Parse(Join(list, true).c_str());
  EXPECT_EQ(Fields(again), Fields(list));
}

TEST(SList, JoinIsBoundedByBuffer) {
  CSList list;
  list.Parse("AB|C");  // joins to "AB|C": 5 bytes with the terminator
  char exact[5];
  EXPECT_EQ(list.GetBuff(exact, sizeof exact, false), 5);
  EXPECT_STREQ(exact, "AB|C");

  // The 5 bytes do not fit into 4, so the buffer gets the failure text, cut to 3 characters and
  // its terminator.
  char small[4] = {'#', '#', '#', '#'};
  EXPECT_EQ(list.GetBuff(small, sizeof small, false), -1);
  EXPECT_EQ(std::string(small), std::string(CSList::kJoinFailedText).substr(0, 3));

  // A line of empty fields doubles when joined: 4096 separators give 4097
  // blanks, 8193 characters, beyond a protocol buffer of 8193 bytes.
  CSList blanks;
  blanks.Parse(std::string(4096, '|').c_str());
  char protocol[8193];
  EXPECT_EQ(blanks.GetBuff(protocol, false), -1);
  EXPECT_STREQ(protocol, CSList::kJoinFailedText);

  // No buffer gives 0, but a buffer of size 0 counts as a failed join, -1.
  EXPECT_EQ(list.GetBuff(nullptr, 10, false), 0);
  EXPECT_EQ(list.GetBuff(small, 0, false), -1);
}

TEST(SList, CopyIsDeep) {
  CSList original;
  // A first field of 150 characters and 121 fields in all make the copy cover heap and overflow
  // storage. The original is cleared before the copy is read, so shared storage would show.
  std::string text(150, 'L');
  for (int i = 0; i < 120; ++i) text += "|v" + std::to_string(i);
  original.Parse(text.c_str());
  CSList copy(original);
  original.Clear();
  ASSERT_EQ(copy.GetCount(), 121);
  EXPECT_EQ(std::string(copy.GetAt(0)), std::string(150, 'L'));
  EXPECT_STREQ(copy.GetAt(120), "v119");
}

// The one-pass readers and joiner of request lines give what the field list
// gives: the same fields (empty ones as a blank, long ones cut) and the same
// joined text or failure, for lines of every shape.
TEST(SList, OnePassFieldsAndJoinMatchTheList) {
  // The fixed seed gives the same lines on every run, so a reported line number can be reproduced.
  std::mt19937 rng(2101);
  // "" stands twice to make empty fields frequent, "x|" brings a separator of its own and so one
  // more field, and the long pieces pass the 4096 cut and the inline slot.
  const std::vector<std::string> pieces = {"", "", "a", " b ", "6021", "88001234", "x|", std::string(4100, 'w'),
                                           std::string(120, 'q')};
  for (int i = 0; i < 600; ++i) {
    std::string line;
    // Every fiftieth line may have up to 130 pieces, to reach the overflow fields; the others have
    // at most 12.
    const int count = 1 + static_cast<int>(rng() % (i % 50 == 0 ? 130 : 12));
    for (int f = 0; f < count; ++f) {
      if (f > 0) line += '|';
      line += pieces[rng() % pieces.size()];
    }
    // May lie past the last field. SetAt then changes nothing, and JoinListReplacing must leave
    // the line equally unchanged.
    const int index = static_cast<int>(rng() % 14);
    const std::string value = rng() % 3 == 0 ? "" : "MAC-" + std::to_string(i);
    // About a quarter of the buffers hold only 1 to 64 bytes, so that failed joins are compared as
    // well.
    const std::size_t size = rng() % 4 == 0 ? 1 + rng() % 64 : 8192;
    CSList list;
    ASSERT_TRUE(list.Parse(line.c_str()));
    for (int f = 0; f < 14; ++f) {
      ASSERT_EQ(ListField(line.c_str(), f).str(), list.GetAt(f)) << "line " << i << ", field " << f;
    }
    list.SetAt(index, value.c_str());
    std::vector<char> expected(size, '#'), ours(size, '#');
    const int listResult = list.GetBuff(expected.data(), size, false);
    ASSERT_EQ(JoinListReplacing(line.c_str(), index, value.c_str(), ours.data(), size), listResult) << "line " << i;
    ASSERT_STREQ(ours.data(), expected.data()) << "line " << i;
  }
}

}  // namespace
