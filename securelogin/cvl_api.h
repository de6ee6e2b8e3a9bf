// The secure-login component's flat interface. It logs a customer in on a
// communication-library connection by one of the policies of its policy file
// (securelogin/supplier_policy_handle.h): method 1 plain, 3 SMS token
// (handled as 1) or 2 certificate through the policy's vendor plug-in. Each
// login step is one login command of the back office with the step number
// in field 14; the re-login of a connection is step 9.
//
// Results of CVL_Login and CVL_ReLogin:
//   1  success; the reply holds the back office's answer;
//   0  the back office answered "N" (the connection has been closed); the
//      reply holds that answer;
//  -1  communication error; the reply holds the library's text for it;
//  -2  any other failure; the reply holds "<message>:<detail>" as plain
//      text, and the connection has been closed.
//
// Threads: one lock serialises every CVL_ function. Login state is kept per
// connection number: one connection's re-login never carries another's
// token. A re-login of a connection that has not logged in itself uses the
// state of its instance's other channel (511 - connection), which belongs
// to the same customer.
//
// Secrets (key password, password, token, signature) stay in the state only
// between a login and the next login of the connection, or the component's
// end; no log line shows them.
#pragma once
#include "comm/qzi_api.h"
#include "securelogin/cvl_log.h"
#include "securelogin/policy_list.h"

constexpr int kCvlSuccess = 1;
constexpr int kCvlRefused = 0;
constexpr int kCvlCommError = -1;
constexpr int kCvlFailed = -2;

// Starts the component, or counts one more user of a started one (the
// policy file is read and the logins kept only at the first start). Logs
// through log, or through the process log when it is null; the component
// writes no log file of its own. 1.
int CVL_InitInstance(CvlLogFunction log);
// One user less; the last one unloads the vendor plug-in (clearing its
// session), wipes every connection's login state and stops the component.
// 1 (also when the component was not started).
int CVL_ExitInstance();

// Logs in on `connection` with the policy of `policyOrdinal`. loginText is
// the trader side's login command; keyPassword the key password of the
// certificate or SMS-token method. The reply (replySize bytes) is always
// terminated. abort may be null; timeoutMs as for QZI_Open_B2C.
int CVL_Login(int connection, const SServerAddrField* server, int protocolWord, const char* keyBlob,
              int keyLength, const char* loginText, const char* keyPassword, int policyOrdinal, char* reply,
              int replySize, QziEvent* abort, int timeoutMs);
// Logs `connection` in again with the policy and state of its last login:
// methods 1 and 3 by step 9 with the token; method 2 by step 9 alone while
// the password (field 7 of loginText) is unchanged, else the full
// certificate login. server: the front to log in at (null: the last
// login's).
int CVL_ReLogin(int connection, const SServerAddrField* server, const char* loginText, char* reply, int replySize,
                QziEvent* abort, int timeoutMs);
// The policy list built at the start. 1; 0 when list is null.
int CVL_GetCVLpolicyList(SSecureLoginPolicyList* list);

// The shared key text (14 characters, of which the first 11 key the
// verification code) that the back office expects of the certificate method.
// A setting of the trader side, empty until set: without it the certificate
// method is refused before anything is sent.
void CVL_SetSharedKeyText(const char* text);
