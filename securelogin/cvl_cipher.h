// The ciphers of the secure login: DES on 8-byte blocks in electronic code
// book mode, in its two-key triple form for keys longer than 8 bytes, and
// the two uses of it: the verification code sent in the first certificate
// step and the check of the server's answer to it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr int kCvlCodeSize = 8;          // the verification code
constexpr int kCvlSharedKeyUsed = 11;    // characters of the shared key text that key the code

// Enciphers (or deciphers) length bytes (a multiple of 8) from in to out.
// A key of at most 8 bytes is single DES (zero-padded to 8); a longer one is
// two-key triple DES: encipher with bytes 0-7, decipher with bytes 8-15,
// encipher with bytes 0-7 (a second half shorter than 8 is zero-padded,
// bytes beyond 16 are not used). False when length is not a multiple of 8.
bool CvlDes(const std::uint8_t* key, std::size_t keyLength, const std::uint8_t* in, std::uint8_t* out,
            std::size_t length, bool encipher);

// The code travels as text: every byte that is LF, CR or zero becomes the
// character "1" plus its position ("1" for byte 0 ... "8" for byte 7).
void CvlReplaceLineBytes(std::uint8_t code[kCvlCodeSize]);

// A fresh verification code: 8 decimal digits from the operating system's
// random source, enciphered under the first 11 characters of the shared key
// text, line bytes replaced. False when the key text is shorter than 11
// characters or the random source fails.
bool CvlMakeVerificationCode(const std::string& sharedKeyText, std::uint8_t code[kCvlCodeSize]);
// The same from given digits (for tests of the rule).
bool CvlEncipherVerificationDigits(const std::string& sharedKeyText, const char digits[kCvlCodeSize],
                                   std::uint8_t code[kCvlCodeSize]);

// Whether the server's answer (base64 text of exactly 8 bytes) deciphered
// under the answer key text (two-key triple DES when it is longer than 8
// characters) is the verification code.
bool CvlCheckServerAnswer(const char* answerText, const char* answerKeyText, const std::uint8_t code[kCvlCodeSize]);
