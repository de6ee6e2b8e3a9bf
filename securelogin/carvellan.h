// CCarvellan: the secure-login engine behind the CVL_ functions. It runs
// the login steps on a communication-library connection and keeps one login
// state per connection. Not locked: the CVL_ functions hold the component's
// one lock around every call.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "comm/qzi_api.h"
#include "comm/slist.h"
#include "securelogin/cvl_api.h"
#include "securelogin/cvl_cipher.h"
#include "securelogin/policy_list.h"
#include "securelogin/supplier_policy_handle.h"

constexpr int kCvlReplySize = 8193;      // every answer the library writes
constexpr int kCvlLoginTextMax = 511;    // characters of a login command the connection accepts
constexpr int kCvlErrorDetailSize = 512;
// Channel n and 511 - n belong to one instance (the trade and query channel).
constexpr int kCvlChannelPairSum = 511;

// Login methods (policy numbers).
constexpr int kCvlMethodPlain = 1;
constexpr int kCvlMethodCertificate = 2;
constexpr int kCvlMethodToken = 3;

// What one connection's logins keep.
struct SCvlLoginState {
  SCvlLoginState();
  ~SCvlLoginState();  // wipes the secrets
  SCvlLoginState(const SCvlLoginState&) = delete;
  SCvlLoginState& operator=(const SCvlLoginState&) = delete;
  void Wipe();

  // Of the last CVL_Login.
  SServerAddrField server;
  int protocolWord = 0;
  std::vector<char> keyBlob;
  int policyOrdinal = -1;
  int method = -1;
  int supplierId = -1;
  char supplierName[128] = {};
  char customer[64] = {};
  char mac[32] = {};
  char ip[32] = {};
  char keyPassword[256] = {};    // secret

  // Of the certificate method.
  std::uint8_t code[kCvlCodeSize] = {};  // the verification code
  char savedPassword[128] = {};  // secret: field 7 of the login text
  char certDetail[256] = {};     // kind 1
  char answer31[256] = {};
  char answer32[8] = {};
  char answer33[32] = {};
  char answer34[256] = {};
  char answer35[32] = {};
  char answer39[16] = {};
  int envelopeMode = 0;
  char certId[32] = {};
  bool serverCertFlag = false;
  char signature[512] = {};      // secret: the kept signature text
  char step2Answer31[1024] = {};
  char token[512] = {};          // secret: the re-login token
};

class CCarvellan {
 public:
  CCarvellan();
  virtual ~CCarvellan();

  // REQUIRES: the component's lock held, for all below.
  int InitInstance();
  int ExitInstance();
  int Login(int connection, const SServerAddrField* server, int protocolWord, const char* keyBlob, int keyLength,
            const char* loginText, const char* keyPassword, int policyOrdinal, char* reply, int replySize,
            QziEvent* abort, int timeoutMs);
  int ReLogin(int connection, const SServerAddrField* server, const char* loginText, char* reply, int replySize,
              QziEvent* abort, int timeoutMs);
  int GetPolicyList(SSecureLoginPolicyList* list) const;
  void SetSharedKeyText(const char* text);
  bool Started() const { return users_ > 0; }

 private:
  // One call's arguments and buffers.
  struct SCall {
    SCall(int connection, char* reply, int replySize, QziEvent* abort, int timeoutMs);
    int connection = -1;
    SCvlLoginState* state = nullptr;
    CSList text;                 // the login text being sent
    char* reply = nullptr;       // the caller's
    int replySize = 0;
    QziEvent* abort = nullptr;
    int timeoutMs = -2;
    std::unique_ptr<char[]> answer;  // kCvlReplySize: the last answer
    CSList answerFields;
    char errorDetail[kCvlErrorDetailSize] = {};
  };

  // 0 when the call can go on; else -2 (the reply tells why, when it can).
  int CheckCall(SCall& call, const char* loginText);
  // Field 11, supplier id, method, vendor code and, for methods 1 and 3,
  // the key password into the login text.
  void PrepareLoginText(SCall& call);
  // The method's login (step 2) or re-login (step 9; method 2 with a
  // changed password: the full login); -2 closes the connection.
  int ByMethod(SCall& call, bool relogin, const std::string& password);
  // Step n: 1 "Y", 0 "N" (connection closed), -1 communication error,
  // -2 a login text too long to send.
  int RunStep(SCall& call, int step);
  // The certificate method: the shared key text and the policy's plug-in
  // are needed, then the full certificate login.
  int CertificateMethod(SCall& call);
  int CertificateLogin(SCall& call);
  int CertificateReLogin(SCall& call);
  int UploadCertificate(SCall& call);
  int DownloadCertificate(SCall& call);
  // field 22 of the certificate steps 2 and 9.
  std::string ComposedCertificateText(const SCvlLoginState& state) const;
  // "<message>:<detail>" into the reply, logged; -2.
  int Fail(SCall& call, const char* message, const char* detail = nullptr);
  // The answer (bounded) into the caller's reply.
  void CopyAnswer(SCall& call);
  // The request of a certificate transfer built from the login text.
  CSList TransferRequest(const SCall& call, const char* function) const;
  // Sends a certificate transfer request; the library's code.
  int SendTransfer(SCall& call, const CSList& request, int function, const char* title);

  CSupplierPolicyHandle handle_;
  SSecureLoginPolicyList list_;
  int users_ = 0;
  std::string sharedKey_;  // secret
  std::map<int, std::unique_ptr<SCvlLoginState>> states_;  // by connection
};
