#pragma once
// The back office's side of the secure login: the numbered steps of the login
// command (field 11 "3", the step in field 14), the certificate upload 5492
// and download 5493, on top of any scenario.
//
//   simfront::SecureStepOptions options;
//   options.AnswerKey = "AnswerKey-0815";
//   auto office = std::make_shared<simfront::SecureBackOffice>(options);
//   simfront::Front front(office->Install(simfront::LoginChainScenario().Build()));
//
// Every login command that is not a secure step (the alias login, a plain
// login) is answered by the scenario underneath; the last step of a secure
// login (step 2, or the re-login step 9) answers with the scenario's own
// login answer, whose field 39 carries the re-login token.
//
// Step 1 (certificate method) answers the challenge: field 31 the
// verification code (the base64 text of field 16) enciphered under the
// customer's answer key (two-key triple DES when it is longer than 8), or
// signed by `SignCode` when one is given; 32 the server's certificate
// reference, 33 the data the client signs, 34 the server-certificate text,
// 35 the customer's certificate on file ("0" none: asks for an upload), 39
// the certificate text's template and 40 the envelope mode.
//
// Step 9 is accepted with a token this office issued (field 22) or with the
// composed certificate text of the customer's last step 2. Thread-safe: the
// front's sessions call it from their own threads.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tools/simfront/sim_scenario.h"

namespace simfront {

struct SecureStepOptions {
  std::string AnswerKey;                 // the customer's answer key (kind 2 of the certificate detail)
  std::function<std::string(const std::string& code, const std::string& certRef)> SignCode;
  std::string ServerCertRef = "SRVREF";  // field 32
  std::string Challenge = "challenge-33";
  std::string ServerCert = "-1000,0";    // field 34: "-1000" the server proves itself by the challenge
  std::string CertificateOnFile = "7001";  // field 35
  std::string CertificateTemplate = "CT1#tail";  // field 39 of step 1
  int EnvelopeMode = 1;                  // field 40
  std::vector<std::string> DownloadPieces = {"SERVERCERT-PART1", "SERVERCERT-PART2"};
  int DownloadCount = -1;                // the count 5493 announces (-1: the pieces')
};

// One secure step or certificate request as it arrived.
struct SecureStepSeen {
  int Session = 0;
  int Function = 0;               // 6011, 5492, 5493, 0
  std::string Step;               // field 14 of a login command
  std::vector<std::string> Fields;  // every field as received
  // Field index, stripped of blanks at both ends ("" when absent).
  std::string Field(int index) const;
};

class SecureBackOffice {
 public:
  explicit SecureBackOffice(SecureStepOptions options = SecureStepOptions());

  // The scenario with the secure steps over its own answers.
  Scenario Install(Scenario base);

  // The step of a secure login is answered "N" with code and text (step 0:
  // every step; function 5492 or 5493: that request).
  void Refuse(int stepOrFunction, int code, std::string text);
  // Takes a refusal back: that step or request is answered again.
  void Allow(int stepOrFunction);

  std::vector<SecureStepSeen> Seen() const;
  // The steps of the login commands seen, in order ("1", "2", "9").
  std::vector<std::string> Steps() const;
  // The certificate pieces uploaded, joined.
  std::string Uploaded() const;
  // The tokens issued so far, in order.
  std::vector<std::string> Tokens() const;

 private:
  Answer OnLogin(const Scenario& base, const Request& r);
  Answer OnUpload(const Request& r);
  Answer OnDownload(const Request& r);
  void Keep(const Request& r, const std::string& step);
  // The scenario's own answer for r with field 39 = token.
  static std::string WithToken(const Scenario& base, const Request& r, const std::string& token);
  std::string StepOneAnswer(const Request& r);

  const SecureStepOptions options_;
  mutable std::mutex mutex_;  // guards the members below
  std::vector<SecureStepSeen> seen_;
  std::map<int, std::pair<int, std::string>> refusals_;
  std::vector<std::string> tokens_;
  std::string uploaded_;
  std::vector<std::string> composed_;  // field 22 of every certificate step 2
};

}  // namespace simfront
