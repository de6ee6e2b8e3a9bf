/*
 * Implements the DES modes and, on top of them, both ends of the certificate login's challenge.
 * Making a code draws random digits, enciphers them under the shared key text and replaces the
 * line bytes; checking an answer deciphers it under a different key text and compares it with that
 * code. Nothing is kept here between the two, so the caller must hold the finished code until the
 * answer has been checked.
 */
#include "securelogin/cvl_cipher.h"

#include <cstring>

#include "comm/base64.h"
#include "comm/des.h"
#include "runtime/platform/random.h"

bool CvlDes(const std::uint8_t* key, std::size_t keyLength, const std::uint8_t* in, std::uint8_t* out,
            std::size_t length, bool encipher) {
  if (length % kDesBlockSize != 0) return false;
  std::uint8_t k1[kDesBlockSize] = {};
  std::uint8_t k2[kDesBlockSize] = {};
  // Both halves start as zeros and take only the bytes that exist: an 11-byte key fills k1 with
  // bytes 0 to 7 and k2 with bytes 8 to 10 followed by five zeros.
  std::memcpy(k1, key, keyLength < 8 ? keyLength : 8);
  const bool triple = keyLength > 8;
  if (triple) std::memcpy(k2, key + 8, keyLength - 8 < 8 ? keyLength - 8 : 8);
  SDesKeySchedule s1;
  SDesKeySchedule s2;
  DesBuildSchedule(k1, &s1);
  if (triple) DesBuildSchedule(k2, &s2);
  // Blocks are independent of each other: no chaining and no initial vector, so equal input blocks
  // give equal output blocks.
  for (std::size_t i = 0; i < length; i += kDesBlockSize) {
    std::uint8_t a[kDesBlockSize];
    std::uint8_t b[kDesBlockSize];
    if (!triple) {
      (encipher ? DesEncryptBlockWith : DesDecryptBlockWith)(s1, in + i, out + i);
    } else if (encipher) {
      DesEncryptBlockWith(s1, in + i, a);
      DesDecryptBlockWith(s2, a, b);
      DesEncryptBlockWith(s1, b, out + i);
    } else {
      // Undoes the three enciphering steps in reverse; the outer key is the same on both sides, so
      // s1 again comes first and last.
      DesDecryptBlockWith(s1, in + i, a);
      DesEncryptBlockWith(s2, a, b);
      DesDecryptBlockWith(s1, b, out + i);
    }
  }
  std::memset(&s1, 0, sizeof s1);
  std::memset(&s2, 0, sizeof s2);
  std::memset(k1, 0, sizeof k1);
  std::memset(k2, 0, sizeof k2);
  return true;
}

void CvlReplaceLineBytes(std::uint8_t code[kCvlCodeSize]) {
  for (int i = 0; i < kCvlCodeSize; ++i) {
    // An LF at index 3 becomes "4". The old byte is lost, so the replaced code can no longer be
    // deciphered to the digits; the comparison with the server's answer works on the replaced
    // bytes.
    if (code[i] == '\n' || code[i] == '\r' || code[i] == 0) code[i] = static_cast<std::uint8_t>('1' + i);
  }
}

bool CvlEncipherVerificationDigits(const std::string& sharedKeyText, const char digits[kCvlCodeSize],
                                   std::uint8_t code[kCvlCodeSize]) {
  if (sharedKeyText.size() < static_cast<std::size_t>(kCvlSharedKeyUsed)) return false;
  const auto* key = reinterpret_cast<const std::uint8_t*>(sharedKeyText.data());
  // The result needs no test, since the length is one whole block. Eleven key bytes select the
  // triple form.
  CvlDes(key, kCvlSharedKeyUsed, reinterpret_cast<const std::uint8_t*>(digits), code, kCvlCodeSize, true);
  CvlReplaceLineBytes(code);
  return true;
}

bool CvlMakeVerificationCode(const std::string& sharedKeyText, std::uint8_t code[kCvlCodeSize]) {
  char digits[kCvlCodeSize];
  std::uint8_t random[kCvlCodeSize];
  if (!qz::platform::RandomBytes(random, sizeof random)) return false;
  // 250 of the 256 byte values map evenly onto 25 rounds of the ten digits.
  for (int i = 0; i < kCvlCodeSize; ++i) {
    // Only the rejected byte is drawn again. Without this, 250 to 255 would make the digits 0 to 5
    // slightly more frequent; an accepted 137 gives "7".
    while (random[i] >= 250) {
      if (!qz::platform::RandomBytes(&random[i], 1)) return false;
    }
    digits[i] = static_cast<char>('0' + random[i] % 10);
  }
  const bool made = CvlEncipherVerificationDigits(sharedKeyText, digits, code);
  std::memset(digits, 0, sizeof digits);
  std::memset(random, 0, sizeof random);
  return made;
}

bool CvlCheckServerAnswer(const char* answerText, const char* answerKeyText,
                          const std::uint8_t code[kCvlCodeSize]) {
  std::string decoded;
  if (answerText == nullptr || answerKeyText == nullptr || !Base64DecodeStrict(answerText, &decoded)) return false;
  // CvlDes reads a full block from the decoded bytes, so a shorter answer must be turned away
  // before the call.
  if (decoded.size() != static_cast<std::size_t>(kCvlCodeSize)) return false;
  std::uint8_t plain[kCvlCodeSize];
  CvlDes(reinterpret_cast<const std::uint8_t*>(answerKeyText), std::strlen(answerKeyText),
         reinterpret_cast<const std::uint8_t*>(decoded.data()), plain, kCvlCodeSize, false);
  const bool same = std::memcmp(plain, code, kCvlCodeSize) == 0;
  std::memset(plain, 0, sizeof plain);
  return same;
}
