/*
 * Plays the server side of a stepwise secure login on top of another scenario's answers. Install
 * copies that scenario and swaps in handlers for 6011, 5492 and 5493. A login that is not a secure
 * step passes straight through; any other request is noted under mutex_, checked against the
 * planted refusals and only then acted on. Step 1 returns proof material and issues no token,
 * while steps 2 and 9 borrow the underlying login answer and put a fresh token in its field 39. A
 * later step 9 is checked against those tokens and the field 22 texts kept from step 2.
 */
#include "tools/simfront/secure_steps.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "comm/base64.h"
#include "comm/des.h"
#include "comm/line_fields.h"
#include "tools/simfront/login_chain_scenario.h"

namespace simfront {

namespace {

// Keeps empty fields, also the one after a closing bar, so that Join gives back the same line:
// "A|7|" splits into "A", "7" and "". An empty line gives one empty field.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t bar = line.find('|', begin);
    fields.push_back(line.substr(begin, bar == std::string::npos ? std::string::npos : bar - begin));
    if (bar == std::string::npos) return fields;
    begin = bar + 1;
  }
}

std::string Join(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) line += (i > 0 ? "|" : "") + fields[i];
  return line;
}

std::string Echo(const Request& r) { return "A|" + r.Field(1) + "|" + r.Field(2) + "|"; }

// The server's encipherment of the challenge under the customer's answer
// key: single DES for a key of up to 8 characters, else two-key triple DES.
std::string Encipher(const std::string& key, const std::string& block8) {
  // Short keys are padded with zero bytes: a key of 10 characters puts 8 in k1 and 2 in k2,
  // followed by six zeros. Characters after the 16th are ignored.
  std::uint8_t k1[8] = {};
  std::uint8_t k2[8] = {};
  std::memcpy(k1, key.data(), key.size() < 8 ? key.size() : 8);
  if (key.size() > 8) std::memcpy(k2, key.data() + 8, key.size() - 8 < 8 ? key.size() - 8 : 8);
  SDesKeySchedule s1;
  SDesKeySchedule s2;
  DesBuildSchedule(k1, &s1);
  DesBuildSchedule(k2, &s2);
  std::uint8_t a[8];
  std::uint8_t b[8];
  std::uint8_t out[8];
  // Reads 8 bytes from block8 without looking at its size, so the caller must check the length
  // first, as StepOneAnswer does.
  DesEncryptBlockWith(s1, reinterpret_cast<const std::uint8_t*>(block8.data()), a);
  if (key.size() > 8) {
    DesDecryptBlockWith(s2, a, b);
    DesEncryptBlockWith(s1, b, out);
  } else {
    std::memcpy(out, a, 8);
  }
  return std::string(reinterpret_cast<const char*>(out), 8);
}

bool IsSecureStep(const Request& r) { return r.Field(11) == "3" && !r.Field(14).empty(); }

}  // namespace

std::string SecureStepSeen::Field(int index) const {
  return index >= 0 && index < static_cast<int>(Fields.size()) ? StripBlanks(Fields[static_cast<std::size_t>(index)])
                                                                : std::string();
}

SecureBackOffice::SecureBackOffice(SecureStepOptions options) : options_(std::move(options)) {}

Scenario SecureBackOffice::Install(Scenario base) {
  // The captured base keeps its own 6011 handler, so OnLogin can ask it for the ordinary login
  // answer without calling itself again. The handlers hold a bare pointer to this office, which
  // must therefore outlive every scenario copy and front that uses them.
  Scenario s = base;
  s.On(6011, [this, base](const Request& r) { return OnLogin(base, r); });
  s.On(5492, [this](const Request& r) { return OnUpload(r); });
  s.On(5493, [this](const Request& r) { return OnDownload(r); });
  return s;
}

// There is one refusal per key: a second call replaces the first, and it stays until Allow. Key 0
// is an entry of its own, so Allow(2) does not lift a refusal set for 0.
void SecureBackOffice::Refuse(int stepOrFunction, int code, std::string text) {
  std::lock_guard<std::mutex> hold(mutex_);
  refusals_[stepOrFunction] = {code, std::move(text)};
}

void SecureBackOffice::Allow(int stepOrFunction) {
  std::lock_guard<std::mutex> hold(mutex_);
  refusals_.erase(stepOrFunction);
}

// The caller must hold mutex_. It is not recursive, so taking it here would deadlock the handlers.
void SecureBackOffice::Keep(const Request& r, const std::string& step) {
  SecureStepSeen seen;
  seen.Session = r.Session;
  seen.Function = r.Function;
  seen.Step = step;
  seen.Fields = Split(r.Line);
  seen_.push_back(std::move(seen));
}

std::vector<SecureStepSeen> SecureBackOffice::Seen() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return seen_;
}

std::vector<std::string> SecureBackOffice::Steps() const {
  std::lock_guard<std::mutex> hold(mutex_);
  std::vector<std::string> steps;
  for (const SecureStepSeen& s : seen_) {
    if (s.Function == 6011) steps.push_back(s.Step);
  }
  return steps;
}

std::string SecureBackOffice::Uploaded() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return uploaded_;
}

std::vector<std::string> SecureBackOffice::Tokens() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return tokens_;
}

std::string SecureBackOffice::WithToken(const Scenario& base, const Request& r, const std::string& token) {
  const Answer answer = base.Respond(r);
  std::vector<std::string> fields =
      Split(answer.What == Answer::Kind::kRaw ? answer.Line : Echo(r) + "Y|1|正确|");
  // Field 39 must exist before it is set. Growing a short line to 41 fields leaves field 40 empty,
  // so Join writes a bar after the token; a longer line keeps its further fields.
  if (fields.size() < 41) fields.resize(41);
  fields[39] = token;
  return Join(fields);
}

std::string SecureBackOffice::StepOneAnswer(const Request& r) {
  std::string code;
  // The code must decode to exactly 8 bytes, the one DES block that Encipher reads.
  const bool decoded = Base64DecodeStrict(r.Field(16), &code) && code.size() == 8;
  if (!decoded || !r.Field(7).empty() || r.Field(17).empty()) {
    return Echo(r) + "N|9101|验证码或证书信息不正确|";
  }
  // The result of SignCode goes into field 31 as it is, while the enciphered bytes need base64
  // because they could contain a bar. SignCode runs with mutex_ held, so it must not call Seen,
  // Refuse or another method that locks.
  const std::string answer31 = options_.SignCode ? options_.SignCode(code, options_.ServerCertRef)
                                                 : Base64EncodeText(Encipher(options_.AnswerKey, code));
  return Echo(r) + SimRow({{3, "Y"}, {4, "1"}, {5, "正确"}, {31, answer31}, {32, options_.ServerCertRef},
                           {33, options_.Challenge}, {34, options_.ServerCert}, {35, options_.CertificateOnFile},
                           {39, options_.CertificateTemplate}, {40, std::to_string(options_.EnvelopeMode)}});
}

Answer SecureBackOffice::OnLogin(const Scenario& base, const Request& r) {
  if (!IsSecureStep(r)) return base.Respond(r);
  std::lock_guard<std::mutex> hold(mutex_);
  const std::string step = r.Field(14);
  // Noted before the refusal check, so Seen and Steps show refused steps too.
  Keep(r, step);
  const int number = std::atoi(step.c_str());
  // The step's own refusal wins over the general one: with both 2 and 0 set, step 2 gets the text
  // of 2 and step 9 the text of 0.
  for (int key : {number, 0}) {
    const auto refused = refusals_.find(key);
    if (refused != refusals_.end()) return Answer::Error(refused->second.first, refused->second.second);
  }
  if (step == "1") return Answer::Raw(StepOneAnswer(r));
  if (step == "2") {
    // Reached only when the step was not refused. Nothing is taken out of composed_, so the texts
    // of earlier logins stay acceptable to step 9.
    if (!r.Field(22).empty() && r.Field(22) != "-1") composed_.push_back(r.Field(22));
  } else if (step == "9") {
    const std::string presented = r.Field(22);
    bool known = false;
    for (const std::string& t : tokens_) known = known || t == presented;
    for (const std::string& c : composed_) known = known || c == presented;
    if (!known) return Answer::Error(9109, "重新登录令牌无效");
  } else {
    return Answer::Error(9100, "未知的登录步骤");
  }
  // Numbering by the list's size keeps tokens distinct because the list only grows; the first one,
  // issued to session 0, is "TK-1-s0". A step 9 gets a new token as well, and the one it presented
  // stays valid.
  tokens_.push_back("TK-" + std::to_string(tokens_.size() + 1) + "-s" + std::to_string(r.Session));
  return Answer::Raw(WithToken(base, r, tokens_.back()));
}

Answer SecureBackOffice::OnUpload(const Request& r) {
  std::lock_guard<std::mutex> hold(mutex_);
  Keep(r, "");
  const auto refused = refusals_.find(5492);
  if (refused != refusals_.end()) return Answer::Error(refused->second.first, refused->second.second);
  // Pieces are joined in order of arrival, whichever session sent them; a refused upload has
  // returned above and adds nothing.
  uploaded_ += r.Field(12);
  return Answer::Raw(Echo(r) + "Y|0|正确|");
}

Answer SecureBackOffice::OnDownload(const Request& r) {
  std::lock_guard<std::mutex> hold(mutex_);
  Keep(r, "");
  const auto refused = refusals_.find(5493);
  if (refused != refusals_.end()) return Answer::Error(refused->second.first, refused->second.second);
  std::vector<std::string> rows;
  for (const std::string& piece : options_.DownloadPieces) rows.push_back(piece + "|");
  Answer answer = Answer::WithRecords(rows);
  if (options_.DownloadCount >= 0) {
    // An announced count of the office's choosing, pieces or not.
    answer = Answer::Raw(Echo(r) + "Y|" + std::to_string(options_.DownloadCount) + "|");
  }
  return answer;
}

}  // namespace simfront
