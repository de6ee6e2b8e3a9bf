/*
 * Checks the Base64 encoder against known texts and the strict decoder both on the encoder's
 * output and on malformed input. Together they fix that encoding and decoding give back the same
 * bytes, zeros included, and that each byte string has just one accepted text.
 */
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
  // 300 bytes are 100 groups of three, each giving 4 characters, so no padding is needed.
  EXPECT_EQ(out.size(), 400u);
  EXPECT_EQ(out.find_first_of("\r\n"), std::string::npos);
  EXPECT_EQ(out.find('='), std::string::npos);
}

TEST(Base64Strict, DecodesTheRfcVectorsBack) {
  for (const char* plain : {"", "f", "fo", "foo", "foob", "fooba", "foobar"}) {
    std::string back;
    ASSERT_TRUE(Base64DecodeStrict(Base64EncodeText(plain), &back)) << plain;
    EXPECT_EQ(plain, back);
  }
  const std::string bytes("\xFF\xFE\x00\x01\x0A\x0D\x00\x7F", 8);
  std::string back;
  ASSERT_TRUE(Base64DecodeStrict(Base64EncodeText(bytes), &back));
  EXPECT_EQ(bytes, back);  // an 8-byte value in 12 characters is 8 bytes again
  EXPECT_EQ(8u, back.size());
}

TEST(Base64Strict, RefusesEveryNonCanonicalText) {
  // "Zh==" and "Zm9=" look well formed but have unused low bits set; the canonical forms are
  // "Zg==" and "Zm8=".
  for (const char* bad : {"Zg=", "Zg", "Zm9vY", "Zg==Zg==", "Z===", "====", "Zh==", "Zm9=", "Zm 9v",
                          "Zm9v\n", "Zm-v", "Zm_v", "Zm9v====", "=Zm9", "Zm=v"}) {
    // Filled beforehand, so an empty result proves that the decoder cleared it.
    std::string out = "kept?";
    EXPECT_FALSE(Base64DecodeStrict(bad, &out)) << bad;
    EXPECT_TRUE(out.empty()) << bad;
  }
}

}  // namespace
