// Reading the policy file and the look-ups over its records.
#include "securelogin/supplier_policy_handle.h"

#include <algorithm>
#include <cstring>

#include "comm/line_fields.h"
#include "runtime/ini_file.h"
#include "runtime/platform/files.h"
#include "runtime/text_utils.h"
#include "securelogin/cvl_log.h"
#include "securelogin/cvl_paths.h"

namespace {

constexpr int kValueMax = 255;  // characters of one value
constexpr int kPolicyNumberMax = 31;  // the mask is 1 shifted by number - 1 in an int

// A whole decimal number (optional sign, at most 9 digits).
bool ParseNumber(const std::string& text, int* out) {
  const std::string t = StripBlanks(text);
  std::size_t i = 0;
  const bool negative = !t.empty() && t[0] == '-';
  if (negative || (!t.empty() && t[0] == '+')) i = 1;
  // Refuses an empty text, a lone sign and more than 9 digits. The largest value is thus
  // 999999999, which fits an int, so the sum below cannot overflow.
  if (i >= t.size() || t.size() - i > 9) return false;
  int value = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
    value = value * 10 + (t[i] - '0');
  }
  *out = negative ? -value : value;
  return true;
}

// The value split on ",", each part stripped.
std::vector<std::string> SplitValue(const std::string& value) {
  // Empty parts are kept, so the callers' part counts are exact: "a,,1" gives three parts with an
  // empty middle one, "a," gives two, and an empty value gives one empty part.
  std::vector<std::string> parts;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t comma = value.find(',', begin);
    parts.push_back(StripBlanks(value.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin)));
    if (comma == std::string::npos) return parts;
    begin = comma + 1;
  }
}

// A missing key reads as "", and a value is limited to 255 characters by the buffer.
std::string ValueOf(const CIniFile& ini, const char* section, const std::string& key) {
  char value[kValueMax + 1];
  ini.GetString(section, key.c_str(), "", value, sizeof value);
  return value;
}

void Skip(const char* section, const std::string& key, const char* why) {
  CvlLog("[CVL][%s]%s skipped: %s", section, key.c_str(), why);
}

// Returns the first record whose member equals value. The pointer leads into the vector, so it
// must not be kept across a push_back or clear of that list.
template <typename Record>
const Record* FindBy(const std::vector<Record>& records, int Record::*member, int value) {
  for (const Record& r : records) {
    if (r.*member == value) return &r;
  }
  return nullptr;
}

}  // namespace

// Unload tests ClearSession against null, so the table must be zeroed even if no plug-in is ever
// selected.
CSupplierPolicyHandle::CSupplierPolicyHandle() { std::memset(&plugin_, 0, sizeof plugin_); }

// Runs before the members are destroyed, so the vendor session is closed while library_ still
// holds the code.
CSupplierPolicyHandle::~CSupplierPolicyHandle() { UnloadSupplier(); }

// The order of the three reads matters: display names are put together from the policies and
// suppliers already read, so the supplier policies come last. A plug-in that is loaded stays
// loaded; only the lists and the base folder change.
void CSupplierPolicyHandle::LoadPolicyFile(const std::string& baseFolder) {
  baseFolder_ = baseFolder;
  policies_.clear();
  suppliers_.clear();
  supplierPolicies_.clear();
  std::string path = baseFolder;
  if (!path.empty() && !qz::platform::FilesEndsInSeparator(path)) path.push_back(qz::platform::kFilesSeparator);
  path += kCvlPolicyFileName;
  CIniFile ini;
  if (!ini.Load(path)) CvlLog("[CVL]policy file %s not read: no policy is offered", path.c_str());
  ReadPolicies(ini);
  ReadSuppliers(ini);
  ReadSupplierPolicies(ini);
}

void CSupplierPolicyHandle::ReadPolicies(const CIniFile& ini) {
  static const char kSection[] = "SafePolicy";
  for (const std::string& key : ini.Keys(kSection)) {
    SPolicyRecord r;
    std::memset(&r, 0, sizeof r);
    if (!ParseNumber(key, &r.Number)) {
      Skip(kSection, key, "not a number");
    } else if (r.Number < 1 || r.Number > kPolicyNumberMax) {
      Skip(kSection, key, "policy number outside 1..31");
    } else if (FindPolicy(r.Number) != nullptr) {
      // Compared as numbers, not as key texts: "01" after "1" is a duplicate.
      Skip(kSection, key, "number given before");
    } else {
      // Number 1 gives mask 1, number 3 gives 4, and number 31 gives 1 << 30, the highest bit that
      // keeps an int positive.
      r.Mask = static_cast<int>(1u << (r.Number - 1));
      SafeStrCopy(r.Name, ValueOf(ini, kSection, key).c_str(), sizeof r.Name - 1);
      policies_.push_back(r);
    }
  }
}

void CSupplierPolicyHandle::ReadSuppliers(const CIniFile& ini) {
  static const char kSection[] = "SafeSupplier";
  for (const std::string& key : ini.Keys(kSection)) {
    SSupplierRecord r;
    // Zeroing also settles Required, which no field of the line sets.
    std::memset(&r, 0, sizeof r);
    const std::vector<std::string> parts = SplitValue(ValueOf(ini, kSection, key));
    if (!ParseNumber(key, &r.Id)) {
      Skip(kSection, key, "not a number");
    } else if (FindSupplier(r.Id) != nullptr) {
      // Only accepted records count. If "3" was skipped for a bad value, a later "03" with a
      // proper one is still taken.
      Skip(kSection, key, "id given before");
    } else if (parts.size() != 3 || !ParseNumber(parts[2], &r.Value)) {
      // A comma inside the supplier name makes four parts, so such a line is skipped rather than
      // read with shifted fields.
      Skip(kSection, key, "not name,vendor code,value");
    } else if (!CvlIsPlainVendorCode(parts[1].c_str())) {
      // Checked before the copy: at most 31 characters fit VendorCode whole, so the plug-in path
      // is later formed from the full code.
      Skip(kSection, key, "vendor code not made of 1 to 31 letters, digits and _");
    } else {
      SafeStrCopy(r.Name, parts[0].c_str(), sizeof r.Name - 1);
      SafeStrCopy(r.VendorCode, parts[1].c_str(), sizeof r.VendorCode - 1);
      suppliers_.push_back(r);
    }
  }
}

void CSupplierPolicyHandle::ReadSupplierPolicies(const CIniFile& ini) {
  static const char kSection[] = "SupplierPolicy";
  for (const std::string& key : ini.Keys(kSection)) {
    SSupplierPolicyRecord r;
    std::memset(&r, 0, sizeof r);
    const std::vector<std::string> parts = SplitValue(ValueOf(ini, kSection, key));
    // The key must parse and be at least 1; the supplier id and policy number are not checked
    // against their lists, so a record may name ones that do not exist.
    if (!ParseNumber(key, &r.Ordinal) || r.Ordinal < 1) {
      Skip(kSection, key, "not an ordinal from 1");
    } else if (FindSupplierPolicy(r.Ordinal) != nullptr) {
      Skip(kSection, key, "ordinal given before");
    } else if (parts.size() != 2 || !ParseNumber(parts[0], &r.SupplierId) ||
               !ParseNumber(parts[1], &r.PolicyNumber)) {
      Skip(kSection, key, "not supplier id,policy number");
    } else {
      // A missing supplier or policy contributes nothing to the name.
      const SSupplierRecord* supplier = FindSupplier(r.SupplierId);
      const SPolicyRecord* policy = FindPolicy(r.PolicyNumber);
      // Supplier "AB" and policy "CD" give "ABCD"; with the supplier missing the name is "CD". It
      // is fixed here, so the look-ups need not join it again.
      SafeFormat(r.DisplayName, sizeof r.DisplayName, "%s%s", supplier != nullptr ? supplier->Name : "",
                 policy != nullptr ? policy->Name : "");
      supplierPolicies_.push_back(r);
    }
  }
}

const SPolicyRecord* CSupplierPolicyHandle::FindPolicy(int number) const {
  return FindBy(policies_, &SPolicyRecord::Number, number);
}

const SSupplierRecord* CSupplierPolicyHandle::FindSupplier(int id) const {
  return FindBy(suppliers_, &SSupplierRecord::Id, id);
}

const SSupplierPolicyRecord* CSupplierPolicyHandle::FindSupplierPolicy(int ordinal) const {
  return FindBy(supplierPolicies_, &SSupplierPolicyRecord::Ordinal, ordinal);
}

// Each out argument may be null when the caller does not need it. On false none of them is
// written.
bool CSupplierPolicyHandle::GetPolicyEntry(int ordinal, int* supplierValue, int* policyNumber, char* name,
                                           int nameSize) const {
  const SSupplierPolicyRecord* r = FindSupplierPolicy(ordinal);
  if (r == nullptr) return false;
  const SSupplierRecord* supplier = FindSupplier(r->SupplierId);
  // A record whose supplier is missing still counts as found and reports the value 1.
  if (supplierValue != nullptr) *supplierValue = supplier != nullptr ? supplier->Value : 1;
  if (policyNumber != nullptr) *policyNumber = r->PolicyNumber;
  if (name != nullptr && nameSize > 0) SafeStrNCopy(name, r->DisplayName, static_cast<std::size_t>(nameSize));
  return true;
}

int CSupplierPolicyHandle::GetPolicyNumber(int ordinal) const {
  const SSupplierPolicyRecord* r = FindSupplierPolicy(ordinal);
  return r != nullptr ? r->PolicyNumber : -1;
}

// The -1 for an unknown ordinal falls under SelectSupplier's test for ids below 1.
int CSupplierPolicyHandle::GetSupplierId(int ordinal) const {
  const SSupplierPolicyRecord* r = FindSupplierPolicy(ordinal);
  return r != nullptr ? r->SupplierId : -1;
}

// Returns 0 on success, unlike the bool look-ups beside it. On -1 the buffer is left as it was, so
// callers clear it beforehand.
int CSupplierPolicyHandle::GetVendorCode(int supplierId, char* buffer, int size) const {
  const SSupplierRecord* supplier = FindSupplier(supplierId);
  if (supplier == nullptr) return -1;
  if (buffer != nullptr && size > 0) SafeStrNCopy(buffer, supplier->VendorCode, static_cast<std::size_t>(size));
  return 0;
}

int CSupplierPolicyHandle::GetSupplierName(int ordinal, char* buffer, int size) const {
  const SSupplierRecord* supplier = FindSupplier(GetSupplierId(ordinal));
  if (supplier == nullptr) return -1;
  if (buffer != nullptr && size > 0) SafeStrNCopy(buffer, supplier->Name, static_cast<std::size_t>(size));
  return 0;
}

void CSupplierPolicyHandle::BuildPolicyList(SSecureLoginPolicyList* list) const {
  // Clears the unused entries too, and leaves VendorCode empty for a record whose supplier is
  // missing.
  std::memset(list, 0, sizeof *list);
  // Entries follow the ordinals, and each carries its record's ordinal: with
  // ordinals 1, 2, 3 ... as the file is meant to have them that is the list
  // position, and a gap in the file cannot make a login choose another
  // policy than the one it read.
  std::vector<const SSupplierPolicyRecord*> ordered;
  // Pointers are sorted instead of the records, which keeps the stored list in file order; they
  // stay valid because nothing changes that list here.
  for (const SSupplierPolicyRecord& r : supplierPolicies_) ordered.push_back(&r);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const SSupplierPolicyRecord* a, const SSupplierPolicyRecord* b) { return a->Ordinal < b->Ordinal; });
  // With 20 records the 16 lowest ordinals are listed; the other four can still be found by
  // GetPolicyEntry and SelectSupplier.
  const std::size_t count = std::min<std::size_t>(ordered.size(), kCvlPolicyListMax);
  list->Count = static_cast<std::uint32_t>(count);
  for (std::size_t i = 0; i < count; ++i) {
    SSecureLoginPolicyField& e = list->Entries[i];
    int value = 1;
    int number = 0;
    // Finds this very record, since ordinals are unique. The entry's Name is smaller than
    // DisplayName, so a longer name is cut to 119 characters.
    GetPolicyEntry(ordered[i]->Ordinal, &value, &number, e.Name, sizeof e.Name);
    e.Ordinal = static_cast<std::uint32_t>(ordered[i]->Ordinal);
    e.PolicyNumber = static_cast<std::uint32_t>(number);
    e.SupplierValue = static_cast<std::uint32_t>(value);
    // The entry holds 7 characters while a record holds up to 31: "abcdefghij" is listed as
    // "abcdefg". Loading is not affected, because SelectSupplier takes the code from the supplier
    // record.
    GetVendorCode(ordered[i]->SupplierId, e.VendorCode, sizeof e.VendorCode);
  }
}
