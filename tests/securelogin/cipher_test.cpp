// The secure login's ciphers against references: the FIPS DES vector,
// OpenSSL's two-key triple DES, the verification code's rule for line bytes
// and the check of the server's answer.
#ifdef QZ_TEST_WITH_OPENSSL
#include <openssl/evp.h>
#endif

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "comm/base64.h"
#include "securelogin/cvl_cipher.h"

namespace {

std::string Hex(const std::uint8_t* bytes, std::size_t length) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < length; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}

#ifdef QZ_TEST_WITH_OPENSSL
// OpenSSL's two-key EDE of one block under K1 || K2.
std::string OpensslEde(const std::uint8_t key16[16], const std::uint8_t block[8]) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  std::uint8_t out[16] = {};
  int n = 0;
  EVP_EncryptInit_ex(ctx, EVP_des_ede_ecb(), nullptr, key16, nullptr);
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  EVP_EncryptUpdate(ctx, out, &n, block, 8);
  EVP_CIPHER_CTX_free(ctx);
  return n == 8 ? Hex(out, 8) : std::string("openssl failed");
}
#endif

const std::uint8_t* Bytes(const char* text) { return reinterpret_cast<const std::uint8_t*>(text); }

TEST(CvlDes, FipsVectorSingleKey) {
  const std::uint8_t key[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  std::uint8_t out[16];
  ASSERT_TRUE(CvlDes(key, 8, Bytes("Now is the time "), out, 16, true));
  EXPECT_EQ("3fa40e8a984d48156a271787ab8883f9", Hex(out, 16));
  std::uint8_t back[16];
  ASSERT_TRUE(CvlDes(key, 8, out, back, 16, false));
  EXPECT_EQ(0, std::memcmp(back, "Now is the time ", 16));
  EXPECT_FALSE(CvlDes(key, 8, out, back, 12, true));  // whole blocks only
}

TEST(CvlDes, TwoKeyTripleDesMatchesOpenssl) {
  // An 11-character key text: K2 is "89A" padded with zero bytes.
  std::uint8_t out[8];
  ASSERT_TRUE(CvlDes(Bytes("0123456789A"), 11, Bytes("12345678"), out, 8, true));
  EXPECT_EQ("7375d43c35f61a1b", Hex(out, 8));
#ifdef QZ_TEST_WITH_OPENSSL
  std::uint8_t padded[16] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A'};
  EXPECT_EQ(OpensslEde(padded, Bytes("12345678")), Hex(out, 8));
#endif

  // Whatever the key, decryption undoes encryption; where OpenSSL is there
  // for the target, it agrees on every block.
  std::mt19937_64 rng(4711);
  for (int i = 0; i < 500; ++i) {
    std::uint8_t key[16];
    std::uint8_t block[8];
    for (auto& b : key) b = static_cast<std::uint8_t>(rng());
    for (auto& b : block) b = static_cast<std::uint8_t>(rng());
    ASSERT_TRUE(CvlDes(key, 16, block, out, 8, true));
#ifdef QZ_TEST_WITH_OPENSSL
    ASSERT_EQ(OpensslEde(key, block), Hex(out, 8)) << i;
#endif
    std::uint8_t back[8];
    CvlDes(key, 16, out, back, 8, false);
    ASSERT_EQ(0, std::memcmp(back, block, 8)) << i;
  }
}

TEST(CvlVerificationCode, LineBytesBecomeTheirPositionDigit) {
  std::uint8_t code[8] = {0x00, 'a', '\r', 'b', '\n', 0x0B, 0x00, '\n'};
  CvlReplaceLineBytes(code);
  EXPECT_EQ(0, std::memcmp(code, "1a3b5\x0B" "78", 8));
}

TEST(CvlVerificationCode, EightDigitsUnderTheSharedKeyText) {
  const std::string key = "0123456789ABCD";  // 14 characters, the first 11 used
  std::uint8_t code[8];
  ASSERT_TRUE(CvlEncipherVerificationDigits(key, "12345678", code));
  std::uint8_t expected[8];
  CvlDes(Bytes("0123456789A"), 11, Bytes("12345678"), expected, 8, true);
  CvlReplaceLineBytes(expected);
  EXPECT_EQ(Hex(expected, 8), Hex(code, 8));
  EXPECT_FALSE(CvlEncipherVerificationDigits("0123456789", "12345678", code));  // too short a key text
  EXPECT_FALSE(CvlMakeVerificationCode("", code));

  // Fresh codes differ and never hold a line byte.
  std::uint8_t a[8];
  std::uint8_t b[8];
  ASSERT_TRUE(CvlMakeVerificationCode(key, a));
  ASSERT_TRUE(CvlMakeVerificationCode(key, b));
  EXPECT_NE(Hex(a, 8), Hex(b, 8));
  for (std::uint8_t byte : a) EXPECT_TRUE(byte != 0 && byte != '\n' && byte != '\r');
}

TEST(CvlServerAnswer, OnlyTheCodeUnderTheAnswerKeyInEightBytesPasses) {
  const std::uint8_t code[8] = {'c', 'o', 'd', 'e', 0x81, 0x92, 'x', 'y'};
  const char* key = "AnswerKey-0815";  // longer than 8: triple DES
  std::uint8_t enciphered[8];
  CvlDes(Bytes(key), std::strlen(key), code, enciphered, 8, true);
  const std::string answer = Base64EncodeText(std::string(reinterpret_cast<char*>(enciphered), 8));
  EXPECT_TRUE(CvlCheckServerAnswer(answer.c_str(), key, code));

  std::uint8_t single[8];
  CvlDes(Bytes("Short"), 5, code, single, 8, true);
  EXPECT_TRUE(CvlCheckServerAnswer(Base64EncodeText(std::string(reinterpret_cast<char*>(single), 8)).c_str(),
                                   "Short", code));

  const std::string longer = Base64EncodeText(std::string(reinterpret_cast<char*>(enciphered), 8) + "more4567");
  for (const std::string& bad : {longer, answer.substr(0, 11) + "A", answer + "\n", std::string("")}) {
    EXPECT_FALSE(CvlCheckServerAnswer(bad.c_str(), key, code)) << bad;
  }
  EXPECT_FALSE(CvlCheckServerAnswer(answer.c_str(), "AnswerKey-0816", code));
}

}  // namespace
