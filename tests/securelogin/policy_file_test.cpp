// The policy file: its three sections into records, the policy list handed
// to the trader side, and the lines that are skipped.
#include <gtest/gtest.h>

#include <string>

#include "securelogin/supplier_policy_handle.h"
#include "tests/securelogin/cvl_test_folder.h"

namespace {

using cvltest::BaseFolder;

SSecureLoginPolicyList ListOf(const std::string& policyText) {
  BaseFolder base;
  base.WritePolicy(policyText);
  CSupplierPolicyHandle handle;
  handle.LoadPolicyFile(base.path());
  SSecureLoginPolicyList list;
  handle.BuildPolicyList(&list);
  return list;
}

TEST(PolicyFile, AnEntryJoinsItsSupplierAndItsPolicy) {
  BaseFolder base;
  base.WritePolicy(
      "[SafePolicy]\n1=plain\n2=P\n"
      "[SafeSupplier]\n1=Other,OTH,9\n2=N,V,5\n"
      "[SupplierPolicy]\n1=2,2\n2=7,9\n");
  CSupplierPolicyHandle handle;
  handle.LoadPolicyFile(base.path());
  EXPECT_EQ(2, handle.GetPolicyCount());
  EXPECT_EQ(2, handle.GetPolicyNumber(1));
  EXPECT_EQ(2, handle.GetSupplierId(1));
  char text[128];
  ASSERT_EQ(0, handle.GetVendorCode(2, text, sizeof text));
  EXPECT_STREQ("V", text);
  ASSERT_EQ(0, handle.GetSupplierName(1, text, sizeof text));
  EXPECT_STREQ("N", text);
  EXPECT_EQ(-1, handle.GetPolicyNumber(3));
  EXPECT_EQ(-1, handle.GetSupplierName(2, text, sizeof text));  // supplier 7 is not in the file

  SSecureLoginPolicyList list;
  handle.BuildPolicyList(&list);
  ASSERT_EQ(2u, list.Count);
  EXPECT_EQ(1u, list.Entries[0].Ordinal);
  EXPECT_EQ(2u, list.Entries[0].PolicyNumber);
  EXPECT_EQ(5u, list.Entries[0].SupplierValue);
  EXPECT_STREQ("NP", list.Entries[0].Name);
  EXPECT_STREQ("V", list.Entries[0].VendorCode);
  // A missing supplier and policy: value 1, nothing in the name.
  EXPECT_EQ(2u, list.Entries[1].Ordinal);
  EXPECT_EQ(9u, list.Entries[1].PolicyNumber);
  EXPECT_EQ(1u, list.Entries[1].SupplierValue);
  EXPECT_STREQ("", list.Entries[1].Name);
  EXPECT_STREQ("", list.Entries[1].VendorCode);
}

TEST(PolicyFile, AMissingFileOrSectionOffersNothing) {
  BaseFolder none;  // no file at all
  CSupplierPolicyHandle handle;
  handle.LoadPolicyFile(none.path());
  EXPECT_EQ(0, handle.GetPolicyCount());
  EXPECT_EQ(-1, handle.GetSupplierId(1));

  const SSecureLoginPolicyList list = ListOf("[SafePolicy]\n1=plain\n[SafeSupplier]\n1=S,VEN,1\n");
  EXPECT_EQ(0u, list.Count);
  // Without the supplier section every entry still comes, without supplier.
  const SSecureLoginPolicyList bare = ListOf("[SafePolicy]\n1=plain\n[SupplierPolicy]\n1=1,1\n");
  ASSERT_EQ(1u, bare.Count);
  EXPECT_STREQ("plain", bare.Entries[0].Name);
  EXPECT_EQ(1u, bare.Entries[0].SupplierValue);
}

TEST(PolicyFile, TwentyLinesListSixteen) {
  std::string text = "[SafePolicy]\n1=plain\n[SafeSupplier]\n1=S,VEN,3\n[SupplierPolicy]\n";
  for (int i = 1; i <= 20; ++i) text += std::to_string(i) + "=1,1\n";
  BaseFolder base;
  base.WritePolicy(text);
  CSupplierPolicyHandle handle;
  handle.LoadPolicyFile(base.path());
  EXPECT_EQ(20, handle.GetPolicyCount());
  SSecureLoginPolicyList list;
  handle.BuildPolicyList(&list);
  ASSERT_EQ(16u, list.Count);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(static_cast<unsigned>(i + 1), list.Entries[i].Ordinal);
}

TEST(PolicyFile, EntriesFollowTheOrdinalsAndKeepThemAcrossGaps) {
  const SSecureLoginPolicyList list = ListOf(
      "[SafePolicy]\n1=a\n2=b\n3=c\n"
      "[SupplierPolicy]\n4=0,3\n1=0,1\n2=0,2\n");
  ASSERT_EQ(3u, list.Count);
  EXPECT_EQ(1u, list.Entries[0].Ordinal);
  EXPECT_EQ(2u, list.Entries[1].Ordinal);
  // The third entry is ordinal 4: choosing it chooses policy 3, not nothing.
  EXPECT_EQ(4u, list.Entries[2].Ordinal);
  EXPECT_EQ(3u, list.Entries[2].PolicyNumber);
}

TEST(PolicyFile, BadAndRepeatedLinesAreSkippedTheFirstStands) {
  const SSecureLoginPolicyList list = ListOf(
      "[SafePolicy]\n0=zero\n32=too far\n-1=negative\nabc=word\n31=last\n1=first\n01=repeated\n1=again\n"
      "[SafeSupplier]\n"
      "1=Slash,a/b,1\n2=Dots,..,1\n3=Long,ABCDEFGHIJKLMNOPQRSTUVWXYZ012345,1\n4=Empty,,1\n5=Two,VEN\n"
      "6=Value,VEN,x\n7=Good,ABCDEFGHIJKLMNOPQRSTUVWXYZ01234,8\n07=Repeated,REP,9\n"
      "[SupplierPolicy]\n"
      "1=7,31\n01=7,1\nx=7,1\n0=7,1\n2=x,1\n3=7\n"
      "4=1,1\n5=2,1\n6=3,1\n7=4,1\n8=5,1\n9=6,1\n");
  // Ordinal 1 with policy 31; 01, x, 0, 2 and 3 are not lines; 4 to 9 name
  // suppliers that were skipped.
  ASSERT_EQ(7u, list.Count);
  EXPECT_EQ(31u, list.Entries[0].PolicyNumber);
  EXPECT_EQ(8u, list.Entries[0].SupplierValue);
  EXPECT_STREQ("Goodlast", list.Entries[0].Name);
  EXPECT_STREQ("ABCDEFG", list.Entries[0].VendorCode);  // at most 7 in the list
  for (unsigned i = 1; i < list.Count; ++i) {
    EXPECT_EQ(i + 3, list.Entries[i].Ordinal);
    EXPECT_STREQ("first", list.Entries[i].Name) << i;  // no supplier: only the policy's name
    EXPECT_EQ(1u, list.Entries[i].SupplierValue) << i;
  }
}

TEST(PolicyFile, NamesAreBoundedInRecordAndList) {
  const std::string supplier(100, 's');
  const std::string policy(100, 'p');
  const SSecureLoginPolicyList list = ListOf("[SafePolicy]\n2=" + policy + "\n[SafeSupplier]\n3=" + supplier +
                                             ",VEN,1\n[SupplierPolicy]\n1=3,2\n");
  ASSERT_EQ(1u, list.Count);
  EXPECT_EQ(supplier + policy.substr(0, 19), std::string(list.Entries[0].Name));  // 119 characters
}

}  // namespace
