// CSupplierPolicyHandle: which login policies exist and which certificate
// vendor serves each, read from the policy file "Carvellan.ini" in the base
// folder, and the one vendor plug-in library loaded at a time with its ten
// functions bound.
//
// The policy file has three sections, each read whole:
//   [SafePolicy]      <policy number>=<policy name>
//   [SafeSupplier]    <supplier id>=<supplier name>,<vendor code>,<supplier value>
//   [SupplierPolicy]  <ordinal>=<supplier id>,<policy number>
// The policy number is the login method (1 plain, 2 certificate, 3 SMS
// token); the ordinal is the number by which the trader side chooses a
// policy. A line whose key or value does not parse, whose policy number lies
// outside 1..31, whose vendor code is not plain (letters, digits, "_", at
// most 31) or whose key repeats an earlier one of its section is skipped
// with a log line; of duplicates the first stands.
//
// Not locked: the component's one lock guards it.
#pragma once
#include <string>
#include <vector>

#include "runtime/platform/dynlib.h"
#include "securelogin/cvl_plugin.h"
#include "securelogin/policy_list.h"

struct SPolicyRecord {
  int Number;      // 1..31
  int Mask;        // 1 << (Number - 1)
  char Name[128];  // at most 127 characters
};

struct SSupplierRecord {
  int Id;
  int Required;         // bitmap, 0
  int Value;            // the third field of its line
  char VendorCode[32];  // plain, at most 31 characters
  char Name[128];
};

struct SSupplierPolicyRecord {
  int Ordinal;
  int PolicyNumber;
  int SupplierId;
  char DisplayName[128];  // the supplier's name directly followed by the policy's
};

// The ten functions of the loaded plug-in, in the order they are bound after
// GetSupplierInfo; all null while none is loaded.
struct SCvlPluginFunctions {
  CvlCheckServiceCertValidFn CheckServiceCertValid;
  CvlGetcustCertDetailFn GetcustCertDetail;
  CvlGetSupplierInfoFn GetSupplierInfo;
  CvlInitializeSessionFn InitializeSession;
  CvlClearSessionFn ClearSession;
  CvlSignDataFn SignData;
  CvlVerifySignDataFn VerifySignData;
  CvlEnvelopeFn Envelope;
  CvlDownLoadCertificateFn DownLoadCertificate;
  CvlUpTransCertificateFn UpTransCertificate;
};

class CSupplierPolicyHandle {
 public:
  CSupplierPolicyHandle();
  virtual ~CSupplierPolicyHandle();  // unloads the plug-in
  CSupplierPolicyHandle(const CSupplierPolicyHandle&) = delete;
  CSupplierPolicyHandle& operator=(const CSupplierPolicyHandle&) = delete;

  // Stores the base folder and reads the three sections (a missing file or
  // section gives empty lists). Replaces what an earlier call read.
  void LoadPolicyFile(const std::string& baseFolder);

  int GetPolicyCount() const { return static_cast<int>(supplierPolicies_.size()); }
  // False when the ordinal is unknown.
  bool GetPolicyEntry(int ordinal, int* supplierValue, int* policyNumber, char* name, int nameSize) const;
  int GetPolicyNumber(int ordinal) const;  // -1 when unknown
  int GetSupplierId(int ordinal) const;    // -1 when unknown
  // The vendor code of a supplier (by id), bounded to size; -1 when unknown.
  int GetVendorCode(int supplierId, char* buffer, int size) const;
  // The supplier name of an ordinal's supplier, bounded; -1 when unknown.
  int GetSupplierName(int ordinal, char* buffer, int size) const;

  // The list handed to the trader side: the supplier-policy records in
  // ordinal order, at most kCvlPolicyListMax.
  void BuildPolicyList(SSecureLoginPolicyList* list) const;

  // Loads the ordinal's plug-in and opens its session with the key password
  // (nothing is reloaded when that supplier's is the one loaded; another
  // loaded one is unloaded first). False with the reason in error (bounded
  // to errorSize) when it cannot; a library that failed to load is unloaded
  // again without ClearSession.
  bool SelectSupplier(int ordinal, const char* keyPassword, char* error, int errorSize);
  // Clears the vendor session and unloads the current plug-in.
  void UnloadSupplier();

  int CurrentSupplier() const { return currentSupplier_; }
  // The bound functions of the current plug-in.
  const SCvlPluginFunctions& Plugin() const { return plugin_; }

 private:
  const SPolicyRecord* FindPolicy(int number) const;
  const SSupplierRecord* FindSupplier(int id) const;
  const SSupplierPolicyRecord* FindSupplierPolicy(int ordinal) const;
  void ReadPolicies(const class CIniFile& ini);
  void ReadSuppliers(const class CIniFile& ini);
  void ReadSupplierPolicies(const class CIniFile& ini);
  // Binds every function but GetSupplierInfo; false (error set) at the first missing one.
  bool BindFunctions(char* error, int errorSize);
  void Unload(bool clearSession);

  SCvlPluginFunctions plugin_;
  std::vector<SPolicyRecord> policies_;
  std::vector<SSupplierRecord> suppliers_;
  std::vector<SSupplierPolicyRecord> supplierPolicies_;
  int currentSupplier_ = -1;  // -1 while no plug-in is loaded
  std::string baseFolder_;
  qz::platform::DynLib library_;
};
