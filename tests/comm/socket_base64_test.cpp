#include <gtest/gtest.h>

#include <string>

#include "comm/base64.h"

namespace {

TEST(SocketBase64, KnownEncodings) {
  struct Case {
    std::string in;
    const char* out;
  };
  for (const Case& c : {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"},
                        Case{"foob", "Zm9vYg=="}, Case{"fooba", "Zm9vYmE="}, Case{"foobar", "Zm9vYmFy"},
                        Case{"ab:c", "YWI6Yw=="}, Case{"abc:de", "YWJjOmRl"},
                        Case{std::string("\xFF\xFE\x00\x01", 4), "//4AAQ=="}}) {
    EXPECT_EQ(Base64EncodeText(c.in), c.out) << c.in;
  }
}

TEST(SocketBase64, LongTextStaysOnOneLine) {
  const std::string text(300, 'u');
  const std::string out = Base64EncodeText(text);
  EXPECT_EQ(out.size(), 400u);
  EXPECT_EQ(out.find_first_of("\r\n"), std::string::npos);
  EXPECT_EQ(out.find('='), std::string::npos);
}

}  // namespace
