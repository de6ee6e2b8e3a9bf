// Names of the two topic files and the instrument cache's date window.
//
// A topic file set is <flow dir>/<prefix><id>_<n>.idx/.dat. The private
// flow's prefix carries the user id, which comes from the caller: every
// byte other than a letter, a digit, '-', '_' or '.' is written as %XX
// (hex), so an id such as "../x" or "/" names a file inside the flow folder
// like any other, and two different ids never share a name. Plain ids keep
// the names they always had.
#pragma once

#include <cstdint>
#include <string>

// The room a prefix may take: a 15-character user id, each byte encoded,
// and two numbers of any size always fit, so the numbers that tell the
// modes apart are never cut off.
constexpr std::size_t kTopicPrefixSize = 128;
constexpr std::size_t kTopicUserIdMax = 15;

// The user id, cut to kTopicUserIdMax bytes, with the bytes that may not
// appear in a file name percent-encoded.
std::string EncodeTopicNamePart(const char* text, std::size_t maxBytes = kTopicUserIdMax);

// "<user>_qz<systemMode><sequencedPush>_"
std::string PrivateTopicPrefix(const char* userId, int systemMode, int sequencedPush);
// "<hash, 10 wide>_qzIns<systemMode><sequencedPush>_", hash = BKDRHash(insCacheTag)
std::string InsTopicPrefix(const char* insCacheTag, int systemMode, int sequencedPush);

// Whether a cache written on trading day `cacheDay` may serve trading day
// `today` (both "YYYYMMDD"): the two days lie less than 20 calendar days
// apart, counted across month and year ends. False for texts that are not
// eight digits of a real date.
bool IsDateInWindow(const char* cacheDay, const char* today);
