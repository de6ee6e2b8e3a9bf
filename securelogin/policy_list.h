// The policy list the secure-login component hands to the trader side
// (CVL_GetCVLpolicyList): an entry count and 16 entries of 140 bytes.
#pragma once
#include <cstdint>

constexpr int kCvlPolicyListMax = 16;

struct SSecureLoginPolicyField {
  std::uint32_t Ordinal;        // the number a login chooses the policy by
  std::uint32_t PolicyNumber;   // the login method: 1 plain, 2 certificate, 3 SMS token
  std::uint32_t SupplierValue;  // the supplier's value (1 when the supplier is missing)
  char Name[120];               // display name, at most 119 characters
  char VendorCode[8];           // at most 7 characters
};
static_assert(sizeof(SSecureLoginPolicyField) == 140, "a policy entry is 140 bytes");

struct SSecureLoginPolicyList {
  std::uint32_t Count;
  SSecureLoginPolicyField Entries[kCvlPolicyListMax];
};
