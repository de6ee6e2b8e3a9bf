// The request builder: the bytes of a new request record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "session/queues/request_record.h"

namespace {

// Checks the exact bytes the request builder writes: numbers, flags, text line, record area and
// error block. The tests start from a record filled with a non-zero pattern, so a byte the builder
// does not write shows up. Offsets are used where the layout and its padding matter, members
// elsewhere.
bool AllZero(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

// The pattern covers the padding bytes too, which plain member assignments would leave as they
// are.
SQZFMsgField Dirty() {
  SQZFMsgField record;
  std::memset(&record, 0xAB, sizeof(record));
  return record;
}

TEST(RequestRecord, HeaderRecordAreaAndPaddingBytes) {
  CVarneObluInputOrderField order;
  std::memset(&order, 0x5A, sizeof(order));
  SQZFMsgField out = Dirty();
  ASSERT_TRUE(BuildRequestRecord(out, 7, 6021, 42, &order, sizeof(order), "R||%d|6021|%s|", 42, "x"));

  const auto* raw = reinterpret_cast<const unsigned char*>(&out);
  int word = 0;
  std::memcpy(&word, raw + 0, 4);
  EXPECT_EQ(word, 7);
  std::memcpy(&word, raw + 4, 4);
  EXPECT_EQ(word, 6021);
  std::memcpy(&word, raw + 8, 4);
  EXPECT_EQ(word, 42);
  EXPECT_EQ(raw[12], 0);  // is-last
  EXPECT_EQ(raw[13], 0);  // has-record
  EXPECT_STREQ(reinterpret_cast<const char*>(raw + 14), "R||42|6021|x|");
  // "R||42|6021|x|" has 13 characters, so the other 2036 of the 2049 text bytes must be zero.
  EXPECT_TRUE(AllZero(raw + 14 + 13, 2049 - 13));  // rest of the text line
  EXPECT_EQ(raw[2063], 0);                         // padding
  EXPECT_EQ(std::memcmp(raw + 2064, &order, sizeof(order)), 0);
  EXPECT_TRUE(AllZero(raw + 2064 + sizeof(order), 1168 - sizeof(order)));
  // The record area ends at 2064 + 1168 = 3232 and the error block of 4 + 256 bytes at 3492; four
  // padding bytes follow.
  EXPECT_TRUE(AllZero(raw + 3492, 4));  // tail padding
}

TEST(RequestRecord, ErrorBlockIsTheRightTemplate) {
  SQZFMsgField out = Dirty();
  BuildRequestRecord(out, 1, 6011, 0, nullptr, 0, "R||");
  const auto* info = reinterpret_cast<const unsigned char*>(&out) + 3232;
  int code = -1;
  std::memcpy(&code, info, 4);
  EXPECT_EQ(code, 0);
  // Written as bytes so that the check does not depend on the encoding of the source. The closing
  // zero is part of the comparison.
  const unsigned char right[] = {0xD5, 0xFD, 0xC8, 0xB7, 0x00};  // "正确" in GBK
  EXPECT_EQ(std::memcmp(info + 4, right, sizeof(right)), 0);
  EXPECT_TRUE(AllZero(info + 4 + sizeof(right), 256 - sizeof(right)));
  EXPECT_EQ(std::memcmp(&out.RspInfo, &RightRspInfo(), sizeof(out.RspInfo)), 0);
  EXPECT_TRUE(AllZero(out.Record, sizeof(out.Record)));  // a null record leaves zeros
}

TEST(RequestRecord, TextLineIsCutAt2048Characters) {
  struct Case {
    std::size_t length;
    std::size_t kept;
  };
  // The lengths sit on both sides of the limit: 2048 is kept whole, 2049 loses one character.
  const Case cases[] = {{0, 0}, {2047, 2047}, {2048, 2048}, {2049, 2048}, {6000, 2048}};
  for (const Case& c : cases) {
    const std::string text(c.length, 'q');
    SQZFMsgField out = Dirty();
    BuildRequestRecord(out, 1, 6061, 3, nullptr, 0, "%s", text.c_str());
    EXPECT_EQ(std::strlen(out.Text), c.kept) << c.length;
    // Index 2048 is the last byte of the text area and is kept for the terminator.
    EXPECT_EQ(out.Text[2048], '\0') << c.length;
    EXPECT_EQ(out.RequestID, 3) << "a cut text still makes a whole record";
  }
}

TEST(RequestRecord, OversizedRecordIsReportedAndBounded) {
  unsigned char big[1300];
  std::memset(big, 0x11, sizeof(big));
  SQZFMsgField out = Dirty();
  EXPECT_FALSE(BuildRequestRecord(out, 1, 1, 1, big, sizeof(big), "R||"));
  // The first 1168 of the 1300 bytes are copied although the result is false. The next check shows
  // that the rest did not run over into the error block.
  EXPECT_EQ(std::memcmp(out.Record, big, sizeof(out.Record)), 0);
  EXPECT_EQ(std::memcmp(&out.RspInfo, &RightRspInfo(), sizeof(out.RspInfo)), 0);
}

}  // namespace
